// What the window tells about its keys, in one place: the key tooltips, the
// PC keys shown on the faceplate while Ctrl is held, and the help window's
// tables, all read from the key maps (KeyMap.h), the names the PC map and
// Paste type (KeyText.h) and the keys' functions (KeyLegends.h).
#pragma once

#include "KeyMap.h"

#include <QList>
#include <QPair>
#include <QString>

namespace keyhelp {

// The tooltip of key code 1..50: its functions, then its PC keys in the map.
QString Tooltip(int code, keymap::Layout layout);

// The PC key (or the name) that types key `code` in the map, short enough
// to stand on the key cap; empty when none does.
QString CapCaption(int code, keymap::Layout layout);

// The help window's text (HTML): the PC map's keys and names, the
// calculator's keys with their functions and PC keys, and the window's
// shortcuts (text, keys).
QString HelpHtml(keymap::Layout layout, const QList<QPair<QString, QString>>& shortcuts);

} // namespace keyhelp
