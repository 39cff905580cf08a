// BM_StoreReadAll/N: readAllPrograms() of a store that holds N programs.

#include "support/isolation.h"

#include "platform/appinfo.h"
#include "platform/settings.h"
#include "store/programstore.h"

#include <QSettings>

#include <benchmark/benchmark.h>

using namespace quelvar;

namespace {

// Fills the store in one write: saving the programs one by one would rewrite the file N times.
void fillStore(int count)
{
    QSettings file(platform::settingsFilePath(platform::App::title()), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Programs"));
    for (int i = 0; i < count; ++i)
        file.setValue(QStringLiteral("Program %1").arg(i, 5, 10, QLatin1Char('0')),
                      QStringLiteral("/usr/bin/program-%1 --option \"a b\"").arg(i));
    file.sync();
}

void BM_StoreReadAll(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    const int count = int(state.range(0));
    fillStore(count);
    qsizetype read = 0;
    for (auto _ : state) {
        const auto programs = store::readAllPrograms();
        read = programs ? programs->size() : 0;
        benchmark::DoNotOptimize(read);
    }
    if (read != count)
        state.SkipWithError("the store did not give back every program");
    state.SetComplexityN(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StoreReadAll)
    ->Arg(99)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

} // namespace
