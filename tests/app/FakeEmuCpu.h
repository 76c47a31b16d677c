// What the stand-in emulator controller saw, for the window tests.
#pragma once

#include <QSize>
#include <QString>
#include <vector>

namespace fake {

struct tControllerLog
{
    int constructed = 0;
    // What the window asked the controller to start with.
    QString imagePath, memoryPath;
    bool fresh = false;
    int memoryResets = 0;
    // What KeysPending answers: a click still held or waiting.
    bool keysPending = false;
    // What ResultText and ShownResultText answer.
    QString result, shownResult;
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
