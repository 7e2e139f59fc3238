#pragma once

#include "core/Session.h"

#include <QTemporaryDir>

#include <memory>

namespace nwtest {

// A fresh data folder with a prepared data.mdb and a settings file of its
// own, so no test touches the user's real settings.
struct TempData {
    TempData();
    ~TempData();
    QString path(const QString& name) const { return dir.filePath(name); }
    nw::Session& session() { return *session_; }
    nw::Database& db() { return session_->db(); }
    // Adds a user directly and logs the session in as that user.
    qint64 logInAs(const QString& name);

    QTemporaryDir dir;

private:
    std::unique_ptr<nw::Session> session_;
};

int countRows(nw::Database& db, const QString& table);

} // namespace nwtest
