// kv9run's command line and key scripts, parsed in-process: each line of the
// input is one argument after the program name, and the whole input is also
// read as one key script. Parsing never runs the machine or opens a file.
#include "FuzzSupport.h"
#include "RunOptions.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kv9fuzz::InitializeProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(kv9fuzz::Bytes(data, size));
    QStringList arguments{QStringLiteral("kv9run")};
    arguments += text.split(QLatin1Char('\n'));
    kv9run::RunOptions options;
    const kv9run::ParseOutcome outcome = kv9run::ParseArguments(arguments, &options);
    if (outcome.kind == kv9run::ParseOutcome::Error && outcome.text.isEmpty())
        std::abort(); // a refusal says why
    if (outcome.kind == kv9run::ParseOutcome::Run &&
        (options.runMs < 0 || options.passNs <= 0 || !(options.ratio > 0)))
        std::abort();

    std::vector<kv9run::ScriptStep> steps;
    QString error;
    if (kv9run::ParseKeyScript(text, &steps, &error)) {
        for (const kv9run::ScriptStep& step : steps)
            if (step.kind == kv9run::ScriptStep::Click && (step.keyCode < 1 || step.keyCode > 50))
                std::abort();
    } else if (error.isEmpty()) {
        std::abort();
    }
    return 0;
}
