// A file that cannot be read, or a folder on its way that cannot be searched, is an error that
// names it: never an empty list, which would look like a fresh user's.

#include "filesfixture.h"

#include "support/permissionchecks.h"

#include "automation/classregistry.h"
#include "files/profile.h"
#include "files/settings.h"
#include "platform/error.h"

using namespace quelvar;
using namespace quelvar::test;

namespace {

// Checks that the settings, profile and class registry functions answer a permission failure
// openly. Each test first writes good content through the layer or straight to disk, then sets the
// mode of the file or its folder to 0 and makes the calls that must fail. The mode is put back
// before the content is read again, since the closing comparison has to show that the failed calls
// changed nothing.
const QString kApp = QStringLiteral("Quelvar");
const QString kSection = QStringLiteral("Programs");

// Runs `operation`, which must raise error 75 with a description that names each of `names`.
template<typename Operation> void expectErrorNaming(const QStringList &names, Operation operation)
{
    // Only platform::Error is caught: another exception type leaves the helper and fails the test.
    // A call that returns normally reaches ADD_FAILURE, which records the failure and lets the
    // remaining calls be tried.
    try {
        operation();
        ADD_FAILURE() << "no error raised";
    } catch (const platform::Error &error) {
        EXPECT_EQ(error.number(), platform::PathFileAccessError);
        for (const QString &name : names)
            EXPECT_TRUE(error.description().contains(name)) << error.description().toStdString();
    }
}

void setMode(const QString &path, mode_t mode)
{
    // A failed assertion returns from this helper only, so the calling test goes on with the mode
    // unchanged, its failure already recorded.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

} // namespace

TEST(FileAccess, AStoreFolderThatCannotBeSearchedIsAnErrorNamingIt)
{
    const QString store = files::settingsFilePath(kApp);
    files::SaveSetting(kApp, kSection, QStringLiteral("Editor"), QStringLiteral("/usr/bin/vi"));
    const QString folder = QFileInfo(store).absolutePath();
    setMode(folder, 0);
    {
        const PermissionChecks checks;
        // The folder by itself, in quotes: that is where to look.
        const QStringList named = {store, u'"' + folder + u'"'};
        expectErrorNaming(named, [] { files::GetAllSettings(kApp, kSection); });
        expectErrorNaming(named, [] { files::SaveSetting(kApp, kSection, "N", "v"); });
        expectErrorNaming(named, [] { files::DeleteSetting(kApp, kSection, "Editor"); });
    }
    setMode(folder, 0700);
    EXPECT_EQ(files::GetAllSettings(kApp, kSection),
              (QList<files::SettingsRow>{{"Editor", "/usr/bin/vi"}}));
}

TEST(FileAccess, AFileThatCannotBeReadIsAnErrorNamingIt)
{
    const QString store = files::settingsFilePath(kApp);
    files::SaveSetting(kApp, kSection, QStringLiteral("Editor"), QStringLiteral("/usr/bin/vi"));
    ASSERT_TRUE(writeBytes(hostIniPath(), "[Add-Ins32]\nQuelvar.QuelvarClass=1\n"));
    setMode(store, 0);
    setMode(hostIniPath(), 0);
    {
        const PermissionChecks checks;
        expectErrorNaming({store}, [] { files::GetAllSettings(kApp, kSection); });
        expectErrorNaming({store}, [] { files::SaveSetting(kApp, kSection, "N", "v"); });
        // The profile functions answer as the platform's do: the default, and false.
        char buffer[16] = {};
        EXPECT_EQ(files::GetPrivateProfileStringA(
                      "Add-Ins32", "Quelvar.QuelvarClass", "NotFound", buffer, 16, "VB.INI"),
                  8u);
        EXPECT_FALSE(files::WritePrivateProfileStringA("Add-Ins32", "x", "1", "VB.INI"));
    }
    setMode(hostIniPath(), 0600);
    EXPECT_EQ(fileBytes(hostIniPath()), "[Add-Ins32]\nQuelvar.QuelvarClass=1\n");
}

TEST(FileAccess, AClassRecordThatCannotBeReadIsAnErrorNamingIt)
{
    const automation::ClassRecord record{QStringLiteral("Quelvar.QuelvarClass"),
                                         QStringLiteral("{1}"),
                                         QStringLiteral("{2}"),
                                         QStringLiteral("Quelvar"),
                                         QStringLiteral("/opt/quelvar")};
    automation::registerClass(record);
    const QString file = automation::classRegistryFolder() + "/Quelvar.QuelvarClass.ini";
    setMode(file, 0);
    {
        const PermissionChecks checks;
        expectErrorNaming({file}, [] { automation::findClass("Quelvar.QuelvarClass"); });
    }
    setMode(file, 0600);
    EXPECT_EQ(automation::findClass(QStringLiteral("Quelvar.QuelvarClass")), record);
}

// A list linked into a folder that cannot be searched: the error names that folder, on the path
// the link leads to, not the list's own folder, which can be searched.
TEST(FileAccess, TheFolderNamedIsTheOneOnTheLinkedPath)
{
    const QString store = files::settingsFilePath(kApp);
    const QString locked = QDir(scratchFolder()).filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).path()));
    ASSERT_TRUE(QFile::link(locked + QStringLiteral("/list.ini"), store));
    setMode(locked, 0);
    {
        const PermissionChecks checks;
        const QStringList named
            = {store, QStringLiteral("the folder \"%1\" cannot be searched").arg(locked)};
        expectErrorNaming(named, [] { files::GetAllSettings(kApp, kSection); });
        expectErrorNaming(named, [] { files::SaveSetting(kApp, kSection, "N", "v"); });
    }
    setMode(locked, 0700);
}
