// What goes into the store comes back out exactly, in its own section, in the file the user
// expects.

#include "settingsfixture.h"

#include <QDir>
#include <QFileInfo>

using namespace quelvar;
using namespace quelvar::test;
using files::SettingsRow;

namespace {

// Texts that INI files, QSettings or a careless layer would change: each is used as a key and,
// but for the one with a line break, as a value.
const QStringList kAwkwardTexts = {
    QStringLiteral("  leading and trailing  "),
    QStringLiteral("&Notepad"),
    QStringLiteral("a=b"),
    QStringLiteral("semi;colon"),
    QStringLiteral("#hash"),
    QStringLiteral("[bracketed]"),
    QStringLiteral("/usr/bin/tool --opt=1"),
    QStringLiteral("a//b/"),
    QStringLiteral("C:\\Program Files\\Tool\\tool.exe"),
    QStringLiteral("\\\\server\\share"),
    QStringLiteral("\"double\" and 'single'"),
    QStringLiteral("100% %25 %2F %5c %U0041"),
    QStringLiteral("Grüße, 日本語 🚀"),
    QStringLiteral("42"),
    QStringLiteral("1.5e3"),
    QStringLiteral("true"),
    QStringLiteral("a, b, c"),
    QStringLiteral("@Rect(1 2 3 4)"),
    QStringLiteral("@@at"),
    QStringLiteral("tab\tand\nnewline"),
    QStringLiteral(" "),
};

} // namespace

TEST(SettingsRoundTrip, AwkwardKeysAndValuesComeBackExactlyInTheOrderSaved)
{
    QList<SettingsRow> expected;
    for (qsizetype i = 0; i < kAwkwardTexts.size(); ++i) {
        // Each text once as a key (with an awkward value) and once as a value.
        const QString &text = kAwkwardTexts.at(i);
        const QString &other = kAwkwardTexts.at(kAwkwardTexts.size() - 1 - i);
        expected.append({text, other.contains(u'\n') ? QStringLiteral("v") : other});
        if (!text.contains(u'\n'))
            expected.append({QStringLiteral("value %1").arg(i), text});
    }
    expected.append({QStringLiteral("empty"), QString()});
    for (const SettingsRow &row : std::as_const(expected))
        files::SaveSetting(kApp, kSection, row.key, row.value);

    EXPECT_EQ(readRows(), expected);

    // One line a setting under the one header: no key ran on into another line.
    const QByteArray file = fileBytes(storePath());
    EXPECT_EQ(file.count('\n'), expected.size() + 1) << file.toStdString();
    EXPECT_TRUE(file.startsWith("[Programs]\n"));
}

// A value stands in its line as it is; a line break would end it there.
TEST(SettingsRoundTrip, AValueWithALineBreakIsAnInvalidProcedureCallAndWritesNothing)
{
    files::SaveSetting(kApp, kSection, QStringLiteral("kept"), QStringLiteral("1"));
    const QByteArray before = fileBytes(storePath());
    for (const QString &value :
         {QStringLiteral("a\nb"), QStringLiteral("a\r"), QStringLiteral("\r\n")}) {
        try {
            files::SaveSetting(kApp, kSection, QStringLiteral("kept"), value);
            ADD_FAILURE() << "no error raised";
        } catch (const platform::Error &error) {
            EXPECT_EQ(error.number(), platform::InvalidProcedureCall);
        }
    }
    EXPECT_EQ(fileBytes(storePath()), before);
}

TEST(SettingsRoundTrip, KeysCompareCaseSensitively)
{
    files::SaveSetting(kApp, kSection, QStringLiteral("Notepad"), QStringLiteral("upper"));
    files::SaveSetting(kApp, kSection, QStringLiteral("notepad"), QStringLiteral("lower"));
    files::DeleteSetting(kApp, kSection, QStringLiteral("NOTEPAD"));

    EXPECT_EQ(readRows(), (QList<SettingsRow>{{"Notepad", "upper"}, {"notepad", "lower"}}));

    files::DeleteSetting(kApp, kSection, QStringLiteral("notepad"));
    EXPECT_EQ(readRows(), (QList<SettingsRow>{{"Notepad", "upper"}}));
}

TEST(SettingsRoundTrip, SectionsAreSeparateAndAnEmptyOneGivesNothing)
{
    const QStringList sections = {QStringLiteral("Programs"),
                                  QStringLiteral("General"),
                                  QStringLiteral("a/b"),
                                  QStringLiteral("a")};
    EXPECT_FALSE(files::GetAllSettings(kApp, kSection)); // a fresh user: no file at all
    for (const QString &section : sections)
        files::SaveSetting(kApp, section, QStringLiteral("key"), section);

    for (const QString &section : sections)
        EXPECT_EQ(readRows(section), (QList<SettingsRow>{{"key", section}})) << section;
    EXPECT_FALSE(files::GetAllSettings(kApp, QStringLiteral("Other")));

    // Once its last key is gone, a section gives nothing, not an empty table.
    files::DeleteSetting(kApp, QStringLiteral("a/b"), QStringLiteral("key"));
    EXPECT_FALSE(files::GetAllSettings(kApp, QStringLiteral("a/b")));
    EXPECT_EQ(readRows(QStringLiteral("a")), (QList<SettingsRow>{{"key", "a"}}));
}

TEST(SettingsRoundTrip, DeletingAMissingKeyIsNoErrorAndWritesNothing)
{
    files::DeleteSetting(kApp, kSection, QStringLiteral("missing"));
    EXPECT_FALSE(QFileInfo::exists(storePath()));

    files::SaveSetting(kApp, kSection, QStringLiteral("kept"), QStringLiteral("1"));
    const QByteArray before = fileBytes(storePath());
    files::DeleteSetting(kApp, kSection, QStringLiteral("missing"));
    files::DeleteSetting(kApp, QStringLiteral("Other"), QStringLiteral("kept"));
    EXPECT_EQ(fileBytes(storePath()), before);
}

TEST(SettingsRoundTrip, TheFileFollowsXdgConfigHomeOnEveryCall)
{
    const QString first = configFolder();
    EXPECT_EQ(files::settingsFilePath(kApp), first + "/Quelvar/settings.ini");
    files::SaveSetting(kApp, kSection, QStringLiteral("where"), QStringLiteral("first"));
    EXPECT_TRUE(QFileInfo(first + "/Quelvar/settings.ini").isFile());

    const QString second = scratchFolder() + "/other-config";
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(second));
    EXPECT_EQ(files::settingsFilePath(kApp), second + "/Quelvar/settings.ini");
    EXPECT_FALSE(files::GetAllSettings(kApp, kSection));

    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(files::settingsFilePath(kApp), homeFolder() + "/.config/Quelvar/settings.ini");
    files::SaveSetting(kApp, kSection, QStringLiteral("where"), QStringLiteral("home"));
    EXPECT_TRUE(QFileInfo(homeFolder() + "/.config/Quelvar/settings.ini").isFile());

    qputenv("XDG_CONFIG_HOME", QFile::encodeName(first));
    EXPECT_EQ(readRows(), (QList<SettingsRow>{{"where", "first"}}));
}

TEST(SettingsRoundTrip, EmptyNamesAreInvalidProcedureCalls)
{
    const QString x = QStringLiteral("x");
    const auto expectError5 = [](auto operation) {
        try {
            operation();
            ADD_FAILURE() << "no error raised";
        } catch (const platform::Error &error) {
            EXPECT_EQ(error.number(), platform::InvalidProcedureCall);
        }
    };
    expectError5([&] { files::GetAllSettings(QString(), x); });
    expectError5([&] { files::GetAllSettings(x, QString()); });
    expectError5([&] { files::SaveSetting(x, x, QString(), x); });
    // An application's name is a folder's: none that names another place.
    for (const QString &application :
         {QStringLiteral("../x"), QStringLiteral("."), QStringLiteral("..")})
        expectError5([&] { files::SaveSetting(application, x, x, x); });
    expectError5([&] { files::DeleteSetting(x, QString(), x); });
    // A section's header could not give these names back, nor a line these values.
    const QString lone(QChar(0xDC00));
    for (const QString &section :
         {QStringLiteral("a]b"), QStringLiteral(" a"), QStringLiteral("a\nb"), lone})
        expectError5([&] { files::SaveSetting(x, section, x, x); });
    expectError5([&] { files::SaveSetting(x, x, x, QStringLiteral("a") + lone); });
    EXPECT_TRUE(QDir(configFolder()).isEmpty());
}
