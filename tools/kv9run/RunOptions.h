// The runner's command line: what to load, which keys to press, how long to
// run, on which clock, and where the display and the state go.
#pragma once

#include <CEmuCpu.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kv9run {

// How much virtual time one pass of the machine loop takes by default: a
// little more than the real machine's loop needs per instruction.
constexpr int64_t kDefaultPassNs = 250;
constexpr int64_t kDefaultRunMs = 200;
// The keys are up this long between two clicks, as a finger lifts.
constexpr int64_t kDefaultGapMs = 50;
constexpr double kMaxRatio = 4.0;

// One step of a key script: a click of a key (ON included), or a pause.
struct ScriptStep
{
    enum Kind { Click, Wait } kind = Click;
    int keyCode = 0;    // Click: the front panel's key code 1..50
    int64_t waitMs = 0; // Wait
};

struct RunOptions
{
    QString imagePath; // empty: the built-in firmware
    std::vector<ScriptStep> script;
    int64_t runMs = kDefaultRunMs;
    int64_t gapMs = kDefaultGapMs; // after a click that another step follows
    bool untilHalt = false;
    int64_t maxPasses = -1; // -1: no bound
    bool hostClock = false;
    int64_t passNs = kDefaultPassNs;
    bool lcdText = false;
    QString lcdPngPath;
    double ratio = 1.0;
    QString statePath; // "-": standard output
    QString tracePath;
    bool showLog = false;
    bool idleSkip = true; // --no-idle-skip turns it off
    QString loadStatePath;
    QString saveStatePath;
    std::vector<int32_t> breakpoints; // program addresses
    QStringList watches;              // data cells, as CDebugger::ParseCell reads them
    QString symbolsPath;
    bool result = false;
    bool resume = false; // the loaded state's key script goes on
};

// What parsing the command line asks for.
struct ParseOutcome
{
    enum Kind { Run, ShowText, Error } kind = Run;
    QString text; // ShowText: help or version for standard output; Error: the message
};

// Parses the arguments (program name first) into options.
ParseOutcome ParseArguments(const QStringList& arguments, RunOptions* options);

// Parses a key script: key names of the key table and "wait:MS", separated
// by spaces. On failure returns false with a message naming the problem.
bool ParseKeyScript(const QString& text, std::vector<ScriptStep>* steps, QString* error);

// Turns text into the clicks that type it (keytext::Parse). On failure
// returns false with a message naming the first character it cannot type.
bool ParseTypedText(const QString& text, std::vector<ScriptStep>* steps, QString* error);

} // namespace kv9run
