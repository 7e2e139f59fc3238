#include "support/TestSupport.h"

#include "core/Settings.h"

namespace nwtest {

TempData::TempData() {
    nw::Settings::useFile(dir.filePath(QStringLiteral("settings.ini")));
    session_ = std::make_unique<nw::Session>(nw::openDataFile(path(QStringLiteral("data.mdb"))));
}

TempData::~TempData() {
    nw::Settings::useFile({});
}

qint32 TempData::logInAs(const QString& name) {
    const qint32 id = nw::UserAccounts(db()).add(name, QStringLiteral("x"));
    session_->logIn(id, name);
    return id;
}

MessageRecorder::MessageRecorder(QMessageBox::StandardButton answer) {
    nw::Dialogs::setMessageHandler([this, answer](const nw::MessageRequest& request) {
        messages << request;
        return answer;
    });
}

MessageRecorder::~MessageRecorder() {
    nw::Dialogs::setMessageHandler({});
}

FileAnswer::FileAnswer(const QString& a) : answer(a) {
    nw::Dialogs::setFileHandler([this](const nw::FileRequest& request) {
        requests << request;
        return answer;
    });
}

FileAnswer::~FileAnswer() {
    nw::Dialogs::setFileHandler({});
}

int countRows(nw::Database& db, const QString& table) {
    auto st = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
    st.next();
    return st.value(0).toInt();
}

} // namespace nwtest
