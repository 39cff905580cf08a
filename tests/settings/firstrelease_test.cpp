// A program list that the first release wrote (through QSettings, tests/settings/fixtures/
// first-release.conf) reads the same programs as it did then, and its first change rewrites it in
// the store's own form without losing any.

#include "settingsfixture.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace quelvar;
using namespace quelvar::test;
using platform::SettingsRow;

namespace {

QByteArray fixture()
{
    return fileBytes(QStringLiteral(QUELVAR_SETTINGS_FIXTURES "/first-release.conf"));
}

// What the first release read in the fixture (its GetAllSettings, sorted by key).
const QList<SettingsRow> kFirstReleaseRead = {
    {"  spaced  ", "=/bin/eq"},
    {"&Editor", "/usr/bin/editor --new"},
    {"@home", "@/bin/at"},
    {"Calc, the big one", "/opt/calc/bin/calc -x, -y"},
    {"Cap1 t x &x", "/bin/x"},
    {"Notepad", "notepad"},
    {"Quoted", "\"/opt/my tools/run\" \"a b\""},
    {"Tab\there", "/bin/tab\targ"},
    {"Zebra ü", "  /usr/bin/zebra; then more  "},
    {"a/b\\c 100%", "C:\\tools\\x.exe \\\"q\\\""},
    {"notepad", "lower"},
    {"日本語 🚀", "/usr/bin/日本語 --x=1;y"},
};

QList<SettingsRow> sortedRows(const QString &section = kSection)
{
    QList<SettingsRow> rows = readRows(section);
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.key < b.key; });
    return rows;
}

class SettingsFirstRelease : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(fixture().isEmpty());
        QDir().mkpath(QFileInfo(storePath()).absolutePath());
        writeFile(storePath(), fixture());
    }
};

} // namespace

TEST_F(SettingsFirstRelease, ReadsTheProgramsItDid)
{
    EXPECT_EQ(sortedRows(), kFirstReleaseRead);
    EXPECT_EQ(readRows(QStringLiteral("Other")), (QList<SettingsRow>{{"key", "value"}}));
    // Reading and a delete that finds nothing leave the file as it is.
    platform::DeleteSetting(kApp, kSection, QStringLiteral("not stored"));
    EXPECT_EQ(fileBytes(storePath()), fixture());
}

TEST_F(SettingsFirstRelease, TheFirstChangeRewritesItInTheStoresOwnFormLosingNothing)
{
    platform::SaveSetting(kApp, kSection, QStringLiteral("new"), QStringLiteral("\"/x/a b\" c"));

    QList<SettingsRow> expected = kFirstReleaseRead;
    expected.append(SettingsRow{"new", "\"/x/a b\" c"});
    std::sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) {
        return a.key < b.key;
    });
    EXPECT_EQ(sortedRows(), expected);
    EXPECT_EQ(readRows(QStringLiteral("Other")), (QList<SettingsRow>{{"key", "value"}}));
    EXPECT_EQ(fileBytes(storePath()),
              "[Other]\n"
              "key=value\n"
              "\n"
              "[Programs]\n"
              "%20%20spaced%20%20==/bin/eq\n"
              "&Editor=/usr/bin/editor --new\n"
              "@home=@/bin/at\n"
              "Calc, the big one=/opt/calc/bin/calc -x, -y\n"
              "Cap1 t x &x=/bin/x\n"
              "Notepad=notepad\n"
              "Quoted=\"/opt/my tools/run\" \"a b\"\n"
              "Tab\there=/bin/tab\targ\n"
              "Zebra ü=  /usr/bin/zebra; then more  \n"
              "a/b\\c 100%=C:\\tools\\x.exe \\\"q\\\"\n"
              "notepad=lower\n"
              "日本語 🚀=/usr/bin/日本語 --x=1;y\n"
              "new=\"/x/a b\" c\n");

    // From now on the file is in the store's own form: a program that reads otherwise in the
    // first release's form (escaped quotes) stays as saved.
    platform::SaveSetting(kApp, kSection, QStringLiteral("Quoted"), QStringLiteral("\\\"x\\\""));
    EXPECT_TRUE(readRows().contains(SettingsRow{"Quoted", "\\\"x\\\""}));
}

// A delete is a change too: the file is rewritten in the store's own form without the program.
TEST_F(SettingsFirstRelease, ADeleteRewritesItWithoutTheProgram)
{
    platform::DeleteSetting(kApp, kSection, QStringLiteral("Quoted"));

    QList<SettingsRow> expected = kFirstReleaseRead;
    expected.removeIf([](const SettingsRow &row) { return row.key == u"Quoted"; });
    EXPECT_EQ(sortedRows(), expected);
    const QByteArray file = fileBytes(storePath());
    EXPECT_TRUE(file.contains("\n&Editor=/usr/bin/editor --new\n")) << file.toStdString();
    EXPECT_FALSE(file.contains("Quoted")) << file.toStdString();
}
