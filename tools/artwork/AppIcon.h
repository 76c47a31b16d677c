// The program's icon: a small picture of the calculator, with a transparent
// surround, drawn for a given square size.
#pragma once

#include <QImage>

namespace kv9art {

QImage DrawAppIcon(int size);

// The sizes installed into the desktop's hicolor icon theme.
constexpr int kThemeIconSizes[] = {48, 128, 256};

} // namespace kv9art
