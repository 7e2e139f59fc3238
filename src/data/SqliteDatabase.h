#pragma once

#include "data/Database.h"

struct sqlite3;

namespace nw {

// data.mdb through SQLite.
class SqliteDatabase final : public Database {
public:
    SqliteDatabase(sqlite3* db, QString path);
    ~SqliteDatabase() override;

    bool isShared() const override { return false; }
    void execScript(const QString& sql) override;
    qint64 lastInsertId() override;
    qint64 highestIdGiven(const QString& table) override;
    // The search engine calls this after a merge commits, so that the old pages of removed rows
    // leave the write-ahead log that settle turns on.
    void checkpoint() override;
    void setBusyTimeout(int ms) override;
    int changes() const override;
    QString lastError() const override;
    // The search finder joins SearchRows.ID to the index on this implicit key, so the full-text
    // table needs no declared ID column.
    QString rowIdentity() const override { return QStringLiteral("rowid"); }
    void rememberFile() override;
    bool fileIntact() const override;
    [[noreturn]] void fail(const QString& what) const override;
    std::pair<qint64, qint64> storedMarks() override;
    void storeMarks(qint64 application, qint64 version) override;
    QList<std::pair<QString, QString>> storedObjects() override;
    const SchemaNaming& schemaNaming() const override;
    void settle() override;
    // FTS5 (SqliteSearch.cpp).
    const search::Engine& searchEngine() const override;
    ConnectionMaker readerMaker() const override;
    // SQLite's online backup (SqliteBackup.cpp).
    CopyOutcome copyInto(const CopyOrder& order) override;

    sqlite3* handle() const { return db_; }

protected:
    std::unique_ptr<StatementBackend> statement(const QString& sql) override;
    // IMMEDIATE takes the write lock at once, so a save never fails halfway
    // because another connection started writing first.
    QString beginText() const override { return QStringLiteral("BEGIN IMMEDIATE"); }

private:
    sqlite3* db_;
    bool remembered_ = false;
    quint64 device_ = 0;
    quint64 inode_ = 0;
};

} // namespace nw
