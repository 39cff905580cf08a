// Main: the host's "VB.INI" entry and the help file path.

#include "profile/inifiles.h"

#include "support/isolation.h"
#include "support/qtprinters.h"

#include "platform/appinfo.h"
#include "startup/startup.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::test;

namespace {

QString vbIni()
{
    return QDir(windowsFolder()).filePath(QStringLiteral("VB.INI"));
}

// A complete file with one section and one line, ended by plain line feeds. Input and expected
// result are both built here, so the comparisons are exact to the byte.
QByteArray entryFile(const QByteArray &line)
{
    return "[Add-Ins32]\n" + line + "\n";
}

} // namespace

// With no file to take a style from, the new lines end in a plain line feed; the test of the rest
// of the file shows carriage returns being kept.
TEST(StartupMain, MissingFileGetsTheEntry)
{
    startup::Main();

    EXPECT_EQ(fileBytes(vbIni()), QByteArray("[Add-Ins32]\nQuelvar.QuelvarClass=0\n"));
}

TEST(StartupMain, EntryThatIsThereStaysWhateverItsValue)
{
    // Near misses of the one value that counts as missing. An empty value is still an entry, the
    // key matches without regard to case, and a single opening quote is not removed. "NotFoun" is
    // one character short and "NotFound1" one too long, while "NotFoundXYZW" fills the twelve
    // characters exactly.
    const QByteArray lines[] = {
        "Quelvar.QuelvarClass=1",
        "Quelvar.QuelvarClass=0",
        "Quelvar.QuelvarClass=",
        "Quelvar.QuelvarClass=  1  ",
        "Quelvar.QuelvarClass=\"1\"",
        "quelvar.quelvarclass=1",
        "Quelvar.QuelvarClass=notfound",
        "Quelvar.QuelvarClass=NotFoun",
        "Quelvar.QuelvarClass=NotFound1",
        "Quelvar.QuelvarClass=\"NotFound",
        // Longer than the twelve characters read: its first twelve are no "NotFound".
        "Quelvar.QuelvarClass=NotFoundXYZW",
        "Quelvar.QuelvarClass=NotFound and more than twelve",
        "Quelvar.QuelvarClass=a value far longer than twelve characters",
    };
    for (const QByteArray &line : lines) {
        SCOPED_TRACE(line.toStdString());
        ASSERT_TRUE(putFile(vbIni(), entryFile(line)));
        startup::Main();
        EXPECT_EQ(fileBytes(vbIni()), entryFile(line));
    }
}

TEST(StartupMain, ValueNotFoundCountsAsMissingAndIsRewritten)
{
    // One pair of matching quotes, single or double, is ignored in the comparison and goes when
    // the value is rewritten. Blanks before the value stay and those after it go: " =  NotFound"
    // with a trailing space and tab becomes " =  0".
    const QByteArray cases[][2] = {
        {"Quelvar.QuelvarClass=NotFound", "Quelvar.QuelvarClass=0"},
        {"Quelvar.QuelvarClass =  NotFound \t", "Quelvar.QuelvarClass =  0"},
        {"Quelvar.QuelvarClass=\"NotFound\"", "Quelvar.QuelvarClass=0"},
        {"Quelvar.QuelvarClass='NotFound'", "Quelvar.QuelvarClass=0"},
    };
    for (const auto &[line, rewritten] : cases) {
        SCOPED_TRACE(line.toStdString());
        ASSERT_TRUE(putFile(vbIni(), entryFile(line)));
        startup::Main();
        EXPECT_EQ(fileBytes(vbIni()), entryFile(rewritten));
    }
}

TEST(StartupMain, RestOfTheFileIsKeptByteForByte)
{
    // The head ends inside the add-in section, and the tail starts with the blank line after it. A
    // new entry therefore belongs between the two, directly after the AppWizard line.
    const QByteArray head = "; VB settings\r\n[Visual Basic]\r\nvbpath=C:\\VB\r\n\r\n"
                            "[Add-Ins32]\r\nAppWizard.Wizard=1\r\n";
    // A comment that leads into the next section stays with it.
    const QByteArray tail = "\r\n; the end\r\n[Other]\r\nkey = \"quoted\"\r\nnot a pair";
    struct Case
    {
        const char *what;
        QByteArray before;
        QByteArray after;
    };
    // The added lines take the carriage returns of the file. In the last case the file stops at
    // "not a pair" without a line end, so one is written first; otherwise the section header would
    // be glued to that line.
    const Case cases[] = {
        {"entry added to its section", head + tail, head + "Quelvar.QuelvarClass=0\r\n" + tail},
        {"entry that is there",
         head + "Quelvar.QuelvarClass=1\r\n" + tail,
         head + "Quelvar.QuelvarClass=1\r\n" + tail},
        {"section added at the end", tail, tail + "\r\n[Add-Ins32]\r\nQuelvar.QuelvarClass=0\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(putFile(vbIni(), c.before));
        startup::Main();
        EXPECT_EQ(fileBytes(vbIni()), c.after);
    }
}

// The entry written by the first run must be recognised by the second, or each start would add
// another.
TEST(StartupMain, SecondRunChangesNothing)
{
    startup::Main();
    const auto first = fileBytes(vbIni());
    startup::Main();
    EXPECT_EQ(fileBytes(vbIni()), first);
}

TEST(StartupMain, EndsWhateverTheFileIs)
{
    // Bytes of every value, with no line end at the end.
    QByteArray garbage;
    for (int i = 0; i < 3 * 256; ++i)
        garbage += char(i * 7 % 256);
    garbage += 'x';
    ASSERT_TRUE(putFile(vbIni(), garbage));
    QStringList told;
    const auto tell = [&told](const QString &message) {
        told.append(message);
    };
    startup::Main(tell);
    EXPECT_EQ(told, QStringList());
    const auto written = fileBytes(vbIni());
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->startsWith(garbage));
    EXPECT_TRUE(written->endsWith("\n[Add-Ins32]\nQuelvar.QuelvarClass=0\n"));

    // A folder of that name.
    ASSERT_TRUE(QFile::remove(vbIni()));
    ASSERT_TRUE(QDir().mkdir(vbIni()));
    startup::Main(tell);
    EXPECT_TRUE(QFileInfo(vbIni()).isDir());
    // The one line names the entry, the file and the reason.
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.first(),
              "Could not add the entry Quelvar.QuelvarClass: Path/File access error: cannot read \""
                  + vbIni() + "\": it is a folder");

    // A Windows directory that cannot be made: WINDIR names a file.
    const QString notAFolder = QDir(scratchFolder()).filePath(QStringLiteral("windir"));
    ASSERT_TRUE(putFile(notAFolder, QByteArray("data")));
    qputenv("WINDIR", QFile::encodeName(notAFolder));
    platform::App::setHelpFile(QString());
    told.clear();
    startup::Main(tell);
    EXPECT_EQ(fileBytes(notAFolder), QByteArray("data"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains(u'"' + notAFolder)) << told.first().toStdString();
    EXPECT_FALSE(platform::App::helpFile().isEmpty()) << "Main ended early";
}

TEST(StartupMain, HelpFileIsBesideTheExecutable)
{
    platform::App::setHelpFile(QString());
    startup::Main();

    const QString folder = platform::App::path();
    const QString help = platform::App::helpFile();
    EXPECT_EQ(help, folder + "/" + platform::App::exeName() + ".hlp");
    // Exactly one separator between the folder and the name.
    ASSERT_FALSE(folder.endsWith(QLatin1Char('/')));
    // Holds the name of the test program itself, so renaming that program means changing this
    // line.
    EXPECT_EQ(help.mid(folder.size()), "/startup_tests.hlp");
}

TEST(StartupMain, HelpFileKeepsEveryPeriodOfTheExecutableName)
{
    // Only a lower-case ".exe" at the end is dropped, and only when something is left before it:
    // ".exe" alone stays. Cutting at the last period instead would turn "quelvar-1.2" into
    // "quelvar-1" and lose part of the name.
    const char *cases[][2] = {
        {"quelvar", "quelvar"},
        {"quelvar-1.2", "quelvar-1.2"},
        {"quelvar.1.2.beta", "quelvar.1.2.beta"},
        {".quelvar", ".quelvar"},
        {"Quelvar.exe", "Quelvar"},
        {"quelvar-1.2.exe", "quelvar-1.2"},
        {"Quelvar.EXE", "Quelvar.EXE"},
        {".exe", ".exe"},
    };
    for (const auto &[fileName, baseName] : cases) {
        SCOPED_TRACE(fileName);
        EXPECT_EQ(platform::App::exeNameOf(QString::fromLatin1(fileName)), baseName);
    }
}
