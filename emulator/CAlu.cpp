// The arithmetic unit is a few integer operations per instruction; all of it
// lives in the header so that the executor inlines it.
#include "CAlu.h"
