// The file layer against the least any reader or writer must do, measured in the same run:
//  BM_ReadPrograms/N        a program list of N programs read through the store's settings layer
//  BM_ReadViewsFloor/N      the floor: the same file read whole, each entry line kept as a view
//                           into its bytes (plainfloors.h). A reader has to see every byte once;
//                           it need not copy or decode what nobody shows
//  BM_ReadAndDecodeFloor/N  the old floor, kept beside it: the same read with every caption and
//                           command decoded into texts, as the store did
// The counters peak_per_file_byte are the memory each read takes at its peak, in a process of its
// own (bench-files-reader), by the file's size. BM_SaveProgram (a 99-program list) and
// BM_WriteHostIni (a 100-line "VB.INI") make one change each; BM_SaveFloor/N is their floor: the
// same file read, its bytes written back from the buffer read to a temporary file, fsync, rename,
// fsync of the folder (what makes the rename itself durable), with no lock: a save that survives
// a kill at any moment does all of that. BM_ChangeFileAsIs/N is the file layer's transaction of the
// same bytes.

#include "floors.h"

#include "floors/plainfloors.h"

#include "support/isolation.h"

#include "files/filetransaction.h"
#include "files/profile.h"
#include "files/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

using namespace quelvar;

namespace {

const QString kApp = QStringLiteral("Quelvar");
const QString kSection = QStringLiteral("Programs");

QString writeProgramList(int count)
{
    return bench::writeProgramList(files::settingsFilePath(kApp), count, bench::Captions::InOrder);
}

// The peak memory of a read in a process of its own (bench-files-reader), less that of the same
// process without a list, by the file's size.
double peakPerFileByte(const QString &path, const QStringList &arguments)
{
    const QString reader = QStringLiteral(QUELVAR_BENCH_READER);
    const qint64 withList = bench::peakMemoryOf(reader, arguments);
    QFile::rename(path, path + QStringLiteral(".away"));
    const qint64 without = bench::peakMemoryOf(reader, arguments);
    QFile::rename(path + QStringLiteral(".away"), path);
    if (withList < 0 || without < 0)
        return -1;
    return double(withList - without) / double(QFileInfo(path).size());
}

void BM_ReadPrograms(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    const int count = int(state.range(0));
    const QString path = writeProgramList(count);
    qsizetype read = 0;
    for (auto _ : state) {
        const auto rows = files::GetAllSettings(kApp, kSection);
        read = rows ? rows->size() : 0;
        benchmark::DoNotOptimize(read);
    }
    if (read != count)
        state.SkipWithError("the store did not give back every program");
    state.counters["peak_per_file_byte"] = peakPerFileByte(path, {});
    state.counters["file_mb"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_ReadPrograms)->Arg(99)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A floor's read of the whole list: its time, and its peak memory with `option` to the reader.
template<typename Read>
void readFloor(benchmark::State &state, const Read &read, const QString &option)
{
    test::IsolatedEnvironment environment;
    const int count = int(state.range(0));
    const QString path = writeProgramList(count);
    qsizetype found = 0;
    for (auto _ : state) {
        found = read(path);
        benchmark::DoNotOptimize(found);
    }
    if (found != count)
        state.SkipWithError("the floor did not find every program");
    state.counters["peak_per_file_byte"] = peakPerFileByte(path, {option});
}

void BM_ReadViewsFloor(benchmark::State &state)
{
    readFloor(state, bench::readKeepingViews, QStringLiteral("--floor"));
}
BENCHMARK(BM_ReadViewsFloor)->Arg(99)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_ReadAndDecodeFloor(benchmark::State &state)
{
    readFloor(
        state,
        [](const QString &path) { return bench::readAndDecode(path).size(); },
        QStringLiteral("--decode-floor"));
}
BENCHMARK(BM_ReadAndDecodeFloor)->Arg(99)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_SaveProgram(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    writeProgramList(99);
    int round = 0;
    for (auto _ : state) // a change each time: the same caption, two commands in turn
        files::SaveSetting(kApp,
                           kSection,
                           QStringLiteral("Program 0000050"),
                           QStringLiteral("/usr/bin/tool-%1").arg(++round % 2));
}
BENCHMARK(BM_SaveProgram)->Unit(benchmark::kMicrosecond)->UseRealTime();

// "VB.INI" of 100 lines: ten sections of nine add-ins each.
QString writeHostIni()
{
    const QString path = files::profileFilePath(QString::fromLatin1(files::kHostIni));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray bytes;
    for (int section = 0; section < 10; ++section) {
        bytes += "[Section" + QByteArray::number(section) + "]\n";
        for (int key = 0; key < 9; ++key)
            bytes += "AddIn" + QByteArray::number(key) + ".Connect=0\n";
    }
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

void BM_WriteHostIni(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    writeHostIni();
    int round = 0;
    for (auto _ : state) {
        const bool written = files::WritePrivateProfileStringA(
            "Section5", "AddIn4.Connect", ++round % 2 ? "1" : "0", files::kHostIni);
        if (!written)
            state.SkipWithError("the write failed");
    }
}
BENCHMARK(BM_WriteHostIni)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor of a save: the file read and its bytes written back the careful way. 0: the program
// list, 1: "VB.INI".
void BM_SaveFloor(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    const QString path = state.range(0) == 0 ? writeProgramList(99) : writeHostIni();
    const QByteArray name = QFile::encodeName(path);
    for (auto _ : state) {
        const bench::plain::FileBytes file(name.constData());
        if (!bench::plain::writeSyncRename(name.constData(), {file.bytes()}))
            state.SkipWithError("the floor's save failed");
    }
}
BENCHMARK(BM_SaveFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The transaction alone, with the floor's bytes and no change of a document: what the lock, the
// read, the removal of leftovers and the checks cost over the floor.
void BM_ChangeFileAsIs(benchmark::State &state)
{
    test::IsolatedEnvironment environment;
    const QString path = state.range(0) == 0 ? writeProgramList(99) : writeHostIni();
    for (auto _ : state)
        files::changeFile(path, [](const std::optional<QByteArray> &bytes) { return bytes; });
}
BENCHMARK(BM_ChangeFileAsIs)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
