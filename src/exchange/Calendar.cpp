#include "exchange/Calendar.h"

namespace nw::exchange {} // namespace nw::exchange
