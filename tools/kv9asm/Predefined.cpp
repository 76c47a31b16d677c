/*
 * Keeps the built-in symbols in one constant list and answers lookups by name from a hash made out
 * of that list. The list can be walked in order and tells registers from bits; the hash holds bare
 * numbers, so a lookup does not tell which kind of name matched or which register a bit belongs
 * to. Both tables are function-local statics, built on first use and only read afterwards, and the
 * first lookup builds the list as well if nothing has asked for it yet.
 */
#include "Predefined.h"

#include <QHash>

namespace kv9asm {

const QVector<PredefinedName>& PredefinedNames()
{
    // The number is a register address when the third field is nullptr and a bit number from 0 to
    // 7 when that field names a register: T1EN is bit 3 of T1CON, which itself sits at 0x2A. A new
    // entry is found by LookupPredefined without further work, but its name must be unique across
    // both groups, because the hash keeps one value per name and the later entry would win.
    static const QVector<PredefinedName> names = {
        // Register file, by address.
        {"INDF0", 0x00, nullptr},
        {"FSR0", 0x01, nullptr},
        {"BSR0", 0x02, nullptr},
        {"INDF1", 0x03, nullptr},
        {"FSR1", 0x04, nullptr},
        {"BSR1", 0x05, nullptr},
        {"STKPTR", 0x06, nullptr},
        {"PCL", 0x07, nullptr},
        {"PCM", 0x08, nullptr},
        {"PCH", 0x09, nullptr},
        {"ACC", 0x0A, nullptr},
        {"TABPTRL", 0x0B, nullptr},
        {"TABPTRM", 0x0C, nullptr},
        {"TABPTRH", 0x0D, nullptr},
        {"LCDDATA", 0x0E, nullptr},
        {"STATUS", 0x0F, nullptr},
        {"INDF2", 0x10, nullptr},
        {"FSR2", 0x11, nullptr},
        {"BSR2", 0x12, nullptr},
        {"SYSCON", 0x20, nullptr},
        {"PTRCON", 0x21, nullptr},
        {"LCDCOL", 0x22, nullptr},
        {"LCDPAGE", 0x23, nullptr},
        {"INTFLAG", 0x24, nullptr},
        {"T0CON", 0x25, nullptr},
        {"TRL0L", 0x26, nullptr},
        {"TRL0H", 0x27, nullptr},
        {"T1CON", 0x2A, nullptr},
        {"TRL1", 0x2B, nullptr},
        {"MWTCON", 0x2C, nullptr},
        {"TRL2", 0x2D, nullptr},
        {"LCDCON", 0x2E, nullptr},
        {"KEYCON", 0x30, nullptr},
        {"PORTA", 0x31, nullptr},
        {"PAPU", 0x32, nullptr},
        {"PADC", 0x33, nullptr},
        {"PAWAKE", 0x34, nullptr},
        {"PAXIE", 0x35, nullptr},
        {"PAIF", 0x36, nullptr},
        {"PORTB", 0x37, nullptr},
        {"PBPU", 0x38, nullptr},
        {"PBDC", 0x39, nullptr},
        {"PORTC", 0x3A, nullptr},
        {"PCPU", 0x3B, nullptr},
        {"PCDC", 0x3C, nullptr},
        {"PORTD", 0x3D, nullptr},
        {"PORTE", 0x3E, nullptr},
        {"PDECON", 0x3F, nullptr},
        // The key strobe lines live outside the data space; named for completeness.
        {"STBL", 0x42, nullptr},
        {"STBH", 0x43, nullptr},

        // Bits of the control registers, as bit numbers for BSET, JBC and friends.
        {"C", 0, "STATUS"},
        {"DC", 1, "STATUS"},
        {"Z", 2, "STATUS"},
        {"OV", 3, "STATUS"},
        {"SLE", 4, "STATUS"},
        {"SGE", 5, "STATUS"},
        {"PD", 6, "STATUS"},
        {"TO", 7, "STATUS"},
        {"MS0", 0, "SYSCON"},
        {"MS1", 1, "SYSCON"},
        {"GLINTD", 2, "SYSCON"},
        {"SFRBANK", 7, "SYSCON"},
        {"FSR0PE", 0, "PTRCON"},
        {"FSR1PE", 1, "PTRCON"},
        {"LCDPE", 2, "PTRCON"},
        {"FSR2PE", 3, "PTRCON"},
        {"FSR0_ID", 4, "PTRCON"},
        {"FSR1_ID", 5, "PTRCON"},
        {"LCD_ID", 6, "PTRCON"},
        {"FSR2_ID", 7, "PTRCON"},
        {"TMR0I", 0, "INTFLAG"},
        {"TMR1I", 1, "INTFLAG"},
        {"TMR2I", 2, "INTFLAG"},
        {"T0CS", 2, "T0CON"},
        {"T0EN", 3, "T0CON"},
        {"TMR0IE", 4, "T0CON"},
        {"T1EN", 3, "T1CON"},
        {"TMR1IE", 4, "T1CON"},
        {"T1WKEN", 7, "T1CON"},
        {"T2EN", 3, "MWTCON"},
        {"TMR2IE", 4, "MWTCON"},
        {"LCDON", 5, "LCDCON"},
        {"REN1", 7, "LCDCON"},
        {"ALL", 4, "KEYCON"},
        {"ST", 5, "KEYCON"},
        {"SCAN", 6, "KEYCON"},
        {"KE", 7, "KEYCON"},
        {"DLNDC", 0, "PDECON"},
        {"DHNDC", 1, "PDECON"},
        {"DLNPU", 2, "PDECON"},
        {"DHNPU", 3, "PDECON"},
        {"ELNDC", 4, "PDECON"},
        {"EHNDC", 5, "PDECON"},
        {"ELNPU", 6, "PDECON"},
        {"EHNPU", 7, "PDECON"},
    };
    return names;
}

bool LookupPredefined(const QString& name, qint64* value)
{
    // The lambda runs once, on the first call, and later calls reuse the finished hash. Only the
    // name and the number are copied; the reg field stays behind in the list.
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> map;
        for (const PredefinedName& n : PredefinedNames())
            map.insert(QString::fromLatin1(n.name), n.value);
        return map;
    }();
    // The argument is raised to upper case and the keys are taken as they stand, so a list entry
    // with a lower-case letter could not be found. For example, "t1con" becomes "T1CON" and gives
    // 0x2A.
    const auto it = byName.constFind(name.toUpper());
    if (it == byName.constEnd())
        return false;
    // A null value pointer is allowed and turns the call into a plain test for the name. On a miss
    // the target is left as it was.
    if (value)
        *value = it.value();
    return true;
}

} // namespace kv9asm
