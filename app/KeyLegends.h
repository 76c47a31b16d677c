// What each calculator key does, for the key tooltips: the key as printed
// on the faceplate and its functions in the built-in firmware, from the
// table of the keys' functions (emulator/KeyFunctions.h).
#pragma once

#include <QString>

namespace keylegend {

// The tooltip text of key code 1..50 without its PC key; empty for any
// other code.
QString Functions(int code);

} // namespace keylegend
