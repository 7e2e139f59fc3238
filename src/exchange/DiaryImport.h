#pragma once

#include "exchange/Exchange.h"

#include <QDate>

namespace nw {
class UserData;
}

// Days written in other programs, into the daily diary: a folder of text
// or Markdown files named by their day ("2024-03-15.txt", ".md"), or a
// journal folder of YAML month files ("2024-03.txt").
namespace nw::exchange {

// What becomes of a day that has a page already.
enum class Clash { Append, Skip, Replace };
struct ClashAnswer {
    Clash choice = Clash::Skip;
    bool forAll = false; // the same for every later such day of this import
};
// Asked for each such day (until an answer is for all); std::nullopt cancels.
using AskClash = std::function<std::optional<ClashAnswer>(const QDate& day)>;
AskClash answer(Clash choice);

// The folder's days, in one transaction. std::nullopt when cancelled
// (by `ask` or `progress`; nothing stored); throws ExchangeError for a
// folder that cannot be read or holds no day (nothing stored).
std::optional<Report> importDiaryFolder(const UserData& data, const QString& folder,
                                        const AskClash& ask, const Progress& progress);

} // namespace nw::exchange
