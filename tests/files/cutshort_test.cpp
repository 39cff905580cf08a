// A write cut short (the file size limit, as a full disk gives it) leaves the old file byte for
// byte, is reported, and leaves nothing beside it. Qt 6.4's buffered QSaveFile would commit the
// short file: "VB.INI" lost its last section that way, and every other add-in's line with it.

#include "filesfixture.h"

#include "support/filesizelimit.h"

#include "automation/classregistry.h"
#include "files/profile.h"
#include "platform/error.h"

using namespace quelvar;
using namespace quelvar::test;

TEST(FileCutShort, AHostIniWriteThatDoesNotFitChangesNothing)
{
    QByteArray ini = "[Options]\nFontSize=10\n[Add-Ins32]\n";
    for (int i = 0; ini.size() < 9 * 1024; ++i)
        ini += "Other.AddIn" + QByteArray::number(i) + "=0\n";
    ini += "[Last]\nKept=1\n";
    ASSERT_TRUE(writeBytes(hostIniPath(), ini));
    {
        const FileSizeLimit limit(8 * 1024);
        EXPECT_FALSE(files::WritePrivateProfileStringA(
            "Add-Ins32", "Quelvar.QuelvarClass", "0", files::kHostIni));
    }
    EXPECT_EQ(fileBytes(hostIniPath()), ini);
    EXPECT_EQ(folderEntries(windowsFolder()), QStringList{"VB.INI"});
}

TEST(FileCutShort, AClassRecordThatDoesNotFitChangesNothing)
{
    automation::ClassRecord record{QStringLiteral("Quelvar.QuelvarClass"),
                                   QStringLiteral("{11111111-2222-3333-4444-555555555555}"),
                                   QStringLiteral("{66666666-7777-8888-9999-000000000000}"),
                                   QStringLiteral("Quelvar - A Launcher Utility Add-In for VB4"),
                                   QStringLiteral("/opt/quelvar/bin/quelvar")};
    automation::registerClass(record);
    const QString file = automation::classRegistryFolder() + "/Quelvar.QuelvarClass.ini";
    const QByteArray before = fileBytes(file);
    ASSERT_FALSE(before.isEmpty());

    automation::ClassRecord moved = record;
    moved.executable = QStringLiteral("/home/user/build/apps/quelvar/quelvar");
    {
        const FileSizeLimit limit(64);
        try {
            automation::registerClass(moved);
            ADD_FAILURE() << "no error raised";
        } catch (const platform::Error &error) {
            EXPECT_EQ(error.number(), platform::PathFileAccessError);
            EXPECT_TRUE(error.description().contains(file)) << error.description().toStdString();
        }
    }
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(automation::findClass(record.progId), record);
    EXPECT_EQ(folderEntries(automation::classRegistryFolder()),
              QStringList{"Quelvar.QuelvarClass.ini"});
}
