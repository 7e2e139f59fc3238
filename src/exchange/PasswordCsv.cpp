#include "exchange/PasswordCsv.h"

namespace nw::exchange {} // namespace nw::exchange
