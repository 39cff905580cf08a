// What the file layer creates is its user's alone whatever the umask: the class record above all,
// since it names the program a host runs.

#include "filesfixture.h"

#include "automation/classregistry.h"
#include "files/profile.h"
#include "files/settings.h"
#include "platform/error.h"

#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // The mask belongs to the whole process, so the old one is put back even when a failed ASSERT
    // leaves the block early.
    ~Umask() { ::umask(m_old); }
    // A copy would put the old mask back a second time, at the end of its own life.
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

// Saves a setting, a host line and a class record into folders that do not exist yet, then
// compares the modes of the files and of the folders made on the way.
TEST(FilePrivacy, FilesAndFoldersItCreatesArePrivateWhateverTheUmask)
{
    // Folders that are not there yet, so that the layer makes them.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratchFolder() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratchFolder() + QStringLiteral("/data")));
    qputenv("WINDIR", QFile::encodeName(scratchFolder() + QStringLiteral("/windows")));
    // The paths are asked for only now, after the variables above are set, so that they can follow
    // them.
    const QString store = files::settingsFilePath(QStringLiteral("Quelvar"));
    const QString records = automation::classRegistryFolder();
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    {
        // A mask of 0 takes no bits away: a file created with 0666 would stay 0666, so a 0600
        // found below is the layer's own doing.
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
    // modeOf gives -1 for a path that does not exist, so something that was never made fails here
    // too.
    for (const auto &m : made)
        EXPECT_EQ(modeOf(m.path), m.mode) << m.path.toStdString();
}

// What others may write is never read or written, the Windows directory itself included unless
// it is sticky: the error names it, its owner and its mode, and the file stays as it was.
TEST(FilePrivacy, WhatOthersMayWriteIsRefusedAndNamed)
{
    const QString ini = hostIniPath();
    // `path` is both what gets the mode and what the error must name; the other of the two, file
    // or folder, stays private.
    const struct
    {
        const char *what;
        QString path;
        mode_t mode;
        bool refused;
    } cases[] = {
        {"a file everybody may write", ini, 0666, true},
        {"a file its group may write", ini, 0620, true},
        {"a folder everybody may write", windowsFolder(), 0777, true},
        {"a folder its group may write", windowsFolder(), 0770, true},
        {"a sticky folder everybody may write", windowsFolder(), 01777, false},
        {"a file others may read", ini, 0644, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeBytes(ini, "[Add-Ins32]\n"));
        // Truncating a file keeps its mode, so without this the 0666 of the first case would still
        // be there in the later ones.
        ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0600), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(c.path).constData(), c.mode), 0);
        QString error;
        try {
            // This call raises the error with its description, which the test needs;
            // WritePrivateProfileStringA answers a failure with false alone.
            files::writeProfileString("Add-Ins32", "Quelvar.QuelvarClass", "0", files::kHostIni);
        } catch (const platform::Error &raised) {
            error = raised.description();
        }
        if (c.refused) {
            // The mode is expected as four octal digits padded with zeros, so 0620 reads "0620".
            // Path and owner go in with one call, so that a "%2" within the path is not taken for
            // a place to fill.
            EXPECT_TRUE(error.contains(
                QStringLiteral("\"%1\" (owner %2, mode %3) may be written "
                               "by others than its owner")
                    .arg(c.path, QString::fromLocal8Bit(getpwuid(geteuid())->pw_name))
                    .arg(c.mode, 4, 8, QLatin1Char('0'))))
                << error.toStdString();
            EXPECT_EQ(fileBytes(ini), "[Add-Ins32]\n");
        } else {
            // An empty string here means that nothing was raised.
            EXPECT_EQ(error, QString());
            EXPECT_EQ(fileBytes(ini), "[Add-Ins32]\nQuelvar.QuelvarClass=0\n");
        }
        // Undoes the folder cases, so that the next case starts from a folder only its owner may
        // write.
        ASSERT_EQ(::chmod(QFile::encodeName(windowsFolder()).constData(), 0700), 0);
    }
}
