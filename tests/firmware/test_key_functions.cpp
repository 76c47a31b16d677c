// The firmware's keys against the front panel's: its key codes (KEY_ in
// ram.s) are those of emulator/KeyList.inc, and its key table
// (firmware/calc/keytab.s) types the tokens of the table of the keys'
// functions (emulator/KeyFunctions.h), from which the faceplate's legends
// and the tooltips are made: every key, plain, with SHIFT and with ALPHA,
// the token the table gives it and nothing where the table has none. A
// difference prints the keytab.s line the table asks for.
#include "CalcMachine.h"

#include <KeyFunctions.h>
#include <KeyTable.h>

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace fwcalc {
namespace {

constexpr int kBytesPerKey = 4;

// A token as keytab.s writes it: terms joined by "+", each a character in
// quotes, a number or one of the firmware's symbols.
std::optional<int64_t> TokenValue(const QString& expression, QString* problem)
{
    if (expression.trimmed().isEmpty())
        return 0;
    int64_t value = 0;
    for (const QString& raw : expression.split('+')) {
        const QString term = raw.trimmed();
        bool number = false;
        const int64_t n = term.toLongLong(&number, 0);
        if (number)
            value += n;
        else if (term.size() == 3 && term.startsWith('\'') && term.endsWith('\''))
            value += term.at(1).unicode();
        else if (!term.isEmpty() && (term.at(0).isLetter() || term.at(0) == '_'))
            value += CalcMachine::Symbol(term.toStdString());
        else {
            *problem = QStringLiteral("cannot read the term \"%1\"").arg(term);
            return std::nullopt;
        }
    }
    return value;
}

int KeyTableByte(int64_t byteAddress)
{
    const std::vector<uint16_t>& words = CalcMachine::Image();
    const uint16_t word = words.at(size_t(byteAddress / 2));
    return (byteAddress & 1) ? word >> 8 : word & 0xFF;
}

// The line keytab.s needs for a key, as the table gives it.
std::string KeytabLine(int code)
{
    QStringList bytes;
    for (keyfn::Layer layer : keyfn::kLayers) {
        const QString token = QString::fromUtf8(keyfn::Token(code, layer));
        bytes << (token.isEmpty() ? QStringLiteral("0") : token);
    }
    bytes << QStringLiteral("0");
    return QStringLiteral("        .db %1 ; %2 %3")
        .arg(bytes.join(QStringLiteral(", ")))
        .arg(code, 2)
        .arg(QString::fromUtf8(keys::Entry(code).name))
        .toStdString();
}

// The firmware names a key KEY_ and its name in capitals ("M+" KEY_MPLUS);
// of the digits only 0 and 9 are named, and ON, which restarts the machine,
// is not a key to the firmware.
TEST(KeyFunctions, TheFirmwaresKeyCodesAreThePanels)
{
    for (int code = keys::kFirstKey; code <= keys::kLastKey; ++code) {
        if ((code > keys::kDigit0 && code < keys::kDigit9) || code == keys::kOn)
            continue;
        const std::string symbol = "KEY_" + QString::fromLatin1(keys::Entry(code).name)
                                                .toUpper()
                                                .replace(QLatin1Char('+'), QLatin1String("PLUS"))
                                                .toStdString();
        EXPECT_EQ(CalcMachine::Symbol(symbol), code) << symbol;
    }
    EXPECT_EQ(CalcMachine::Symbol("KEY_LAST"), keys::kLastKey);
}

TEST(KeyFunctions, TheFirmwaresKeyTableTypesTheTableTokens)
{
    const int64_t keytab = CalcMachine::Symbol("keytab");
    ASSERT_GE(keytab, 0);
    const int64_t base = keytab * 2;
    const char* const layerNames[] = {"plain", "SHIFT", "ALPHA"};
    // Code 0, no key, types nothing.
    for (int i = 0; i < kBytesPerKey; ++i)
        EXPECT_EQ(KeyTableByte(base + i), 0) << "key code 0, byte " << i;
    for (int code = keys::kFirstKey; code <= keys::kLastKey; ++code) {
        bool same = true;
        for (keyfn::Layer layer : keyfn::kLayers) {
            QString problem;
            const std::optional<int64_t> expected =
                TokenValue(QString::fromUtf8(keyfn::Token(code, layer)), &problem);
            ASSERT_TRUE(expected) << keys::Entry(code).name << ": " << problem.toStdString();
            const int actual = KeyTableByte(base + code * kBytesPerKey + int(layer));
            if (actual != *expected) {
                same = false;
                ADD_FAILURE() << keys::Entry(code).name << " " << layerNames[int(layer)]
                              << ": keytab.s gives " << actual << ", the table "
                              << keyfn::Token(code, layer) << " = " << *expected;
            }
        }
        if (KeyTableByte(base + code * kBytesPerKey + 3) != 0) {
            same = false;
            ADD_FAILURE() << keys::Entry(code).name << ": the fourth byte is not 0";
        }
        if (!same)
            ADD_FAILURE() << "keytab.s, line of key code " << code << ":\n" << KeytabLine(code);
    }
}

} // namespace
} // namespace fwcalc
