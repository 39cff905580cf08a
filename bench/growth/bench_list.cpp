// quelvar --list as the list grows, for captions of every shape and in two locales, against
// "sort -f --parallel=1" of the same captions (one a line, in a file of their own) in the same
// locale, run in turn with it in every iteration (the order turning). A listing reads every
// caption and puts them in the user's order without regard to case: a single-threaded sort -f
// in the same locale is the least that takes. It reads and prints no commands, so for long
// command lines it is a floor well below the listing's, which reads and prints them all. Below
// 100,000 programs an empty QCoreApplication's start is added to it, which a Qt program cannot
// avoid (empty_qt_ms).
//  BM_List/N/SHAPE/LOCALE  SHAPE 0 shared beginnings, 1 accents and mixed case, 2 the same with
//                          long command lines; LOCALE 0 C.UTF-8, 1 en_US.UTF-8
// Counters: sort_f_ms, empty_qt_ms, floor_ms (what the ratio divides by), ratio, peak_per_file
// (the command's peak memory by the file's size; see growthsupport.h for small lists).
// QUELVAR_BENCH_QUELVAR names another build's quelvar to measure instead of this one's.

#include "growthsupport.h"

#include "support/isolation.h"

#include <QDir>

#include <benchmark/benchmark.h>

using namespace quelvar;

namespace {

const QString kEmptyQt = QStringLiteral(QUELVAR_GROWTH_EMPTY_QT);
constexpr int kWithQtStartBelow = 100'000;

void BM_List(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    const int count = int(state.range(0));
    const auto shape = bench::Shape(state.range(1));
    const QString locale
        = state.range(2) == 0 ? QStringLiteral("C.UTF-8") : QStringLiteral("en_US.UTF-8");
    if (!bench::useLocale(locale)) {
        state.SkipWithError("en_US.UTF-8 could not be compiled (localedef)");
        return;
    }
    const QString captions = QDir(test::scratchFolder()).filePath(QStringLiteral("captions"));
    const QString file = bench::writeProgramList(count, shape, captions);
    const QString quelvar = bench::quelvarExecutable();
    const QStringList sortArguments{QStringLiteral("-f"), QStringLiteral("--parallel=1"), captions};
    bench::Totals totals;
    double sortF = 0;
    double emptyQt = 0;
    for (auto _ : state) {
        const bool ran = bench::runInTurn(
            state,
            totals,
            [&] { return bench::run(quelvar, {QStringLiteral("--list")}); },
            [&] { return bench::run(QStringLiteral("/usr/bin/sort"), sortArguments); },
            kEmptyQt,
            sortF,
            emptyQt);
        if (!ran)
            return;
    }
    const double floor = count < kWithQtStartBelow ? sortF + emptyQt : sortF;
    state.counters["sort_f_ms"] = totals.mean(sortF);
    state.counters["empty_qt_ms"] = totals.mean(emptyQt);
    state.counters["floor_ms"] = totals.mean(floor);
    state.counters["ratio"] = totals.command / floor;
    bench::reportPeak(state, totals, file);
    state.SetLabel(std::string(bench::shapeName(shape)) + ' ' + locale.toStdString());
}

// Every shape in both locales at the two ends (long lines at 200,000 programs, a file of some 130
// MB); the steps between and two million for one shape; long lists by count, so that the program
// ends in about a minute.
void shapesAndLocales(benchmark::internal::Benchmark *benchmark, int count, int longCount)
{
    for (int shape = 0; shape < 3; ++shape) {
        for (int locale = 0; locale < 2; ++locale)
            benchmark->Args({shape == 2 ? longCount : count, shape, locale});
    }
}

BENCHMARK(BM_List)->Apply([](auto *b) { shapesAndLocales(b, 10, 10); }) -> Args({10'000, 1, 1})
    -> MinTime(0.2) -> UseManualTime() -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_List)
    ->Args({100'000, 1, 1})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_List)->Apply([](auto *b) { shapesAndLocales(b, 1'000'000, 200'000); })
    -> Args({2'000'000, 1, 1}) -> Iterations(2) -> UseManualTime() -> Unit(benchmark::kMillisecond);

} // namespace
