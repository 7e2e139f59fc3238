/*
 * Turns the vault into a CSV file and reads one back. Export lists the password rows in ID order,
 * reveals each with the key, writes quoted fields through OutFile and commits only after the last
 * row, so a throw leaves the target as it was. Import decodes and parses the bytes into CsvRows,
 * maps the first row's headers to column roles and builds entries. It counts the entries whose
 * title and user name are stored already, asks once through decide, then adds the rest in one
 * Transaction, sealing each password. Clear text is wiped as it goes out of use: the decoded text
 * after parsing, parsed fields in CsvRows' destructor, entry passwords through a scope guard.
 */
#include "exchange/PasswordCsv.h"

#include "data/Addresses.h"
#include "data/Database.h"
#include "data/Records.h"
#include "data/Tables.h"
#include "data/Vault.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSet>

#include <utility>

namespace nw::exchange {

namespace Pw = tbl::Passwords;

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("nw::exchange", text);
}

// Overwrites the characters where they are (a copy elsewhere stays).
void wipe(QString& text) {
    text.fill(QChar(0));
}

// Inner quotes are doubled and the whole field quoted, so He said "hi" becomes "He said ""hi""",
// and commas or line breaks inside stay in one field.
QString quoted(const QString& field) {
    QString out = field;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// The rows of a CSV file (RFC 4180): fields quoted or not, a quoted
// field holding commas, doubled quotes and line breaks; CRLF or LF. Every
// field is wiped when it goes.
struct CsvRows {
    QList<QStringList> rows;
    // Kept parallel to rows for messages that name a line; a quoted field with line breaks makes
    // the next row begin further down.
    QList<int> lines; // where each row begins
    ~CsvRows() {
        for (QStringList& row : rows)
            for (QString& field : row)
                wipe(field);
    }
};

void parseCsv(const QString& text, CsvRows& table) {
    QStringList row;
    QString field;
    bool inQuotes = false;
    bool wasQuoted = false;
    int line = 1;
    int rowLine = 1;
    const auto endField = [&] {
        row << std::exchange(field, QString());
        wasQuoted = false;
    };
    const auto endRow = [&] {
        endField();
        // A blank line is no row.
        if (row.size() > 1 || !row.constFirst().isEmpty()) {
            table.rows << std::exchange(row, QStringList());
            table.lines << rowLine;
        }
        // Clears a blank row that was not moved into the table, so its empty field does not lead
        // the next row.
        row.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one quote; the second is skipped.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                // A line break inside quotes is part of the field but still counts toward later
                // rows' line numbers.
                if (c == QLatin1Char('\n'))
                    ++line;
                field += c;
            }
        } else if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
            inQuotes = true;
            wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            endField();
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CRLF is taken as one break, so it neither yields a blank row nor counts as two
            // lines.
            if (c == QLatin1Char('\r') && i + 1 < text.size() &&
                text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            endRow();
            rowLine = ++line;
        } else {
            field += c; // a stray quote inside a field that was not quoted stays
        }
    }
    // The message names rowLine, the line where the unfinished row began.
    if (inQuotes)
        throw ExchangeError(tr("The file ends inside a quoted field that begins on line %1; it "
                               "is not a complete CSV file.")
                                .arg(rowLine));
    // Keeps a last row that has no line break after it; a file ending in a break leaves both empty
    // and adds nothing.
    if (!field.isEmpty() || !row.isEmpty())
        endRow();
}

enum ColumnRole { Group, Title, Username, Password, Url, Notes, Unknown };

// Header names as the common password managers write them.
ColumnRole roleOf(const QString& header) {
    const QString name = header.trimmed().toLower();
    if (name == QLatin1String("title") || name == QLatin1String("name"))
        return Title;
    if (name == QLatin1String("username") || name == QLatin1String("user name") ||
        name == QLatin1String("login") || name == QLatin1String("login name") ||
        name == QLatin1String("login_username"))
        return Username;
    if (name == QLatin1String("password") || name == QLatin1String("login_password"))
        return Password;
    if (name == QLatin1String("url") || name == QLatin1String("website") ||
        name == QLatin1String("web site") || name == QLatin1String("login_uri"))
        return Url;
    if (name == QLatin1String("notes") || name == QLatin1String("note") ||
        name == QLatin1String("comments"))
        return Notes;
    if (name == QLatin1String("group"))
        return Group;
    return Unknown;
}

} // namespace

void exportPasswords(const UserData& data, const VaultKey& key, const QString& target) {
    const QList<Record> rows = data.list(Pw::table, {{Pw::ID}});
    OutFile file(target);
    // The vault has no groups: the column stays empty, and the entries
    // land at the top of the program that reads them.
    file.write("\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\"\r\n");
    for (const Record& row : rows) {
        const QString title = row.text(Pw::Title).value_or(QString());
        // A value that cannot be revealed throws here; commit is never reached, so no file takes
        // the target's name.
        std::optional<QString> clear = vault::reveal(&key, row.value(Pw::Password));
        if (!clear)
            throw ExchangeError(tr("The password of \"%1\" cannot be opened: the stored value is "
                                   "damaged. Nothing was exported.")
                                    .arg(title));
        const QString site = row.text(Pw::Website).value_or(QString());
        QString line = QStringLiteral("\"\",") + quoted(title) + QLatin1Char(',') +
                       quoted(row.text(Pw::Username).value_or(QString())) + QLatin1Char(',') +
                       quoted(*clear) + QLatin1Char(',') +
                       quoted(isBlankAddress(site) ? QString() : site) + QLatin1Char(',') +
                       quoted(row.text(Pw::Details).value_or(QString())) + QStringLiteral("\r\n");
        // Once the line's bytes are in SecretBytes, the clear password and the line are
        // overwritten.
        wipe(*clear);
        const vault::SecretBytes bytes(line);
        wipe(line);
        file.write(bytes.bytes());
    }
    file.commit();
}

std::optional<Report> importPasswords(const UserData& data, const VaultKey& key,
                                      const QByteArray& bytes, const AskDuplicates& ask) {
    CsvRows csv;
    {
        // The decoded text is wiped whether parsing throws or succeeds; the error is rethrown.
        QString text = decodeText(bytes);
        try {
            parseCsv(text, csv);
        } catch (...) {
            wipe(text);
            throw;
        }
        wipe(text);
    }
    // A file with only a header passes here and imports nothing: no entries, so decide returns Add
    // without asking.
    if (csv.rows.isEmpty())
        throw ExchangeError(tr("This file is empty: it holds no passwords."));
    QList<ColumnRole> roles;
    for (const QString& header : csv.rows.constFirst())
        roles << roleOf(header);
    // For example a browser's name,url,username,password header gives Title from name and Password
    // from password.
    if (!roles.contains(Title) || !roles.contains(Password))
        throw ExchangeError(tr("This file has no \"Title\" and \"Password\" columns in its first "
                               "line, so it is not a list of passwords Nookwell can read."));

    struct Entry {
        QString title, username, password, url, notes;
        int line = 0;
    };
    QList<Entry> entries;
    // Runs on every exit, including a throw from data.add, so no entry password outlives the call
    // in the clear.
    const auto wipeEntries = qScopeGuard([&entries] {
        for (Entry& e : entries)
            wipe(e.password);
    });
    for (qsizetype r = 1; r < csv.rows.size(); ++r) {
        const QStringList& row = csv.rows.at(r);
        Entry e;
        e.line = csv.lines.at(r);
        // The first column of a role counts; a short row has empty fields.
        const auto field = [&](ColumnRole role) {
            const qsizetype at = roles.indexOf(role);
            return at >= 0 && at < row.size() ? row.at(at) : QString();
        };
        // Titles and URLs are trimmed; user names and passwords are kept exactly as read.
        e.title = field(Title).trimmed();
        e.username = field(Username);
        e.password = field(Password);
        e.url = field(Url).trimmed();
        e.notes = field(Notes);
        // With title, URL and user name all empty the entry keeps an empty title and is left out
        // below.
        if (e.title.isEmpty())
            e.title = !e.url.isEmpty() ? e.url : e.username.trimmed();
        entries << e;
    }

    // Here already: the same title and user name, exactly as typed; a
    // near match is stored rather than a password lost.
    QSet<QPair<QString, QString>> here;
    // Stored titles are trimmed but user names are not, so "bob " and "bob" count as different.
    data.forEach(Pw::table, {Pw::Title, Pw::Username}, {}, {}, [&here](const Record& row) {
        here.insert({row.text(Pw::Title).value_or(QString()).trimmed(),
                     row.text(Pw::Username).value_or(QString())});
    });
    const auto hereAlready = [&here](const Entry& e) {
        return here.contains({e.title, e.username});
    };
    int duplicates = 0;
    // Only stored items count; two equal rows within the file are both added.
    for (const Entry& e : std::as_const(entries))
        if (!e.title.isEmpty() && hereAlready(e))
            ++duplicates;
    const std::optional<Duplicates> decided = decide(duplicates, ask);
    if (!decided)
        return std::nullopt;
    const Duplicates choice = *decided;

    Report report;
    Transaction unit(data.db());
    for (const Entry& e : std::as_const(entries)) {
        if (e.title.isEmpty()) {
            // An untitled row with a password or notes is reported; one with neither is dropped
            // without a line in the report.
            if (!e.password.isEmpty() || !e.notes.isEmpty())
                report.skip(tr("Line %1: an entry without a title, site or user name: not "
                               "imported.")
                                .arg(e.line));
            continue;
        }
        if (choice == Duplicates::Skip && hereAlready(e)) {
            report.skip(tr("%1: here already; skipped.").arg(e.title));
            continue;
        }
        data.add(Pw::table, {{Pw::Title, e.title},
                             {Pw::Username, e.username},
                             {Pw::Password,
                              e.password.isEmpty() ? QVariant() : QVariant(key.seal(e.password))},
                             {Pw::Website, e.url},
                             {Pw::Details, e.notes}});
        ++report.imported;
    }
    unit.commit();
    return report;
}

} // namespace nw::exchange
