// What the file layer creates is its user's alone whatever the umask: the class record above all,
// since it names the program a host runs.

#include "filesfixture.h"

#include "automation/classregistry.h"
#include "files/profile.h"
#include "files/settings.h"

#include <QStandardPaths>

#include <sys/stat.h>

using namespace quelvar;
using namespace quelvar::test;

namespace {

// While it lives, the process's umask is `mask`.
class Umask
{
public:
    explicit Umask(mode_t mask)
        : m_old(::umask(mask))
    {}
    ~Umask() { ::umask(m_old); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_old;
};

automation::ClassRecord record()
{
    return {QStringLiteral("Quelvar.QuelvarClass"),
            QStringLiteral("{11111111-2222-3333-4444-555555555555}"),
            QStringLiteral("{66666666-7777-8888-9999-000000000000}"),
            QStringLiteral("Quelvar - A Launcher Utility Add-In for VB4"),
            QStringLiteral("/opt/quelvar/bin/quelvar")};
}

} // namespace

TEST(FilePrivacy, FilesAndFoldersItCreatesArePrivateWhateverTheUmask)
{
    // Folders that are not there yet, so that the layer makes them.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratchFolder() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratchFolder() + QStringLiteral("/data")));
    qputenv("WINDIR", QFile::encodeName(scratchFolder() + QStringLiteral("/windows")));
    const QString store = files::settingsFilePath(QStringLiteral("Quelvar"));
    const QString records = automation::classRegistryFolder();
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    {
        const Umask everybody(0);
        files::SaveSetting(QStringLiteral("Quelvar"), "Programs", "Editor", "/usr/bin/vi");
        ASSERT_TRUE(files::WritePrivateProfileStringA(
            "Add-Ins32", "Quelvar.QuelvarClass", "0", files::kHostIni));
        automation::registerClass(record());
    }
    const struct
    {
        QString path;
        int mode;
    } made[] = {
        {store, 0600},
        {QFileInfo(store).absolutePath(), 0700},
        {scratchFolder() + QStringLiteral("/config"), 0700},
        {scratchFolder() + QStringLiteral("/windows/VB.INI"), 0600},
        {scratchFolder() + QStringLiteral("/windows"), 0700},
        {records + QStringLiteral("/Quelvar.QuelvarClass.ini"), 0600},
        {records, 0700},
        {QFileInfo(records).absolutePath(), 0700},
        {dataHome, 0700},
    };
    for (const auto &m : made)
        EXPECT_EQ(modeOf(m.path), m.mode) << m.path.toStdString();
}

// A file made open to everybody by an older release is closed to other writers by its next
// change; the rest of its mode, its user's choice, stays.
TEST(FilePrivacy, AFileThatOthersMayWriteIsClosedToThemByTheNextChange)
{
    const QString ini = hostIniPath();
    ASSERT_TRUE(writeBytes(ini, "[Add-Ins32]\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0666), 0);

    ASSERT_TRUE(files::WritePrivateProfileStringA(
        "Add-Ins32", "Quelvar.QuelvarClass", "0", files::kHostIni));
    EXPECT_EQ(modeOf(ini), 0644);
}
