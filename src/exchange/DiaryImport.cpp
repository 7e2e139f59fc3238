#include "exchange/DiaryImport.h"

namespace nw::exchange {} // namespace nw::exchange
