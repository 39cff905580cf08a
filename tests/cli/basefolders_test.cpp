// Where the programs keep their files when the environment names folders relatively: a relative
// XDG base directory is ignored, as the base directory rule says, and the default is used; a
// relative WINDIR counts from the folder the program started in, for the host and the add-in it
// starts alike.

#include "withoutdisplay.h"

#include "support/endsession.h"
#include "support/hostsession.h"
#include "support/isolation.h"
#include "support/qtprinters.h"
#include "support/scopedvariable.h"

#include "platform/basedirectories.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace quelvar::test {
namespace {

const QString kProgramList = QStringLiteral("Quelvar/settings.ini");
const QString kClassRecord = QStringLiteral("quelvar/classes/Quelvar.QuelvarClass.ini");

class RelativeFolders : public testing::Test
{
protected:
    void SetUp() override
    {
        startFolder = QDir(scratchFolder()).filePath(QStringLiteral("start"));
        ASSERT_TRUE(QDir().mkpath(startFolder));
        previousFolder = QDir::currentPath();
        for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "WINDIR"})
            saved.append({variable, qgetenv(variable)});
    }

    void TearDown() override
    {
        endSession(host);
        QDir::setCurrent(previousFolder);
        for (const auto &[variable, value] : saved)
            qputenv(variable, value);
    }

    QString startFolder;
    QString previousFolder;
    QList<std::pair<const char *, QByteArray>> saved;
    std::unique_ptr<HostSession> host;
};

TEST_F(RelativeFolders, RelativeBaseDirectoriesAreIgnoredForTheDefaults)
{
    qputenv("XDG_CONFIG_HOME", "relative-config");
    qputenv("XDG_DATA_HOME", "relative-data");
    qunsetenv("WINDIR");

    const ProgramRun registered = quelvar({QStringLiteral("--quiet")}, startFolder);
    ASSERT_EQ(registered.status, 0) << registered.err.toStdString();
    const ProgramRun added
        = quelvar({QStringLiteral("--add"), QStringLiteral("True"), QStringLiteral("/bin/true")},
                  startFolder);
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    const ProgramRun listed = quelvar({QStringLiteral("--list")}, startFolder);
    EXPECT_EQ(listed.out, QStringLiteral("True\t/bin/true\n"));

    // The host finds the class record and "VB.INI" in the same default places.
    ASSERT_TRUE(QDir::setCurrent(startFolder));
    host = std::make_unique<HostSession>();
    ASSERT_TRUE(host->started());
    ASSERT_EQ(host->send(kLoad), kLoaded);
    EXPECT_EQ(host->menu(), menuWithPrograms({QStringLiteral("True")}));
    EXPECT_EQ(host->send(kUnload), kUnloaded);
    EXPECT_EQ(host->closeAndWait(), 0);

    // Nothing where a relative path would have put it: the start folder, or the home folder
    // the add-in moves to; the home folder holds the defaults only.
    EXPECT_EQ(filesBelow(startFolder), QStringList());
    EXPECT_EQ(filesBelow(homeFolder()),
              (QStringList{QStringLiteral(".config/") + kProgramList,
                           QStringLiteral(".config/VB.INI"),
                           QStringLiteral(".local/share/") + kClassRecord}));
}

TEST_F(RelativeFolders, ARelativeWindowsDirectoryCountsFromWhereTheProgramsStarted)
{
    qputenv("WINDIR", "windows");
    ASSERT_EQ(quelvar({QStringLiteral("--quiet")}, startFolder).status, 0);
    const QString vbIni = QDir(startFolder).filePath(QStringLiteral("windows/VB.INI"));
    ASSERT_TRUE(QFileInfo::exists(vbIni));

    // Loaded by the host started there, the add-in (which moves to the home folder) finds the same
    // file: its entry stays as the host wrote it, and no second file appears in the home folder.
    ASSERT_TRUE(QDir::setCurrent(startFolder));
    host = std::make_unique<HostSession>();
    ASSERT_TRUE(host->started());
    ASSERT_EQ(host->send(kLoad), kLoaded);
    EXPECT_EQ(host->send(kUnload), kUnloaded);
    EXPECT_EQ(host->closeAndWait(), 0);
    EXPECT_EQ(filesBelow(startFolder), QStringList{QStringLiteral("windows/VB.INI")});
    EXPECT_FALSE(QFileInfo::exists(QDir(homeFolder()).filePath(QStringLiteral("windows"))));
}

// Each base folder variable on its own: a relative value is dropped, an absolute one kept.
TEST(BaseDirectories, EachRelativeOneIsDroppedAndEachAbsoluteOneKept)
{
    for (const char *variable : {"XDG_CONFIG_HOME",
                                 "XDG_DATA_HOME",
                                 "XDG_STATE_HOME",
                                 "XDG_CACHE_HOME",
                                 "XDG_RUNTIME_DIR"}) {
        SCOPED_TRACE(variable);
        {
            const ScopedVariable relative(variable, QByteArray("relative/folder"));
            platform::ignoreRelativeBaseDirectories();
            EXPECT_FALSE(qEnvironmentVariableIsSet(variable));
        }
        {
            const ScopedVariable absolute(variable, QByteArray("/an/absolute/folder"));
            platform::ignoreRelativeBaseDirectories();
            EXPECT_EQ(qgetenv(variable), QByteArray("/an/absolute/folder"));
        }
    }
}

} // namespace
} // namespace quelvar::test
