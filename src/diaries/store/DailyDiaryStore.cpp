#include "diaries/store/DailyDiaryStore.h"

#include "data/Database.h"
#include "data/StoredText.h"
#include "diaries/store/DiaryDays.h"

namespace nw {

namespace D = tbl::DailyDiary;

namespace {
Fields dayOf(const QDate& day) {
    return {{D::Date, forms::dateText(day)}};
}
} // namespace

const QString& DailyDiaryStore::newEntry() {
    static const QString text = QStringLiteral("Type today's Contents Here");
    return text;
}

const QString& DailyDiaryStore::newNotes() {
    static const QString text = QStringLiteral("Enter Notes Here");
    return text;
}

void DailyDiaryStore::ensurePage(const QDate& day) const {
    Transaction unit(data_.db());
    data_.holdOwner();
    if (!data_.find(D::table, dayOf(day), {}, {D::Date}))
        data_.add(D::table,
                  dayOf(day) +
                      Fields{{D::Rating, 1}, {D::Notes, newNotes()}, {D::Entry, newEntry()}});
    unit.commit();
}

std::optional<DayPage> DailyDiaryStore::page(const QDate& day) const {
    return readPage(day).value;
}

Versioned<std::optional<DayPage>> DailyDiaryStore::readPage(const QDate& day) const {
    const std::optional<Record> row = data_.find(D::table, dayOf(day));
    if (!row)
        return {};
    DayPage page;
    page.entry = row->text(D::Entry).value_or(QString());
    page.notes = row->text(D::Notes).value_or(QString());
    // No rating stored reads as none of the three: the page keeps its choice.
    page.rating = row->isNull(D::Rating) ? -1 : int(row->value(D::Rating).toLongLong());
    return {page, row->version()};
}

qint64 DailyDiaryStore::save(const QDate& day, const DayPage& page,
                             std::optional<qint64> seen) const {
    return data_.savePage(
        D::table, dayOf(day),
        {{D::Entry, page.entry}, {D::Rating, page.rating}, {D::Notes, page.notes}}, seen);
}

QList<QDate> DailyDiaryStore::days() const {
    return diary::pageDays(data_.values(D::table, D::Date));
}

std::optional<QDate> DailyDiaryStore::next(const QDate& shown) const {
    return diary::nextDay(days(), shown);
}

std::optional<QDate> DailyDiaryStore::previous(const QDate& shown) const {
    return diary::previousDay(days(), shown);
}

} // namespace nw
