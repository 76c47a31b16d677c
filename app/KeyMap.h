// The two ways the PC keyboard drives the calculator's keys.
//
// "Classic" is the window's first mapping, kept as it was: letters by key,
// modifiers and the typed character not looked at, the PC's Shift and Alt
// are the calculator's SHIFT and ALPHA (so `*`, a shifted key on most
// layouts, first presses SHIFT, then ON).
//
// "PC" (the default) types as on a PC: the digits, `. + - * / ^ ( )`, Enter and `=` for
// =, Backspace and Delete for DEL, Escape for AC, the arrow keys for the
// cursor pad, and mnemonic letters for the functions (S sin, C cos, L ln,
// ...). The PC's Shift types the shifted characters and is no calculator
// key there; SHIFT is on H.
//
// Each map is one table of PC keys; the window, the key tooltips and the
// documentation are read from it.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace keymap {

enum class Layout { Classic, PC };

// One PC key of a map: a Qt key code, the calculator key code it presses,
// and its name as the tooltips show it.
struct tPcKey
{
    int qtKey;
    int code;
    const char* label;
};

struct tTable
{
    const tPcKey* keys;
    int count;
    const tPcKey* begin() const { return keys; }
    const tPcKey* end() const { return keys + count; }
};

tTable Table(Layout layout);

// The calculator key code of a PC key in a map, 0 for none. In the PC map a
// key with Ctrl or Meta held is a shortcut, never a calculator key.
int CodeOf(Layout layout, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The names of the PC keys that press `code` in a map ("Enter, =");
// empty when none does.
QString PcKeysOf(Layout layout, int code);

// True for a Qt key that stands for a printable character: in the PC map
// such keys are read as text (the converter of KeyText.h, letters gathered
// into names), the others (Enter, the arrows, ...) by the table.
bool IsTextKey(int qtKey);

// The PC map's key for a typed character that starts no name: the letter
// mnemonics (s sin, c cos, ...) and the PC map's other character keys;
// empty for none.
QVector<int> MnemonicOf(QChar c);

// The names (KeyText.h) that type calculator key `code`, alone or after
// SHIFT or ALPHA ("sin(", "asin(", ...); the OPTN list's under OPTN.
QStringList NamesOf(int code);

// The names kept in the settings and shown in the menu: "Classic", "PC".
QString Name(Layout layout);
// The layout of a name; PC, the map of a new user, for anything else.
Layout FromName(const QString& name);

// The cursor pad's four keys: held on the PC keyboard they repeat as
// clicks, every other key acts once however long it is held.
bool RepeatsWhenHeld(int code);

} // namespace keymap
