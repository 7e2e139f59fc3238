#pragma once

#include "exchange/Exchange.h"

namespace nw {
class UserData;
class VaultKey;
} // namespace nw

// The vault as CSV in the column layout password managers exchange:
// "Group","Title","Username","Password","URL","Notes".
namespace nw::exchange {

// Every entry in the clear, into a file its owner alone can read; throws
// ExchangeError (also for an entry the key cannot open: nothing written).
void exportPasswords(const UserData& data, const VaultKey& key, const QString& target);

// Each row sealed under `key` as it is stored, in one transaction.
// std::nullopt when `ask` cancelled (nothing stored); throws ExchangeError
// for a file without the columns (nothing stored).
std::optional<Report> importPasswords(const UserData& data, const VaultKey& key,
                                      const QByteArray& bytes, const AskDuplicates& ask);

} // namespace nw::exchange
