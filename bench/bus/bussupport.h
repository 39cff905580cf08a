#pragma once

#include "automation/addinconnection.h"
#include "hostmodel/hostmodel.h"

#include <QMenu>
#include <QString>

#include <benchmark/benchmark.h>

#include <memory>

// What the bus benchmarks share: the classes they create (Quelvar and its floors, floor.cpp), a
// host with one add-in created in it, and what they read of an add-in's process.
namespace quelvar::bench {

// The programmatic names of the floors; Quelvar's is addin::kProgId.
extern const QString kFloor;     // QCoreApplication, answers every call
extern const QString kFloorGui;  // the same on a QApplication, as the add-in runs
extern const QString kFloorMenu; // the least add-in that builds Quelvar's menu

// Registers Quelvar (QUELVAR_BENCH_QUELVAR when set: another build's, to compare two builds
// with the same benchmarks) and the floors in the isolated environment's class registry.
void registerClasses();

// Sends the deferred deletions that unloads left.
void deleteLaterObjects();

// Skips the benchmark with what failed, and tells whether it did.
bool skipOnError(benchmark::State &state, const automation::Outcome &outcome, const char *what);

// A host's add-in menu and one add-in created in it, headless, its standard error in a file.
struct Host
{
    explicit Host(const QString &progId);
    ~Host();
    automation::Outcome connectAddIn();
    automation::Outcome call(const QString &member, const QVariantList &arguments = {});
    QString errorOutput() const;

    QMenu menu;
    std::shared_ptr<hostmodel::ModelApplication> application
        = std::make_shared<hostmodel::ModelApplication>(&menu);
    QString errorFile;
    std::unique_ptr<automation::AddInConnection> connection
        = std::make_unique<automation::AddInConnection>();
    automation::Outcome failure;
};

// A floor add-in and the host's echo object, which its Calls(n) calls n times.
struct EchoHost : Host
{
    EchoHost();
    // The floor makes count empty calls into the host while the host serves them.
    automation::Outcome roundTrips(int count);
};

// From /proc/PID/status: the resident size now (VmRSS) and at its peak (VmHWM), in kB; 0 when
// the process is gone.
double residentKilobytes(qint64 pid);
double peakKilobytes(qint64 pid);

// The CPU time (user and system) a process has spent, in milliseconds; -1 when it is gone.
double cpuMilliseconds(qint64 pid);

} // namespace quelvar::bench
