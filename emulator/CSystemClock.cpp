// The clock is a handful of counters stepped in the CPU's hot loop, so all of
// it lives in the header.
#include "CSystemClock.h"
