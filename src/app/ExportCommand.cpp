#include "ExportCommand.h"

#include "data/AppPaths.h"
#include "data/DataFile.h"
#include "data/Passwords.h"
#include "data/Session.h"
#include "data/Settings.h"
#include "data/StoredText.h"
#include "diaries/export/Export.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace nw {

namespace {

volatile std::sig_atomic_t interrupted = 0;

void onSignal(int) {
    interrupted = 1;
}

// Ctrl+C and a kill end the export between two days, leaving nothing
// behind; they also end a password prompt (no SA_RESTART).
void catchSignals() {
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

QString tr(const char* text) {
    return QCoreApplication::translate("nw::ExportCommand", text);
}

// One line on standard error, as a command line program says what failed.
int fail(const QString& message, int code = 1) {
    QString line = message.simplified();
    std::fprintf(stderr, "nookwell: %s\n", line.toLocal8Bit().constData());
    return code;
}

// The password: without echo from a terminal, else one line of standard
// input (a pipe from a password manager).
std::optional<QString> readPassword(const QString& user) {
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        // Echo goes off before the prompt shows: what is typed after it is
        // never shown, nor thrown away.
        if (tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios quiet = saved;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
        std::fprintf(stderr, "%s", tr("Password for %1: ").arg(user).toLocal8Bit().constData());
        std::fflush(stderr);
    }
    // Read unbuffered into room made beforehand: no copy of the password
    // is left behind in a buffer or a grown string.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::string line;
    line.reserve(4096);
    bool read = false;
    for (;;) {
        const int c = std::fgetc(stdin);
        if (c == EOF || c == '\n' || interrupted) {
            read = c == '\n' || (c == EOF && !line.empty());
            break;
        }
        line.push_back(char(c));
    }
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QString password = QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
    explicit_bzero(line.data(), line.size());
    if (!read || interrupted)
        return std::nullopt;
    return password;
}

struct Choices {
    QCommandLineOption user{QStringLiteral("user"), tr("Whose writing: the user's NAME."),
                            QStringLiteral("NAME")};
    QCommandLineOption what{QStringLiteral("what"),
                            tr("What to export: daily, freeform, pages, public or all."),
                            QStringLiteral("WHAT")};
    QCommandLineOption from{QStringLiteral("from"),
                            tr("The first day of the daily and the public diary (mm/dd/yyyy)."),
                            QStringLiteral("DATE")};
    QCommandLineOption to{QStringLiteral("to"),
                          tr("The last day of the daily and the public diary (mm/dd/yyyy)."),
                          QStringLiteral("DATE")};
    QCommandLineOption format{QStringLiteral("format"), tr("The book's format: pdf, html, md or txt."),
                              QStringLiteral("FORMAT")};
    QCommandLineOption output{QStringLiteral("output"),
                              tr("The FILE to write; replaced only once the book is complete."),
                              QStringLiteral("FILE")};
    QCommandLineOption dataDir{QStringLiteral("data-dir"), tr("Read data.mdb in DIR."),
                               QStringLiteral("DIR")};
    QCommandLineOption server{QStringLiteral("server"),
                              tr("Read the household's PostgreSQL server at URI; its password "
                                 "comes from ~/.pgpass or PGPASSWORD."),
                              QStringLiteral("URI")};
};

} // namespace

bool isExportCommand(int argc, char* argv[]) {
    return argc > 1 && std::strcmp(argv[1], "export") == 0;
}

int runExportCommand(int argc, char* argv[]) {
    // Pages are laid out without a display, from cron too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error carries one line when something fails, nothing else:
    // Qt's notes (no XDG_RUNTIME_DIR under cron, say) are not ours to print.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            fail(message);
    });
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Nookwell"));
    QCoreApplication::setOrganizationName(QStringLiteral("Nookwell"));
    catchSignals();

    Choices choices;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Writes your diaries as a book: a PDF, a web page, Markdown or plain text. The "
           "password is read from the terminal, or as one line of standard input."));
    parser.addPositionalArgument(QStringLiteral("export"), tr("The command."));
    parser.addHelpOption();
    parser.addOptions({choices.user, choices.what, choices.from, choices.to, choices.format,
                       choices.output, choices.dataDir, choices.server});
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText());
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(parser.helpText().replace(QStringLiteral("[options] export"),
                                             QStringLiteral("export [options]"))
                       .toLocal8Bit()
                       .constData(),
                   stdout);
        return 0;
    }
    if (parser.positionalArguments() != QStringList{QStringLiteral("export")})
        return fail(tr("unexpected arguments: %1").arg(parser.positionalArguments().mid(1).join(QLatin1Char(' '))));
    for (const QCommandLineOption* needed : {&choices.user, &choices.what, &choices.format, &choices.output})
        if (parser.value(*needed).isEmpty())
            return fail(tr("--%1 is needed (see nookwell export --help)").arg(needed->names().first()));

    book::Request request;
    const QString what = parser.value(choices.what);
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
        return fail(tr("--what must be daily, freeform, pages, public or all, not \"%1\"").arg(what));
    const QString format = parser.value(choices.format);
    if (const std::optional<book::Format> chosen = book::Export::formatOf(format))
        request.format = *chosen;
    else
        return fail(tr("--format must be pdf, html, md or txt, not \"%1\"").arg(format));
    for (auto [option, day] : {std::pair{&choices.from, &request.from}, std::pair{&choices.to, &request.to}}) {
        if (!parser.isSet(*option))
            continue;
        *day = forms::dateFromText(parser.value(*option));
        if (!day->isValid())
            return fail(tr("--%1 must be a date as mm/dd/yyyy, not \"%2\"")
                            .arg(option->names().first(), parser.value(*option)));
    }
    if (request.from.isValid() && request.to.isValid() && request.from > request.to)
        return fail(tr("--from comes after --to"));
    request.output = QFileInfo(parser.value(choices.output)).absoluteFilePath();
    if (QFileInfo(request.output).isDir())
        return fail(tr("%1 is a folder").arg(request.output));

    // The same data a start of the program would open.
    std::unique_ptr<Database> db;
    try {
        QString server = parser.value(choices.server).trimmed();
        if (!parser.isSet(choices.server) && !parser.isSet(choices.dataDir))
            server = Settings::householdServer();
        if (server.isEmpty()) {
            AppPaths::setDataDir(AppPaths::chooseDataDir(parser.value(choices.dataDir)));
            if (!QFileInfo::exists(AppPaths::databasePath()))
                return fail(tr("there is no data file at %1").arg(AppPaths::databasePath()));
            db = openDataFile(AppPaths::databasePath());
        } else {
            db = openServer(server);
        }
    } catch (const DbError& e) {
        return fail(e.message());
    }

    Session session(std::move(db));
    const QString name = parser.value(choices.user);
    try {
        std::optional<UserAccount> account;
        for (const UserAccount& user : Login(session.db()).users())
            if (user.name == name)
                account = user;
        if (!account)
            return fail(tr("there is no user named \"%1\"").arg(name));
        std::optional<QString> password = readPassword(name);
        if (interrupted)
            return fail(tr("stopped; nothing was written"), 130);
        if (!password)
            return fail(tr("no password was given"));
        const bool right = Login(session.db()).check(account->id, *password);
        password->fill(QChar(0));
        password.reset();
        if (!right)
            return fail(tr("the password for %1 is not right; nothing was written").arg(name), 2);
        session.logIn(account->id, account->name);
        if (!book::exportBook(session.data(), account->name, request,
                              [](int, int) { return interrupted == 0; }))
            return fail(tr("stopped; nothing was written"), 130);
    } catch (const book::ExportError& e) {
        return fail(e.message());
    } catch (const DbError& e) {
        return fail(e.message());
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
    return 0;
}

} // namespace nw
