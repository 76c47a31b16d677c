// The headless runner on the built-in firmware: a whole run of 10 million
// passes on the virtual clock with no output options, from the command line
// to the exit status (start-up included).
#include <HeadlessRunner.h>

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>

namespace {

void RunPasses(benchmark::State& state, const QStringList& extra)
{
    int argc = 1;
    char name[] = "kv9run";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const QStringList arguments =
        QStringList{QStringLiteral("kv9run"), QStringLiteral("--max-passes"),
                    QString::number(state.range(0)), QStringLiteral("--run-ms"),
                    QStringLiteral("100000")} +
        extra;
    for (auto _ : state) {
        QBuffer out, err;
        out.open(QIODevice::WriteOnly);
        err.open(QIODevice::WriteOnly);
        const int status = kv9run::Main(arguments, out, err);
        if (status != 0)
            state.SkipWithError("the run failed");
        benchmark::DoNotOptimize(status);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RunnerPasses(benchmark::State& state)
{
    RunPasses(state, {});
}
BENCHMARK(BM_RunnerPasses)->Arg(10000000)->Unit(benchmark::kMillisecond);

// The same with a key script: clicks held for their 50 ms of passes.
void BM_RunnerPassesWithKeys(benchmark::State& state)
{
    RunPasses(state, {QStringLiteral("--keys"), QStringLiteral("1 wait:5 2 wait:5 Add wait:5 On")});
}
BENCHMARK(BM_RunnerPassesWithKeys)->Arg(10000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
