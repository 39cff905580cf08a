/*
 * Sets up, runs and sums what the growth benchmarks time. The locale goes into this process's
 * environment, which every spawned program inherits, so it has to be set before the first run. The
 * list is built from computed captions, so any entry can be named again from its index alone. Each
 * spawned program comes back as a Run, and runInTurn feeds the command's into Totals, whose
 * iteration count both picks the next order and divides the sums.
 */
#include "growthsupport.h"

#include "files/settings.h"
#include "platform/appinfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

namespace quelvar::bench {

QString quelvarExecutable()
{
    // A variable set to nothing counts as unset.
    const QString chosen = qEnvironmentVariable("QUELVAR_BENCH_QUELVAR");
    return chosen.isEmpty() ? QStringLiteral(QUELVAR_BUILD_DIR "/quelvar") : chosen;
}

Run run(const QString &program, const QStringList &arguments)
{
    // Owns the bytes argv points into, so it must stay alive and unchanged until the spawn.
    QList<QByteArray> words{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        words.append(argument.toUtf8());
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
    // Started only now, so that building the arguments is not timed.
    timer.start();
    pid_t pid = 0;
    // No PATH search is made, so program has to be a path. Failure comes back as an error number,
    // and the result then keeps its status of -1.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return result;
    int status = 0;
    rusage usage{};
    // wait4 gives the usage of this one child, where RUSAGE_CHILDREN would give the largest of all
    // children so far.
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.seconds = double(timer.nsecsElapsed()) * 1e-9;
    // Linux counts ru_maxrss in units of 1024 bytes.
    result.peakBytes = qint64(usage.ru_maxrss) * 1024;
    // A program ended by a signal gets -1, so it can't pass for a success.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

const char *shapeName(Shape shape)
{
    switch (shape) {
    case Shape::Shared:
        return "shared";
    case Shape::Mixed:
        return "mixed";
    case Shape::Long:
        return "long";
    }
    // Reached only by a value outside the enumerators, which a cast from a benchmark argument
    // could make.
    return "";
}

QString caption(Shape shape, int i)
{
    static const char *const words[] = {"Éditeur", "editor", "Zebra", "apple", "Calc", "école"};
    // The multiplier shares no factor with 10,000,000, so indexes below that give distinct
    // numbers: 1 gives 4435761, and its Mixed caption is "editor 4435761".
    const quint64 scattered = (quint64(i) * 2654435761u) % 10'000'000u;
    const QString number = QString::number(scattered).rightJustified(7, u'0');
    if (shape == Shape::Shared)
        return QStringLiteral("Program ") + number;
    return QString::fromUtf8(words[i % 6]) + u' ' + number;
}

QString writeProgramList(int count, Shape shape, const QString &rowsFile)
{
    const QString path = files::settingsFilePath(platform::App::title());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QFile rows(rowsFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || (!rowsFile.isEmpty() && !rows.open(QIODevice::WriteOnly | QIODevice::Truncate)))
        return {};
    const QByteArray options
        = shape == Shape::Long
              ? " --profile /home/user/profiles/default,x;y" + QByteArray(560, 'o')
              : QByteArray(" --option \"a b\" --profile /home/user/profiles/default,x;y");
    QByteArray block = "[Programs]\n";
    QByteArray rowBlock;
    const auto writeBlocks = [&] {
        file.write(block);
        if (rows.isOpen())
            rows.write(rowBlock);
        block.clear();
        rowBlock.clear();
    };
    for (int i = 0; i < count; ++i) {
        const QByteArray text = caption(shape, i).toUtf8();
        const QByteArray command
            = "/usr/local/bin/program-" + QByteArray::number(i).rightJustified(7, '0') + options;
        block += text + '=' + command + '\n';
        if (rows.isOpen())
            rowBlock += text + '\t' + command + '\n';
        // Flushing at about 1 MiB keeps this process small, as its own peak would show up in the
        // children's.
        if (block.size() > (1 << 20))
            writeBlocks();
    }
    // Writes the last partial block, and the header alone when count is 0.
    writeBlocks();
    return path;
}

bool useLocale(const QString &locale)
{
    // LANGUAGE would outrank LC_ALL in the choice of message language.
    qunsetenv("LANGUAGE");
    qputenv("LC_ALL", locale.toLatin1());
    if (locale != QLatin1String("en_US.UTF-8"))
        return true;
    // Outside the isolated environment, whose TMPDIR goes with it: made once for every run.
    const QString folder = QStringLiteral("/tmp/quelvar-bench-locales");
    const QString compiled = folder + QStringLiteral("/en_US.UTF-8");
    if (!QFileInfo::exists(compiled)) {
        QDir().mkpath(folder);
        QProcess::execute(QStringLiteral("localedef"),
                          {QStringLiteral("-i"),
                           QStringLiteral("en_US"),
                           QStringLiteral("-f"),
                           QStringLiteral("UTF-8"),
                           compiled});
    }
    // glibc looks for compiled locales under LOCPATH, so it names the parent folder.
    qputenv("LOCPATH", QFile::encodeName(folder));
    return QFileInfo::exists(compiled);
}

void Totals::add(const Run &commandRun)
{
    command += commandRun.seconds;
    peak = std::max(peak, commandRun.peakBytes);
    ++iterations;
}

bool runInTurn(benchmark::State &state,
               Totals &totals,
               const std::function<Run()> &command,
               const std::function<Run()> &floor,
               const QString &emptyQt,
               double &floorSeconds,
               double &emptyQtSeconds)
{
    Run commandRun;
    for (int step = 0; step < 3; ++step) {
        // Finished iterations shift the start: the first runs 0, 1, 2, the second 1, 2, 0, the
        // third 2, 0, 1.
        switch ((step + totals.iterations) % 3) {
        case 0:
            commandRun = command();
            break;
        case 1: {
            const Run floorRun = floor();
            if (floorRun.status != 0) {
                state.SkipWithError("the floor failed");
                return false;
            }
            floorSeconds += floorRun.seconds;
            break;
        }
        case 2:
            emptyQtSeconds += run(emptyQt, {}).seconds;
            break;
        }
    }
    if (commandRun.status != 0) {
        state.SkipWithError("the command failed");
        return false;
    }
    totals.add(commandRun);
    // Only the command's seconds become the iteration's time; preparation and floors stay out of
    // it.
    state.SetIterationTime(commandRun.seconds);
    return true;
}

void reportPeak(benchmark::State &state, const Totals &totals, const QString &file)
{
    // Taken after the last run, so it can differ by a line from the file first read.
    const double fileBytes = double(QFileInfo(file).size());
    state.counters["peak_mb"] = double(totals.peak) / 1e6;
    state.counters["file_mb"] = fileBytes / 1e6;
    state.counters["peak_per_file"] = double(totals.peak) / fileBytes;
}

} // namespace quelvar::bench
