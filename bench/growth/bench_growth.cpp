// The terminal commands as a list grows, each against its floor in the same run, the two run in
// turn in every iteration (the order alternating), so that a shared machine's load falls on both:
//  BM_List/N    quelvar --list of N programs; the floor (bench-growth-floor list) reads and splits
//               the file, sorts the captions by keys of the same collation and writes the rows;
//               sort_f_ms is a single-threaded "sort -f" of the same captions, for scale
//  BM_Add/N     quelvar --add of a new caption (then the same one again, its command changed);
//               the floor writes the file back with the line added, the careful way
//  BM_Delete/N  quelvar --delete of a caption in the middle, the file put back between runs
// Counters: floor_ms, ratio (command time / floor time, summed over the iterations), peak_mb and
// floor_peak_mb (the processes' peak resident memory), file_mb, peak_per_file (peak / file);
// floor_libs_ms and ratio_libs for the same floor made to load the widget and D-Bus libraries,
// which the quelvar executable leaves to its plugin: what a short command would cost with them.
// Linux carries a process's resident high-water mark across exec, and a spawned child starts in
// the benchmark's memory: a peak at or below the benchmark's own (some 20 MB) is that, not the
// command's, so peak_mb and peak_per_file tell something for large lists only.
// Every process runs under en_US.UTF-8: Qt's collation needs no system locale, "sort -f" gets one
// compiled into the scratch folder.

#include "support/isolation.h"

#include "files/settings.h"
#include "platform/appinfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

using namespace quelvar;

namespace {

const QString kQuelvar = QStringLiteral(QUELVAR_BUILD_DIR "/quelvar");
const QString kFloor = QStringLiteral(QUELVAR_GROWTH_FLOOR);
const QString kFloorLibs = QStringLiteral(QUELVAR_GROWTH_FLOOR_LIBS);

struct Run
{
    double seconds = 0;
    qint64 peakBytes = 0;
    int status = -1;
};

// Runs program to its end, standard input and output on /dev/null, and takes its peak memory.
Run run(const QString &program, const QStringList &arguments)
{
    QList<QByteArray> words{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        words.append(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    Run result;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.seconds = double(timer.nsecsElapsed()) * 1e-9;
    result.peakBytes = qint64(usage.ru_maxrss) * 1024;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Captions in no order the file has already: a number scattered over the range, behind words
// that differ in case and accents.
QString caption(int i)
{
    static const char *const words[] = {"Éditeur", "editor", "Zebra", "apple", "Calc", "école"};
    const quint64 scattered = (quint64(i) * 2654435761u) % 10'000'000u;
    return QString::fromUtf8(words[i % 6]) + u' '
           + QString::number(scattered).rightJustified(7, u'0');
}

// A program list of count programs, about 100 bytes a line; the captions alone beside it.
QString writeProgramList(int count, const QString &captionsFile)
{
    const QString path = files::settingsFilePath(platform::App::title());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QFile captions(captionsFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !captions.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    QByteArray block = "[Programs]\n";
    QByteArray captionBlock;
    for (int i = 0; i < count; ++i) {
        const QByteArray text = caption(i).toUtf8();
        block += text + "=/usr/local/bin/program-" + QByteArray::number(i).rightJustified(7, '0')
                 + " --option \"a b\" --profile /home/user/profiles/default,x;y\n";
        captionBlock += text + '\n';
        if (block.size() > (1 << 20)) {
            file.write(block);
            captions.write(captionBlock);
            block.clear();
            captionBlock.clear();
        }
    }
    file.write(block);
    captions.write(captionBlock);
    return path;
}

// The locale the processes run in; "sort -f" needs it compiled, which localedef does once.
bool useEnglishLocale()
{
    static const bool compiled = [] {
        const QString folder = QDir::temp().filePath(QStringLiteral("quelvar-bench-locales"));
        QDir().mkpath(folder);
        if (!QFileInfo::exists(folder + QStringLiteral("/en_US.UTF-8")))
            QProcess::execute(QStringLiteral("localedef"),
                              {QStringLiteral("-i"),
                               QStringLiteral("en_US"),
                               QStringLiteral("-f"),
                               QStringLiteral("UTF-8"),
                               folder + QStringLiteral("/en_US.UTF-8")});
        qputenv("LOCPATH", QFile::encodeName(folder));
        return QFileInfo::exists(folder + QStringLiteral("/en_US.UTF-8"));
    }();
    qputenv("LC_ALL", "en_US.UTF-8");
    qunsetenv("LANGUAGE");
    return compiled;
}

struct Totals
{
    double command = 0;
    double floor = 0;
    double floorLibs = 0;
    double sortF = 0;
    qint64 peak = 0;
    qint64 floorPeak = 0;
    int iterations = 0;

    void add(const Run &commandRun, const Run &floorRun)
    {
        command += commandRun.seconds;
        floor += floorRun.seconds;
        peak = std::max(peak, commandRun.peakBytes);
        floorPeak = std::max(floorPeak, floorRun.peakBytes);
        ++iterations;
    }

    void report(benchmark::State &state, const QString &file) const
    {
        const double fileBytes = double(QFileInfo(file).size());
        state.counters["floor_ms"] = floor * 1e3 / iterations;
        state.counters["ratio"] = command / floor;
        state.counters["floor_libs_ms"] = floorLibs * 1e3 / iterations;
        state.counters["ratio_libs"] = command / floorLibs;
        state.counters["peak_mb"] = double(peak) / 1e6;
        state.counters["floor_peak_mb"] = double(floorPeak) / 1e6;
        state.counters["file_mb"] = fileBytes / 1e6;
        state.counters["peak_per_file"] = double(peak) / fileBytes;
        if (sortF > 0) {
            state.counters["sort_f_ms"] = sortF * 1e3 / iterations;
            state.counters["ratio_to_sort_f"] = command / sortF;
        }
    }
};

// The command and its floor in turn, each iteration timed by the command's run. prepare puts the
// file back before each run, its time not counted.
template<typename Prepare>
void compare(benchmark::State &state,
             const QStringList &command,
             const QStringList &floor,
             const Prepare &prepare,
             const QString &captionsFile = {})
{
    test::IsolatedEnvironment environment;
    const bool localeCompiled = useEnglishLocale();
    const QString captions = QDir(test::scratchFolder()).filePath(QStringLiteral("captions"));
    const QString file = writeProgramList(int(state.range(0)), captions);
    Totals totals;
    for (auto _ : state) {
        Run commandRun;
        Run floorRun;
        const bool floorFirst = totals.iterations % 2 == 1;
        if (floorFirst) {
            prepare(file);
            floorRun = run(kFloor, floor);
        }
        prepare(file);
        commandRun = run(kQuelvar, command);
        if (!floorFirst) {
            prepare(file);
            floorRun = run(kFloor, floor);
        }
        if (commandRun.status != 0 || floorRun.status != 0) {
            state.SkipWithError("a command or its floor failed");
            return;
        }
        prepare(file);
        const Run floorLibsRun = run(kFloorLibs, floor);
        totals.floorLibs += floorLibsRun.seconds;
        if (!captionsFile.isNull()) {
            const Run sorted
                = run(QStringLiteral("/usr/bin/sort"),
                      {QStringLiteral("-f"), QStringLiteral("--parallel=1"), captions});
            totals.sortF += sorted.seconds;
        }
        totals.add(commandRun, floorRun);
        state.SetIterationTime(commandRun.seconds);
    }
    totals.report(state, file);
    if (!captionsFile.isNull() && !localeCompiled)
        state.SetLabel("sort -f without en_US.UTF-8 (localedef failed)");
}

void nothingToPrepare(const QString &) {}

void BM_List(benchmark::State &state)
{
    compare(state,
            {QStringLiteral("--list")},
            {QStringLiteral("list")},
            nothingToPrepare,
            QStringLiteral("captions"));
}

void BM_Add(benchmark::State &state)
{
    // A new line the first time, then a changed command: both programs exist.
    int round = 0;
    QStringList command{QStringLiteral("--add"), QStringLiteral("Added program"), QString()};
    QStringList floor{QStringLiteral("add"), QStringLiteral("Added program"), QString()};
    compare(state, command, floor, [&](const QString &) {
        const QString program
            = ++round % 2 ? QStringLiteral("/bin/true") : QStringLiteral("/bin/false");
        command[2] = program;
        floor[2] = program;
    });
}

void BM_Delete(benchmark::State &state)
{
    const QString victim = caption(int(state.range(0)) / 2);
    const auto putBack = [](const QString &file) {
        const QString kept = file + QStringLiteral(".kept");
        if (!QFileInfo::exists(kept))
            QFile::copy(file, kept);
        QFile::remove(file);
        QFile::copy(kept, file);
    };
    compare(
        state, {QStringLiteral("--delete"), victim}, {QStringLiteral("delete"), victim}, putBack);
}

// Small lists by time, a million by count: each program finishes in about a minute.
#define GROWTH(name)                                                                               \
    BENCHMARK(name)->Arg(10)->Arg(100)->Arg(10'000)->MinTime(0.5)->UseManualTime()->Unit(          \
        benchmark::kMillisecond);                                                                  \
    BENCHMARK(name)->Arg(1'000'000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond)

GROWTH(BM_List);
GROWTH(BM_Add);
GROWTH(BM_Delete);

} // namespace
