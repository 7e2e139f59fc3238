/*
 * Reads, writes and removes a user's diary templates, one row per weekday number, and picks the
 * template a new page of a day starts from.
 */
#include "diaries/store/DiaryTemplates.h"

namespace nw {

namespace T = tbl::DiaryTemplates;

Versioned<std::optional<QString>> DiaryTemplateStore::read(int weekday) const {
    const std::optional<Record> row = data_.find(T::table, {{T::Weekday, weekday}}, {}, {T::Entry});
    if (!row)
        return {};
    return {row->text(T::Entry).value_or(QString()), row->version()};
}

qint64 DiaryTemplateStore::save(int weekday, const QString& entry,
                                std::optional<qint64> seen) const {
    return data_.savePage(T::table, {{T::Weekday, weekday}}, {{T::Entry, entry}}, seen);
}

void DiaryTemplateStore::remove(int weekday) const {
    data_.removeWhere(T::table, {{T::Weekday, weekday}});
}

std::optional<QString> DiaryTemplateStore::forDay(const QDate& day) const {
    // An invalid date has no weekday to look up.
    if (!day.isValid())
        return std::nullopt;
    std::optional<QString> own;
    std::optional<QString> everyDay;
    // Reads the every-day row and the day's weekday row in one pass, each into its own slot, so
    // the order the rows come in does not matter.
    data_.forEach(T::table, {T::Weekday, T::Entry},
                  {{T::Weekday, QVariantList{kEveryDay, day.dayOfWeek()}}}, {},
                  [&](const Record& row) {
                      const QString entry = row.text(T::Entry).value_or(QString());
                      // A blank template counts as none, so a blank weekday template falls back to
                      // the every-day one.
                      if (entry.trimmed().isEmpty())
                          return;
                      (row.value(T::Weekday).toInt() == kEveryDay ? everyDay : own) = entry;
                  });
    return own ? own : everyDay;
}

} // namespace nw
