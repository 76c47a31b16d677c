// What a screen reader is told about the window: the LCD is a text whose
// name says what it is and whose value is what the display says (the entry
// and the result, "off" while the calculator is off), read from the
// controller when asked and announced when it changes; the keys are
// buttons named by their legends, their SHIFT and ALPHA functions as the
// description.
#pragma once

#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;

namespace accessibility {

// Makes `lcd` the display for assistive technology: its value is what
// `value` answers at the moment it is asked.
void MakeDisplay(QLabel* lcd, std::function<QString()> value);

// Tells assistive technology that the display's value may have changed
// (nothing is read while no assistive technology listens).
void DisplayChanged(QLabel* lcd);

// The name and the description of key code 1..50 from its legend
// (KeyLegends.h): "sin(" and "SHIFT: sin⁻¹(; ALPHA: D".
void NameKey(QAbstractButton* key, int code);

} // namespace accessibility
