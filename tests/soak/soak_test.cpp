// Two hundred cycles in one session of the real host: load, menu, click a program line, rebuild
// by name, unload. Nothing may be left running, and the host's open descriptors and resident
// memory must stay flat; the figures are printed so that they can be quoted.

#include "support/endsession.h"
#include "support/hostsession.h"
#include "support/isolation.h"
#include "support/patience.h"
#include "support/processes.h"
#include "support/qtprinters.h"
#include "support/recorder.h"

#include "store/programstore.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace quelvar::test {
namespace {

constexpr int kCycles = 200;
constexpr int kFirstSample = 20; // after the start-up allocations have settled
// Applies in both directions: two descriptors more or fewer pass, three do not.
constexpr int kDescriptorSlack = 2;
// 10 MiB over the 180 cycles between the two samples, about 57 KiB a cycle. Growth of exactly this
// much already fails.
constexpr qint64 kResidentGrowthBoundKiB = 10 * 1024;

const QString kProgId = QLatin1String(kQuelvarProgId);

// Figures of the host at one moment. -1 means not measured, which is why a sample is checked to be
// at least 0 before it is used.
struct Sample
{
    int descriptors = -1;
    qint64 residentKiB = -1;
};

class SoakHostSession : public testing::Test
{
protected:
    void SetUp() override
    {
        // This must come before the host starts: processes whose parent has ended then become
        // children of the test, where runningOrphans() can find them.
        ASSERT_TRUE(becomeSubreaper());
        ASSERT_EQ(runQuelvarOnce(), 0);
    }
    // The session ends first, so that what it leaves behind has become an orphan by the time the
    // orphans are listed. The add-ins are killed by their recorded ids, which also covers a test
    // that stopped in mid-cycle.
    void TearDown() override
    {
        endSession(host);
        killAll(addIns);
        killAll(runningOrphans());
    }

    std::unique_ptr<HostSession> host;
    // One process id for each cycle that loaded the add-in, kept after the unload for the check at
    // the end.
    QList<qint64> addIns;
};

TEST_F(SoakHostSession, TwoHundredCyclesLeaveNothingBehindAndHoldFlat)
{
    const QString program = copyRecorderTo(QDir(scratchFolder()).filePath(QStringLiteral("tool")));
    ASSERT_FALSE(program.isEmpty());
    store::saveProgram({QStringLiteral("&Tool"), program + QStringLiteral(" --soak")});
    const QString record = armRecorder();
    const QStringList expectedMenu = {QStringLiteral("1 &Add-In Manager..."),
                                      QStringLiteral("2 Quelvar"),
                                      QStringLiteral("2.1 &Tool"),
                                      QStringLiteral("2.2 <&Quelvar Maintenance...>"),
                                      QStringLiteral("2.3 <&About Quelvar...>")};

    host = std::make_unique<HostSession>();
    ASSERT_TRUE(host->started());
    Sample first;
    Sample last;
    // The checks inside the loop are ASSERTs because each step builds on the one before: after a
    // failed load or unload, later cycles would only repeat the same failure.
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(host->send(QStringLiteral("load ") + kProgId),
                  QStringLiteral("loaded ") + kProgId);
        // Asked for while the add-in is loaded, because the id is needed after the unload to see
        // that the process is gone.
        const qint64 addIn = host->pid(kProgId);
        ASSERT_GT(addIn, 0);
        addIns.append(addIn);
        // From the second cycle on, this also shows that the unload before it left no lines in the
        // menu.
        ASSERT_EQ(host->menu(), expectedMenu);

        // Without this, waitForRecord() could return the start of the cycle before, and a click
        // that did nothing would pass.
        QFile::remove(record);
        ASSERT_EQ(host->send(QStringLiteral("click 2.1")), QStringLiteral("clicked 2.1"));
        const std::optional<RecordedStart> start = waitForRecord(record);
        ASSERT_TRUE(start.has_value()) << "the program line started nothing";
        ASSERT_EQ(start->arguments, QStringList{QStringLiteral("--soak")});

        // Takes the items out and puts them back by name, so that each cycle builds the menu
        // twice: once on loading and once here.
        ASSERT_EQ(host->send(QStringLiteral("call %1 RemoveMenuItems").arg(kProgId)),
                  QStringLiteral("called RemoveMenuItems"));
        ASSERT_EQ(host->send(QStringLiteral("call %1 AddMenuItems").arg(kProgId)),
                  QStringLiteral("called AddMenuItems"));
        ASSERT_EQ(host->send(QStringLiteral("unload ") + kProgId),
                  QStringLiteral("unloaded ") + kProgId);
        ASSERT_FALSE(processRuns(addIn)) << "an unloaded add-in still runs";

        // Both samples are taken after the unload, so they compare the host in the same state,
        // without an add-in.
        if (cycle == kFirstSample || cycle == kCycles) {
            Sample &sample = cycle == kFirstSample ? first : last;
            sample = {openDescriptorCount(host->processId()), residentKiB(host->processId())};
            ASSERT_GE(sample.descriptors, 0);
            ASSERT_GE(sample.residentKiB, 0);
        }
    }
    EXPECT_EQ(host->takeMessages(), QStringList());

    std::printf("[ soak ] host after cycle %d: %d open descriptors, VmRSS %lld KiB\n"
                "[ soak ] host after cycle %d: %d open descriptors, VmRSS %lld KiB\n"
                "[ soak ] growth: %d descriptors, %lld KiB resident\n",
                kFirstSample,
                first.descriptors,
                static_cast<long long>(first.residentKiB),
                kCycles,
                last.descriptors,
                static_cast<long long>(last.residentKiB),
                last.descriptors - first.descriptors,
                static_cast<long long>(last.residentKiB - first.residentKiB));
    // Puts the figures out now, so they are not lost in the buffer if the process ends abruptly
    // later.
    std::fflush(stdout);
    EXPECT_LE(std::abs(last.descriptors - first.descriptors), kDescriptorSlack);
#ifndef QUELVAR_SANITIZED
    // Left out of sanitized builds, where shadow memory and held-back freed blocks swell the
    // resident size.
    EXPECT_LT(last.residentKiB - first.residentKiB, kResidentGrowthBoundKiB);
#endif

    // The host has to be gone before the next checks, which look for processes that outlived it.
    EXPECT_EQ(host->closeAndWait(), 0);
    for (const qint64 pid : std::as_const(addIns))
        EXPECT_FALSE(processRuns(pid)) << "add-in " << pid << " outlived its session";
    // What came here as an orphan is a program a line started (it ends by itself at once), or a
    // leftover that would run on.
    for (const qint64 pid : runningOrphans())
        EXPECT_TRUE(waitForProcessEnd(pid, kPatienceMs)) << "process " << pid << " was left behind";
}

} // namespace
} // namespace quelvar::test
