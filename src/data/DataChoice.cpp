#include "data/DataChoice.h"

#include "data/Database.h"
#include "data/ServerAddress.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "data/Tables.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nw::datachoice {

namespace {

// Holds only the number of the pipe the password waits in.
constexpr char kPasswordPipe[] = "NOOKWELL_PASSWORD_FD";
// More than any password; a pipe holds at least this much unread.
constexpr qsizetype kMaxHandedPassword = 4096;

void wipe(QByteArray& bytes) {
    std::fill(bytes.begin(), bytes.end(), '\0');
    bytes.clear();
}

// This file's texts, for Qt's translation.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(DataChoice)
};

// libpq's password file escapes ':' and '\\' with a backslash.
QString escapedField(const QString& field) {
    QString out;
    for (QChar c : field) {
        if (c == QLatin1Char(':') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

QString chosenServer(bool serverGiven, const QString& server, bool local) {
    if (serverGiven)
        return server.trimmed();
    return local ? QString() : Settings::householdServer();
}

ServerCheck check(const QString& uri, const QString& password) {
    QString error;
    if (uri.trimmed().isEmpty())
        return {false, QStringLiteral("Please type the server's address.")};
    if (!parseServer(uri, &error))
        return {false, QStringLiteral("That is not a server address: %1.").arg(error)};
    try {
        auto db = Database::connect(uri, password);
        const schema::FileFacts facts = schema::readFacts(*db);
        const QString refused = schema::refusal(facts);
        if (!refused.isEmpty())
            return {false, QStringLiteral("That database cannot be used: %1").arg(refused)};
        if (facts.appId == 0)
            return {true, QStringLiteral("Connected. The database is empty: Nookwell will make "
                                         "it its own.")};
        auto users = db->prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\"")
                                     .arg(tbl::Users::table.text()));
        const qint64 count = users.next() ? users.value(0).toLongLong() : 0;
        return {true, count == 1
                          ? QStringLiteral("Connected. The household has 1 user.")
                          : QStringLiteral("Connected. The household has %1 users.").arg(count)};
    } catch (const DbError& e) {
        return {false, e.message()};
    }
}

bool keep(const QString& uri) {
    if (uri.trimmed().isEmpty())
        return Settings::setHouseholdServer({});
    const auto address = parseServer(uri);
    return address && Settings::setHouseholdServer(address->withoutPassword);
}

QStringList withoutChoice(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--server") || a == QLatin1String("-server")) {
            ++i; // and its value
            continue;
        }
        if (a.startsWith(QLatin1String("--server=")) || a == QLatin1String("--local") ||
            a == QLatin1String("-local"))
            continue;
        kept << a;
    }
    return kept;
}

void startAgain(const QByteArray& program, const QStringList& arguments, QByteArray password) {
    ::unsetenv(kPasswordPipe); // no earlier start's
    if (!password.isEmpty() && password.size() <= kMaxHandedPassword) {
        // Written whole before the start, so the pipe's own buffer holds it
        // and the next start reads it without waiting. The read end stays
        // open across exec; the write end closes, so the reader sees its end.
        int ends[2];
        if (::pipe(ends) == 0) {
            qsizetype written = 0;
            while (written < password.size()) {
                const ssize_t n = ::write(ends[1], password.constData() + written,
                                          std::size_t(password.size() - written));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                written += n;
            }
            ::close(ends[1]);
            if (written == password.size())
                ::setenv(kPasswordPipe, QByteArray::number(ends[0]).constData(), 1);
            else
                ::close(ends[0]); // the next start asks instead
        }
    }
    wipe(password);
    std::vector<QByteArray> bytes;
    for (const QString& a : arguments)
        bytes.push_back(QFile::encodeName(a));
    std::vector<char*> args;
    for (QByteArray& b : bytes)
        args.push_back(b.data());
    args.push_back(nullptr);
    ::execv(program.constData(), args.data());
    const int failure = errno; // for the caller's message
    ::unsetenv(kPasswordPipe);
    errno = failure;
}

QByteArray takeHandedPassword() {
    const QByteArray number = qgetenv(kPasswordPipe);
    qunsetenv(kPasswordPipe);
    bool ok = false;
    const int fd = number.toInt(&ok);
    // Only a pipe beyond the standard three is read: a number set by hand
    // makes nothing read from a file or the terminal.
    struct stat st {};
    if (!ok || fd <= STDERR_FILENO || ::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode))
        return {};
    // Everything was written before this start: what is not there now
    // never comes.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    QByteArray password;
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        password.append(chunk, n);
        if (password.size() > kMaxHandedPassword) {
            wipe(password); // no start hands over that much
            break;
        }
    }
    std::fill(std::begin(chunk), std::end(chunk), '\0');
    ::close(fd);
    return password;
}

QString passwordFile() {
    const QString chosen = qEnvironmentVariable("PGPASSFILE");
    return chosen.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : chosen;
}

QByteArray passwordFileLine(const PasswordEntry& entry) {
    QStringList fields;
    for (const QString& field : {entry.host, entry.port, entry.database, entry.user})
        fields << (field.isEmpty() ? QStringLiteral("*") : escapedField(field));
    fields << escapedField(entry.password);
    return fields.join(QLatin1Char(':')).toUtf8() + '\n';
}

QString keepInPasswordFile(const PasswordEntry& entry) {
    const QString path = passwordFile();
    for (const QString& field :
         {entry.host, entry.port, entry.database, entry.user, entry.password})
        if (field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r')))
            return Texts::tr("A line break cannot be kept in the password file.");
    const QFileInfo info(path);
    if (info.isSymLink())
        return Texts::tr("%1 is a link to another file; Nookwell does not write through it.")
            .arg(QDir::toNativeSeparators(path));
    if (info.exists() && !info.isFile())
        return Texts::tr("%1 is not a file.").arg(QDir::toNativeSeparators(path));

    const QString server = QStringList{escapedField(entry.host), escapedField(entry.port),
                                       escapedField(entry.database), escapedField(entry.user)}
                               .join(QLatin1Char(':')) +
                           QLatin1Char(':');
    // libpq takes the first line that matches: ours comes before any
    // broader one the user wrote.
    QStringList lines{server + escapedField(entry.password)};
    if (info.exists()) {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly))
            return Texts::tr("%1 cannot be read: %2.")
                .arg(QDir::toNativeSeparators(path), old.errorString());
        for (const QString& line : QString::fromUtf8(old.readAll()).split(QLatin1Char('\n'))) {
            if (!line.startsWith(server))
                lines << line;
        }
        while (lines.size() > 1 && lines.last().isEmpty())
            lines.removeLast();
    }
    QByteArray text = lines.join(QLatin1Char('\n')).toUtf8() + '\n';

    // A file of the user's alone from its first byte, renamed over the old
    // one: a rename replaces a link rather than writing into its target.
    QTemporaryFile fresh(info.absolutePath() + QLatin1Char('/') + info.fileName() +
                         QStringLiteral(".XXXXXX"));
    const auto failed = [&path](const QString& why) {
        return Texts::tr("%1 could not be written: %2.").arg(QDir::toNativeSeparators(path), why);
    };
    if (!fresh.open())
        return failed(fresh.errorString());
    const bool written = fresh.write(text) == text.size() && fresh.flush() &&
                         fresh.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
                         ::fsync(fresh.handle()) == 0;
    wipe(text);
    if (!written)
        return failed(fresh.errorString());
    if (::rename(QFile::encodeName(fresh.fileName()).constData(),
                 QFile::encodeName(path).constData()) != 0)
        return failed(QString::fromLocal8Bit(std::strerror(errno)));
    fresh.setAutoRemove(false);
    return {};
}

QString rememberPassword(const QString& uri, const QString& password) {
    const auto address = parseServer(uri);
    if (!address)
        return Texts::tr("That is not a server address.");
    try {
        // The values libpq looks the password up by are those a connection
        // resolves (defaults and environment included), but a host the text
        // does not name is looked up as "localhost".
        const auto server = Database::connect(uri, password);
        PasswordEntry entry{address->host.isEmpty() ? QStringLiteral("localhost") : QString(),
                            {},
                            {},
                            {},
                            password};
        for (const auto& [name, value] : server->clientVariables()) {
            if (name == QLatin1String("PGHOST") && entry.host.isEmpty())
                entry.host = value;
            else if (name == QLatin1String("PGPORT"))
                entry.port = value;
            else if (name == QLatin1String("PGDATABASE"))
                entry.database = value;
            else if (name == QLatin1String("PGUSER"))
                entry.user = value;
        }
        if (entry.port.isEmpty())
            entry.port = QStringLiteral("5432");
        return keepInPasswordFile(entry);
    } catch (const DbError& e) {
        return e.message();
    }
}

} // namespace nw::datachoice
