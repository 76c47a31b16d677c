// Shared helpers of the assembler tests.
#pragma once

#include "Assembler.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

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

// A fixture with a temporary folder for source, image and listing files.
class AsmTempDir : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString Path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    // Writes the file and returns its path.
    QString Write(const char* name, const QByteArray& data) const
    {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name;
        f.write(data);
        return f.fileName();
    }

    QByteArray Read(const char* name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};
