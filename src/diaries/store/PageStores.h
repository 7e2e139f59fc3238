#pragma once

#include "data/Records.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace nw {

// A personal page: one rich-text page per user in `table`, made by its
// first save.
class PersonalPageStore {
public:
    PersonalPageStore(UserData data, const Table& table, const Column& entry)
        : data_(data), table_(table), entry_(entry) {}

    // The page; std::nullopt when the user has none yet.
    std::optional<QString> load() const;
    // The same with the page's version (0: none), for a later save.
    Versioned<std::optional<QString>> read() const;
    // `seen` and the version returned as UserData::savePage has them.
    qint64 save(const QString& entry, std::optional<qint64> seen = std::nullopt) const;

private:
    UserData data_;
    const Table& table_;
    Column entry_;
};

// The diary every user of the computer shares.
struct PublicEntry {
    qint64 id = 0;
    QString user;
    std::optional<QString> date; // as stored
};

class PublicDiaryStore {
public:
    explicit PublicDiaryStore(UserData data) : data_(data) {}

    // Every user's entries, oldest first, without their texts.
    QList<PublicEntry> list() const;
    // The text; std::nullopt when the entry is gone.
    std::optional<QString> text(qint64 id) const;
    // The same with the entry's version, for a later save.
    std::optional<Versioned<QString>> readText(qint64 id) const;
    // A new entry by `user` on `day`; returns its ID.
    qint64 add(const QString& user, const QDate& day, const QString& text) const;
    // Changes the text alone; throws when the entry is gone.
    void save(qint64 id, const QString& text) const;
    // Checked as UserData::savePublic is; the version written.
    qint64 save(qint64 id, const QString& text, qint64 seen) const;
    bool remove(qint64 id) const;

    // What a new entry says until its author writes.
    static const QString& newEntry();

private:
    UserData data_;
};

// The creation day is a date value: stored as "yyyy-MM-dd", the form the
// database's own date functions use. An ISO date-time is read as its day.
QString publicDiaryDateText(const QDate& day);
QDate publicDiaryDateFromText(const QString& stored);

} // namespace nw
