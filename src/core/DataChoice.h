#pragma once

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

} // namespace datachoice
} // namespace nw
