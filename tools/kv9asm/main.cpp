// kv9asm: assembles KRT2480 source into a program image, or disassembles an image.
//
// Exit status: 0 success, 1 assembly errors, 2 bad command line, unreadable input or
// unwritable output.
#include "Assembler.h"
#include "Disassembler.h"
#include "Expression.h"
#include "RegularFile.h"

#include <OutputFile.h>

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kExitOk = 0;
constexpr int kExitAssembly = 1;
constexpr int kExitUsage = 2;

void PrintError(const QString& message)
{
    std::fprintf(stderr, "kv9asm: error: %s\n", qUtf8Printable(message));
}

void PrintWarning(const QString& message)
{
    std::fprintf(stderr, "kv9asm: warning: %s\n", qUtf8Printable(message));
}

// Returns the exit status so that a caller can report and leave in one statement, as in "return
// Usage(...)".
int Usage(const QString& message)
{
    PrintError(message);
    std::fprintf(stderr, "Try 'kv9asm --help' for more information.\n");
    return kExitUsage;
}

// A number option: decimal, 0x hex, 0b binary, or a constant expression of them.
bool ParseNumber(const QString& text, qint64 lo, qint64 hi, qint64* value)
{
    // The resolver calls each symbol undefined, so an expression that names one does not end as Ok
    // and is refused; $ counts as 0. "0x10+2" gives 18.
    const kv9asm::EvalResult r = kv9asm::Evaluate(
        text, 0, [](const QString&, qint64*, QString*) { return kv9asm::Lookup::Undefined; });
    // Both bounds are inclusive. On failure *value is not touched, so the caller's default
    // survives.
    if (r.status != kv9asm::EvalResult::Ok || r.value < lo || r.value > hi)
        return false;
    *value = r.value;
    return true;
}

// One finished output, held in memory in full, so that all content exists before a target is
// opened.
struct Output
{
    QString path;
    QByteArray data;
};

// Writes every output or none, as far as that can be: nothing is written
// until every output is open, the files are written and flushed to their
// temporary files first, then the streams (FIFOs, devices) are written, and
// only then do the files replace their targets.
bool WriteAll(const std::vector<Output>& outputs)
{
    // Entry k belongs to outputs[k]; the write loop below relies on the two vectors having the
    // same order.
    std::vector<std::unique_ptr<outputfile::OutputFile>> files;
    // Reports the file that failed, then cancels each file opened so far, the failing one
    // included. The message is built first, while the file's error is still that of the failure.
    auto fail = [&](const outputfile::OutputFile& file) {
        PrintError(QStringLiteral("cannot write %1: %2").arg(file.Path(), file.Error()));
        for (auto& f : files)
            f->Cancel();
        return false;
    };
    for (const Output& out : outputs) {
        files.push_back(std::make_unique<outputfile::OutputFile>(out.path));
        if (!files.back()->Open())
            return fail(*files.back());
    }
    // The first pass takes the outputs that are not streams and the second the streams. What goes
    // into a stream cannot be taken back, so the writes that can still be cancelled have to
    // succeed first.
    for (const bool streams : {false, true}) {
        for (size_t k = 0; k < outputs.size(); ++k) {
            outputfile::OutputFile& file = *files[k];
            if ((file.WrittenAs() == outputfile::Kind::Stream) != streams)
                continue;
            // A stream is committed as soon as it is written. Other files are only flushed, so a
            // full disk, for instance, can show up here while their targets are still unchanged.
            if (!file.Write(outputs[k].data) || !(streams ? file.Commit() : file.Flush()))
                return fail(file);
        }
    }
    bool ok = true;
    for (auto& f : files) {
        // A failed commit does not stop the loop, since replacements already made are not undone;
        // the remaining files still get their turn and the result becomes false. Streams are
        // skipped because they were committed above.
        if (f->WrittenAs() == outputfile::Kind::Replace && !f->Commit()) {
            PrintError(QStringLiteral("cannot write %1: %2").arg(f->Path(), f->Error()));
            ok = false;
        }
    }
    return ok;
}

// Checks the options first, then reads, assembles and writes, so a bad command line is reported
// before the source is opened. Outputs are only put together after an assembly without errors.
int Assemble(const QCommandLineParser& parser, const QString& source)
{
    kv9asm::AssemblyOptions options;
    if (parser.isSet(QStringLiteral("size"))) {
        qint64 size = 0;
        // The limit is in bytes, two for each word of program memory. Without --size the options
        // keep their own default, which is why sizeBytes is assigned only inside this block.
        if (!ParseNumber(parser.value(QStringLiteral("size")), 0, kv9asm::kImageWords * 2, &size))
            return Usage(QStringLiteral("--size needs a byte count 0..%1, got '%2'")
                             .arg(kv9asm::kImageWords * 2)
                             .arg(parser.value(QStringLiteral("size"))));
        options.sizeBytes = size;
    }
    if (parser.isSet(QStringLiteral("fill"))) {
        qint64 fill = 0;
        if (!ParseNumber(parser.value(QStringLiteral("fill")), 0, 0xFFFF, &fill))
            return Usage(QStringLiteral("--fill needs a word 0..0xFFFF, got '%1'")
                             .arg(parser.value(QStringLiteral("fill"))));
        options.fill = quint16(fill);
    }
    const QString image = parser.value(QStringLiteral("output"));
    // value() gives an empty string when the option is absent, so this one test covers both a
    // missing -o and an empty name.
    if (image.isEmpty())
        return Usage(QStringLiteral("no output image given (-o IMAGE)"));

    const kv9asm::RegularFileRead read = kv9asm::ReadRegularFile(source, kv9asm::kMaxSourceBytes);
    // The read stops at the limit without failing, so the size has to be compared as well;
    // otherwise a larger source would be assembled from its first part only. A size equal to the
    // limit is accepted.
    if (!read.ok || read.size > kv9asm::kMaxSourceBytes) {
        PrintError(QStringLiteral("cannot read %1: %2")
                       .arg(source, read.ok ? QStringLiteral("it is larger than %1 MiB")
                                                  .arg(kv9asm::kMaxSourceBytes >> 20)
                                            : read.problem));
        return kExitUsage;
    }
    const kv9asm::AssemblyResult result = kv9asm::AssembleUtf8(read.data, source, options);
    if (!result.ok) {
        for (const QString& e : result.errors)
            std::fprintf(stderr, "%s\n", qUtf8Printable(e));
        if (result.unlisted)
            std::fprintf(stderr, "kv9asm: %lld more error(s) not listed\n",
                         static_cast<long long>(result.unlisted));
        // The total adds the errors that were counted but not kept: 100 listed and 20 unlisted are
        // reported as 120.
        std::fprintf(stderr, "kv9asm: %lld error(s); nothing written\n",
                     static_cast<long long>(result.errors.size() + result.unlisted));
        return kExitAssembly;
    }

    // The image comes first, and the listing and symbol table join only when asked for. All of
    // them go through a single WriteAll call, so failing to open the listing also keeps the image
    // from being written.
    std::vector<Output> outputs{{image, kv9asm::ImageBytes(result.words)}};
    if (parser.isSet(QStringLiteral("listing")))
        outputs.push_back({parser.value(QStringLiteral("listing")), result.listing.toUtf8()});
    if (parser.isSet(QStringLiteral("symbols")))
        outputs.push_back({parser.value(QStringLiteral("symbols")),
                           kv9asm::SymbolTableText(result.symbols).toUtf8()});
    return WriteAll(outputs) ? kExitOk : kExitUsage;
}

// Reads the image, turns its bytes into words, then checks the range options, because --from is
// judged against the number of words actually present.
int Disassemble(const QCommandLineParser& parser)
{
    const QString path = parser.value(QStringLiteral("disassemble"));
    // Program memory's worth of the image is read; the size says what lies beyond.
    const kv9asm::RegularFileRead read = kv9asm::ReadRegularFile(path, kv9asm::kImageWords * 2);
    if (!read.ok) {
        PrintError(QStringLiteral("cannot read %1: %2").arg(path, read.problem));
        return kExitUsage;
    }
    const QByteArray& bytes = read.data;
    // Counted from the file's full size, not from the bytes read, so that an oversized image can
    // be reported with its real length. A file of 5 bytes gives 2 words and the warning about the
    // odd byte.
    qint64 count = read.size / 2;
    if (read.size % 2)
        PrintWarning(QStringLiteral("%1 has an odd length; its last byte is ignored").arg(path));
    if (count > kv9asm::kImageWords) {
        PrintWarning(QStringLiteral("%1 holds %2 words; program memory keeps only the first %3")
                         .arg(path)
                         .arg(count)
                         .arg(kv9asm::kImageWords));
        // Brings the count back to what the limit of the read above allows, so the conversion loop
        // does not run past the bytes that were asked for.
        count = kv9asm::kImageWords;
    }
    std::vector<uint16_t> words(static_cast<size_t>(count));
    // The low byte comes first: 34 12 in the file becomes 0x1234. The casts to uint8_t matter
    // where char is signed, since a low byte of 0x80 or more would otherwise be sign-extended and
    // set all the high bits.
    for (qint64 i = 0; i < count; ++i)
        words[i] = uint16_t(uint8_t(bytes[int(2 * i)]) | uint8_t(bytes[int(2 * i + 1)]) << 8);

    // Stays 0 when --from is absent. The upper ends printed for --from and --count are written out
    // in their messages and must be changed together with kImageWords.
    qint64 from = 0;
    if (parser.isSet(QStringLiteral("from")) &&
        !ParseNumber(parser.value(QStringLiteral("from")), 0, kv9asm::kImageWords - 1, &from))
        return Usage(QStringLiteral("--from needs a word address 0..0x3FFFF, got '%1'")
                         .arg(parser.value(QStringLiteral("from"))));
    // Address 0 is let through even for an empty image, so disassembling an empty file is not a
    // usage error. With 16 words, --from 0x10 is refused and the message names 0x0000f as the last
    // word; qMax keeps that number from going below 0 when there are no words.
    if (from > 0 && from >= count)
        return Usage(QStringLiteral("--from 0x%1 lies beyond the image, which ends at word 0x%2")
                         .arg(from, 5, 16, QLatin1Char('0'))
                         .arg(qMax<qint64>(count - 1, 0), 5, 16, QLatin1Char('0')));
    // -1 stands for "no --count given". It cannot clash with a request, because ParseNumber
    // accepts nothing below 0 here, while 0 itself is a valid count.
    qint64 lines = -1;
    if (parser.isSet(QStringLiteral("count")) &&
        !ParseNumber(parser.value(QStringLiteral("count")), 0, kv9asm::kImageWords, &lines))
        return Usage(QStringLiteral("--count needs a number of instructions 0..0x40000, got '%1'")
                         .arg(parser.value(QStringLiteral("count"))));

    // The text is gathered in full and then written in one call, after the option checks, so a
    // usage error leaves standard output empty.
    QByteArray out;
    for (const kv9asm::DisassembledLine& line :
         kv9asm::DisassembleImage(words, uint32_t(from), lines)) {
        out += kv9asm::FormatLine(line).toLatin1();
        out += '\n';
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return std::fflush(stdout) == 0 ? kExitOk : kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Name and version are set before parsing because showVersion() prints them.
    QCoreApplication::setApplicationName(QStringLiteral("kv9asm"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KV9_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Assembler and disassembler for the KRT2480 microcontroller of the KV-9 Ultra.\n\n"
        "  kv9asm SOURCE -o IMAGE [--size BYTES] [--fill WORD] [--listing FILE] [--symbols FILE]\n"
        "  kv9asm --disassemble IMAGE [--from ADDR] [--count N]\n\n"
        "The image holds little-endian 16-bit words, word k at address k.\n"
        "Exit status: 0 success, 1 assembly errors (nothing is written), 2 bad usage,\n"
        "unreadable input or unwritable output."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("source"), QStringLiteral("Assembly source file."),
                                 QStringLiteral("[SOURCE]"));
    // The functions above look these options up by the same strings. QCommandLineParser only warns
    // and reports "not set" for a name it does not know, so a renamed option must be changed in
    // each lookup too, including the two lists of names below.
    parser.addOptions({
        {{QStringLiteral("o"), QStringLiteral("output")},
         QStringLiteral("Write the program image to <IMAGE>."),
         QStringLiteral("IMAGE")},
        {QStringLiteral("size"),
         QStringLiteral("Make the image exactly <BYTES> long (even; unplaced words take the fill "
                        "value). Default: up to the highest placed word."),
         QStringLiteral("BYTES")},
        {QStringLiteral("fill"), QStringLiteral("Value of unplaced words (default 0)."),
         QStringLiteral("WORD")},
        {QStringLiteral("listing"),
         QStringLiteral("Write a listing (address, words, source line) to <FILE>."),
         QStringLiteral("FILE")},
        {QStringLiteral("symbols"),
         QStringLiteral("Write the symbol table to <FILE>, as NAME = VALUE lines."),
         QStringLiteral("FILE")},
        {QStringLiteral("disassemble"),
         QStringLiteral("Disassemble <IMAGE> to standard output instead of assembling."),
         QStringLiteral("IMAGE")},
        {QStringLiteral("from"),
         QStringLiteral("Start the disassembly at word address <ADDR> (default 0)."),
         QStringLiteral("ADDR")},
        {QStringLiteral("count"), QStringLiteral("Disassemble at most <N> instructions."),
         QStringLiteral("N")},
    });

    // parse() is used rather than process(), which would end the program with status 1 on a bad
    // option; here 1 means assembly errors, and Usage gives 2. A parse error is reported even when
    // --help is also present.
    if (!parser.parse(app.arguments()))
        return Usage(parser.errorText());
    // parse() does not act on --help or --version, so both are handled here. showHelp() and
    // showVersion() end the program and do not return. They come before the checks on operands, so
    // neither needs a source file.
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(kExitOk);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(QStringLiteral("disassemble"))) {
        // Options of the other mode are refused instead of being ignored, so a mixed command line
        // does not quietly do half of what was asked. The loop after this block does the same for
        // assembling.
        for (const char* option : {"output", "size", "fill", "listing", "symbols"})
            if (parser.isSet(QLatin1String(option)))
                return Usage(QStringLiteral("--%1 does not go with --disassemble").arg(option));
        if (!positional.isEmpty())
            return Usage(QStringLiteral("--disassemble takes the image as its value; unexpected "
                                        "'%1'")
                             .arg(positional.first()));
        return Disassemble(parser);
    }
    for (const char* option : {"from", "count"})
        if (parser.isSet(QLatin1String(option)))
            return Usage(QStringLiteral("--%1 goes only with --disassemble").arg(option));
    // Exactly one source is taken; the two ways to miss that get separate messages.
    if (positional.size() != 1)
        return Usage(positional.isEmpty() ? QStringLiteral("no source file given")
                                          : QStringLiteral("more than one source file given"));
    return Assemble(parser, positional.first());
}
