// The list opened while it is still the first release's Quelvar.conf: converted once, shown even
// when the converted list cannot be written, and never copied anywhere on the way, whatever
// limits the process and however it ends.

#include "support/filesizelimit.h"
#include "support/isolation.h"
#include "support/patience.h"
#include "support/permissionchecks.h"
#include "support/scopedvariable.h"

#include "files/firstreleaseform.h"
#include "files/settings.h"
#include "platform/error.h"
#include "store/programstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelvar;
using namespace quelvar::test;

namespace {

QString listFile()
{
    return files::settingsFilePath(QStringLiteral("Quelvar"));
}

QString firstReleaseFile()
{
    return files::firstReleaseFilePath(QStringLiteral("Quelvar"));
}

QString listFolder()
{
    return QFileInfo(listFile()).path();
}

// A first release's list of count programs.
QByteArray firstReleaseList(int count)
{
    QByteArray bytes = "[Programs]\n";
    for (int i = 0; i < count; ++i)
        bytes += "Program" + QByteArray::number(i) + "=/usr/bin/program" + QByteArray::number(i)
                 + " --option\n";
    return bytes;
}

void writeFirstRelease(const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(listFolder()));
    QFile file(firstReleaseFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// What this process writes to standard error while it lives.
class StandardErrorCapture
{
public:
    StandardErrorCapture()
        : m_path(QDir(scratchFolder()).filePath(QStringLiteral("stderr")))
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int fd = ::open(
            QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    QString text()
    {
        restore();
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, 2);
        ::close(m_saved);
        m_saved = -1;
    }

    QString m_path;
    int m_saved = -1;
};

} // namespace

// A folder the converted list cannot be written to: the programs are shown all the same, the
// reason is said once, and a later read, with the folder writable again, converts.
TEST(StoreConversion, AListThatCannotBeSavedIsShownAndSavedLater)
{
    writeFirstRelease(firstReleaseList(3));
    ASSERT_EQ(::chmod(QFile::encodeName(listFolder()).constData(), 0500), 0);
    StandardErrorCapture standardError;
    {
        const PermissionChecks checks;
        for (int read = 0; read < 2; ++read) {
            const auto programs = store::readAllPrograms();
            ASSERT_TRUE(programs);
            EXPECT_EQ(programs->size(), 3);
            EXPECT_EQ(store::readFirstPrograms(99).stored, 3);
        }
        try {
            store::saveProgram({QStringLiteral("New"), QStringLiteral("/bin/new")});
            ADD_FAILURE() << "a save into a folder that cannot be written said yes";
        } catch (const platform::Error &error) {
            EXPECT_EQ(error.number(), platform::PathFileAccessError);
        }
    }
    const QString told = standardError.text();
    EXPECT_EQ(told.count(u'\n'), 1) << told.toStdString();
    EXPECT_TRUE(told.contains(
        QStringLiteral("\"%1\" was read, but could not be converted: ").arg(firstReleaseFile())))
        << told.toStdString();
    EXPECT_TRUE(told.contains(listFile())) << told.toStdString();
    EXPECT_EQ(entriesOf(listFolder()), QStringList{"Quelvar.conf"});

    ASSERT_EQ(::chmod(QFile::encodeName(listFolder()).constData(), 0700), 0);
    EXPECT_EQ(store::readAllPrograms()->size(), 3);
    EXPECT_TRUE(QFileInfo(listFile()).isFile());
}

// Under a file size limit the copy QSettings reads cannot be made: the error says so, and
// nothing is left, in the list's folder or the temporary one.
TEST(StoreConversion, ACopyThatCannotBeMadeIsNamedWithWhy)
{
    const QString temporary = QDir(scratchFolder()).filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    const ScopedVariable tmpdir("TMPDIR", QFile::encodeName(temporary));
    writeFirstRelease(firstReleaseList(100));
    QString error;
    {
        const FileSizeLimit limit(1000);
        try {
            store::readAllPrograms();
        } catch (const platform::Error &raised) {
            error = raised.description();
        }
    }
    EXPECT_TRUE(
        error.contains(QStringLiteral("cannot read \"%1\": its copy in memory cannot be written: ")
                           .arg(firstReleaseFile())
                       + QString::fromLocal8Bit(std::strerror(EFBIG))))
        << error.toStdString();
    EXPECT_EQ(entriesOf(listFolder()), QStringList{"Quelvar.conf"});
    EXPECT_EQ(entriesOf(temporary), QStringList());
}

// quelvar --list killed at random moments of its conversion: no copy of the list anywhere, and
// what a killed save left the next one removes.
TEST(StoreConversion, ConversionsKilledAtRandomMomentsLeaveNoCopy)
{
    const QString temporary = QDir(scratchFolder()).filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    writeFirstRelease(firstReleaseList(20000));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    const auto start = [&](QProcess &quelvar) {
        quelvar.setProcessEnvironment(environment);
        quelvar.setStandardOutputFile(QProcess::nullDevice());
        quelvar.start(QStringLiteral(QUELVAR_BUILD_DIR "/quelvar"), {QStringLiteral("--list")});
        return quelvar.waitForStarted(kPatienceMs);
    };

    // How long a whole conversion takes here and now.
    QElapsedTimer timer;
    timer.start();
    {
        QProcess whole;
        ASSERT_TRUE(start(whole));
        ASSERT_TRUE(whole.waitForFinished(kPatienceMs));
        ASSERT_EQ(whole.exitCode(), 0) << whole.readAllStandardError().toStdString();
    }
    const qint64 conversionUs = qMax<qint64>(timer.nsecsElapsed() / 1000, 1);

    const QStringList leftByAKill{"settings.ini", "settings.ini.lock"};
    for (int kill = 0; kill < 30; ++kill) {
        SCOPED_TRACE(kill);
        QFile::remove(listFile());
        QProcess quelvar;
        ASSERT_TRUE(start(quelvar));
        QThread::usleep(QRandomGenerator::global()->bounded(conversionUs));
        quelvar.kill();
        ASSERT_TRUE(quelvar.waitForFinished(kPatienceMs));
        EXPECT_EQ(entriesOf(temporary), QStringList());
        for (const QString &entry : entriesOf(listFolder()))
            EXPECT_TRUE(entry == u"Quelvar.conf" || leftByAKill.contains(entry)
                        || entry.startsWith(QStringLiteral("settings.ini.quelvar-new-")))
                << entry.toStdString();
    }
    QFile::remove(listFile());
    EXPECT_EQ(store::readAllPrograms()->size(), 20000);
    EXPECT_EQ(entriesOf(listFolder()), (QStringList{"Quelvar.conf", "settings.ini"}));
    EXPECT_EQ(entriesOf(temporary), QStringList());
}
