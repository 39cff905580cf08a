// The lock a change is made under: the kernel's, released when its holder ends however it ends,
// shared by every path to one file, waited for within a bound, and an error that says why when it
// cannot be had.

#include "filesfixture.h"

#include "support/lockholder.h"
#include "support/permissionchecks.h"

#include "files/filelock.h"
#include "files/filetransaction.h"
#include "platform/error.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include <chrono>
#include <cstring>
#include <future>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

using namespace quelvar;
using namespace quelvar::test;

namespace {

// The calls of the lock wait hook while it lives, each run on what is given.
class WaitRecorder
{
public:
    explicit WaitRecorder(std::function<void()> onWait = {})
    {
        files::setLockWaitHook([this, onWait](bool waiting) {
            m_calls.append(waiting);
            if (waiting && onWait)
                onWait();
        });
    }
    ~WaitRecorder() { files::setLockWaitHook({}); }
    QList<bool> calls() const { return m_calls; }

private:
    QList<bool> m_calls;
};

const auto kAppend = [](const std::optional<QByteArray> &bytes) {
    return std::optional<QByteArray>(bytes.value_or(QByteArray()) + "saved\n");
};

// The Error 75 a change of path raises, or "" when it raises none.
QString errorOfChange(const QString &path)
{
    try {
        files::changeFile(path, kAppend);
    } catch (const platform::Error &error) {
        EXPECT_EQ(error.number(), platform::PathFileAccessError);
        return error.description();
    }
    return {};
}

QString listFile()
{
    return QDir(scratchFolder()).filePath(QStringLiteral("list.ini"));
}

} // namespace

// A holder killed in the middle of a change left its lock file, but the kernel took its lock
// with it: the next change neither waits nor fails.
TEST(FileLock, AHolderThatDiedLeavesNoLockToWaitFor)
{
    ASSERT_TRUE(writeBytes(listFile(), "old\n"));
    LockHolder holder(listFile());
    ASSERT_TRUE(holder.isHolding()) << holder.failure().toStdString();
    holder.kill();
    ASSERT_TRUE(QFileInfo::exists(listFile() + ".lock"));

    const WaitRecorder waits;
    EXPECT_EQ(errorOfChange(listFile()), QString());
    EXPECT_EQ(waits.calls(), QList<bool>());
    EXPECT_EQ(fileBytes(listFile()), "old\nsaved\n");
    EXPECT_EQ(folderEntries(scratchFolder()), QStringList{"list.ini"});
}

// A holder that lives on without ending its change (stopped here) is never robbed of its lock:
// a waiter gives up after the bound, says which file and why, and changes nothing. Also when the
// bound's first signal comes before the wait in the kernel begins (here the waiter pauses for it
// on purpose, where a busy machine could hold it up): only a signal that comes again ends that
// wait.
TEST(FileLock, AStoppedHolderMakesAWaiterFailAfterTheBound)
{
    const std::pair<const char *, bool> cases[] = {
        {"the bound's signal comes during the wait", false},
        {"it comes before the wait begins", true},
    };
    for (const auto &[what, pauseForTheBound] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(writeBytes(listFile(), "old\n"));
        LockHolder holder(listFile());
        ASSERT_TRUE(holder.isHolding()) << holder.failure().toStdString();
        holder.stop();

        QElapsedTimer waited;
        const WaitRecorder waits([&waited, pause = pauseForTheBound] {
            // Past the end of the patience, when the bound's first signal came (and its handler
            // ran) while this slept.
            while (pause && waited.elapsed() < files::kLockPatienceMs + 1000)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        waited.start();
        std::future<QString> change
            = std::async(std::launch::async, [] { return errorOfChange(listFile()); });
        // Far from the bound, but a wait many times as long (minutes, or for good) fails here,
        // not in ctest: the holder's end lets the waiter go on.
        if (change.wait_for(std::chrono::milliseconds(4 * files::kLockPatienceMs))
            != std::future_status::ready) {
            ADD_FAILURE() << "the waiter still waited at four times the bound";
            holder.kill();
        }
        const QString error = change.get();
        const qint64 elapsed = waited.elapsed();

        EXPECT_TRUE(error.contains(u'"' + listFile() + u'"')) << error.toStdString();
        EXPECT_TRUE(error.contains(
            QStringLiteral("another process has held \"%1.lock\" for 10 seconds").arg(listFile())))
            << error.toStdString();
        EXPECT_EQ(waits.calls(), (QList<bool>{true, false}));
        EXPECT_GE(elapsed, files::kLockPatienceMs);
        EXPECT_EQ(fileBytes(listFile()), "old\n");
    }
}

// Two changes through two paths to one file exclude each other: the second waits while the first
// holds the lock and goes on as soon as it is gone. Links stay links.
TEST(FileLock, EveryPathToOneFileSharesItsLock)
{
    const QDir scratch(scratchFolder());
    ASSERT_TRUE(scratch.mkpath(QStringLiteral("real")));
    const QString file = scratch.filePath(QStringLiteral("real/list.ini"));
    ASSERT_TRUE(QFile::link(file, scratch.filePath(QStringLiteral("link"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("link"), scratch.filePath(QStringLiteral("relative"))));
    ASSERT_TRUE(QFile::link(scratch.filePath(QStringLiteral("real")),
                            scratch.filePath(QStringLiteral("folder"))));
    struct Case
    {
        const char *holderPath;
        const char *saverPath;
    };
    const Case cases[] = {
        {"real/list.ini", "link"},
        {"link", "real/list.ini"},
        {"link", "relative"},                 // a relative link to a link
        {"folder/list.ini", "real/list.ini"}, // a linked folder on the way
        {"relative", "folder/../real/list.ini"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.holderPath) + " held, " + c.saverPath + " saved");
        ASSERT_TRUE(writeBytes(file, "old\n"));
        LockHolder holder(scratch.filePath(QString::fromLatin1(c.holderPath)));
        ASSERT_TRUE(holder.isHolding()) << holder.failure().toStdString();

        const WaitRecorder waits([&holder] { holder.kill(); });
        EXPECT_EQ(errorOfChange(scratch.filePath(QString::fromLatin1(c.saverPath))), QString());
        EXPECT_EQ(waits.calls(), (QList<bool>{true, false}));
        EXPECT_EQ(fileBytes(file), "old\nsaved\n");
        EXPECT_TRUE(QFileInfo(scratch.filePath(QStringLiteral("link"))).isSymLink());
        EXPECT_TRUE(QFileInfo(scratch.filePath(QStringLiteral("relative"))).isSymLink());
        EXPECT_EQ(folderEntries(scratch.filePath(QStringLiteral("real"))), QStringList{"list.ini"});
    }
}

// What stands where the lock file goes is never followed or waited for.
TEST(FileLock, SomethingInTheLocksPlaceIsAnErrorNamingIt)
{
    const QString lock = listFile() + ".lock";
    const QString elsewhere = QDir(scratchFolder()).filePath(QStringLiteral("elsewhere"));
    const std::pair<const char *, std::function<bool()>> cases[] = {
        {"a folder",
         [&] {
             return QDir().mkpath(lock);
         }},
        {"a link",
         [&] {
             return QFile::link(elsewhere, lock);
         }},
        {"a pipe",
         [&] {
             return ::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0;
         }},
    };
    for (const auto &[what, make] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(writeBytes(listFile(), "old\n"));
        ASSERT_TRUE(make());
        EXPECT_TRUE(
            errorOfChange(listFile())
                .endsWith(QStringLiteral(": \"%1\" is in the way of its lock file").arg(lock)));
        EXPECT_EQ(fileBytes(listFile()), "old\n");
        EXPECT_FALSE(QFileInfo::exists(elsewhere));
        QDir(lock).removeRecursively();
        QFile::remove(lock);
    }
}

TEST(FileLock, ALockFileThatMayNotBeMadeSaysSo)
{
    ASSERT_TRUE(writeBytes(listFile(), "old\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(scratchFolder()).constData(), 0500), 0);
    const auto reopen
        = qScopeGuard([] { ::chmod(QFile::encodeName(scratchFolder()).constData(), 0700); });
    const PermissionChecks checks;
    EXPECT_TRUE(
        errorOfChange(listFile())
            .endsWith(QStringLiteral(": no permission to make \"%1.lock\"").arg(listFile())));
    EXPECT_EQ(fileBytes(listFile()), "old\n");
}

// On a file system of its own, full in one way or the other: a lock file that finds no inode
// says so, and a new file that finds no room does too. Either leaves the old file and nothing
// else. (A lock file takes no block on any file system here, so "no space" for it cannot be made.)
TEST(FileLock, AFullFileSystemIsToldAsWhatRanOut)
{
    const QString mountPoint = QDir(scratchFolder()).filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const QByteArray mountName = QFile::encodeName(mountPoint);
    if (::mount("tmpfs", mountName.constData(), "tmpfs", 0, "size=64k,nr_inodes=64") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    const auto unmount = qScopeGuard([&] { ::umount2(mountName.constData(), MNT_DETACH); });
    const QString file = QDir(mountPoint).filePath(QStringLiteral("list.ini"));
    const QDir fillers(QDir(mountPoint).filePath(QStringLiteral("fillers")));

    struct Case
    {
        const char *what;
        std::function<void()> fill; // until ENOSPC
        QString reason;
    };
    const Case cases[] = {
        {"no inode",
         [&] {
             for (int i = 0; QFile(fillers.filePath(QString::number(i))).open(QIODevice::WriteOnly);
                  ++i) {
             }
         },
         QStringLiteral(": no inode is left to make \"%1.lock\"").arg(file)},
        {"no space",
         [&] {
             QFile filler(fillers.filePath(QStringLiteral("space")));
             ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
             const QByteArray block(4096, 'x');
             while (filler.write(block) == block.size()) {
             }
         },
         QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOSPC))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeBytes(file, "old\n"));
        ASSERT_TRUE(fillers.mkpath(QStringLiteral(".")));
        c.fill();
        const QString error = errorOfChange(file);
        EXPECT_TRUE(error.contains(u'"' + file + u'"')) << error.toStdString();
        EXPECT_TRUE(error.endsWith(c.reason)) << error.toStdString();
        EXPECT_EQ(fileBytes(file), "old\n");
        EXPECT_EQ(folderEntries(mountPoint), (QStringList{"fillers", "list.ini"}));
        ASSERT_TRUE(QDir(fillers).removeRecursively());
    }
}
