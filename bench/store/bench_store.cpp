// BM_StoreReadAll/N: readAllPrograms() of a store that holds N programs.

#include "support/isolation.h"

#include "files/settings.h"
#include "platform/appinfo.h"
#include "store/programstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

using namespace quelvar;

namespace {

// Fills the store in one write: saving the programs one by one would rewrite the file N times.
void fillStore(int count)
{
    const QString path = files::settingsFilePath(platform::App::title());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray bytes = "[Programs]\n";
    // Padding keeps the keys equally wide and distinct: 7 gives "Program
    // 00007=/usr/bin/program-7", followed by an option with a quoted blank.
    for (int i = 0; i < count; ++i)
        bytes += "Program " + QByteArray::number(i).rightJustified(5, '0') + "=/usr/bin/program-"
                 + QByteArray::number(i) + " --option \"a b\"\n";
    // Closed, and so flushed, when the function returns, which is before the first read.
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

void BM_StoreReadAll(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    const int count = int(state.range(0));
    fillStore(count);
    // Outlives the loop so that the count of the last round can be checked after it.
    qsizetype read = 0;
    for (auto _ : state) {
        const auto programs = store::readAllPrograms();
        // A read that gives nothing counts as 0, which fails the check below for each registered
        // size.
        read = programs ? programs->size() : 0;
        benchmark::DoNotOptimize(read);
    }
    if (read != count)
        state.SkipWithError("the store did not give back every program");
    // Gives the complexity fit its N; the three sizes below are its points.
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
