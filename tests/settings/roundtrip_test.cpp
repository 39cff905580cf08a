// What goes into the store comes back out exactly, in its own section, in the file the user
// expects.

#include "settingsfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

using namespace quelvar;
using namespace quelvar::test;
using platform::SettingsRow;

namespace {

// Texts that INI files, QSettings or a careless layer would change: each is used as a key and as
// a value.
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

QList<SettingsRow> sortedByKey(QList<SettingsRow> rows)
{
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.key < b.key; });
    return rows;
}

} // namespace

TEST(SettingsRoundTrip, AwkwardKeysAndValuesComeBackExactlyAndSortedByKey)
{
    QList<SettingsRow> expected;
    for (qsizetype i = 0; i < kAwkwardTexts.size(); ++i) {
        // Each text once as a key (with an awkward value) and once as a value.
        expected.append({kAwkwardTexts.at(i), kAwkwardTexts.at(kAwkwardTexts.size() - 1 - i)});
        expected.append({QStringLiteral("value %1").arg(i), kAwkwardTexts.at(i)});
    }
    expected.append({QStringLiteral("empty"), QString()});
    for (auto it = expected.crbegin(); it != expected.crend(); ++it)
        platform::SaveSetting(kApp, kSection, it->key, it->value);

    EXPECT_EQ(readRows(), sortedByKey(expected));

    // Every key stays a key of the one section: none became a group.
    QSettings file(storePath(), QSettings::IniFormat);
    EXPECT_EQ(file.childGroups(), QStringList{kSection});
    file.beginGroup(kSection);
    EXPECT_TRUE(file.childGroups().isEmpty()) << file.childGroups().join(u'|').toStdString();
    EXPECT_EQ(file.childKeys().size(), expected.size());
}

TEST(SettingsRoundTrip, KeysCompareCaseSensitively)
{
    platform::SaveSetting(kApp, kSection, QStringLiteral("Notepad"), QStringLiteral("upper"));
    platform::SaveSetting(kApp, kSection, QStringLiteral("notepad"), QStringLiteral("lower"));
    platform::DeleteSetting(kApp, kSection, QStringLiteral("NOTEPAD"));

    EXPECT_EQ(readRows(), (QList<SettingsRow>{{"Notepad", "upper"}, {"notepad", "lower"}}));

    platform::DeleteSetting(kApp, kSection, QStringLiteral("notepad"));
    EXPECT_EQ(readRows(), (QList<SettingsRow>{{"Notepad", "upper"}}));
}

TEST(SettingsRoundTrip, SectionsAreSeparateAndAnEmptyOneGivesNothing)
{
    const QStringList sections = {QStringLiteral("Programs"),
                                  QStringLiteral("General"),
                                  QStringLiteral("a/b"),
                                  QStringLiteral("a")};
    EXPECT_FALSE(platform::GetAllSettings(kApp, kSection)); // a fresh user: no file at all
    for (const QString &section : sections)
        platform::SaveSetting(kApp, section, QStringLiteral("key"), section);

    for (const QString &section : sections)
        EXPECT_EQ(readRows(section), (QList<SettingsRow>{{"key", section}})) << section;
    EXPECT_FALSE(platform::GetAllSettings(kApp, QStringLiteral("Other")));

    // Once its last key is gone, a section gives nothing, not an empty table.
    platform::DeleteSetting(kApp, QStringLiteral("a/b"), QStringLiteral("key"));
    EXPECT_FALSE(platform::GetAllSettings(kApp, QStringLiteral("a/b")));
    EXPECT_EQ(readRows(QStringLiteral("a")), (QList<SettingsRow>{{"key", "a"}}));
}

TEST(SettingsRoundTrip, DeletingAMissingKeyIsNoErrorAndWritesNothing)
{
    platform::DeleteSetting(kApp, kSection, QStringLiteral("missing"));
    EXPECT_FALSE(QFileInfo::exists(storePath()));

    platform::SaveSetting(kApp, kSection, QStringLiteral("kept"), QStringLiteral("1"));
    const QByteArray before = fileBytes(storePath());
    platform::DeleteSetting(kApp, kSection, QStringLiteral("missing"));
    platform::DeleteSetting(kApp, QStringLiteral("Other"), QStringLiteral("kept"));
    EXPECT_EQ(fileBytes(storePath()), before);
}

TEST(SettingsRoundTrip, ValuesWrittenByHandComeBackAsText)
{
    QDir().mkpath(QFileInfo(storePath()).absolutePath());
    writeFile(storePath(),
              "[Programs]\n"
              "list=a, b ,c\n"
              "quoted=\"x, y\"\n"
              "plain=hello world\n"
              "50%25off=percent\n"
              "sub\\key=in a subgroup\n");

    EXPECT_EQ(readRows(),
              (QList<SettingsRow>{{"50%off", "percent"},
                                  {"list", "a, b, c"},
                                  {"plain", "hello world"},
                                  {"quoted", "x, y"}}));
}

TEST(SettingsRoundTrip, TheFileFollowsXdgConfigHomeOnEveryCall)
{
    const QString first = configFolder();
    EXPECT_EQ(platform::settingsFilePath(kApp), first + "/Quelvar/Quelvar.conf");
    platform::SaveSetting(kApp, kSection, QStringLiteral("where"), QStringLiteral("first"));
    EXPECT_TRUE(QFileInfo(first + "/Quelvar/Quelvar.conf").isFile());

    const QString second = scratchFolder() + "/other-config";
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(second));
    EXPECT_EQ(platform::settingsFilePath(kApp), second + "/Quelvar/Quelvar.conf");
    EXPECT_FALSE(platform::GetAllSettings(kApp, kSection));

    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(platform::settingsFilePath(kApp), homeFolder() + "/.config/Quelvar/Quelvar.conf");
    platform::SaveSetting(kApp, kSection, QStringLiteral("where"), QStringLiteral("home"));
    EXPECT_TRUE(QFileInfo(homeFolder() + "/.config/Quelvar/Quelvar.conf").isFile());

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
    expectError5([&] { platform::GetAllSettings(QString(), x); });
    expectError5([&] { platform::GetAllSettings(x, QString()); });
    expectError5([&] { platform::SaveSetting(x, x, QString(), x); });
    expectError5([&] { platform::SaveSetting(QStringLiteral("../x"), x, x, x); });
    expectError5([&] { platform::DeleteSetting(x, QString(), x); });
    EXPECT_TRUE(QDir(configFolder()).isEmpty());
}
