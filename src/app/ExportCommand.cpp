/*
 * Runs "nookwell export". It reads and checks every option first, opens the data file or the
 * household server, reads the password, and then writes either a book through book::exportBook or
 * one kind of rows through the exchange writers. All the checks on the options come before the
 * data is opened and before the password prompt, so a mistyped option fails without asking for a
 * password. Each failure, whether from parsing, the database, the login or the writers, ends as
 * one line on standard error with a nonzero exit code; success returns 0.
 */
#include "ExportCommand.h"

#include "CommandLine.h"
#include "data/StoredText.h"
#include "diaries/export/Export.h"
#include "exchange/Calendar.h"
#include "exchange/Contacts.h"
#include "exchange/PasswordCsv.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace nw {

namespace {

using cli::fail;

// Translations of this file use the nw::ExportCommand context, separate from the shared cli texts.
QString tr(const char* text) {
    return QCoreApplication::translate("nw::ExportCommand", text);
}

struct Choices {
    QCommandLineOption what{
        QStringLiteral("what"),
        tr("What to export: daily, freeform, pages, public or all (a book); events or todos "
           "(a calendar), contacts (vCard) or passwords (CSV, in the clear)."),
        QStringLiteral("WHAT")};
    QCommandLineOption from{QStringLiteral("from"),
                            tr("The first day of the daily and the public diary (mm/dd/yyyy)."),
                            QStringLiteral("DATE")};
    QCommandLineOption to{QStringLiteral("to"),
                          tr("The last day of the daily and the public diary (mm/dd/yyyy)."),
                          QStringLiteral("DATE")};
    QCommandLineOption format{
        QStringLiteral("format"),
        tr("The format: pdf, html, md or txt for a book; ics for events and todos; vcf (vCard "
           "4.0) or vcf3 (vCard 3.0) for contacts; csv for passwords."),
        QStringLiteral("FORMAT")};
    QCommandLineOption output{QStringLiteral("output"),
                              tr("The FILE to write; replaced only once it is complete."),
                              QStringLiteral("FILE")};
};

// What is not a book: the rows another program reads, in its format.
enum class Rows { Events, Todos, Contacts, Passwords };

// std::nullopt means a book kind or an unknown word; the book branch tells the two apart.
std::optional<Rows> rowsOf(const QString& what) {
    const std::pair<const char*, Rows> kinds[] = {{"events", Rows::Events},
                                                  {"todos", Rows::Todos},
                                                  {"contacts", Rows::Contacts},
                                                  {"passwords", Rows::Passwords}};
    for (const auto& [name, kind] : kinds)
        if (what == QLatin1String(name))
            return kind;
    return std::nullopt;
}

// The formats each kind of rows is written in.
bool formatFits(Rows rows, const QString& format) {
    // The return after the switch covers values outside the four enumerators.
    switch (rows) {
    case Rows::Events:
    case Rows::Todos:
        return format == QLatin1String("ics");
    case Rows::Contacts:
        return format == QLatin1String("vcf") || format == QLatin1String("vcf3");
    case Rows::Passwords:
        return format == QLatin1String("csv");
    }
    return false;
}

// The Passwords case dereferences the vault key, which is present only when logIn ran with vault
// true, as runExportCommand does for passwords.
void writeRows(const Session& session, Rows rows, const QString& format, const QString& output) {
    const UserData data = session.data();
    switch (rows) {
    case Rows::Events:
        exchange::exportEvents(data, output);
        break;
    case Rows::Todos:
        exchange::exportTodos(data, output);
        break;
    case Rows::Contacts:
        exchange::exportContacts(data, output,
                                 format == QLatin1String("vcf3") ? exchange::VCardVersion::V3
                                                                 : exchange::VCardVersion::V4);
        break;
    case Rows::Passwords:
        exchange::exportPasswords(data, *session.vaultKey(), output);
        break;
    }
}

} // namespace

bool isExportCommand(int argc, char* argv[]) {
    return cli::isCommand(argc, argv, "export");
}

int runExportCommand(int argc, char* argv[]) {
    // Constructed first, so the display setting, the quiet message handler and the signal handlers
    // are in place before anything else runs.
    const cli::Application app(argc, argv);

    const cli::Common common;
    Choices choices;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Writes your diaries as a book (a PDF, a web page, Markdown or plain text), or your "
           "events, tasks, contacts or passwords in the formats other programs read. The "
           "password is read from the terminal, or as one line of standard input."));
    parser.addPositionalArgument(QStringLiteral("export"), tr("The command."));
    parser.addHelpOption();
    parser.addOptions({common.user, choices.what, choices.from, choices.to, choices.format,
                       choices.output, common.dataDir, common.server});
    // parse returns false on a bad option instead of exiting, so the error becomes a single
    // nookwell line.
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText());
    if (cli::printedHelp(parser, QStringLiteral("export")))
        return 0;
    // Exactly one positional word is allowed; any extra words after "export" are named in the
    // message.
    if (parser.positionalArguments() != QStringList{QStringLiteral("export")})
        return fail(tr("unexpected arguments: %1")
                        .arg(parser.positionalArguments().mid(1).join(QLatin1Char(' '))));
    // Stops at the first empty one, in this order. For example, a missing --output gives "--output
    // is needed (see nookwell export --help)".
    for (const QCommandLineOption* needed : std::initializer_list<const QCommandLineOption*>{
             &common.user, &choices.what, &choices.format, &choices.output})
        if (parser.value(*needed).isEmpty())
            return fail(
                tr("--%1 is needed (see nookwell export --help)").arg(needed->names().first()));

    book::Request request;
    const QString what = parser.value(choices.what);
    const QString format = parser.value(choices.format);
    const std::optional<Rows> rows = rowsOf(what);
    if (rows) {
        // Names the formats the kind accepts. For example, --what contacts --format ics gives
        // "--format for contacts must be vcf or vcf3, not "ics"".
        if (!formatFits(*rows, format))
            return fail(tr("--format for %1 must be %2, not \"%3\"")
                            .arg(what,
                                 *rows == Rows::Contacts    ? QStringLiteral("vcf or vcf3")
                                 : *rows == Rows::Passwords ? QStringLiteral("csv")
                                                            : QStringLiteral("ics"),
                                 format));
        if (parser.isSet(choices.from) || parser.isSet(choices.to))
            return fail(tr("--from and --to are for the diaries only"));
    } else {
        const std::pair<const char*, book::What> whats[] = {{"daily", book::What::Daily},
                                                            {"freeform", book::What::FreeForm},
                                                            {"pages", book::What::Pages},
                                                            {"public", book::What::Public},
                                                            {"all", book::What::All}};
        bool known = false;
        for (const auto& [name, kind] : whats)
            if (what == QLatin1String(name)) {
                request.what = kind;
                known = true;
            }
        if (!known)
            return fail(tr("--what must be daily, freeform, pages, public, all, events, todos, "
                           "contacts or passwords, not \"%1\"")
                            .arg(what));
        if (const std::optional<book::Format> chosen = book::Export::formatOf(format))
            request.format = *chosen;
        else
            return fail(tr("--format must be pdf, html, md or txt, not \"%1\"").arg(format));
        // Only dates that were given are parsed; a date that does not parse names its option and
        // the text as typed.
        for (auto [option, day] :
             {std::pair{&choices.from, &request.from}, std::pair{&choices.to, &request.to}}) {
            if (!parser.isSet(*option))
                continue;
            *day = forms::dateFromText(parser.value(*option));
            if (!day->isValid())
                return fail(tr("--%1 must be a date as mm/dd/yyyy, not \"%2\"")
                                .arg(option->names().first(), parser.value(*option)));
        }
        // Checked only when both ends are given; one open end is left as it is.
        if (request.from.isValid() && request.to.isValid() && request.from > request.to)
            return fail(tr("--from comes after --to"));
    }
    // Made absolute here, so the folder check and the messages use the full path.
    request.output = QFileInfo(parser.value(choices.output)).absoluteFilePath();
    if (QFileInfo(request.output).isDir())
        return fail(tr("%1 is a folder").arg(request.output));

    std::unique_ptr<Database> db;
    try {
        db = cli::openData(parser, common);
    } catch (const DbError& e) {
        return fail(e.message());
    }

    Session session(std::move(db));
    try {
        // Only passwords need the vault key; the other kinds check the password alone.
        const bool vault = rows == Rows::Passwords;
        if (const std::optional<int> failed = cli::logIn(session, parser.value(common.user), vault))
            return *failed;
        if (rows) {
            writeRows(session, *rows, format, request.output);
            // Said once it is there: a failure says one line, the failure.
            if (vault)
                std::fprintf(stderr, "nookwell: %s\n",
                             tr("%1 holds every password in the clear: anyone who can read it "
                                "can read them. Keep it safe, and delete it when done.")
                                 .arg(request.output)
                                 .toLocal8Bit()
                                 .constData());
        } else if (!book::exportBook(session.data(), session.userName(), request,
                                     [](int, int) { return cli::interrupted == 0; })) {
            // The progress callback returns false once a signal has set interrupted, and
            // exportBook's false result ends with code 130, the same code logIn uses for a stop.
            return fail(tr("stopped; nothing was written"), 130);
        }
    } catch (const book::ExportError& e) {
        return fail(e.message());
    } catch (const exchange::ExchangeError& e) {
        return fail(e.message());
    } catch (const DbError& e) {
        return fail(e.message());
    } catch (const std::exception& e) {
        // Any other standard exception still ends as one line and code 1.
        return fail(QString::fromUtf8(e.what()));
    }
    return 0;
}

} // namespace nw
