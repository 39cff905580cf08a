// "VB.INI" cannot be written: Main still ends, the add-in registers and serves its host, and the
// file (or whatever stands in its place) is left exactly as it was, with no stray file beside it.

#include "faultfixture.h"

#include "support/isolation.h"
#include "support/qtprinters.h"
#include "support/recorder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quelvar::test {
namespace {

enum class HostIniFault {
    FolderOfThatName,    // "VB.INI" is a folder
    WindowsDirIsAFile,   // the Windows directory is a plain file: nothing can be made in it
    ImmutableFile,       // "VB.INI" exists, without the add-in's entry, and is immutable
    ImmutableWindowsDir, // no "VB.INI", and the Windows directory is immutable
};

const char *nameOf(HostIniFault fault)
{
    switch (fault) {
    case HostIniFault::FolderOfThatName:
        return "FolderOfThatName";
    case HostIniFault::WindowsDirIsAFile:
        return "WindowsDirIsAFile";
    case HostIniFault::ImmutableFile:
        return "ImmutableFile";
    case HostIniFault::ImmutableWindowsDir:
        return "ImmutableWindowsDir";
    }
    return "Unknown";
}

void PrintTo(HostIniFault fault, std::ostream *os)
{
    *os << nameOf(fault);
}

std::string faultName(const testing::TestParamInfo<HostIniFault> &info)
{
    return nameOf(info.param);
}

QString classRecordFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/quelvar/classes/Quelvar.QuelvarClass.ini");
}

// What there is at a path, to compare before and after: a file's bytes, a folder's entries.
QString snapshot(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("folder: ") + folderEntries(path).join(u'|');
    if (info.isFile())
        return QStringLiteral("file: ") + QString::fromLatin1(fileBytes(path).toHex());
    return QStringLiteral("nothing");
}

class FaultHostIni : public HostSessionTest, public testing::WithParamInterface<HostIniFault>
{
protected:
    void makeFault()
    {
        const QString windir = windowsFolder();
        // The registration in SetUp wrote the entry; each fault starts from none.
        QFile::remove(hostIniFile());
        switch (GetParam()) {
        case HostIniFault::FolderOfThatName:
            ASSERT_TRUE(QDir().mkpath(hostIniFile()));
            break;
        case HostIniFault::WindowsDirIsAFile:
            ASSERT_TRUE(QDir(windir).removeRecursively());
            ASSERT_TRUE(writeBytes(windir, "not a folder\n"));
            break;
        case HostIniFault::ImmutableFile:
            ASSERT_TRUE(writeBytes(hostIniFile(), "[Add-Ins32]\r\nOther.AddIn=0\r\n"));
            m_immutable = std::make_unique<ImmutableFlag>(hostIniFile());
            break;
        case HostIniFault::ImmutableWindowsDir:
            m_immutable = std::make_unique<ImmutableFlag>(windir);
            break;
        }
        if (m_immutable && !m_immutable->isSet())
            GTEST_SKIP() << "no immutable attribute here: " << m_immutable->failure();
    }

    void TearDown() override
    {
        HostSessionTest::TearDown();
        m_immutable.reset();
    }

    std::unique_ptr<ImmutableFlag> m_immutable;
};

TEST_P(FaultHostIni, MainEndsAndTheAddInStillServes)
{
    const QString recorder = copyRecorderTo(QDir(scratchFolder()).filePath(QStringLiteral("tool")));
    store::saveProgram({QStringLiteral("Tool"), recorder});
    makeFault();
    if (IsSkipped() || HasFatalFailure())
        return;
    // The folder the entry would go to, and the file itself.
    const QString windir = windowsFolder();
    const QString windirBefore = snapshot(windir);
    const QString hostIniBefore = snapshot(hostIniFile());

    // Started by a user: Main gives up on the entry, and the start goes on to register the class;
    // its status tells of the failure.
    ASSERT_TRUE(QFile::remove(classRecordFile()));
    EXPECT_EQ(runQuelvarOnce(), 1);
    EXPECT_TRUE(QFileInfo::exists(classRecordFile())) << "the start did not get past Main";
    EXPECT_EQ(snapshot(windir), windirBefore);
    EXPECT_EQ(snapshot(hostIniFile()), hostIniBefore);

    // Started by the host, which reads the same file: it loads, builds, clicks and unloads.
    const QString record = armRecorder();
    startHost();
    EXPECT_EQ(host->menu(), QStringList{kManagerRow});
    ASSERT_EQ(host->send(kLoad), kLoaded);
    EXPECT_EQ(host->menu(), menuWithPrograms({QStringLiteral("Tool")}));
    EXPECT_EQ(host->send(callCommand("RemoveMenuItems")), QStringLiteral("called RemoveMenuItems"));
    EXPECT_EQ(host->send(callCommand("AddMenuItems")), QStringLiteral("called AddMenuItems"));
    EXPECT_EQ(host->send(QStringLiteral("click 2.1")), QStringLiteral("clicked 2.1"));
    EXPECT_TRUE(waitForRecord(record).has_value()) << "the program line started nothing";
    EXPECT_EQ(host->takeMessages(), QStringList());
    EXPECT_EQ(host->send(kUnload), kUnloaded);
    EXPECT_EQ(host->closeAndWait(), 0);
    EXPECT_FALSE(host->errorOutput().contains(QStringLiteral("message: ")))
        << host->errorOutput().toStdString();

    EXPECT_EQ(snapshot(windir), windirBefore);
    EXPECT_EQ(snapshot(hostIniFile()), hostIniBefore);
}

INSTANTIATE_TEST_SUITE_P(Faults,
                         FaultHostIni,
                         testing::Values(HostIniFault::FolderOfThatName,
                                         HostIniFault::WindowsDirIsAFile,
                                         HostIniFault::ImmutableFile,
                                         HostIniFault::ImmutableWindowsDir),
                         faultName);

} // namespace
} // namespace quelvar::test
