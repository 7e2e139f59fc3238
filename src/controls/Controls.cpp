#include "controls/Controls.h"
