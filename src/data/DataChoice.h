#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace nw {

// Which data this computer uses: data.mdb, or a household's server.
namespace datachoice {

// The server asked for on the command line wins; --local asks for data.mdb;
// else the server kept in the computer's settings (empty: data.mdb).
QString chosenServer(bool serverGiven, const QString& server, bool local);

// What a test of a server found, read without changing anything there.
struct ServerCheck {
    bool usable = false;
    QString message; // for the person, success or not
};
ServerCheck check(const QString& uri, const QString& password);

// Keeps the server (without any password) as this computer's data, or
// data.mdb for an empty text. False when the settings cannot be written.
bool keep(const QString& uri);

// The program's arguments for a start on the newly chosen data: without
// the choice made on this start's command line.
QStringList withoutChoice(const QStringList& arguments);

// Starts `program` in this process's place with `arguments` (the first is
// its name), handing `password` over through an inherited pipe: only the
// pipe's number travels in the environment, so the password shows in no
// process's environment or command line. Returns only when the start
// failed.
void startAgain(const QByteArray& program, const QStringList& arguments, QByteArray password);

// The password the start before this one handed over, read once (the pipe
// is closed and its number forgotten); empty when there was none.
QByteArray takeHandedPassword();

// One line of libpq's password file: the server it serves and its password.
struct PasswordEntry {
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;
};

// libpq's password file: PGPASSFILE, else ~/.pgpass.
QString passwordFile();
// `entry` as one line of that file, its fields escaped as libpq reads them
// (an empty field stands for any).
QByteArray passwordFileLine(const PasswordEntry& entry);

// Puts `entry` first in libpq's password file, in place of any line for
// the same server, keeping every other line; the file is readable by the
// user only. It is written anew beside the old one and renamed over it, and
// a link found there is never written through. Empty when done, else why
// not.
QString keepInPasswordFile(const PasswordEntry& entry);

// Keeps `password` in that file for the server `uri` names, as libpq looks
// it up for that server (its host, port, database and user as a connection
// resolves them), so later starts connect without asking. Empty when done,
// else why not.
QString rememberPassword(const QString& uri, const QString& password);

} // namespace datachoice
} // namespace nw
