/*
 * Runs the `import` command without a window. It reads and checks the command line, then sorts
 * every named file or folder into a kind and reads the file contents, all before opening the data.
 * It logs the user in and imports each source inside a single transaction. Questions about
 * duplicates are answered by the Answers helper from --on-duplicate. The transaction is committed
 * only when every source has been imported and no signal has arrived. The report is printed only
 * after the commit, so a failure leaves standard output empty.
 */
#include "ImportCommand.h"

#include "CommandLine.h"
#include "data/Database.h"
#include "exchange/Calendar.h"
#include "exchange/Contacts.h"
#include "exchange/DiaryImport.h"
#include "exchange/PasswordCsv.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace nw {

namespace {

using cli::fail;

// Every message of this file is translated under the single context "nw::ImportCommand".
QString tr(const char* text) {
    return QCoreApplication::translate("nw::ImportCommand", text);
}

// The dialogs' questions, answered beforehand; without an answer a file
// whose items are here already stops the import.
struct Answers {
    // Empty when --on-duplicate was not given. Then every question below goes unanswered, which
    // stops the import.
    std::optional<exchange::Duplicates> duplicates;
    // Filled in by whichever callback went unanswered, so the message names the file and the count
    // or day.
    QString stopped; // why the import stopped, when a question had no answer

    // The returned callback captures `this`, so it must not outlive this Answers. Here `answers`
    // lives until runImportCommand returns.
    exchange::AskDuplicates askDuplicates(const QString& file) {
        return [this, file](int count) -> std::optional<exchange::Duplicates> {
            // Without a choice, returning the empty `duplicates` stops the import. For example, 3
            // existing events give "FILE: 3 of its items are here already…".
            if (!duplicates)
                stopped = tr("%1: %2 of its items are here already; say --on-duplicate skip "
                             "or add; nothing was imported")
                              .arg(file)
                              .arg(count);
            return duplicates;
        };
    }
    // The diary's form of the same question, asked once for each day that already has a page.
    exchange::AskClash askClash(const QString& folder) {
        return [this, folder](const QDate& day) -> std::optional<exchange::ClashAnswer> {
            // No choice given: remember the message naming the folder and the ISO day, then
            // refuse.
            if (!duplicates) {
                stopped = tr("%1: the diary has a page on %2 already; say --on-duplicate skip "
                             "or add (append); nothing was imported")
                              .arg(folder, day.toString(Qt::ISODate));
                return std::nullopt;
            }
            // The command line's "add" becomes Append for a day's page, and "skip" becomes Skip.
            return exchange::ClashAnswer{*duplicates == exchange::Duplicates::Add
                                             ? exchange::Clash::Append
                                             : exchange::Clash::Skip,
                                         true};
        };
    }
};

// Writes one line to standard output in the local 8-bit encoding, as a terminal expects.
void print(const QString& text) {
    std::fputs((text + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
}

} // namespace

bool isImportCommand(int argc, char* argv[]) {
    return cli::isCommand(argc, argv, "import");
}

int runImportCommand(int argc, char* argv[]) {
    // Kept for the whole run so that translation and QCoreApplication::arguments() work below.
    const cli::Application app(argc, argv);

    const cli::Common common;
    const QCommandLineOption onDuplicate{
        QStringLiteral("on-duplicate"),
        tr("What to do with items that are here already (the same event, contact or "
           "password, or a day that has a page): skip them, or add them again (a day's "
           "text is appended)."),
        QStringLiteral("skip|add")};
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Imports calendars (.ics), address books (.vcf), password lists (CSV with Title "
           "and Password columns) and folders of diary days (2024-03-15.txt or .md, or a "
           "journal of YAML month files). What each FILE holds is told by its content. "
           "Everything is imported, or nothing. The password is read from the terminal, or "
           "as one line of standard input."));
    parser.addPositionalArgument(QStringLiteral("import"), tr("The command."));
    parser.addPositionalArgument(QStringLiteral("FILE"), tr("The files or folders to import."),
                                 QStringLiteral("FILE..."));
    parser.addHelpOption();
    parser.addOptions({common.user, onDuplicate, common.dataDir, common.server});
    // parse() rather than process(), so an unknown option ends through fail() with its message.
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText());
    // --help is handled here before the checks for --user and FILE, so help needs neither.
    if (cli::printedHelp(parser, QStringLiteral("import")))
        return 0;
    // The first positional argument is the word "import" itself, so the files start at the second.
    const QStringList files = parser.positionalArguments().mid(1);
    if (parser.value(common.user).isEmpty())
        return fail(tr("--user is needed (see nookwell import --help)"));
    if (files.isEmpty())
        return fail(tr("no file to import was given (see nookwell import --help)"));
    Answers answers;
    // Any value but "skip" or "add" is refused before any file is read.
    if (parser.isSet(onDuplicate)) {
        const QString choice = parser.value(onDuplicate);
        if (choice == QLatin1String("skip"))
            answers.duplicates = exchange::Duplicates::Skip;
        else if (choice == QLatin1String("add"))
            answers.duplicates = exchange::Duplicates::Add;
        else
            return fail(tr("--on-duplicate must be skip or add, not \"%1\"").arg(choice));
    }

    // Every file is told and read before anything is imported.
    struct Source {
        QString path;
        exchange::Kind kind;
        QByteArray bytes; // a folder's days are read as they are imported
    };
    QList<Source> sources;
    bool vault = false;
    try {
        for (const QString& file : files) {
            // Made absolute so the report and a diary folder's later reading use the full path.
            const QString path = QFileInfo(file).absoluteFilePath();
            if (!QFileInfo::exists(path))
                return fail(tr("%1 does not exist; nothing was imported").arg(file));
            // A pipe or a device would be read twice (its kind, then its
            // items) and lose what the first read took.
            if (!QFileInfo(path).isFile() && !QFileInfo(path).isDir())
                return fail(tr("%1 is not a file or a folder; nothing was imported").arg(file));
            // Each file's kind is told by its content here, and it is refused before any import if
            // no kind fits.
            const exchange::Kind kind = exchange::kindOf(path);
            if (kind == exchange::Kind::Unknown)
                return fail(tr("%1 is not a calendar, an address book, a password list or a "
                               "diary folder; nothing was imported")
                                .arg(file));
            // Set when any file is a password list and passed to logIn below, because
            // importPasswords needs session.vaultKey().
            vault = vault || kind == exchange::Kind::Passwords;
            // A diary folder keeps empty bytes; every other file is read whole now, so a read
            // error ends the run before the data is opened.
            sources.append(
                {path, kind,
                 kind == exchange::Kind::DiaryFolder ? QByteArray() : exchange::readFile(path)});
        }
    } catch (const exchange::ExchangeError& e) {
        // Reading failed before any data was touched, so saying that nothing was imported is
        // accurate.
        return fail(e.message() + tr(" Nothing was imported."));
    }

    std::unique_ptr<Database> db;
    try {
        // Opened only after every source is known, so a bad file never costs a connection.
        db = cli::openData(parser, common);
    } catch (const DbError& e) {
        return fail(e.message());
    }
    Session session(std::move(db));
    QStringList report;
    try {
        // A value means the login failed, and that value is the exit code to return.
        if (const std::optional<int> failed = cli::logIn(session, parser.value(common.user), vault))
            return *failed;
        const UserData data = session.data();
        // Wraps every source. Each early return below leaves before all.commit(), so no file's
        // rows are committed.
        Transaction all(session.db());
        for (const Source& source : sources) {
            // Checked before each source, so a Ctrl+C between files ends with 130.
            if (cli::interrupted)
                return fail(tr("stopped; nothing was imported"), 130);
            const QString shown = QDir::toNativeSeparators(source.path);
            std::optional<exchange::Report> done;
            switch (source.kind) {
            case exchange::Kind::Calendar:
                done = exchange::importCalendar(data, source.bytes, answers.askDuplicates(shown));
                break;
            case exchange::Kind::Contacts:
                done = exchange::importContacts(data, source.bytes, answers.askDuplicates(shown));
                break;
            case exchange::Kind::Passwords:
                done = exchange::importPasswords(data, *session.vaultKey(), source.bytes,
                                                 answers.askDuplicates(shown));
                break;
            case exchange::Kind::DiaryFolder:
                // The progress callback keeps going only while no signal has arrived, so a long
                // folder can be stopped partway through.
                done = exchange::importDiaryFolder(data, source.path, answers.askClash(shown),
                                                   [](int, int) { return cli::interrupted == 0; });
                break;
            case exchange::Kind::Unknown:
                break;
            }
            // The signal is checked first, so an interrupted folder reports 130 rather than an
            // unrelated question's message.
            if (!done) {
                if (cli::interrupted)
                    return fail(tr("stopped; nothing was imported"), 130);
                return fail(answers.stopped.isEmpty() ? tr("stopped; nothing was imported")
                                                      : answers.stopped);
            }
            // Lines are collected rather than printed, so nothing appears unless the commit
            // happens.
            for (const QString& line : std::as_const(done->lines))
                report << shown + QStringLiteral(": ") + line;
            report << shown + QStringLiteral(": ") + done->summary();
        }
        // Ctrl+C or a kill during the last file: nothing of any file stays.
        if (cli::interrupted)
            return fail(tr("stopped; nothing was imported"), 130);
        // The only commit: every source succeeded and no signal came during the last one.
        all.commit();
    } catch (const exchange::ExchangeError& e) {
        return fail(e.message() + tr(" Nothing was imported."));
    } catch (const DbError& e) {
        return fail(e.message());
    } catch (const std::exception& e) {
        // Any other exception still ends through fail() with exit 1, with the transaction
        // uncommitted.
        return fail(QString::fromUtf8(e.what()));
    }
    // Printed only after the commit succeeded.
    for (const QString& line : std::as_const(report))
        print(line);
    return 0;
}

} // namespace nw
