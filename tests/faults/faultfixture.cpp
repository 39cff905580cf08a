/*
 * Gives the fault tests their file helpers, switches the immutable attribute, and frames each
 * session test. SetUp makes this process adopt orphans before it launches anything, startHost
 * fills the shared host pointer, and TearDown ends that session before killing leftover orphans.
 */
#include "faultfixture.h"

#include "support/endsession.h"
#include "support/isolation.h"
#include "support/processes.h"

#include "files/settings.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quelvar::test {

// An unreadable file gives the same empty array as an empty one, so equal results do not prove
// that the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(bytes) == bytes.size();
}

QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                  | QDir::NoDotAndDotDot);
}

namespace {
bool changeImmutable(const QString &path, bool on, QString *failure)
{
    // Read-only also works for a folder, and O_NONBLOCK keeps a FIFO from blocking the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *failure = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    int flags = 0;
    // FS_IOC_SETFLAGS replaces the whole flag word, so the current flags are read first and only
    // the immutable bit changes.
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    // errno is read before close(), which could overwrite it.
    if (!done)
        *failure = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return done;
}
} // namespace

ImmutableFlag::ImmutableFlag(const QString &path)
    : m_path(path)
{
    m_set = changeImmutable(path, true, &m_failure);
}

ImmutableFlag::~ImmutableFlag()
{
    QString ignored;
    // Cleared before the test's temporary folders are removed, which it would prevent.
    if (m_set)
        changeImmutable(m_path, false, &ignored);
}

QString storeFile()
{
    return files::settingsFilePath(QStringLiteral("Quelvar"));
}

QString hostIniFile()
{
    return QDir(windowsFolder()).filePath(QStringLiteral("VB.INI"));
}

QString callCommand(const char *operation)
{
    return QStringLiteral("call %1 %2")
        .arg(QLatin1String(kQuelvarProgId), QLatin1String(operation));
}

void HostSessionTest::SetUp()
{
    ASSERT_TRUE(becomeSubreaper());
    ASSERT_EQ(runQuelvarOnce(), 0) << "build/quelvar did not register";
}

void HostSessionTest::TearDown()
{
    endSession(host);
    // Whatever came here as an orphan and still runs would outlive the test.
    killAll(runningOrphans());
}

HostSession &HostSessionTest::startHost()
{
    // The new session is constructed before the assignment destroys an earlier one. A failed start
    // is recorded without ending the test, and the reference is still returned.
    host = std::make_unique<HostSession>();
    EXPECT_TRUE(host->started());
    return *host;
}

} // namespace quelvar::test
