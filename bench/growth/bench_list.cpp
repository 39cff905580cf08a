// quelvar --list as the list grows, for captions of every shape and in two locales, against its
// floor in the same locale, run in turn with it in every iteration (the order turning):
//   sort -f --parallel=1 -s -t '<TAB>' -k1,1 ROWS
// where ROWS holds the rows the listing prints, "caption<TAB>command line" a line in the file's
// order, made before the timing. A listing reads every program, puts them in the order of their
// captions without regard to case and writes every caption with its command line: this sort
// reads every row, orders the rows by the caption alone without regard to case (-k1,1 with -t:
// the key ends at the tab, and takes -f from the global options), keeps rows whose keys tie in
// the order read (-s: no last comparison of whole lines) and writes every row, on one thread.
// That is the job and no more: it reads no settings file's form and checks no program. A key of
// the whole line would fold and compare the command lines too, which no listing does. Below
// 100,000 programs an empty QCoreApplication's start is added to it, which a Qt program cannot
// avoid (empty_qt_ms).
//  BM_List/N/SHAPE/LOCALE  SHAPE 0 shared beginnings, 1 accents and mixed case, 2 the same with
//                          long command lines; LOCALE 0 C.UTF-8, 1 en_US.UTF-8
// Counters: sort_rows_ms, empty_qt_ms, floor_ms (what the ratio divides by), ratio, peak_per_file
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
    const QString rows = QDir(test::scratchFolder()).filePath(QStringLiteral("rows"));
    const QString file = bench::writeProgramList(count, shape, rows);
    const QString quelvar = bench::quelvarExecutable();
    const QStringList sortArguments{QStringLiteral("-f"),
                                    QStringLiteral("--parallel=1"),
                                    QStringLiteral("-s"),
                                    QStringLiteral("-t"),
                                    QStringLiteral("\t"),
                                    QStringLiteral("-k1,1"),
                                    rows};
    bench::Totals totals;
    double sortRows = 0;
    double emptyQt = 0;
    for (auto _ : state) {
        const bool ran = bench::runInTurn(
            state,
            totals,
            [&] { return bench::run(quelvar, {QStringLiteral("--list")}); },
            [&] { return bench::run(QStringLiteral("/usr/bin/sort"), sortArguments); },
            kEmptyQt,
            sortRows,
            emptyQt);
        if (!ran)
            return;
    }
    const double floor = count < kWithQtStartBelow ? sortRows + emptyQt : sortRows;
    state.counters["sort_rows_ms"] = totals.mean(sortRows);
    state.counters["empty_qt_ms"] = totals.mean(emptyQt);
    state.counters["floor_ms"] = totals.mean(floor);
    state.counters["ratio"] = totals.command / floor;
    bench::reportPeak(state, totals, file);
    state.SetLabel(std::string(bench::shapeName(shape)) + ' ' + locale.toStdString());
}

// Every shape in both locales from 10 to a million programs (long lines to 200,000, a file of
// some 130 MB), and two million once for one shape; long lists by count, so that the program
// ends in about a minute.
void shapesAndLocales(benchmark::internal::Benchmark *benchmark, int count, int longCount)
{
    for (int shape = 0; shape < 3; ++shape) {
        for (int locale = 0; locale < 2; ++locale)
            benchmark->Args({shape == 2 ? longCount : count, shape, locale});
    }
}

BENCHMARK(BM_List)
    ->Apply([](auto *b) {
        shapesAndLocales(b, 10, 10);
        shapesAndLocales(b, 10'000, 10'000);
    }) -> MinTime(0.2) -> UseManualTime() -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_List)->Apply([](auto *b) { shapesAndLocales(b, 100'000, 100'000); }) -> Iterations(3)
    -> UseManualTime() -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_List)->Apply([](auto *b) { shapesAndLocales(b, 1'000'000, 200'000); }) -> Iterations(2)
    -> UseManualTime() -> Unit(benchmark::kMillisecond);
BENCHMARK(BM_List)
    ->Args({2'000'000, 1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
