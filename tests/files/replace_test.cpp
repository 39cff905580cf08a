// What a change leaves behind it: the replaced file's owner and group on the new file, and none of
// the temporary files that changes killed before their end left.

#include "filesfixture.h"

#include "support/patience.h"

#include "automation/classregistry.h"
#include "files/filetransaction.h"
#include "files/profile.h"
#include "files/settings.h"
#include "platform/error.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace quelvar;
using namespace quelvar::test;

namespace {

const QString kApp = QStringLiteral("Quelvar");

// Gives path and every folder from its home (a folder of the isolated environment) down to it
// to owner, as a user's own config is theirs when root works on it.
void giveAway(const QString &path, const Owner &owner)
{
    const QString environment = QFileInfo(configFolder()).path();
    for (QString at = path; at != environment && at.startsWith(environment);
         at = QFileInfo(at).path())
        ASSERT_EQ(::chown(QFile::encodeName(at).constData(), owner.uid, owner.gid), 0)
            << at.toStdString();
}

// While it lives, root of this thread may not give files away (CAP_CHOWN leaves its effective
// set), as no other user may.
class WithoutChownRight
{
public:
    WithoutChownRight()
    {
        m_ok = ::syscall(SYS_capget, &m_header, m_saved) == 0;
        __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
        std::copy(std::begin(m_saved), std::end(m_saved), reduced);
        reduced[0].effective &= ~(1u << CAP_CHOWN);
        m_ok = m_ok && ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~WithoutChownRight()
    {
        if (m_ok)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    bool isInForce() const { return m_ok; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[_LINUX_CAPABILITY_U32S_3] = {};
    bool m_ok = false;
};

// The three kinds of file the layer replaces, each written through its own functions.
struct Writer
{
    const char *what;
    std::function<QString()> path;
    std::function<void(int round)> write;
    std::function<QString()> read;
};

const automation::ClassRecord kRecord{QStringLiteral("Quelvar.QuelvarClass"),
                                      QStringLiteral("{1}"),
                                      QStringLiteral("{2}"),
                                      QStringLiteral("Quelvar"),
                                      QStringLiteral("/opt/quelvar")};

const Writer kWriters[] = {
    {"VB.INI",
     [] { return hostIniPath(); },
     [](int round) {
         ASSERT_TRUE(files::WritePrivateProfileStringA(
             "Add-Ins32", "Quelvar.QuelvarClass", QByteArray::number(round), "VB.INI"));
     },
     [] {
         char value[16] = {};
         files::GetPrivateProfileStringA(
             "Add-Ins32", "Quelvar.QuelvarClass", "", value, sizeof value, "VB.INI");
         return QString::fromLatin1(value);
     }},
    {"the program list",
     [] { return files::settingsFilePath(kApp); },
     [](int round) {
         files::SaveSetting(kApp, QStringLiteral("Programs"), "Editor", QString::number(round));
     },
     [] {
         const auto rows = files::GetAllSettings(kApp, QStringLiteral("Programs"));
         return rows && !rows->isEmpty() ? rows->first().value : QString();
     }},
    {"a class record",
     [] { return automation::classRegistryFolder() + QStringLiteral("/Quelvar.QuelvarClass.ini"); },
     [](int round) {
         automation::ClassRecord record = kRecord;
         record.executable += QString::number(round);
         automation::registerClass(record);
     },
     [] {
         return automation::findClass(kRecord.progId).value_or(kRecord).executable;
     }},
};

} // namespace

// A save as root (sudo -E) of another user's file leaves it theirs: the owner's next read must
// not meet "Permission denied".
TEST(FileReplace, AReplacedFileKeepsItsOwnerAndGroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file another owner to begin with";
    const Owner others[] = {{4242, 4343}, {0, 4343}};
    for (const Writer &writer : kWriters) {
        for (const Owner &other : others) {
            SCOPED_TRACE(writer.what);
            SCOPED_TRACE(testing::PrintToString(other));
            writer.write(1);
            giveAway(writer.path(), other);
            writer.write(2);
            EXPECT_EQ(ownerOf(writer.path()), other);
            EXPECT_TRUE(writer.read().endsWith(u'2')) << writer.read().toStdString();
            EXPECT_EQ(modeOf(writer.path()), 0600);
        }
    }
}

// Where the new file cannot be given the old one's owner, the save fails and the file stays theirs,
// byte for byte.
TEST(FileReplace, AnOwnerThatCannotBeKeptFailsTheSave)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file another owner to begin with";
    const QString file = files::settingsFilePath(kApp);
    files::SaveSetting(kApp, QStringLiteral("Programs"), "Editor", "/usr/bin/vi");
    giveAway(file, {4242, 4343});
    const QByteArray before = fileBytes(file);
    {
        const WithoutChownRight withoutChown;
        ASSERT_TRUE(withoutChown.isInForce());
        try {
            files::SaveSetting(kApp, QStringLiteral("Programs"), "Editor", "/usr/bin/vim");
            ADD_FAILURE() << "the save reported success";
        } catch (const platform::Error &error) {
            EXPECT_EQ(error.number(), platform::PathFileAccessError);
            EXPECT_TRUE(error.description().contains(
                QStringLiteral("\"%1\": the new file cannot be given the owner and group of the "
                               "old one: ")
                    .arg(file)))
                << error.description().toStdString();
        }
    }
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(ownerOf(file), (Owner{4242, 4343}));
    EXPECT_EQ(folderEntries(QFileInfo(file).path()), QStringList{QFileInfo(file).fileName()});
}

// A save's temporary file has a name only these saves make; the next save of the same file
// removes every one of them, and nothing that merely looks like one.
TEST(FileReplace, TheNextSaveRemovesOnlyWhatKilledSavesLeft)
{
    const QDir folder(scratchFolder());
    const QString file = folder.filePath(QStringLiteral("list.ini"));
    ASSERT_TRUE(writeBytes(file, "old\n"));
    const std::pair<const char *, bool> entries[] = {
        {"list.ini.quelvar-new-Ab12Cd", false},
        {"list.ini.quelvar-new-zzzzzz", false},
        {"list.ini.quelvar-new-Ab12C", true},   // too short
        {"list.ini.quelvar-new-Ab12Cd7", true}, // too long
        {"list.ini.Ab12Cd", true},              // another program's temporary file
        {"other.ini.quelvar-new-Ab12Cd", true}, // another file's: its own save removes it
        {"xlist.ini.quelvar-new-Ab12Cd", true},
    };
    QStringList kept{"list.ini", "list.ini.quelvar-new-Folder"};
    ASSERT_TRUE(folder.mkdir(QStringLiteral("list.ini.quelvar-new-Folder")));
    for (const auto &[name, isKept] : entries) {
        ASSERT_TRUE(writeBytes(folder.filePath(QString::fromLatin1(name)), "someone's\n"));
        if (isKept)
            kept.append(QString::fromLatin1(name));
    }

    files::changeFile(file, [](const std::optional<QByteArray> &bytes) {
        return std::optional<QByteArray>(*bytes + "new\n");
    });

    kept.sort();
    EXPECT_EQ(folderEntries(folder.path()), kept);
    EXPECT_EQ(fileBytes(file), "old\nnew\n");
}

// Writers killed at random moments, some in the middle of a save: whatever they left, one save
// later only "VB.INI" is in its folder, whole.
TEST(FileReplace, SavesKilledAtRandomMomentsLeaveNothingAfterTheNextSave)
{
    ASSERT_TRUE(writeBytes(hostIniPath(), "[Add-Ins32]\n"));
    int leftBehind = 0;
    for (int round = 0; round < 40; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(QUELVAR_PROFILE_WRITER),
                     {"VB.INI", "Add-Ins32", QStringLiteral("Round%1.").arg(round), "100000"});
        ASSERT_TRUE(writer.waitForStarted(kPatienceMs));
        QThread::msleep(QRandomGenerator::global()->bounded(5, 40));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(kPatienceMs));
        leftBehind += int(folderEntries(windowsFolder()).size()) - 1;
    }
    RecordProperty("entries_left_by_killed_saves", leftBehind);

    ASSERT_TRUE(files::WritePrivateProfileStringA("Options", "FontSize", "10", "VB.INI"));
    EXPECT_EQ(folderEntries(windowsFolder()), QStringList{"VB.INI"});
    EXPECT_TRUE(fileBytes(hostIniPath()).startsWith("[Add-Ins32]\n"));
}
