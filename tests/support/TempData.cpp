#include "support/TempData.h"

#include "core/Settings.h"

namespace nwtest {

TempData::TempData() {
    nw::Settings::useFile(dir.filePath(QStringLiteral("settings.ini")));
    session_ = std::make_unique<nw::Session>(nw::openDataFile(path(QStringLiteral("data.mdb"))));
}

TempData::~TempData() {
    nw::Settings::useFile({});
}

qint64 TempData::logInAs(const QString& name) {
    const qint64 id = nw::UserAccounts(db()).add(name, QStringLiteral("x"));
    session_->logIn(id, name, nw::VaultKey::generate());
    return id;
}

int countRows(nw::Database& db, const QString& table) {
    auto st = db.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
    st.next();
    return st.value(0).toInt();
}

} // namespace nwtest
