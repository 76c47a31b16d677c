/*
 * Turns the runner's argument list into a checked RunOptions. ParseArguments declares the options,
 * lets QCommandLineParser split the arguments, then converts and range-checks the values into a
 * local RunOptions that reaches the caller only when nothing was refused. The --keys and --type
 * texts go through ParseKeyScript and ParseTypedText and are joined into one script in
 * command-line order. Some options restrict others, so --clock and --load-state are read before
 * the checks that depend on them. The first problem found ends the work with an Error outcome that
 * carries its message.
 */
#include "RunOptions.h"

#include <KeyTable.h>
#include <KeyText.h>
#include <debug/CDebugger.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

#include <cmath>

namespace kv9run {

namespace {

// A whole decimal number within [low, high].
bool ParseCount(const QString& text, int64_t low, int64_t high, int64_t* value)
{
    bool ok = false;
    // The fixed base 10 makes "010" read as 10 and not as octal 8. ok turns false for empty text,
    // for "1.5" and for a number too big for 64 bits.
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    // Both bounds are inclusive, and value is left untouched on failure.
    if (!ok || v < low || v > high)
        return false;
    *value = v;
    return true;
}

// An address in hexadecimal with 0x, or decimal, within [0, high].
bool ParseAddress(const QString& text, int64_t high, int64_t* value)
{
    const QString t = text.trimmed();
    bool ok = false;
    // The prefix picks the base: "0x100" gives 256, "100" gives 100, and "1FF" without 0x is
    // refused because its letters are not decimal digits. A bare "0x" leaves empty text, which
    // fails too.
    const qlonglong v = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                            ? t.mid(2).toLongLong(&ok, 16)
                            : t.toLongLong(&ok, 10);
    if (!ok || v < 0 || v > high)
        return false;
    *value = v;
    return true;
}

// Joins the names of the whole key table with spaces, in key code order, for the message about an
// unknown key.
QString KeyNames()
{
    QStringList names;
    for (int code = keys::kFirstKey; code <= keys::kLastKey; ++code)
        names << QString::fromLatin1(keys::Entry(code).name);
    return names.join(' ');
}

} // namespace

// Splits at runs of white space and turns each token into one step, so "1 wait:500 Equ" gives a
// click, a pause of 500 ms and a click. Text without tokens is a valid script of no steps. On
// failure steps may already hold those before the bad token, so use it only after true.
bool ParseKeyScript(const QString& text, std::vector<ScriptStep>* steps, QString* error)
{
    steps->clear();
    const QStringList tokens =
        text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& token : tokens) {
        // A fresh step starts as a Click with no wait, so the branches below fill in just what
        // differs.
        ScriptStep step;
        // The match is case-sensitive: "Wait:5" goes to the key branch and is looked up as a key
        // name.
        if (token.startsWith(QLatin1String("wait:"))) {
            step.kind = ScriptStep::Wait;
            // mid(5) drops the five characters of "wait:". The pause may last from 0 to 86400000
            // ms, which is 24 hours; "wait:" with nothing after it is refused.
            if (!ParseCount(token.mid(5), 0, int64_t(24) * 3600 * 1000, &step.waitMs)) {
                *error = QStringLiteral("bad wait in --keys: '%1' (wait:MS with MS a whole "
                                        "number of milliseconds)")
                             .arg(token);
                return false;
            }
        } else {
            const int code = keys::CodeOf(token.toLatin1().constData());
            // A code outside the key table means that the name is unknown. The message fills both
            // places in one arg call, so a token that itself contains "%2" is shown as typed.
            if (code < keys::kFirstKey || code > keys::kLastKey) {
                *error = QStringLiteral("unknown key name in --keys: '%1' (known keys: %2)")
                             .arg(token, KeyNames());
                return false;
            }
            step.keyCode = code;
        }
        steps->push_back(step);
    }
    return true;
}

// Hands the whole text to keytext::Parse and makes one Click step per returned code, in order. No
// pauses are added here; the time between clicks is the separate gapMs option. On failure steps is
// left empty.
bool ParseTypedText(const QString& text, std::vector<ScriptStep>* steps, QString* error)
{
    steps->clear();
    const keytext::Keys typed = keytext::Parse(text);
    // failedAt counts from 0 and the message from 1: with failedAt 2 it quotes text.at(2) and
    // calls it character 3.
    if (!typed.ok()) {
        *error = QStringLiteral("cannot type '%1' in --type: character %2 of \"%3\" (digits, "
                                ". + - * / ^ ( ) , = and names such as sin( sqrt( pi Ans x A "
                                "can be typed; see kv9emu's help)")
                     .arg(text.at(typed.failedAt))
                     .arg(typed.failedAt + 1)
                     .arg(text);
        return false;
    }
    for (int code : typed.codes) {
        ScriptStep step;
        step.keyCode = code;
        steps->push_back(step);
    }
    return true;
}

// Works in a fixed order: declare, parse, answer help or version, then check the values one by
// one. options is assigned only at the very end, so after an Error or ShowText outcome it still
// holds what the caller put there.
ParseOutcome ParseArguments(const QStringList& arguments, RunOptions* options)
{
    QCommandLineParser parser;
    // The defaults 250 and 50 are written out in this text, whereas the option descriptions below
    // insert them from the constants. A change to kDefaultPassNs or kDefaultGapMs has to be
    // repeated here.
    parser.setApplicationDescription(QStringLiteral(
        "Runs a KV-9 Ultra program image on the emulated machine without a window: presses\n"
        "keys, runs for a while, then prints or writes the display and the machine state.\n"
        "\n"
        "With the virtual clock (the default) host time is a virtual clock that advances\n"
        "by --pass-ns nanoseconds (default 250) per pass of the machine loop, and the same\n"
        "arguments give byte-identical outputs every time. A key click holds the key for\n"
        "50 ms, then releases it; keys other than On are ignored while the CPU sleeps.\n"
        "Between two clicks every key is up for --gap-ms (default 50), as a finger\n"
        "lifts, so --keys \"1 0 0\" types 100; --gap-ms 0 makes clicks follow one\n"
        "another at once. On restarts the firmware keeping its RAM. A halt without\n"
        "--until-halt does not end the script.\n"
        "\n"
        "--load-state starts from a machine state file instead of the start-up; the pass\n"
        "total goes on from the state's (so --max-passes counts those passes too) and\n"
        "the key script starts at the loaded state; with --resume and the same script\n"
        "the saved run's script goes on where it stopped. A virtual-clock run saved with\n"
        "--save-state and resumed goes on exactly as if it had not stopped.\n"
        "\n"
        "Exit status: 0 the run completed (a halt asked for with --until-halt included,\n"
        "and a stop at a --break address); 3 the machine halted on an unknown instruction\n"
        "(its address on standard error); 4 --result found no result on the calculator's\n"
        "display (an error, an entry not yet computed, another program image); 2 bad\n"
        "arguments, an unknown key name, an image or a state file that cannot be read or\n"
        "is refused."));
    // Help and version are kept as options because parse() does not act on them itself; the isSet
    // checks below answer them.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("IMAGE"),
        QStringLiteral("Program image: little-endian 16-bit words, word k at address k "
                       "(default: the built-in firmware)."),
        QStringLiteral("[IMAGE]"));
    const QCommandLineOption keysOption(
        QStringLiteral("keys"),
        QStringLiteral("Keys pressed one after another, separated by spaces: names of the "
                       "key table (0..9, AC, Add, Sub, Mul, Div, Equ, Dot, Shift, On, x10, "
                       "...) and wait:MS pauses."),
        QStringLiteral("KEYS"));
    const QCommandLineOption typeOption(
        QStringLiteral("type"),
        QStringLiteral("Text typed as clicks: digits, . + - * / ^ ( ), e or E for x10^x, = "
                       "(spaces are ignored). With --keys, the scripts run in the order given."),
        QStringLiteral("TEXT"));
    const QCommandLineOption gapMs(
        QStringLiteral("gap-ms"),
        QStringLiteral("Time every key is up between two clicks, in ms (default %1; 0: one "
                       "click right after the other).")
            .arg(kDefaultGapMs),
        QStringLiteral("MS"));
    const QCommandLineOption runMs(
        QStringLiteral("run-ms"),
        QStringLiteral("Time to run after the last key, in ms (default %1).").arg(kDefaultRunMs),
        QStringLiteral("MS"));
    const QCommandLineOption untilHalt(
        QStringLiteral("until-halt"),
        QStringLiteral("Stop as soon as an unknown instruction halts the machine, and count "
                       "that halt as a completed run."));
    const QCommandLineOption maxPasses(QStringLiteral("max-passes"),
                                       QStringLiteral("Stop after N passes of the machine loop."),
                                       QStringLiteral("N"));
    const QCommandLineOption clock(
        QStringLiteral("clock"),
        QStringLiteral("virtual (default, deterministic) or host (the real threaded machine, "
                       "as the window runs it)."),
        QStringLiteral("virtual|host"));
    const QCommandLineOption passNs(
        QStringLiteral("pass-ns"),
        QStringLiteral("Virtual nanoseconds per pass (default %1).").arg(kDefaultPassNs),
        QStringLiteral("N"));
    const QCommandLineOption lcdText(
        QStringLiteral("lcd-text"),
        QStringLiteral("Print display RAM as 64 lines of 192 characters, # set, . clear; "
                       "line 0 is the icon line."));
    const QCommandLineOption lcdPng(QStringLiteral("lcd-png"),
                                    QStringLiteral("Write the LCD picture as PNG."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption ratio(
        QStringLiteral("ratio"),
        QStringLiteral("Scale of the LCD picture (default 1.0: 770 x 312)."), QStringLiteral("R"));
    const QCommandLineOption state(
        QStringLiteral("state"),
        QStringLiteral("Write the machine state as JSON (- for standard output)."),
        QStringLiteral("FILE"));
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        QStringLiteral("Write one line per executed instruction: address, word(s), "
                       "disassembly, ACC and STATUS after it (virtual clock only)."),
        QStringLiteral("FILE"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Show the machine's diagnostic lines on "
                                                "standard error."));
    const QCommandLineOption noIdleSkip(
        QStringLiteral("no-idle-skip"),
        QStringLiteral("Run every pass of the time in which the CPU rests (idle or asleep, "
                       "waiting for a key or timer 1) instead of skipping it at once; the "
                       "outputs are the same, only slower. With --clock host the worker "
                       "thread then spins instead of resting."));
    const QCommandLineOption loadState(
        QStringLiteral("load-state"),
        QStringLiteral("Start from this machine state file (written by --save-state or the "
                       "window's Save state...) instead of the start-up."),
        QStringLiteral("FILE"));
    const QCommandLineOption saveState(
        QStringLiteral("save-state"),
        QStringLiteral("Write the machine state file at the end of the run."),
        QStringLiteral("FILE"));
    const QCommandLineOption breakAt(
        QStringLiteral("break"),
        QStringLiteral("Stop the run when the program counter reaches ADDR, before the "
                       "instruction there runs (repeatable; exit 0, outputs written)."),
        QStringLiteral("ADDR"));
    const QCommandLineOption watch(
        QStringLiteral("watch"),
        QStringLiteral("Report every change of a data cell in the trace and on standard "
                       "error: a register or common RAM address (0x00..0x7F), or BANK:ADDR "
                       "for banked RAM (a plain 0x80..0xFF is bank 0). Repeatable."),
        QStringLiteral("ADDR"));
    const QCommandLineOption symbols(
        QStringLiteral("symbols"),
        QStringLiteral("Label the trace's addresses from this symbol file (kv9asm --symbols)."),
        QStringLiteral("FILE"));
    const QCommandLineOption result(
        QStringLiteral("result"),
        QStringLiteral("Print the calculator's shown result with all 16 digits on standard "
                       "output (exit 4 when the display shows none)."));
    const QCommandLineOption resume(
        QStringLiteral("resume"),
        QStringLiteral("With --load-state of a state that kv9run saved: go on with the key "
                       "script where that run stopped (give the same --keys, --type, --gap-ms "
                       "and --run-ms), so that the two runs make one."));
    // An option is known to the parser only once it is in this list, which must be complete before
    // parse() runs. A new option needs an entry here as well as its declaration above.
    parser.addOptions({keysOption, typeOption, gapMs,      runMs,     untilHalt, maxPasses,
                       clock,      passNs,     lcdText,    lcdPng,    ratio,     state,
                       trace,      log,        noIdleSkip, loadState, saveState, breakAt,
                       watch,      symbols,    result,     resume});

    ParseOutcome outcome;
    // Fills the shared outcome and returns a copy of it, so that each check can refuse and leave
    // the function in one statement.
    auto fail = [&](const QString& message) {
        outcome.kind = ParseOutcome::Error;
        outcome.text = message;
        return outcome;
    };
    // parse() reports a problem by returning false, whereas process() would print it and end the
    // program. An unknown option or a missing value therefore comes back to the caller as an Error
    // outcome.
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // Help and version are answered before any value is checked, so "--help --ratio 9" shows the
    // help and not the complaint about the ratio. An unknown option still wins, since it has
    // already failed above.
    if (parser.isSet(help)) {
        outcome.kind = ParseOutcome::ShowText;
        outcome.text = parser.helpText();
        return outcome;
    }
    if (parser.isSet(version)) {
        outcome.kind = ParseOutcome::ShowText;
        outcome.text = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                     QCoreApplication::applicationVersion());
        return outcome;
    }

    // Starts from the defaults in RunOptions; options that are not given leave them as they are.
    RunOptions o;
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return fail(QStringLiteral("more than one image given: %1").arg(positional.join(' ')));
    if (positional.size() == 1) {
        // An empty imagePath stands for the built-in firmware, so an explicit empty argument, such
        // as an unset shell variable in quotes, is refused instead of silently choosing that
        // firmware.
        if (positional.first().isEmpty())
            return fail(QStringLiteral("the image argument is empty (give a file, or none for "
                                       "the built-in firmware)"));
        o.imagePath = positional.first();
    }

    // The key scripts and typed texts in the order of the command line.
    QString error;
    const QStringList keyScripts = parser.values(keysOption);
    const QStringList typedTexts = parser.values(typeOption);
    int nextScript = 0, nextText = 0;
    // optionNames() lists the options as they were met, with repeats, while values() gives the
    // texts of one option in order. Walking the names with one index per option restores the mixed
    // order: --keys "1" --type "2" --keys "3" takes key script 0, text 0, key script 1 and so
    // types 123.
    for (const QString& name : parser.optionNames()) {
        std::vector<ScriptStep> steps;
        if (name == QLatin1String("keys") && nextScript < keyScripts.size()) {
            if (!ParseKeyScript(keyScripts.at(nextScript++), &steps, &error))
                return fail(error);
        } else if (name == QLatin1String("type") && nextText < typedTexts.size()) {
            if (!ParseTypedText(typedTexts.at(nextText++), &steps, &error))
                return fail(error);
        }
        // For the other options steps is empty and this adds nothing.
        o.script.insert(o.script.end(), steps.begin(), steps.end());
    }
    constexpr int64_t kMaxMs = int64_t(24) * 3600 * 1000;
    // isSet comes first, so the default of 50 stays when the option is absent. value() gives the
    // last occurrence: "--gap-ms 10 --gap-ms 20" means 20.
    if (parser.isSet(gapMs) && !ParseCount(parser.value(gapMs), 0, kMaxMs, &o.gapMs))
        return fail(QStringLiteral("bad --gap-ms: '%1' (a whole number of milliseconds)")
                        .arg(parser.value(gapMs)));
    if (parser.isSet(runMs) && !ParseCount(parser.value(runMs), 0, kMaxMs, &o.runMs))
        return fail(QStringLiteral("bad --run-ms: '%1' (a whole number of milliseconds)")
                        .arg(parser.value(runMs)));
    o.untilHalt = parser.isSet(untilHalt);
    // The -1 that means "no bound" cannot be typed, since the lowest accepted number is 0. The
    // upper limit leaves room to add two accepted values without overflowing int64_t.
    if (parser.isSet(maxPasses) &&
        !ParseCount(parser.value(maxPasses), 0, INT64_MAX / 2, &o.maxPasses))
        return fail(QStringLiteral("bad --max-passes: '%1' (a whole number, 0 or more)")
                        .arg(parser.value(maxPasses)));
    // This must come before the checks that read o.hostClock further down. "virtual" needs no
    // assignment because it is the default.
    if (parser.isSet(clock)) {
        const QString kind = parser.value(clock);
        if (kind == QLatin1String("host"))
            o.hostClock = true;
        else if (kind != QLatin1String("virtual"))
            return fail(QStringLiteral("bad --clock: '%1' (virtual or host)").arg(kind));
    }
    // Zero is refused because the virtual clock would then stand still; the longest pass is one
    // second.
    if (parser.isSet(passNs) && !ParseCount(parser.value(passNs), 1, 1000000000, &o.passNs))
        return fail(QStringLiteral("bad --pass-ns: '%1' (a whole number of nanoseconds, "
                                   "1 to 1000000000)")
                        .arg(parser.value(passNs)));
    o.lcdText = parser.isSet(lcdText);
    o.lcdPngPath = parser.value(lcdPng);
    // Without the option the path is empty too, so an empty path has to mean "not asked for". The
    // same check follows for the other file options.
    if (parser.isSet(lcdPng) && o.lcdPngPath.isEmpty())
        return fail(QStringLiteral("--lcd-png needs a file name"));
    if (parser.isSet(ratio)) {
        bool ok = false;
        o.ratio = parser.value(ratio).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(o.ratio) || o.ratio <= 0 || o.ratio > kMaxRatio ||
            std::floor(o.ratio * 312 + 0.5) < 1)
            return fail(QStringLiteral("bad --ratio: '%1' (a number above 0, at most %2)")
                            .arg(parser.value(ratio))
                            .arg(kMaxRatio));
    }
    o.statePath = parser.value(state);
    if (parser.isSet(state) && o.statePath.isEmpty())
        return fail(QStringLiteral("--state needs a file name, or - for standard output"));
    o.tracePath = parser.value(trace);
    if (parser.isSet(trace) && o.tracePath.isEmpty())
        return fail(QStringLiteral("--trace needs a file name"));
    if (o.hostClock && !o.tracePath.isEmpty())
        return fail(QStringLiteral("--trace needs --clock virtual"));
    // Tests whether the option was given, not its value, so even "--pass-ns 250" is refused with
    // the host clock.
    if (o.hostClock && parser.isSet(passNs))
        return fail(QStringLiteral("--pass-ns needs --clock virtual"));
    o.showLog = parser.isSet(log);
    // The option is negative and the field positive, hence the negation.
    o.idleSkip = !parser.isSet(noIdleSkip);
    o.loadStatePath = parser.value(loadState);
    if (parser.isSet(loadState) && o.loadStatePath.isEmpty())
        return fail(QStringLiteral("--load-state needs a file name"));
    o.saveStatePath = parser.value(saveState);
    if (parser.isSet(saveState) && o.saveStatePath.isEmpty())
        return fail(QStringLiteral("--save-state needs a file name"));
    // The option may be repeated and each address is kept in the order given. The limit 0x1FFFF is
    // 131071, so the cast to int32_t loses nothing.
    for (const QString& text : parser.values(breakAt)) {
        int64_t address = 0;
        if (!ParseAddress(text, 0x1FFFF, &address))
            return fail(
                QStringLiteral("bad --break: '%1' (a program address 0x0..0x1FFFF)").arg(text));
        o.breakpoints.push_back(int32_t(address));
    }
    for (const QString& text : parser.values(watch)) {
        CDebugger::Cell cell;
        // The parse only checks the text here. The cell is dropped and the text stored, so whoever
        // uses watches has to parse it again.
        if (!CDebugger::ParseCell(text, &cell))
            return fail(QStringLiteral("bad --watch: '%1' (a data address 0x00..0xFF, or "
                                       "BANK:ADDR with BANK 0..64 and ADDR 0x80..0xFF)")
                            .arg(text));
        o.watches << text;
    }
    o.symbolsPath = parser.value(symbols);
    if (parser.isSet(symbols) && o.symbolsPath.isEmpty())
        return fail(QStringLiteral("--symbols needs a file name"));
    // Comes after both loops because it looks at the collected lists; a malformed address is thus
    // reported before the clash with the host clock.
    if (o.hostClock && (!o.breakpoints.empty() || !o.watches.isEmpty()))
        return fail(QStringLiteral("--break and --watch need --clock virtual"));
    o.result = parser.isSet(result);
    o.resume = parser.isSet(resume);
    // Resuming goes on with the script position of a saved run, so there has to be a state file to
    // go on from.
    if (o.resume && o.loadStatePath.isEmpty())
        return fail(QStringLiteral("--resume needs --load-state"));
    if (o.resume && o.hostClock)
        return fail(QStringLiteral("--resume needs --clock virtual"));

    *options = o;
    // outcome was never changed on this path, so its kind is still Run and its text empty.
    return outcome;
}

} // namespace kv9run
