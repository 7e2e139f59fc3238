#pragma once

#include "core/Dialogs.h"
#include "core/Session.h"

#include <QList>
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
    qint32 logInAs(const QString& name);

    QTemporaryDir dir;

private:
    std::unique_ptr<nw::Session> session_;
};

// Answers every message box and remembers what was asked.
struct MessageRecorder {
    explicit MessageRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok);
    ~MessageRecorder();
    QList<nw::MessageRequest> messages;
};

// Answers every file dialog with a fixed path and remembers the requests.
struct FileAnswer {
    explicit FileAnswer(const QString& answer);
    ~FileAnswer();
    QString answer;
    QList<nw::FileRequest> requests;
};

int countRows(nw::Database& db, const QString& table);

} // namespace nwtest
