#include "ExportCommand.h"
#include "ImportCommand.h"
#include "data/AppPaths.h"
#include "data/DataChoice.h"
#include "data/DataFile.h"
#include "data/ServerAddress.h"
#include "data/Session.h"
#include "data/Settings.h"
#include "desktop/Dialogs.h"
#include "diaries/Registration.h"
#include "kit/ToolRegistry.h"
#include "login/frmLogin.h"
#include "organizers/Registration.h"
#include "reminders/Alarms.h"
#include "reminders/Registration.h"
#include "safe/Registration.h"
#include "shell/DataFileWatch.h"
#include "shell/EndSignals.h"
#include "shell/SearchBuild.h"
#include "shell/SingleInstance.h"
#include "shell/frmMain.h"
#include "tools/Registration.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QInputDialog>
#include <QLineEdit>

#include <cstdio>
#include <optional>
#include <utility>

namespace {

struct Options {
    QCommandLineOption dataDir{
        QStringLiteral("data-dir"),
        QStringLiteral("Keep data.mdb in DIR instead of the program's folder."),
        QStringLiteral("DIR")};
    QCommandLineOption server{
        QStringLiteral("server"),
        QStringLiteral("Keep the data on the household's PostgreSQL server at URI (for example "
                       "postgresql://nookwell@homeserver/nookwell) instead of data.mdb. "
                       "scripts/server makes one."),
        QStringLiteral("URI")};
    QCommandLineOption local{QStringLiteral("local"),
                             QStringLiteral("Use this computer's data.mdb even when a household "
                                            "server has been chosen.")};
};

void describe(QCommandLineParser& parser, Options& options) {
    parser.setApplicationDescription(
        QStringLiteral("Nookwell: a diary and organizer for everybody who shares this computer.\n\n"
                       "Commands:\n"
                       "  export  Write your diaries as a book (PDF, HTML, Markdown or text) "
                       "without a window, or your events, tasks, contacts or passwords for "
                       "other programs; see nookwell export --help.\n"
                       "  import  Bring in calendars, address books, password lists and other "
                       "diaries' days; see nookwell import --help."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(options.dataDir);
    parser.addOption(options.server);
    parser.addOption(options.local);
}

// The server's password, where it asks for one the connection lacks.
std::optional<QString> askServerPassword(const QString& identity, bool again) {
    bool ok = false;
    const QString password = QInputDialog::getText(
        nullptr, QStringLiteral("Nookwell"),
        (again ? QStringLiteral("That password was not accepted.\n\n") : QString()) +
            QStringLiteral("Password for the household server %1:").arg(identity),
        QLineEdit::Password, {}, &ok);
    if (!ok)
        return std::nullopt;
    return password;
}

// Opens the data the person chose: the household server, asking for its
// password when it wants one, or data.mdb. Null after telling why not.
std::unique_ptr<nw::Database> openChosenData(const QString& server, QString password) {
    const QString local = QStringLiteral("\n\nStart Nookwell with --local to use this "
                                         "computer's own data instead.");
    try {
        if (server.isEmpty())
            return nw::openDataFile(nw::AppPaths::databasePath());
        for (bool again = false;; again = true) {
            try {
                return nw::openServer(server, password);
            } catch (const nw::DbError& e) {
                if (e.kind() != nw::DbError::Kind::PasswordNeeded)
                    throw;
                const auto typed = askServerPassword(nw::parseServer(server)->identity, again);
                if (!typed)
                    return nullptr;
                password = *typed;
            }
        }
    } catch (const nw::DbError& e) {
        nw::Dialogs::error(nullptr, QStringLiteral("Nookwell cannot start.\n\n") + e.message() +
                                        (server.isEmpty() ? QString() : local));
        return nullptr;
    }
}

// --help and --version answer without needing a display.
bool asksForInformation(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" ||
            arg == "--version" || arg == "-?")
            return true;
    }
    return false;
}

// What ran before the program ends: a choice of other data starts it again
// on that data once everything of this start is gone (its single-instance
// lock included).
struct Restart {
    bool wanted = false;
    QStringList arguments;
    QByteArray serverPassword;
};

int run(int argc, char* argv[], Restart& restart);

} // namespace

int main(int argc, char* argv[]) {
    Restart restart;
    const int result = run(argc, argv, restart);
    if (!restart.wanted)
        return result;
    // The typed server password goes through a pipe the next start reads
    // once: never through the environment, where it would stay readable.
    nw::datachoice::startAgain("/proc/self/exe", restart.arguments,
                               std::exchange(restart.serverPassword, {}));
    std::perror("nookwell: cannot start again");
    return 1;
}

namespace {

int run(int argc, char* argv[], Restart& restart) {
    if (nw::isExportCommand(argc, argv))
        return nw::runExportCommand(argc, argv);
    if (nw::isImportCommand(argc, argv))
        return nw::runImportCommand(argc, argv);
    Options options;
    if (asksForInformation(argc, argv)) {
        QCoreApplication info(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("nookwell"));
        QCoreApplication::setApplicationVersion(QStringLiteral(NOOKWELL_VERSION));
        QCommandLineParser parser;
        describe(parser, options);
        parser.process(info);
        return 0;
    }

    // A password handed over by the start before this one serves this
    // connection only, read before anything could inherit its pipe. A
    // PGPASSWORD of the user's own stays libpq's.
    const QByteArray handedPassword = nw::datachoice::takeHandedPassword();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nookwell"));
    QApplication::setOrganizationName(QStringLiteral("Nookwell"));
    QApplication::setApplicationVersion(QStringLiteral(NOOKWELL_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/nookwell.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("nookwell"));

    QCommandLineParser parser;
    describe(parser, options);
    parser.process(app);

    nw::AppPaths::setDataDir(nw::AppPaths::chooseDataDir(parser.value(options.dataDir)));
    // The server asked for now, else the one this computer keeps its data
    // on, unless this start wants data.mdb.
    const QString server = parser.isSet(options.server)  ? parser.value(options.server).trimmed()
                           : parser.isSet(options.local) ? QString()
                                                         : nw::Settings::householdServer();
    QString instanceFolder = nw::AppPaths::dataDir();
    if (!server.isEmpty()) {
        QString error;
        const auto address = nw::parseServer(server, &error);
        if (!address) {
            nw::Dialogs::error(nullptr, QStringLiteral("Nookwell cannot start.\n\nThe household "
                                                       "server \"%1\" cannot be read: %2.")
                                            .arg(server, error));
            return 1;
        }
        instanceFolder = nw::AppPaths::serverFolder(address->identity);
    }

    // A second start for the same data brings the running one forward.
    nw::SingleInstance instance(instanceFolder);
    switch (instance.claim()) {
    case nw::SingleInstance::Claim::Ours:
        break;
    case nw::SingleInstance::Claim::HandedOver:
        return 0;
    case nw::SingleInstance::Claim::Refused:
        nw::Dialogs::error(nullptr,
                           QStringLiteral("Nookwell cannot start.\n\n") + instance.failure());
        return 1;
    }
    // The program lives on in the tray; only "Exit Nookwell" ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<nw::Database> db = openChosenData(server, QString::fromUtf8(handedPassword));
    if (!db)
        return 1;
    nw::Session session(std::move(db));

    // Every library teaches the search index its records before any is read
    // or written.
    nw::ToolRegistry tools;
    nw::registerReminderTools(tools);
    nw::registerDiaryTools(tools);
    nw::registerOrganizerTools(tools);
    nw::registerSafeTools(tools);
    nw::registerOtherToolTools(tools);
    nw::fillSearchIndexIfNeeded(session.db());

    std::unique_ptr<nw::frmMain> main;
    // Ended by a signal: as at the end of the desktop session, open work is
    // saved without asking, then every event loop returns and the data is
    // closed on the way out.
    nw::EndSignals endSignals;
    bool ended = false;
    QObject::connect(&endSignals, &nw::EndSignals::endRequested, &app, [&main, &ended] {
        ended = true;
        if (main)
            main->endSession(false);
        QCoreApplication::exit(0);
    });
    nw::frmLogin login(session);
    // A database file deleted or replaced under us is noticed at once.
    nw::DataFileWatch watch(session.db(), [&]() -> QWidget* {
        return main ? static_cast<QWidget*>(main.get()) : &login;
    });
    QObject::connect(&instance, &nw::SingleInstance::activationRequested, &login, [&] {
        if (main) {
            main->showFromTray();
        } else {
            login.show();
            login.raise();
            login.activateWindow();
        }
    });
    // Each login opens the main window for that user; a log out closes it
    // and the login comes back for the next person. Every return from
    // exec() emits aboutToQuit, a log out's too: its handlers must suit both.
    constexpr int kLoggedOut = 2;
    for (;;) {
        const int chosen = login.exec();
        if (ended)
            return 0;
        if (chosen == nw::frmLogin::DataChosen) {
            restart.wanted = true;
            restart.arguments = nw::datachoice::withoutChoice(QCoreApplication::arguments());
            restart.serverPassword = login.serverPassword.toUtf8();
            login.serverPassword.clear();
            return 0;
        }
        if (chosen != QDialog::Accepted)
            return 0;
        main = std::make_unique<nw::frmMain>(session, tools);
        QObject::connect(main.get(), &nw::frmMain::loggedOut, &app,
                         [] { QCoreApplication::exit(kLoggedOut); });
        main->setScheduler(std::make_unique<nw::Alarms>(main->toolContext()));
        main->showMaximized();
        main->activateWindow();
        const int result = app.exec();
        // A log out on its way when the signal came ends the program too.
        if (ended)
            return 0;
        if (result != kLoggedOut)
            return result;
        main.reset();
        session.logOut();
        login.readyForNextPerson();
    }
}

} // namespace
