#include "diaries/store/DailyDiaryStore.h"

#include "data/Database.h"
#include "data/StoredText.h"
#include "diaries/store/DiaryDays.h"

namespace nw {

namespace D = tbl::DailyDiary;

namespace {

// The day's row, whichever form its date is stored in; a row made for it
// takes the canonical one.
Fields dayOf(const QDate& day) {
    QVariantList texts;
    for (const QString& text : forms::dateTexts(day))
        texts << text;
    return {{D::Date, texts}};
}

// As much of a page's text and notes as tells writing from a blank page or
// a new page's texts, so that a month's marks never read whole pages.
constexpr int kStartRead = 64;

bool writing(const std::optional<QString>& start, const QString& prompt) {
    const QString text = start.value_or(QString()).trimmed();
    return !text.isEmpty() && text != prompt;
}

} // namespace

std::optional<QString> DailyDiaryStore::storedDate(const QDate& day) const {
    // Files written before every date took one form may hold a day twice
    // ("3/7/2026" and "03/07/2026"): the page shown and the page saved are
    // the same row, the one with writing, the canonical form first.
    const QString canonical = forms::dateText(day);
    std::optional<QString> chosen;
    bool chosenWrites = false;
    data_.forEach(D::table, {D::Date}, {{D::Entry, kStartRead}, {D::Notes, kStartRead}}, dayOf(day),
                  {}, [&](const Record& row) {
                      const QString date = row.text(D::Date).value_or(QString());
                      const bool writes = writing(row.text(D::Entry), newEntry()) ||
                                          writing(row.text(D::Notes), newNotes());
                      const bool better = !chosen || (writes && !chosenWrites) ||
                                          (writes == chosenWrites && date == canonical);
                      if (better) {
                          chosen = date;
                          chosenWrites = writes;
                      }
                  });
    return chosen;
}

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
    const std::optional<QString> date = storedDate(day);
    if (!date)
        return {};
    const std::optional<Record> row = data_.find(D::table, {{D::Date, *date}});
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
    const QString date = storedDate(day).value_or(forms::dateText(day));
    return data_.savePage(
        D::table, {{D::Date, date}},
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

QMap<QDate, DayMark> DailyDiaryStore::marks(int year, int month) const {
    QMap<QDate, DayMark> marks;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return marks;
    QVariantList texts;
    for (QDate day = first; day.month() == month; day = day.addDays(1))
        for (const QString& text : forms::dateTexts(day))
            texts << text;
    data_.forEach(D::table, {D::Date, D::Rating}, {{D::Entry, kStartRead}, {D::Notes, kStartRead}},
                  {{D::Date, texts}}, {}, [&](const Record& row) {
                      const QDate day = forms::dateFromText(row.text(D::Date).value_or(QString()));
                      const bool page = writing(row.text(D::Entry), newEntry());
                      if (!day.isValid() || (!page && !writing(row.text(D::Notes), newNotes())))
                          return;
                      // Of two rows of one day (two forms of its date), the
                      // one with writing speaks for it.
                      const auto known = marks.constFind(day);
                      if (known != marks.cend() && (known->page || !page))
                          return;
                      marks.insert(day, {page, row.isNull(D::Rating)
                                                   ? -1
                                                   : int(row.value(D::Rating).toLongLong())});
                  });
    return marks;
}

} // namespace nw
