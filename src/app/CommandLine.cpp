#include "CommandLine.h"

#include "data/AppPaths.h"
#include "data/DataFile.h"
#include "data/Passwords.h"
#include "data/Settings.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace nw::cli {

volatile std::sig_atomic_t interrupted = 0;

namespace {

void onSignal(int) {
    interrupted = 1;
}

QString tr(const char* text) {
    return Common::tr(text);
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
    constexpr std::size_t kLongest = 4096; // never grown: no copy left behind
    std::string line;
    line.reserve(kLongest);
    bool read = false;
    for (;;) {
        const int c = std::fgetc(stdin);
        if (c == EOF || c == '\n' || interrupted || line.size() == kLongest) {
            read = (c == '\n' || (c == EOF && !line.empty())) && line.size() < kLongest;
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

} // namespace

QString Common::tr(const char* text) {
    return QCoreApplication::translate("nw::cli", text);
}

bool isCommand(int argc, char* argv[], const char* command) {
    return argc > 1 && std::strcmp(argv[1], command) == 0;
}

int fail(const QString& message, int code) {
    const QString line = message.simplified();
    std::fprintf(stderr, "nookwell: %s\n", line.toLocal8Bit().constData());
    return code;
}

int& Application::prepared(int& argc) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error carries one line when something fails, nothing else:
    // Qt's notes (no XDG_RUNTIME_DIR under cron, say) are not ours to print.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            fail(message);
    });
    return argc;
}

Application::Application(int& argc, char* argv[]) : app_(prepared(argc), argv) {
    QCoreApplication::setApplicationName(QStringLiteral("Nookwell"));
    QCoreApplication::setOrganizationName(QStringLiteral("Nookwell"));
    // Ctrl+C and a kill end the command between two steps, leaving nothing
    // behind; they also end a password prompt (no SA_RESTART).
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool printedHelp(QCommandLineParser& parser, const QString& command) {
    if (!parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("help-all")))
        return false;
    std::fputs(
        parser.helpText()
            .replace(QStringLiteral("[options] ") + command, command + QStringLiteral(" [options]"))
            .toLocal8Bit()
            .constData(),
        stdout);
    return true;
}

std::unique_ptr<Database> openData(const QCommandLineParser& parser, const Common& common) {
    QString server = parser.value(common.server).trimmed();
    if (!parser.isSet(common.server) && !parser.isSet(common.dataDir))
        server = Settings::householdServer();
    if (!server.isEmpty())
        return openServer(server);
    AppPaths::setDataDir(AppPaths::chooseDataDir(parser.value(common.dataDir)));
    if (!QFileInfo::exists(AppPaths::databasePath()))
        throw DbError(tr("there is no data file at %1").arg(AppPaths::databasePath()));
    return openDataFile(AppPaths::databasePath());
}

std::optional<int> logIn(Session& session, const QString& name, bool vault) {
    std::optional<UserAccount> account;
    const Login login(session.db());
    for (const UserAccount& user : login.users())
        if (user.name == name)
            account = user;
    if (!account)
        return fail(tr("there is no user named \"%1\"").arg(name));
    std::optional<QString> password = readPassword(name);
    if (interrupted)
        return fail(tr("stopped; nothing was written"), 130);
    if (!password)
        return fail(tr("no password was given"));
    std::unique_ptr<VaultKey> key;
    bool right = false;
    if (vault) {
        std::optional<Unlocked> unlocked = login.unlock(account->id, *password);
        right = unlocked.has_value();
        if (unlocked && !unlocked->key) {
            password->fill(QChar(0));
            return fail(
                tr("the password vault of %1 cannot be opened (its key is damaged)").arg(name));
        }
        if (unlocked)
            key = std::move(unlocked->key);
    } else {
        right = login.check(account->id, *password);
    }
    password->fill(QChar(0));
    password.reset();
    if (!right)
        return fail(tr("the password for %1 is not right; nothing was written").arg(name), 2);
    session.logIn(account->id, account->name, std::move(key));
    return std::nullopt;
}

} // namespace nw::cli
