// What the stand-in emulator controller saw, for the window tests.
#pragma once

#include <QSize>
#include <vector>

namespace fake {

struct tControllerLog
{
    int constructed = 0;
    int destroyed = 0;
    int paints = 0;
    QSize lastPicture;
    std::vector<int> keys; // every ProcessBtnKey code, in order
    // What was left of the window when the controller was destroyed.
    int timersAtDestruction = -1;
    int buttonsAtDestruction = -1;
};

tControllerLog& Log();

} // namespace fake
