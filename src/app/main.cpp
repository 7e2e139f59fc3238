#include "core/AppPaths.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/frmLogin.h"
#include "diaries/Tools.h"
#include "kit/ToolRegistry.h"
#include "organizers/Tools.h"
#include "reminders/Alarms.h"
#include "reminders/Tools.h"
#include "safe/Tools.h"
#include "shell/DataFileWatch.h"
#include "shell/SearchBuild.h"
#include "shell/SingleInstance.h"
#include "shell/frmMain.h"
#include "tools/Tools.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>

namespace {

void describe(QCommandLineParser& parser, QCommandLineOption& dataDir) {
    parser.setApplicationDescription(
        QStringLiteral("Nookwell: a diary and organizer for everybody who shares this computer."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(dataDir);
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

} // namespace

int main(int argc, char* argv[]) {
    QCommandLineOption dataDir(
        QStringLiteral("data-dir"),
        QStringLiteral("Keep data.mdb in DIR instead of the program's folder."),
        QStringLiteral("DIR"));
    if (asksForInformation(argc, argv)) {
        QCoreApplication info(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("nookwell"));
        QCoreApplication::setApplicationVersion(QStringLiteral(NOOKWELL_VERSION));
        QCommandLineParser parser;
        describe(parser, dataDir);
        parser.process(info);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Nookwell"));
    QApplication::setOrganizationName(QStringLiteral("Nookwell"));
    QApplication::setApplicationVersion(QStringLiteral(NOOKWELL_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/nookwell.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("nookwell"));

    QCommandLineParser parser;
    describe(parser, dataDir);
    parser.process(app);

    nw::AppPaths::setDataDir(nw::AppPaths::chooseDataDir(parser.value(dataDir)));

    // A second start for the same data brings the running one forward.
    nw::SingleInstance instance(nw::AppPaths::dataDir());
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

    std::unique_ptr<nw::Database> db;
    try {
        db = nw::openDataFile(nw::AppPaths::databasePath());
    } catch (const nw::DbError& e) {
        nw::Dialogs::error(nullptr, QStringLiteral("Nookwell cannot start.\n\n") + e.message());
        return 1;
    }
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
        if (login.exec() != QDialog::Accepted)
            return 0;
        main = std::make_unique<nw::frmMain>(session, tools);
        QObject::connect(main.get(), &nw::frmMain::loggedOut, &app,
                         [] { QCoreApplication::exit(kLoggedOut); });
        main->setScheduler(std::make_unique<nw::Alarms>(main->toolContext()));
        main->showMaximized();
        main->activateWindow();
        const int result = app.exec();
        if (result != kLoggedOut)
            return result;
        main.reset();
        session.logOut();
        login.readyForNextPerson();
    }
}
