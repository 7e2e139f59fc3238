#pragma once

#include <QString>

namespace nw {

// Where Nookwell keeps its data and finds its own files.
class AppPaths {
public:
    // The data folder: the one asked for; else the program's folder when it
    // is writable (portable use); else the per-user application data folder.
    static QString chooseDataDir(const QString& requested);
    static void setDataDir(const QString& dir);
    static QString dataDir();
    static QString databasePath() { return dataDir() + QStringLiteral("/data.mdb"); }
    // The file that marks a data folder as in use by a running Nookwell.
    static QString lockFileName() { return QStringLiteral("nookwell.lock"); }
    // A private folder of this person's that stands for a household server
    // (by its identity) where a data folder would: one running Nookwell per
    // server. Empty when it cannot be made.
    static QString serverFolder(const QString& identity);

    static QString programDir();
    // A file shipped with the program: beside the executable, or in the
    // share/nookwell folder next to its bin folder (build tree and install).
    static QString asset(const QString& name);
};

} // namespace nw
