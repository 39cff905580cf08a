// The first release (1.0.0) kept the list in Quelvar.conf, written through QSettings. Before the
// store has a settings.ini of its own, Quelvar.conf is read by QSettings, as the first release read
// it, and written as the new file; Quelvar.conf stays as it was and is never read again.

#include "settingsfixture.h"

#include "files/firstreleaseform.h"
#include "support/permissionchecks.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryFile>

#include <algorithm>
#include <sys/stat.h>

using namespace quelvar;
using namespace quelvar::test;
using files::SettingsRow;

namespace {

QByteArray fixture()
{
    return fileBytes(QStringLiteral(QUELVAR_SETTINGS_FIXTURES "/first-release.conf"));
}

QString firstReleasePath()
{
    return files::firstReleaseFilePath(kApp);
}

void writeFirstRelease(const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(firstReleasePath()).absolutePath());
    QFile::remove(storePath());
    writeFile(firstReleasePath(), bytes);
}

// What the first release read in the fixture (its GetAllSettings, sorted by key).
const QList<SettingsRow> kFixtureRead = {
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

struct Section
{
    QString name;
    QList<SettingsRow> rows;
};

// The first release's escape before QSettings': "/" would be a group separator.
QString firstReleaseEscaped(const QString &name)
{
    QString escaped = name;
    return escaped.replace(u'%', QLatin1String("%25"))
        .replace(u'/', QLatin1String("%2F"))
        .replace(u'\\', QLatin1String("%5C"));
}

// A file as the first release wrote it: each setting saved through QSettings. A new file name
// each time, since QSettings keeps what it wrote for its path for the whole process.
QByteArray writtenByFirstRelease(const QList<Section> &sections)
{
    QTemporaryFile file(scratchFolder() + QStringLiteral("/written-XXXXXX.conf"));
    EXPECT_TRUE(file.open());
    {
        QSettings settings(file.fileName(), QSettings::IniFormat);
        for (const Section &section : sections) {
            for (const SettingsRow &row : section.rows)
                settings.setValue(firstReleaseEscaped(section.name) + u'/'
                                      + firstReleaseEscaped(row.key),
                                  row.value);
        }
    }
    return fileBytes(file.fileName());
}

QList<SettingsRow> sortedByKey(QList<SettingsRow> rows)
{
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.key < b.key; });
    return rows;
}

// What the list's opener does (src/store): the first release's file converted before a read, a
// save or a delete.
QList<SettingsRow> readConverted(const QString &section = kSection)
{
    if (auto unsaved = files::convertFirstReleaseToRead(kApp)) {
        const auto rows = files::settingsSectionIn(std::move(*unsaved), section);
        return rows ? files::settingsRowsOf(*rows) : QList<SettingsRow>();
    }
    return readRows(section);
}

void saveConverted(const QString &key, const QString &value)
{
    files::convertFirstRelease(kApp);
    files::SaveSetting(kApp, kSection, key, value);
}

void deleteConverted(const QString &key)
{
    files::convertFirstRelease(kApp);
    files::DeleteSetting(kApp, kSection, key);
}

QList<SettingsRow> readSorted(const QString &section = kSection)
{
    return sortedByKey(readConverted(section));
}

const QString kLone = QString(QChar(0xD800));
const QString kLoneLow = QString(QChar(0xDC00));

// Captions and commands with every kind of character that QSettings escapes, quotes or reads as
// syntax; each reads back as written.
const QList<SettingsRow> kEveryKind = {
    {"Rocket 🚀", "/usr/bin/rocket 🚀 --x"},
    {"日本語のエディタ", "/opt/日本語/bin/編集 --名前=値"},
    {kLone + " lone high", "/bin/lone"},
    {"lone low " + kLoneLow, "/bin/lone-low"},
    {"50% off %25 %2F %5C %U0041", "/bin/pct 100% %25 %2F %5C %U0041"},
    {"a/b//c/", "/usr/bin/x/y"},
    {"back\\slash\\", "wine C:\\tools\\a.exe \\\\server\\share"},
    {"\"double\" 'single'", "\"/opt/my tools/run\" 'a b' \\\"q\\\""},
    {"@home", "@/bin/at"},
    {"@@twice", "@@/bin/twice"},
    {"  blanks at the ends  ", "  /bin/spaced --x  "},
    {"\tTab\tand bell\a", "\t/bin/tab\targ\a\x1b[0m\x7f"},
    {QStringLiteral("nul") + QChar(0) + "1 ctl\x01\x1f",
     QStringLiteral("/bin/nul") + QChar(0) + "1f\x01z"},
    {"a=b;c, d #e [f]", "/bin/x --a=b; y, z # w"},
    {"[bracket", ";semicolon"},
    {";semicolon", "#hash"},
    {"two\nlines\r", "a, b, c"},
    {"true", "42"},
    {"@Rect(1 2 3 4)", "@Rect(1 2 3 4)"},
    {"General", "@Invalid()"},
};

} // namespace

TEST(SettingsFirstRelease, TheFixtureReadsAsItDidAndIsConvertedOnce)
{
    writeFirstRelease(fixture());

    EXPECT_EQ(readSorted(), kFixtureRead);
    EXPECT_EQ(readConverted(QStringLiteral("Other")), (QList<SettingsRow>{{"key", "value"}}));
    EXPECT_EQ(fileBytes(storePath()),
              "; Converted from Quelvar.conf (Quelvar 1.0.0), which stays as it was.\n"
              "\n"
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
              "日本語 🚀=/usr/bin/日本語 --x=1;y\n");
    EXPECT_EQ(fileBytes(firstReleasePath()), fixture());
    EXPECT_EQ(QDir(QFileInfo(storePath()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Quelvar.conf", "settings.ini"})); // no lock or copy left behind

    // From now on only the new file counts: a change to the old one is not read.
    writeFile(firstReleasePath(), "[Programs]\nOther=/bin/other\n");
    EXPECT_EQ(readSorted(), kFixtureRead);
    deleteConverted(QStringLiteral("Notepad"));
    saveConverted(QStringLiteral("Quoted"), QStringLiteral("\\\"x\\\""));
    EXPECT_TRUE(readConverted().contains(SettingsRow{"Quoted", "\\\"x\\\""}));
    EXPECT_EQ(readConverted().size(), kFixtureRead.size() - 1);
    EXPECT_EQ(fileBytes(firstReleasePath()), "[Programs]\nOther=/bin/other\n");

    // A list its user emptied is a list of no programs, not one still to convert: read as it is,
    // also where nothing may be written.
    writeFile(storePath(), "");
    {
        const QByteArray folder = QFile::encodeName(QFileInfo(storePath()).absolutePath());
        ASSERT_EQ(::chmod(folder.constData(), 0500), 0);
        const auto reopen = qScopeGuard([&folder] { ::chmod(folder.constData(), 0700); });
        const PermissionChecks checks;
        EXPECT_EQ(readConverted(), QList<SettingsRow>());
    }
    saveConverted(QStringLiteral("Only"), QStringLiteral("/bin/only"));
    EXPECT_EQ(readConverted(), (QList<SettingsRow>{{"Only", "/bin/only"}}));
    EXPECT_EQ(readConverted(QStringLiteral("Other")), QList<SettingsRow>());
}

// A save or a delete before any read converts too, inside its own transaction.
TEST(SettingsFirstRelease, AFirstChangeConvertsAndChangesNothingElse)
{
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "a save" : "a delete");
        writeFirstRelease(fixture());
        QList<SettingsRow> expected = kFixtureRead;
        if (save) {
            saveConverted(QStringLiteral("new"), QStringLiteral("/x y"));
            expected.append(SettingsRow{"new", "/x y"});
        } else {
            deleteConverted(QStringLiteral("Quoted"));
            expected.removeIf([](const SettingsRow &row) { return row.key == u"Quoted"; });
        }
        EXPECT_EQ(readSorted(), sortedByKey(expected));
        EXPECT_EQ(readConverted(QStringLiteral("Other")), (QList<SettingsRow>{{"key", "value"}}));
        EXPECT_EQ(fileBytes(firstReleasePath()), fixture());
    }
    // A delete that finds nothing still leaves the converted list behind.
    writeFirstRelease(fixture());
    deleteConverted(QStringLiteral("not stored"));
    EXPECT_TRUE(QFileInfo(storePath()).isFile());
    EXPECT_EQ(readSorted(), kFixtureRead);
}

// Files written through QSettings as the first release wrote them, and lines a person added that
// QSettings reads: the converted list is what QSettings reads, and the first save changes nothing
// else of it.
TEST(SettingsFirstRelease, EveryFileReadsAsQSettingsReadsIt)
{
    const QString emptyCommand = QString();
    const struct
    {
        const char *what;
        QList<Section> written;
        QByteArray added; // lines a person appended
        QList<Section> read;
        QStringList notConverted; // the comments left for what the new form cannot hold
        QStringList absent = {};  // sections the first release did not read either
    } cases[] = {
        {"every kind of character", {{kSection, kEveryKind}}, {}, {}, {}},
        {"lone surrogates in a command, which QSettings does not write back",
         {{kSection, {{"end", "/bin/a" + kLone}, {"inside", "/bin/" + kLone + "x"}}}},
         {},
         {{kSection, {{"end", "/bin/a"}, {"inside", QString::fromUtf8("/bin/\uFFFDx")}}}},
         {}},
        {"sections of every kind, and one a header cannot name",
         {{"Other", {{"k", "v"}}},
          {"a/b", {{"k", "ab"}}},
          {"50%", {{"k", "pct"}}},
          {"General", {{"k", "general"}}},
          {"x]y", {{"k", "lost"}}},
          {kSection, {{"A", "/bin/a"}}}},
         {},
         {{"Other", {{"k", "v"}}},
          {"a/b", {{"k", "ab"}}},
          {"50%", {{"k", "pct"}}},
          {"General", {{"k", "general"}}},
          {kSection, {{"A", "/bin/a"}}}},
         {"the section x]y, which no header can name"},
         {"x]y"}},
        {"a command with a line break, which no line of the new form can hold",
         {{kSection, {{"A", "/bin/a"}, {"Cap1 x", "/bin/echo a\nb"}, {"B", "/bin/b\r"}}}},
         {},
         {{kSection, {{"A", "/bin/a"}}}},
         {"B, whose command holds a line break or a lone surrogate",
          "Cap1 x, whose command holds a line break or a lone surrogate"}},
        {"lines a person added",
         {{kSection, {{"Editor", "/usr/bin/vi"}}}},
         "My Tool=/bin/true\n"
         "Tool=wine C:\\tools\\a.exe\n"
         "list=a, b,c\n"
         "sub\\key=/bin/false\n"
         "@at=@@/bin/at\n"
         "[Programs\\deeper]\n"
         "x=/bin/deeper\n"
         "[General]\n"
         "top=/bin/top\n"
         "[50%]\n"
         "x=/bin/pct\n",
         {{kSection,
           {{"@at", "@/bin/at"},
            {"Editor", "/usr/bin/vi"},
            {"My Tool", "/bin/true"},
            {"Tool", "wine C:\tools\a.exe"},
            {"list", "a, b, c"}}}},
         {},
         {"Programs/deeper", "deeper", "sub", "General", "50%"}},
        {"an empty list", {}, "[Programs]\n", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray written = writtenByFirstRelease(c.written);
        if (!c.added.isEmpty() && !written.isEmpty() && !written.endsWith('\n'))
            written += '\n';
        writeFirstRelease(written + c.added);
        const QList<Section> &read = c.read.isEmpty() && c.added.isEmpty() ? c.written : c.read;

        for (const Section &section : read)
            EXPECT_EQ(readConverted(section.name), sortedByKey(section.rows))
                << section.name.toStdString();
        EXPECT_TRUE(readConverted(QStringLiteral("not there")).isEmpty()); // converts
        for (const QString &section : c.absent)
            EXPECT_TRUE(readConverted(section).isEmpty()) << section.toStdString();
        const QByteArray converted = fileBytes(storePath());
        for (const QString &comment : c.notConverted)
            EXPECT_TRUE(
                converted.contains("; Not converted from Quelvar.conf: " + comment.toUtf8()))
                << converted.toStdString();
        EXPECT_EQ(converted.count("; Not converted"), c.notConverted.size());

        // The first save adds its line and changes no byte of any other.
        saveConverted(QStringLiteral("new"), QStringLiteral("/bin/new"));
        EXPECT_EQ(QByteArray(fileBytes(storePath())).replace("new=/bin/new\n", ""),
                  converted.contains("[Programs]\n") ? converted : converted + "[Programs]\n");
        for (const Section &section : read) {
            QList<SettingsRow> expected = section.rows;
            if (section.name == kSection)
                expected.append(SettingsRow{"new", "/bin/new"});
            EXPECT_EQ(readSorted(section.name), sortedByKey(expected));
        }
        EXPECT_EQ(fileBytes(firstReleasePath()), written + c.added);
    }
}

// The first release's file is read through the file layer: what cannot be read says so.
TEST(SettingsFirstRelease, AFirstReleaseFileThatCannotBeReadIsAnErrorNamingIt)
{
    QDir().mkpath(firstReleasePath());
    expectFileError([] { readConverted(); }, firstReleasePath());
    expectFileError([] { saveConverted("k", "v"); }, firstReleasePath());
    EXPECT_FALSE(QFileInfo::exists(storePath()));
}
