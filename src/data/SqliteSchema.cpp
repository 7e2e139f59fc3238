#include "data/SqliteDatabase.h"

namespace nw {

namespace {

class SqliteNaming final : public SchemaNaming {
public:
    bool takesServerStatements() const override { return false; }
    bool comesWith(const QString& type, const QString& name, const QString& madeType,
                   const QString& madeName, std::string_view statement) const override {
        Q_UNUSED(madeType);
        // A full-text table keeps its data in tables of its own.
        if (statement.find(" USING fts5(") == std::string_view::npos ||
            type != QLatin1String("table"))
            return false;
        for (const char* shadow : {"_data", "_idx", "_content", "_docsize", "_config"})
            if (name == madeName + QLatin1String(shadow))
                return true;
        return false;
    }
};

int pragmaInt(Database& db, const char* pragma) {
    auto st = db.prepare(QStringLiteral("PRAGMA %1").arg(QLatin1String(pragma)));
    return st.next() ? st.value(0).toInt() : 0;
}

} // namespace

// SQLite keeps both marks in the file's header.
std::pair<qint64, qint64> SqliteDatabase::storedMarks() {
    return {pragmaInt(*this, "application_id"), pragmaInt(*this, "user_version")};
}

void SqliteDatabase::storeMarks(qint64 application, qint64 version) {
    execScript(QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                   .arg(application)
                   .arg(version));
}

QList<std::pair<QString, QString>> SqliteDatabase::storedObjects() {
    QList<std::pair<QString, QString>> objects;
    auto st = prepare(QStringLiteral("SELECT type, name FROM sqlite_master"));
    while (st.next())
        objects.append({st.value(0).toString(), st.value(1).toString()});
    return objects;
}

const SchemaNaming& SqliteDatabase::schemaNaming() const {
    static const SqliteNaming naming;
    return naming;
}

void SqliteDatabase::settle() {
    // A page cache that holds a diary of years: the free-form tree and the
    // lists read their rows from memory after the first time.
    // What is overwritten or deleted is zeroed in the file, not left
    // readable in free space (an old password form), also where SQLite was
    // built without that default.
    execScript(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; "
                              "PRAGMA cache_size = -16384; PRAGMA secure_delete = ON;"));
}

} // namespace nw
