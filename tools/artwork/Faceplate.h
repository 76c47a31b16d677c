// The front of the KV-9 Ultra: body, solar cells, display bezel with a sample
// display, the maker's and the model's names, and the 50 key caps with their
// legends, drawn at the full 929 x 2039 size of the faceplate picture.
#pragma once

#include "LcdIcons.h"

#include <QImage>

namespace kv9art {

// The LCD pictures are needed for the sample display behind the LCD window.
QImage DrawFaceplate(const QImage (&pictures)[kLcdPictureFileCount]);

// Every character of every legend exists in the legend font; the names of
// those that do not are returned, so that a missing font is caught before a
// picture with empty boxes is written.
QString MissingLegendGlyphs();

} // namespace kv9art
