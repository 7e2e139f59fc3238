#include "exchange/Contacts.h"

namespace nw::exchange {} // namespace nw::exchange
