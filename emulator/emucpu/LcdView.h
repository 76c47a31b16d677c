// Where the controller shows the LCD picture, without widgets: the window's
// label (through EmuController::PaintLCD, in kv9emucpu_widgets) or a stand-in
// of a test. The controller composes the picture; the view only shows it.
#pragma once

#include <QImage>
#include <QtGlobal>

class LcdView
{
public:
    // What the view shows on (the label itself): compared, never
    // dereferenced, so a second label gets a picture of its own.
    virtual const void* Target() const = 0;
    // The device pixel ratio the picture is composed at.
    virtual qreal DevicePixelRatio() const = 0;
    // Identifies the picture the view shows now (0: none); ShowPicture
    // answers the key of the picture it shows.
    virtual qint64 PictureKey() const = 0;
    // Shows `picture`, composed at `devicePixelRatio`; returns its key.
    virtual qint64 ShowPicture(const QImage& picture, qreal devicePixelRatio) = 0;

protected:
    ~LcdView() = default;
};
