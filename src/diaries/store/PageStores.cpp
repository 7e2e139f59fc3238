/*
 * Reads and writes a user's single personal page and the public diary's shared entries, and turns
 * a public entry's creation day into its stored text and back. Each read keeps the row's version,
 * so that a later save can pass it back as `seen`. The public list reads IDs, writers and dates
 * but no texts; readText loads a text for one entry at a time.
 */
#include "diaries/store/PageStores.h"

#include <QDateTime>

namespace nw {

namespace P = tbl::PublicDiary;

std::optional<QString> PersonalPageStore::load() const {
    return read().value;
}

Versioned<std::optional<QString>> PersonalPageStore::read() const {
    // No match fields: this is the user's one row in the table, and only its entry column is read.
    const std::optional<Record> row = data_.find(table_, {}, {}, {entry_});
    if (!row)
        return {};
    return {row->text(entry_).value_or(QString()), row->version()};
}

qint64 PersonalPageStore::save(const QString& entry, std::optional<qint64> seen) const {
    // With no key fields, the save finds or makes the user's single row.
    return data_.savePage(table_, {}, {{entry_, entry}}, seen);
}

QList<PublicEntry> PublicDiaryStore::list() const {
    QList<PublicEntry> entries;
    // Rows are sorted by ID, and only the writer and the date are read.
    const QList<Record> rows = data_.listPublic({{P::ID}}, {P::UserName, P::Date});
    entries.reserve(rows.size());
    for (const Record& row : rows)
        entries << PublicEntry{row.id(), row.text(P::UserName).value_or(QString()),
                               row.text(P::Date)};
    return entries;
}

std::optional<QString> PublicDiaryStore::text(qint64 id) const {
    std::optional<Versioned<QString>> read = readText(id);
    if (!read)
        return std::nullopt;
    return read->value;
}

std::optional<Versioned<QString>> PublicDiaryStore::readText(qint64 id) const {
    const std::optional<Record> row = data_.loadPublic(id, {P::Entry});
    if (!row)
        return std::nullopt;
    return Versioned<QString>{row->text(P::Entry).value_or(QString()), row->version()};
}

qint64 PublicDiaryStore::add(const QString& user, const QDate& day, const QString& text) const {
    return data_.add(P::table,
                     {{P::UserName, user}, {P::Date, publicDiaryDateText(day)}, {P::Entry, text}});
}

void PublicDiaryStore::save(qint64 id, const QString& text) const {
    data_.savePublic(id, text);
}

qint64 PublicDiaryStore::save(qint64 id, const QString& text, qint64 seen) const {
    return data_.savePublic(id, text, seen);
}

const QString& PublicDiaryStore::newEntry() {
    static const QString text = QStringLiteral("Type Here");
    return text;
}

bool PublicDiaryStore::remove(qint64 id) const {
    return data_.removePublic(id);
}

QString publicDiaryDateText(const QDate& day) {
    // An invalid day is stored as an empty text.
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

QDate publicDiaryDateFromText(const QString& stored) {
    const QString text = stored.trimmed();
    // Ten characters means a bare date, such as 2026-03-07.
    if (text.size() == 10)
        return QDate::fromString(text, Qt::ISODate);
    if (text.size() > 10 && (text.at(10) == QLatin1Char('T') || text.at(10) == QLatin1Char(' '))) {
        // The day as written, whatever zone the time may carry.
        QString iso = text;
        // Putting 'T' at index 10 lets the ISO parser take "2026-03-07 14:05:00" as well as
        // "2026-03-07T14:05:00"; both give 2026-03-07.
        iso[10] = QLatin1Char('T');
        const QDateTime moment = QDateTime::fromString(iso, Qt::ISODateWithMs);
        return moment.isValid() ? moment.date() : QDate();
    }
    // Any other length, or any other character at index 10, reads as an invalid date.
    return {};
}

} // namespace nw
