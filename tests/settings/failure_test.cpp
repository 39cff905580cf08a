// A store file that cannot be read or written gives an error that names it, and whatever was
// stored before survives.

#include "settingsfixture.h"

#include "support/filesizelimit.h"

#include <QDir>
#include <QFileInfo>

using namespace quelvar;
using namespace quelvar::test;
using files::SettingsRow;

namespace {

QString storeFolder()
{
    return QFileInfo(storePath()).absolutePath();
}

void saveTwoEntries()
{
    files::SaveSetting(kApp, kSection, QStringLiteral("kept"), QStringLiteral("old value"));
    files::SaveSetting(kApp, kSection, QStringLiteral("other"), QStringLiteral("x"));
}

const QList<SettingsRow> kTwoEntries = {{"kept", "old value"}, {"other", "x"}};

} // namespace

TEST(SettingsFailure, ADirectoryInPlaceOfTheFileCannotBeReadNorWritten)
{
    QDir().mkpath(storePath());

    expectFileError([] { files::GetAllSettings(kApp, kSection); });
    expectFileError([] { files::SaveSetting(kApp, kSection, "k", "v"); });
    expectFileError([] { files::DeleteSetting(kApp, kSection, "k"); });
    EXPECT_TRUE(QFileInfo(storePath()).isDir());
    EXPECT_TRUE(QDir(storePath()).isEmpty());
}

TEST(SettingsFailure, AFolderThatCannotBeCreatedIsAnErrorNamingTheFile)
{
    const QString appFolder = storeFolder();
    writeFile(appFolder, "a plain file where the folder should be\n");

    EXPECT_FALSE(files::GetAllSettings(kApp, kSection));
    expectFileError([] { files::SaveSetting(kApp, kSection, "k", "v"); });
    EXPECT_EQ(fileBytes(appFolder), "a plain file where the folder should be\n");
}

// QLockFile would wait forever for a lock file that is a directory.
TEST(SettingsFailure, ALockThatCanNeverBeTakenIsAnErrorNotAHang)
{
    saveTwoEntries();
    const QByteArray before = fileBytes(storePath());
    QDir().mkpath(storePath() + ".lock");

    expectFileError([] { files::SaveSetting(kApp, kSection, "k", "v"); });
    expectFileError([] { files::DeleteSetting(kApp, kSection, "kept"); });
    EXPECT_EQ(readRows(), kTwoEntries);
    EXPECT_EQ(fileBytes(storePath()), before);
}

// A save cut short (the file size limit, as a full disk) leaves the old file byte for byte, says
// so, and leaves no temporary file. Qt 6.4 would commit the short file of a buffered QSaveFile.
TEST(SettingsFailure, ASaveCutShortLosesNothing)
{
    saveTwoEntries();
    const QByteArray before = fileBytes(storePath());
    const QString big(8192, u'b');
    {
        const FileSizeLimit diskFull(1024);
        expectFileError([&] { files::SaveSetting(kApp, kSection, "new", big); });
        expectFileError([&] { files::SaveSetting(kApp, kSection, "kept", big); });
    }
    EXPECT_EQ(fileBytes(storePath()), before);
    EXPECT_EQ(readRows(), kTwoEntries);

    files::SaveSetting(kApp, kSection, QStringLiteral("later"), QStringLiteral("y"));
    EXPECT_EQ(readRows(),
              (QList<SettingsRow>{{"kept", "old value"}, {"other", "x"}, {"later", "y"}}));
    EXPECT_EQ(QDir(storeFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"settings.ini"});
}

// A delete writes a smaller file: a disk with room for that one does for the delete.
TEST(SettingsFailure, ADeleteNeedsRoomOnlyForTheSmallerFile)
{
    files::SaveSetting(kApp, kSection, QStringLiteral("big"), QString(8192, u'b'));
    saveTwoEntries();
    const QByteArray before = fileBytes(storePath());
    {
        const FileSizeLimit nearlyFull(4096);
        expectFileError([] { files::SaveSetting(kApp, kSection, "new", "v"); });
        EXPECT_EQ(fileBytes(storePath()), before);
        files::DeleteSetting(kApp, kSection, QStringLiteral("big"));
    }
    EXPECT_EQ(readRows(), kTwoEntries);
}
