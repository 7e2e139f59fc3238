#include "diaries/store/PageStores.h"

#include <QDateTime>

namespace nw {

namespace P = tbl::PublicDiary;

std::optional<QString> PersonalPageStore::load(qint64* version) const {
    const std::optional<Record> row = data_.find(table_, {}, {}, {entry_});
    if (version)
        *version = row ? row->version() : 0;
    if (!row)
        return std::nullopt;
    return row->text(entry_).value_or(QString());
}

void PersonalPageStore::save(const QString& entry, qint64* seen) const {
    data_.savePage(table_, {}, {{entry_, entry}}, seen);
}

QList<PublicEntry> PublicDiaryStore::list() const {
    QList<PublicEntry> entries;
    const QList<Record> rows = data_.listPublic({{P::ID}}, {P::UserName, P::Date});
    entries.reserve(rows.size());
    for (const Record& row : rows)
        entries << PublicEntry{row.id(), row.text(P::UserName).value_or(QString()),
                               row.text(P::Date)};
    return entries;
}

std::optional<QString> PublicDiaryStore::text(qint64 id, qint64* version) const {
    const std::optional<Record> row = data_.loadPublic(id, {P::Entry});
    if (version)
        *version = row ? row->version() : 0;
    if (!row)
        return std::nullopt;
    return row->text(P::Entry).value_or(QString());
}

qint64 PublicDiaryStore::add(const QString& user, const QDate& day, const QString& text) const {
    return data_.add(P::table,
                     {{P::UserName, user}, {P::Date, publicDiaryDateText(day)}, {P::Entry, text}});
}

void PublicDiaryStore::save(qint64 id, const QString& text, qint64* seen) const {
    data_.savePublic(id, text, seen);
}

bool PublicDiaryStore::remove(qint64 id) const {
    return data_.removePublic(id);
}

QString publicDiaryDateText(const QDate& day) {
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

QDate publicDiaryDateFromText(const QString& stored) {
    const QString text = stored.trimmed();
    if (text.size() == 10)
        return QDate::fromString(text, Qt::ISODate);
    if (text.size() > 10 && (text.at(10) == QLatin1Char('T') || text.at(10) == QLatin1Char(' '))) {
        // The day as written, whatever zone the time may carry.
        QString iso = text;
        iso[10] = QLatin1Char('T');
        const QDateTime moment = QDateTime::fromString(iso, Qt::ISODateWithMs);
        return moment.isValid() ? moment.date() : QDate();
    }
    return {};
}

} // namespace nw
