#pragma once

#include "data/Session.h"

#include <QCommandLineOption>
#include <QGuiApplication>
#include <QString>

#include <csignal>
#include <memory>
#include <optional>

class QCommandLineParser;

// What the commands without a window share: one line on standard error
// for a failure, Ctrl+C between two steps, the password without echo, and
// the data and the user a start of the program would open.
namespace nw::cli {

// Set by Ctrl+C, a kill or a hang-up: the command stops at its next step.
extern volatile std::sig_atomic_t interrupted;

// True when the command line's first word is `command` ("export").
bool isCommand(int argc, char* argv[], const char* command);

// A command's application: pages laid out without a display (from cron,
// say), Qt's own notes kept off standard error, Ctrl+C and a kill caught
// as `interrupted`.
class Application {
public:
    Application(int& argc, char* argv[]);

private:
    static int& prepared(int& argc);
    QGuiApplication app_;
};

// Writes "nookwell: MESSAGE" to standard error; returns `code`.
int fail(const QString& message, int code = 1);

// The options every command has besides its own.
struct Common {
    QCommandLineOption user{QStringLiteral("user"), tr("Whose data: the user's NAME."),
                            QStringLiteral("NAME")};
    QCommandLineOption dataDir{QStringLiteral("data-dir"), tr("Read data.mdb in DIR."),
                               QStringLiteral("DIR")};
    QCommandLineOption server{QStringLiteral("server"),
                              tr("Read the household's PostgreSQL server at URI; its password "
                                 "comes from ~/.pgpass or PGPASSWORD."),
                              QStringLiteral("URI")};
    static QString tr(const char* text);
};

// Prints the help of `command` and returns true when it was asked for.
bool printedHelp(QCommandLineParser& parser, const QString& command);

// The data a start of the program would open; throws DbError.
std::unique_ptr<Database> openData(const QCommandLineParser& parser, const Common& common);

// Logs `name` in after reading the password; with `vault`, the vault key
// too. std::nullopt when logged in; otherwise the exit code, the failure
// already written (2: a wrong password, 130: interrupted).
std::optional<int> logIn(Session& session, const QString& name, bool vault);

} // namespace nw::cli
