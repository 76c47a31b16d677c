// Shared helpers of the assembler tests.
#pragma once

#include "Assembler.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <ostream>
#include <vector>

inline std::ostream& operator<<(std::ostream& os, const QString& s)
{
    return os << s.toStdString();
}

// Assembles `source` and expects no error.
inline kv9asm::AssemblyResult AssembleOk(const QString& source,
                                         const kv9asm::AssemblyOptions& options = {})
{
    kv9asm::AssemblyResult r = kv9asm::AssembleSource(source, QStringLiteral("<inline>"), options);
    EXPECT_TRUE(r.ok) << source << "\n" << r.errors.join(QLatin1Char('\n'));
    return r;
}

// The words of the image from `from` on.
inline std::vector<uint16_t> WordsFrom(const kv9asm::AssemblyResult& r, size_t from)
{
    if (from >= r.words.size())
        return {};
    return std::vector<uint16_t>(r.words.begin() + long(from), r.words.end());
}
