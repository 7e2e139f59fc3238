#pragma once

#include "data/Records.h"

#include <QDate>
#include <QString>

#include <optional>

namespace nw {

// The pages a user's new days start from: one for every day and one for
// each weekday, in RTF like a page. A day takes its weekday's own template
// before the one for every day.
class DiaryTemplateStore {
public:
    explicit DiaryTemplateStore(UserData data) : data_(data) {}

    // The template for every day; 1 Monday … 7 Sunday are the weekdays'.
    static constexpr int kEveryDay = 0;

    // The template of `weekday` with its version (0: none yet).
    Versioned<std::optional<QString>> read(int weekday) const;
    // Writes it, making its row when it has none; `seen` and the version
    // returned as UserData::savePage has them.
    qint64 save(int weekday, const QString& entry, std::optional<qint64> seen = std::nullopt) const;
    // An emptied template is none: the day falls back to the next choice.
    void remove(int weekday) const;
    // What a new page of `day` starts from; std::nullopt when the user has
    // no template for it.
    std::optional<QString> forDay(const QDate& day) const;

private:
    UserData data_;
};

} // namespace nw
