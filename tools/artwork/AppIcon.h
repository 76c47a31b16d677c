// The program's icon: a small picture of the calculator, with a transparent
// surround, drawn for a given square size.
#pragma once

#include <QImage>

namespace kv9art {

QImage DrawAppIcon(int size);

} // namespace kv9art
