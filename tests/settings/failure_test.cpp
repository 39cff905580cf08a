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

// Qt would rewrite such a file without the lines it could not parse. It reports them only to the
// first QSettings that parses them, so every call is checked, not only the first one.
TEST(SettingsFailure, AFileWithLinesThatAreNotSettingsIsNeverRewritten)
{
    const QByteArray cases[] = {
        "[Programs]\nkept=1\nno equals sign here\n",
        "[Programs]\nkept=1\n[Other\nx=1\n",
        "# a comment, as a user might write one\n[Programs]\nkept=1\n",
    };
    QDir().mkpath(storeFolder());
    for (const QByteArray &content : cases) {
        SCOPED_TRACE(content.toStdString());
        writeFile(storePath(), content);

        for (int call = 0; call < 2; ++call) {
            expectFileError([] { platform::GetAllSettings(kApp, kSection); });
            expectFileError([] { platform::SaveSetting(kApp, kSection, "new", "v"); });
            expectFileError([] { platform::DeleteSetting(kApp, kSection, "kept"); });
        }
        EXPECT_EQ(fileBytes(storePath()), content);
    }

    writeFile(storePath(), "[Programs]\nkept=1\n"); // mended by hand
    platform::SaveSetting(kApp, kSection, QStringLiteral("new"), QStringLiteral("v"));
    EXPECT_EQ(readRows(), (QList<SettingsRow>{{"kept", "1"}, {"new", "v"}}));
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
