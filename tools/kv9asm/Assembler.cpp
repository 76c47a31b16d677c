#include "Assembler.h"

#include <QFile>

namespace kv9asm {

AssemblyResult AssembleSource(const QString&, const QString& fileName, const AssemblyOptions&)
{
    AssemblyResult result;
    result.errors << fileName + QStringLiteral(": error: the assembler is not finished yet");
    return result;
}

AssemblyResult AssembleFile(const QString& path, const AssemblyOptions& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AssemblyResult result;
        result.errors << path + QStringLiteral(": error: cannot read: ") + file.errorString();
        return result;
    }
    return AssembleSource(QString::fromUtf8(file.readAll()), path, options);
}

QString SymbolTableText(const QMap<QString, qint64>&)
{
    return {};
}

QByteArray ImageBytes(const std::vector<uint16_t>& words)
{
    QByteArray bytes;
    bytes.reserve(int(words.size() * 2));
    for (uint16_t w : words) {
        bytes.append(char(w & 0xFF));
        bytes.append(char(w >> 8));
    }
    return bytes;
}

} // namespace kv9asm
