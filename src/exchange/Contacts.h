#pragma once

#include "exchange/Exchange.h"

namespace nw {
class UserData;
}

// The address book in vCard 2.1, 3.0 and 4.0.
namespace nw::exchange {

enum class VCardVersion { V3, V4 };

// Every contact of the user; throws ExchangeError.
void exportContacts(const UserData& data, const QString& target,
                    VCardVersion version = VCardVersion::V4);

// Every contact of a vCard file, in one transaction. std::nullopt when
// `ask` cancelled (nothing stored); throws ExchangeError for a file that
// holds no vCard (nothing stored).
std::optional<Report> importContacts(const UserData& data, const QByteArray& bytes,
                                     const AskDuplicates& ask);

} // namespace nw::exchange
