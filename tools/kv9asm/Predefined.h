// Names every program knows without defining them: the registers of the
// KRT2480 register file (their addresses) and the bits of its control
// registers (their bit numbers).
#pragma once

#include <QString>
#include <QVector>

namespace kv9asm {

struct PredefinedName
{
    const char* name; // upper case
    int value;
    const char* reg; // for a bit: the register that holds it; nullptr for a register
};

// Every predefined name, registers first (in address order), then bits.
const QVector<PredefinedName>& PredefinedNames();

// The value of a predefined name, matched without regard to case.
bool LookupPredefined(const QString& name, qint64* value);

} // namespace kv9asm
