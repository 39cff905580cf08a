#pragma once

#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <functional>

// What the terminal command benchmarks share: runs of a program to its end, the program list of
// a given shape, the locale the processes run in, and the sums a benchmark reports.
namespace quelvar::bench {

// The quelvar executable measured: QUELVAR_BENCH_QUELVAR when set (an older build's, to compare
// two builds with the same benchmarks), else this build's.
QString quelvarExecutable();

struct Run
{
    double seconds = 0;
    qint64 peakBytes = 0;
    int status = -1;
};

// Runs program to its end, standard input and output on /dev/null, and takes its peak memory.
Run run(const QString &program, const QStringList &arguments);

// The shapes of captions a list is made of, each scattered over the list so that a sort has work:
//  Shared  "Program 0004711": short, alike in their first characters
//  Mixed   "Éditeur 0004711", "editor ...", "Zebra ...", "école ...": accents and case
//  Long    Mixed captions with command lines of some 600 bytes
enum class Shape { Shared, Mixed, Long };
const char *shapeName(Shape shape);

// The caption of program i of a list of that shape.
QString caption(Shape shape, int i);

// Writes the program list of count programs to the settings file and gives its path; when rowsFile
// is given, writes there too the rows a listing prints, "caption<TAB>command line" a line (no
// caption or command here holds a character a listing escapes), in the file's order.
QString writeProgramList(int count, Shape shape, const QString &rowsFile = {});

// Makes the processes run in locale ("C.UTF-8" or "en_US.UTF-8"; the latter compiled once into
// /tmp/quelvar-bench-locales, for "sort"); false when it cannot be had.
bool useLocale(const QString &locale);

// Sums of runs of a command and its floors over the iterations, by name, in seconds.
struct Totals
{
    double command = 0;
    qint64 peak = 0;
    int iterations = 0;
    std::map<std::string, double> floors;

    void add(const Run &commandRun);
    double mean(double seconds) const { return seconds * 1e3 / iterations; } // ms
};

// One iteration's runs of the command, of its floor and of an empty QCoreApplication's start
// (emptyQt, the program), the one that goes first turning with the iterations so that a shared
// machine's load falls on all alike. Adds the floor's and the empty start's seconds to floorSeconds
// and emptyQtSeconds and the command's run to totals; false, with the benchmark told why, when the
// command or the floor failed.
bool runInTurn(benchmark::State &state,
               Totals &totals,
               const std::function<Run()> &command,
               const std::function<Run()> &floor,
               const QString &emptyQt,
               double &floorSeconds,
               double &emptyQtSeconds);

// The command's peak memory as counters: peak_mb, file_mb, peak_per_file. Linux carries a
// process's resident high-water mark across exec, so a peak at or below the benchmark's own
// (some 20 MB) is that, not the command's: meaningful for large lists only.
void reportPeak(benchmark::State &state, const Totals &totals, const QString &file);

} // namespace quelvar::bench
