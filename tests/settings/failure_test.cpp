// A store file that cannot be read or written gives an error that names it, and whatever was
// stored before survives.

#include "settingsfixture.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/resource.h>

using namespace quelvar;
using namespace quelvar::test;
using platform::SettingsRow;

namespace {

// While it lives, no file of this process can grow past `bytes` (a full disk, for one process):
// a write beyond fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

QString storeFolder()
{
    return QFileInfo(storePath()).absolutePath();
}

void saveTwoEntries()
{
    platform::SaveSetting(kApp, kSection, QStringLiteral("kept"), QStringLiteral("old value"));
    platform::SaveSetting(kApp, kSection, QStringLiteral("other"), QStringLiteral("x"));
}

const QList<SettingsRow> kTwoEntries = {{"kept", "old value"}, {"other", "x"}};

} // namespace

TEST(SettingsFailure, ADirectoryInPlaceOfTheFileCannotBeReadNorWritten)
{
    QDir().mkpath(storePath());

    expectFileError([] { platform::GetAllSettings(kApp, kSection); });
    expectFileError([] { platform::SaveSetting(kApp, kSection, "k", "v"); });
    expectFileError([] { platform::DeleteSetting(kApp, kSection, "k"); });
    EXPECT_TRUE(QFileInfo(storePath()).isDir());
    EXPECT_TRUE(QDir(storePath()).isEmpty());
}

// Runs `operation`, which must raise error 75 naming the file and line `line` with its text.
template<typename Operation>
void expectRefusalNaming(int line, const QString &text, Operation operation)
{
    try {
        operation();
        ADD_FAILURE() << "no error raised";
    } catch (const platform::Error &error) {
        EXPECT_EQ(error.number(), platform::PathFileAccessError);
        EXPECT_TRUE(error.description().contains(storePath())) << error.description();
        EXPECT_TRUE(error.description().contains(QStringLiteral("line %1 ").arg(line)))
            << error.description();
        EXPECT_TRUE(error.description().endsWith(text)) << error.description();
    }
}

// A file edited by hand gives what QSettings reads in it, so the menu and the programs window
// work. Qt would rewrite it without the lines it reads past, or with lines it folded into one
// value, so saves and deletes are refused, naming the first such line. Qt reports a line it
// cannot parse only to the first QSettings that parses it, so every call is checked.
TEST(SettingsFailure, AFileWithLinesThatAreNotSettingsIsNeverRewritten)
{
    // Each file differs in size from the one before: Qt, and the store, take a file of the same size
    // and time as unchanged.
    const struct
    {
        QByteArray content;
        QList<SettingsRow> read;
        int line;
        const char *text;
    } cases[] = {
        {"[Programs]\nkept=1\nno equals sign here\n", {{"kept", "1"}}, 3, "no equals sign here"},
        {"[Programs]\nkept=1\n[Other\nx=1\n", {{"kept", "1"}}, 3, "[Other"},
        {"# a comment, as a user might write one\n[Programs]\nkept=1\n",
         {{"kept", "1"}},
         1,
         "# a comment, as a user might write one"},
        {"[Programs]\n; Qt's own kind of comment\nkept=1\n",
         {{"kept", "1"}},
         2,
         "; Qt's own kind of comment"},
        {"[Programs]\nkept=1 ; a comment after the value\n",
         {{"kept", "1"}},
         2,
         "kept=1 ; a comment after the value"},
        {"[Programs] the programs\nkept=1\n", {{"kept", "1"}}, 1, "[Programs] the programs"},
        {"[Programs]\nkept=\"/opt/x\nnext=/bin/y\n",
         {{"kept", "/opt/x\nnext=/bin/y\n"}},
         2,
         "kept=\"/opt/x"},
        {"[Programs]\nkept=/opt/xy\\\nnext=/bin/y\n",
         {{"kept", "/opt/xynext=/bin/y"}},
         2,
         "kept=/opt/xy\\"},
        {"[Programs]\nkept=first one\nother=x\nkept=1\n",
         {{"kept", "1"}, {"other", "x"}},
         2,
         "kept=first one"},
        // Cut off: the file ends inside a quote, after a backslash, before "=" or before "]".
        {"[Programs]\nkept=1\nQuoted=\"/opt/my tools",
         {{"Quoted", "/opt/my tools"}, {"kept", "1"}},
         3,
         "Quoted=\"/opt/my tools"},
        {"[Programs]\nkept=1\nEscaped=/opt/a\\",
         {{"Escaped", "/opt/a"}, {"kept", "1"}},
         3,
         "Escaped=/opt/a\\"},
        {"[Programs]\nkept=1\nEdit", {{"kept", "1"}}, 3, "Edit"},
        {"[Programs]\nkept=1\n[Other", {{"kept", "1"}}, 3, "[Other"},
    };
    QDir().mkpath(storeFolder());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        writeFile(storePath(), c.content);

        for (int call = 0; call < 2; ++call) {
            EXPECT_EQ(readRows(), c.read);
            expectRefusalNaming(
                c.line, c.text, [] { platform::SaveSetting(kApp, kSection, "new", "v"); });
            expectRefusalNaming(
                c.line, c.text, [] { platform::DeleteSetting(kApp, kSection, "kept"); });
        }
        EXPECT_EQ(fileBytes(storePath()), c.content);
    }

    writeFile(storePath(), "[Programs]\nkept=1\n"); // mended by hand
    platform::SaveSetting(kApp, kSection, QStringLiteral("new"), QStringLiteral("v"));
    EXPECT_EQ(readRows(), (QList<SettingsRow>{{"kept", "1"}, {"new", "v"}}));
}

// A last line that is whole but has no line end is an ordinary file: it reads as written, and the
// next save writes the file whole, with line ends.
TEST(SettingsFailure, ALastLineWithoutItsLineEndIsReadAsWritten)
{
    const struct
    {
        QByteArray content;
        QList<SettingsRow> read;
        QByteArray saved; // after saving new=v
    } cases[] = {
        {"[Programs]\nEditor=/usr/bin/vi",
         {{"Editor", "/usr/bin/vi"}},
         "[Programs]\nEditor=/usr/bin/vi\nnew=v\n"},
        {"[Programs]\r\nQuoted=\"/opt/my tools/run\"",
         {{"Quoted", "/opt/my tools/run"}},
         "[Programs]\nQuoted=/opt/my tools/run\nnew=v\n"},
        {"[Programs]", {}, "[Programs]\nnew=v\n"},
    };
    QDir().mkpath(storeFolder());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        writeFile(storePath(), c.content);

        EXPECT_EQ(readRows(), c.read);
        platform::SaveSetting(kApp, kSection, QStringLiteral("new"), QStringLiteral("v"));
        EXPECT_EQ(fileBytes(storePath()), c.saved);
        QList<SettingsRow> expected = c.read;
        expected.append(SettingsRow{"new", "v"});
        EXPECT_EQ(readRows(), expected);
    }
}

TEST(SettingsFailure, AFolderThatCannotBeCreatedIsAnErrorNamingTheFile)
{
    const QString appFolder = storeFolder();
    writeFile(appFolder, "a plain file where the folder should be\n");

    EXPECT_FALSE(platform::GetAllSettings(kApp, kSection));
    expectFileError([] { platform::SaveSetting(kApp, kSection, "k", "v"); });
    EXPECT_EQ(fileBytes(appFolder), "a plain file where the folder should be\n");
}

// QLockFile would wait forever for a lock file that is a directory.
TEST(SettingsFailure, ALockThatCanNeverBeTakenIsAnErrorNotAHang)
{
    saveTwoEntries();
    const QByteArray before = fileBytes(storePath());
    QDir().mkpath(storePath() + ".lock");

    expectFileError([] { platform::SaveSetting(kApp, kSection, "k", "v"); });
    expectFileError([] { platform::DeleteSetting(kApp, kSection, "kept"); });
    EXPECT_EQ(readRows(), kTwoEntries);
    EXPECT_EQ(fileBytes(storePath()), before);
}

// Qt 6.4 commits a save whose write came up short: without the check for room beforehand, the
// first save here leaves the file cut off after 1024 bytes, without "other".
TEST(SettingsFailure, ASaveThatWouldNotFitIsRefusedAndLosesNothing)
{
    saveTwoEntries();
    const QByteArray before = fileBytes(storePath());
    const QString big(8192, u'b');
    {
        const FileSizeLimit diskFull(1024);
        expectFileError([&] { platform::SaveSetting(kApp, kSection, "new", big); });
        expectFileError([&] { platform::SaveSetting(kApp, kSection, "kept", big); });
    }
    EXPECT_EQ(fileBytes(storePath()), before);
    EXPECT_EQ(readRows(), kTwoEntries);

    platform::SaveSetting(kApp, kSection, QStringLiteral("later"), QStringLiteral("y"));
    EXPECT_EQ(readRows(),
              (QList<SettingsRow>{{"kept", "old value"}, {"later", "y"}, {"other", "x"}}));
    EXPECT_EQ(QDir(storeFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{"Quelvar.conf"});
}

// Here the write fails inside QSettings, after it has taken the change: its lock file's name is
// one character too long. The change must not linger in Qt's cache of the file, where the next
// QSettings on it, even one that only reads, would write it.
TEST(SettingsFailure, ASaveThatFailsInsideQtLeavesNothingPending)
{
    const QString app(255 - int(qstrlen(".conf")), u'q'); // "<app>.conf.lock" is too long a name
    const QString path = platform::settingsFilePath(app);
    QDir().mkpath(QFileInfo(path).absolutePath());
    writeFile(path, "[Programs]\nkept=1\n");

    expectFileError([&] { platform::SaveSetting(app, kSection, "new", "v"); }, path);
    expectFileError([&] { platform::SaveSetting(app, kSection, "other", "w"); }, path);
    EXPECT_EQ(platform::GetAllSettings(app, kSection), (QList<SettingsRow>{{"kept", "1"}}));
    EXPECT_EQ(fileBytes(path), "[Programs]\nkept=1\n");
}
