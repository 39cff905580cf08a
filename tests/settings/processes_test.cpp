// Several processes at once: concurrent saves all land, and a save killed halfway leaves the file
// as it was before that save or after it, never in between.

#include "settingsfixture.h"

#include "files/firstreleaseform.h"

#include "support/patience.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace quelvar;
using namespace quelvar::test;
using files::SettingsRow;

namespace {

QString keyName(const QString &prefix, int i)
{
    return prefix + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
}

std::unique_ptr<QProcess> startSaver(const QString &prefix, int count, int valueBytes = 16)
{
    auto saver = std::make_unique<QProcess>();
    saver->setProcessChannelMode(QProcess::SeparateChannels);
    saver->start(QStringLiteral(QUELVAR_SETTINGS_SAVER),
                 {kApp, kSection, prefix, QString::number(count), QString::number(valueBytes)});
    return saver;
}

// A saver's reports, read as they come: the saves it has begun and completed, and how long the
// last completed one took.
class SaverProgress
{
public:
    explicit SaverProgress(QProcess &saver)
        : m_saver(saver)
    {}

    int begun() const { return m_begun; }
    int completed() const { return m_completed; }
    qint64 lastSaveMicroseconds() const { return m_lastSaveMicroseconds; }

    // Reads reports until reached() holds.
    testing::AssertionResult waitUntil(const std::function<bool()> &reached)
    {
        const QDeadlineTimer deadline(kPatienceMs);
        readAvailable();
        while (!reached()) {
            if (m_saver.state() == QProcess::NotRunning)
                return testing::AssertionFailure()
                       << "the saver ended (exit code " << m_saver.exitCode() << ") after "
                       << m_completed << " saves: " << m_saver.readAllStandardError().toStdString();
            if (deadline.hasExpired())
                return testing::AssertionFailure() << "the saver completed " << m_completed
                                                   << " saves in " << kPatienceMs << " ms";
            m_saver.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 1)));
            readAvailable();
        }
        return testing::AssertionSuccess();
    }

    // The reports that came before the saver ended.
    void readRest() { readAvailable(); }

private:
    void readAvailable()
    {
        m_pending += m_saver.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = m_pending.left(end).split(' ');
            m_pending.remove(0, end + 1);
            if (words.value(0) == "begin") {
                ++m_begun;
            } else if (words.value(0) == "done") {
                ++m_completed;
                m_lastSaveMicroseconds = words.value(2).toLongLong();
            }
        }
    }

    QProcess &m_saver;
    QByteArray m_pending;
    int m_begun = 0;
    int m_completed = 0;
    qint64 m_lastSaveMicroseconds = 0;
};

ino_t inodeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST(SettingsProcesses, ConcurrentSaversLoseNothing)
{
    constexpr int kSavers = 5;
    constexpr int kKeysEach = 120;
    files::SaveSetting(kApp, kSection, QStringLiteral("before"), QStringLiteral("1"));

    std::vector<std::unique_ptr<QProcess>> savers;
    for (int s = 0; s < kSavers; ++s)
        savers.push_back(startSaver(QStringLiteral("saver%1-").arg(s), kKeysEach));
    for (auto &saver : savers) {
        ASSERT_TRUE(saver->waitForFinished(90'000)) << "a saver did not finish";
        EXPECT_EQ(saver->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(saver->exitCode(), 0) << saver->readAllStandardError().toStdString();
    }

    QList<SettingsRow> expected{{"before", "1"}};
    for (int s = 0; s < kSavers; ++s) {
        for (int i = 0; i < kKeysEach; ++i) {
            const QString number = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
            expected.append(
                {keyName(QStringLiteral("saver%1-").arg(s), i), QString(16, u'v') + number});
        }
    }
    // Each saver's keys in its own order, the savers' interleaved as their saves came.
    QList<SettingsRow> rows = readRows();
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.key < b.key; });
    EXPECT_EQ(rows, expected); // expected is in key order
    EXPECT_FALSE(QFileInfo::exists(storePath() + ".lock"));
}

TEST(SettingsProcesses, ASaveReplacesTheFileWhole)
{
    files::SaveSetting(kApp, kSection, QStringLiteral("first"), QStringLiteral("1"));
    const ino_t before = inodeOf(storePath());
    files::SaveSetting(kApp, kSection, QStringLiteral("second"), QStringLiteral("2"));

    EXPECT_NE(inodeOf(storePath()), before); // a new file renamed into place, not written in place
    EXPECT_EQ(QDir(QFileInfo(storePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"settings.ini"}); // no temporary or lock file left behind
}

// A large entry makes every save long, so that a kill lands inside the write: a store written in
// place would be left truncated. Each round kills a saver at a random moment of one save's length
// into a save, whatever that length is on the machine now.
TEST(SettingsProcesses, ASaverKilledAtAnyMomentLeavesAWholeFile)
{
    constexpr int kRounds = 8;
    const QString big(1 << 20, u'b');
    files::SaveSetting(kApp, kSection, QStringLiteral("big"), big);

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const QString prefix = QStringLiteral("round%1-").arg(round);
        auto saver = startSaver(prefix, 10'000);
        SaverProgress progress(*saver);
        // Two saves done tell how long one takes now, however busy the machine; the kill comes
        // at a random moment of about that length into the next save.
        ASSERT_TRUE(progress.waitUntil([&] { return progress.begun() > 2; }));
        const qint64 saveMicroseconds = qMax<qint64>(progress.lastSaveMicroseconds(), 1);
        QThread::usleep(QRandomGenerator::global()->bounded(saveMicroseconds));
        saver->kill();
        ASSERT_TRUE(saver->waitForFinished(kPatienceMs)) << "the killed saver did not end";
        progress.readRest();
        const int completed = progress.completed();
        std::optional<QList<SettingsRow>> rows;
        ASSERT_NO_THROW(rows = files::GetAllSettings(kApp, kSection));
        ASSERT_TRUE(rows);
        int found = 0;
        bool bigIntact = false;
        for (const SettingsRow &row : *rows) {
            if (row.key == u"big")
                bigIntact = row.value == big;
            else if (row.key.startsWith(prefix))
                ++found;
        }
        EXPECT_TRUE(bigIntact);
        // Every completed save is there; the one under way when the kill came, maybe.
        EXPECT_GE(found, completed);
        EXPECT_LE(found, completed + 1);
        for (int i = 0; i < found; ++i)
            EXPECT_TRUE(std::any_of(rows->cbegin(), rows->cend(), [&](const SettingsRow &row) {
                return row.key == keyName(prefix, i);
            })) << keyName(prefix, i).toStdString();
    }

    // The killed savers' lock files are stale, not a reason to wait.
    files::SaveSetting(kApp, kSection, QStringLiteral("after"), QStringLiteral("1"));
    const QList<SettingsRow> rows = readRows();
    EXPECT_TRUE(rows.contains(SettingsRow{"after", "1"}));
    EXPECT_TRUE(rows.contains(SettingsRow{"big", big}));
}

// Savers that all start on a first release's list alone: the first one converts it, and the
// others find the new file under the lock, so no conversion undoes another's saves.
TEST(SettingsProcesses, FirstStartsAtOnceConvertOnce)
{
    constexpr int kSavers = 4;
    constexpr int kKeysEach = 15;
    const QString firstRelease = files::firstReleaseFilePath(kApp);
    QDir().mkpath(QFileInfo(firstRelease).absolutePath());
    writeFile(firstRelease, "[Programs]\nEditor=/usr/bin/vi\nTool=\"wine C:\\\\tools\\\\a.exe\"\n");

    std::vector<std::unique_ptr<QProcess>> savers;
    for (int s = 0; s < kSavers; ++s)
        savers.push_back(startSaver(QStringLiteral("saver%1-").arg(s), kKeysEach));
    for (auto &saver : savers) {
        ASSERT_TRUE(saver->waitForFinished(kPatienceMs)) << "a saver did not finish";
        EXPECT_EQ(saver->exitCode(), 0) << saver->readAllStandardError().toStdString();
    }

    QList<SettingsRow> expected{{"Editor", "/usr/bin/vi"}, {"Tool", "wine C:\\tools\\a.exe"}};
    for (int s = 0; s < kSavers; ++s) {
        for (int i = 0; i < kKeysEach; ++i)
            expected.append(
                {keyName(QStringLiteral("saver%1-").arg(s), i),
                 QString(16, u'v') + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))});
    }
    QList<SettingsRow> rows = readRows();
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.key < b.key; });
    std::sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) {
        return a.key < b.key;
    });
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(fileBytes(storePath()).count("; Converted from Quelvar.conf"), 1);
}

// Someone removes the lock file by hand every 2 ms while savers add keys: each save that said yes
// is in the file. A holder whose lock file was taken away does not rename its file over another's.
TEST(SettingsProcesses, ALockRemovedByHandLosesNoSaveThatSaidYes)
{
    constexpr int kSavers = 8;
    constexpr int kKeysEach = 40;
    files::SaveSetting(kApp, kSection, QStringLiteral("before"), QStringLiteral("1"));
    const QByteArray lock = QFile::encodeName(storePath() + QStringLiteral(".lock"));
    std::atomic<bool> saving = true;
    std::atomic<int> removed = 0;
    std::thread remover([&] {
        while (saving) {
            if (::unlink(lock.constData()) == 0)
                ++removed;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::vector<std::unique_ptr<QProcess>> savers;
    for (int s = 0; s < kSavers; ++s)
        savers.push_back(startSaver(QStringLiteral("saver%1-").arg(s), kKeysEach));
    QList<SettingsRow> saidYes{{"before", "1"}};
    for (int s = 0; s < kSavers; ++s) {
        QProcess &saver = *savers.at(size_t(s));
        EXPECT_TRUE(saver.waitForFinished(kPatienceMs)) << "a saver did not finish";
        EXPECT_EQ(saver.exitCode(), 0) << saver.readAllStandardError().toStdString();
        for (const QByteArray &line : saver.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.value(0) == "done") {
                const int i = words.value(1).toInt();
                saidYes.append(
                    {keyName(QStringLiteral("saver%1-").arg(s), i),
                     QString(16, u'v') + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))});
            }
        }
    }
    saving = false;
    remover.join();

    EXPECT_GT(removed, 0); // the lock file was there to be removed
    EXPECT_EQ(saidYes.size(), 1 + kSavers * kKeysEach);
    const QList<SettingsRow> rows = readRows();
    QList<SettingsRow> lost;
    for (const SettingsRow &row : std::as_const(saidYes)) {
        if (!rows.contains(row))
            lost.append(row);
    }
    EXPECT_EQ(lost, QList<SettingsRow>());
    EXPECT_EQ(rows.size(), saidYes.size()); // and nothing else
}
