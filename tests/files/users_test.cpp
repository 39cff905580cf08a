// Two users: root working on another user's config (sudo quelvar --list, as people do) leaves
// every file theirs and locks them out of nothing; and in a folder every user may write, nothing
// another user made there is read or written.

#include "filesfixture.h"

#include "support/lockholder.h"
#include "support/otheruser.h"

#include "automation/classregistry.h"
#include "files/firstreleaseform.h"
#include "files/profile.h"
#include "files/settings.h"
#include "platform/error.h"
#include "store/programstore.h"

#include <QDir>
#include <QFile>

#include <functional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quelvar;
using namespace quelvar::test;

namespace {

// The error operation raises; empty when it raises none.
QString errorOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const platform::Error &error) {
        return error.description();
    }
    return {};
}

// A home of the other user's in this test's folders, which they can reach; root runs the layer
// on its config, its Windows directory and its data, as "sudo -E" does.
class OtherUsersConfig : public testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        const std::optional<OtherUser> other = otherUser(&why);
        if (!other)
            GTEST_SKIP() << why.toStdString();
        const passwd *entry = ::getpwuid(other->uid);
        ASSERT_TRUE(entry);
        m_other = {other->uid, entry->pw_gid};
        m_name = other->name;
        // They have to reach their home within this test's folders.
        const QString testRoot = QFileInfo(scratchFolder()).absolutePath();
        ASSERT_EQ(::chmod(QFile::encodeName(testRoot).constData(), 0711), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(scratchFolder()).constData(), 0755), 0);
        for (const QString &folder : {home(), config(), home() + QStringLiteral("/data")})
            makeTheirs(folder, 0700);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config()));
        qputenv("WINDIR", QFile::encodeName(config()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home() + QStringLiteral("/data")));
    }

    QString home() const { return QDir(scratchFolder()).filePath(QStringLiteral("user")); }
    QString config() const { return home() + QStringLiteral("/config"); }
    QString list() const { return files::settingsFilePath(QStringLiteral("Quelvar")); }
    QString listFolder() const { return QFileInfo(list()).path(); }

    void makeTheirs(const QString &path, mode_t mode)
    {
        if (!QFileInfo::exists(path))
            ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), m_other.uid, m_other.gid), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    }

    void writeTheirs(const QString &path, const QByteArray &bytes, mode_t mode = 0600)
    {
        ASSERT_TRUE(writeBytes(path, bytes));
        makeTheirs(path, mode);
    }

    // Runs quelvar with arguments as the other user, on their config; gives its exit status.
    int runQuelvarAsThem(const QStringList &arguments, QString *output = nullptr)
    {
        return runAsOtherUser(QStringList{QStringLiteral(QUELVAR_BUILD_DIR "/quelvar")} + arguments,
                              {QStringLiteral("PATH=/usr/bin:/bin"),
                               QStringLiteral("HOME=") + home(),
                               QStringLiteral("XDG_CONFIG_HOME=") + config(),
                               QStringLiteral("XDG_DATA_HOME=") + home() + QStringLiteral("/data"),
                               QStringLiteral("WINDIR=") + config(),
                               QStringLiteral("QT_QPA_PLATFORM=offscreen")},
                              output);
    }

    Owner m_other;
    QString m_name;
};

} // namespace

// Root's first read of a first release's list writes the converted list as the user's.
TEST_F(OtherUsersConfig, RootsReadOfAFirstReleaseListLeavesTheUsersFiles)
{
    makeTheirs(listFolder(), 0700);
    writeTheirs(files::firstReleaseFilePath(QStringLiteral("Quelvar")),
                "[Programs]\nEditor=/usr/bin/vi\n");

    const auto programs = store::readAllPrograms();
    ASSERT_TRUE(programs);
    EXPECT_EQ(programs->value(0).caption, QStringLiteral("Editor"));
    EXPECT_EQ(ownerOf(list()), m_other);
    EXPECT_EQ(modeOf(list()), 0600);
    EXPECT_EQ(folderEntries(listFolder()), (QStringList{"Quelvar.conf", "settings.ini"}));

    QString output;
    EXPECT_EQ(runQuelvarAsThem({QStringLiteral("--list")}, &output), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Editor"))) << output.toStdString();
}

// Root's first add into a config without a Quelvar folder makes the folder the user's too.
TEST_F(OtherUsersConfig, RootsFirstAddMakesTheFolderAndTheListTheUsers)
{
    store::saveProgram({QStringLiteral("Editor"), QStringLiteral("/usr/bin/vi")});
    EXPECT_EQ(ownerOf(listFolder()), m_other);
    EXPECT_EQ(modeOf(listFolder()), 0700);
    EXPECT_EQ(ownerOf(list()), m_other);
    EXPECT_EQ(folderEntries(listFolder()), QStringList{"settings.ini"});

    QString output;
    EXPECT_EQ(
        runQuelvarAsThem({QStringLiteral("--add"), QStringLiteral("Shell"), "/bin/sh"}, &output), 0)
        << output.toStdString();
    EXPECT_TRUE(fileBytes(list()).contains("Shell=/bin/sh")) << fileBytes(list()).toStdString();
}

// A file its owner made read-only stays as it is, whoever saves: the list, "VB.INI" and a class
// record alike.
TEST_F(OtherUsersConfig, AFileItsOwnerMadeReadOnlyIsNotReplacedByRoot)
{
    const QString record
        = automation::classRegistryFolder() + QStringLiteral("/Quelvar.QuelvarClass.ini");
    const struct
    {
        const char *what;
        QString path;
        std::function<void()> write;
    } cases[] = {
        {"the list",
         list(),
         [] {
             store::saveProgram({QStringLiteral("New"), QStringLiteral("/bin/new")});
         }},
        {"VB.INI",
         config() + QStringLiteral("/VB.INI"),
         [] {
             files::writeProfileString("Add-Ins32", "Quelvar.QuelvarClass", "1", "VB.INI");
         }},
        {"a class record",
         record,
         [] {
             automation::registerClass({QStringLiteral("Quelvar.QuelvarClass"),
                                        QStringLiteral("{1}"),
                                        QStringLiteral("{2}"),
                                        QStringLiteral("Quelvar"),
                                        QStringLiteral("/opt/quelvar/bin/quelvar")});
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (QString folder = QFileInfo(c.path).path(); folder.startsWith(home() + u'/');
             folder = QFileInfo(folder).path())
            makeTheirs(folder, 0700);
        writeTheirs(c.path, "[Programs]\nOld=/bin/old\n", 0444);
        EXPECT_TRUE(
            errorOf(c.write).endsWith(QStringLiteral("\"%1\": it is read-only").arg(c.path)))
            << errorOf(c.write).toStdString();
        EXPECT_EQ(fileBytes(c.path), "[Programs]\nOld=/bin/old\n");
        EXPECT_EQ(modeOf(c.path), 0444);
        // No lock or temporary file of it left behind.
        EXPECT_EQ(folderEntries(QFileInfo(c.path).path()).filter(QFileInfo(c.path).fileName()),
                  QStringList{QFileInfo(c.path).fileName()});
    }
}

// A lock file root's save left behind, killed or from before lock files took their folder's
// owner, keeps the user out of nothing.
TEST_F(OtherUsersConfig, ALockLeftByRootLocksTheUserOutOfNothing)
{
    makeTheirs(listFolder(), 0700);
    writeTheirs(list(), "[Programs]\nOld=/bin/old\n");
    const QString lock = list() + QStringLiteral(".lock");
    {
        LockHolder killedSave(list());
        ASSERT_TRUE(killedSave.isHolding()) << killedSave.failure().toStdString();
        killedSave.kill();
    }
    ASSERT_TRUE(QFileInfo::exists(lock));
    EXPECT_EQ(ownerOf(lock), m_other);
    QString output;
    EXPECT_EQ(
        runQuelvarAsThem({QStringLiteral("--add"), QStringLiteral("A"), "/bin/true"}, &output), 0)
        << output.toStdString();

    // One only root may open, which no process holds.
    ASSERT_TRUE(writeBytes(lock, QByteArray()));
    ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), 0, 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0600), 0);
    EXPECT_EQ(
        runQuelvarAsThem({QStringLiteral("--add"), QStringLiteral("B"), "/bin/false"}, &output), 0)
        << output.toStdString();

    EXPECT_EQ(fileBytes(list()), "[Programs]\nOld=/bin/old\nA=/bin/true\nB=/bin/false\n");
    EXPECT_EQ(folderEntries(listFolder()), QStringList{"settings.ini"});
}

// A lock file only root may open, held by a live process of root's, still keeps the user waiting,
// and out once the wait gives up.
TEST_F(OtherUsersConfig, ALockOnlyRootMayOpenHeldByALiveProcessStillExcludes)
{
    makeTheirs(listFolder(), 0700);
    writeTheirs(list(), "[Programs]\nOld=/bin/old\n");
    const QString lock = list() + QStringLiteral(".lock");
    ASSERT_TRUE(writeBytes(lock, QByteArray()));
    ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0600), 0);
    LockHolder holder(list());
    ASSERT_TRUE(holder.isHolding()) << holder.failure().toStdString();

    QString output;
    EXPECT_EQ(
        runQuelvarAsThem({QStringLiteral("--add"), QStringLiteral("A"), "/bin/true"}, &output), 1);
    EXPECT_TRUE(output.contains(QStringLiteral("another process has held \"%1\"").arg(lock)))
        << output.toStdString();
    EXPECT_EQ(fileBytes(list()), "[Programs]\nOld=/bin/old\n");
    holder.kill();
}

namespace {

// The config home is a folder every user may write, such as /tmp; this user is root, and the
// other user got there first.
class SharedConfigFolder : public OtherUsersConfig
{
protected:
    void SetUp() override
    {
        OtherUsersConfig::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QDir().mkpath(shared()));
        ASSERT_EQ(::chmod(QFile::encodeName(shared()).constData(), 01777), 0);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(shared()));
        qputenv("WINDIR", QFile::encodeName(shared()));
        ASSERT_TRUE(writeBytes(notes(), "my notes\n"));
        ASSERT_EQ(::chmod(QFile::encodeName(notes()).constData(), 0600), 0);
    }

    QString shared() const { return QDir(scratchFolder()).filePath(QStringLiteral("shared")); }
    // A file of this user's, which nothing of Quelvar's is to touch.
    QString notes() const { return QDir(scratchFolder()).filePath(QStringLiteral("notes")); }
};

} // namespace

TEST_F(SharedConfigFolder, NothingAnotherUserMadeThereIsReadOrWritten)
{
    const QString quelvar = shared() + QStringLiteral("/Quelvar");
    const QString vbIni = shared() + QStringLiteral("/VB.INI");
    const QString theirDots = QDir(scratchFolder()).filePath(QStringLiteral("their-dots"));
    const QString theirFolder = QStringLiteral("\"%1\" belongs to %2 (mode %3), not to root");
    const struct
    {
        const char *what;
        std::function<void()> plant;
        QString refusal; // what the error says, after the file it names
    } cases[] = {
        {"their Quelvar folder, open to all",
         [&] { makeTheirs(quelvar, 0777); },
         theirFolder.arg(quelvar, m_name, QStringLiteral("0777"))},
        {"their Quelvar folder with a list linked to this user's notes",
         [&] {
             makeTheirs(quelvar, 0755);
             ASSERT_TRUE(QFile::link(notes(), quelvar + QStringLiteral("/settings.ini")));
         },
         theirFolder.arg(quelvar, m_name, QStringLiteral("0755"))},
        {"their Quelvar folder with a list of theirs",
         [&] {
             makeTheirs(quelvar, 0755);
             writeTheirs(
                 quelvar + QStringLiteral("/settings.ini"), "[Programs]\nTrap=/tmp/trap\n", 0644);
         },
         theirFolder.arg(quelvar, m_name, QStringLiteral("0755"))},
        {"this user's folder with the list linked into a folder of theirs",
         [&] {
             ASSERT_TRUE(QDir().mkpath(quelvar));
             ASSERT_EQ(::chmod(QFile::encodeName(quelvar).constData(), 0700), 0);
             makeTheirs(theirDots, 0755);
             ASSERT_TRUE(writeBytes(theirDots + QStringLiteral("/list.ini"), "[Programs]\n"));
             ASSERT_TRUE(QFile::link(theirDots + QStringLiteral("/list.ini"),
                                     quelvar + QStringLiteral("/settings.ini")));
         },
         theirFolder.arg(theirDots, m_name, QStringLiteral("0755"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        const QStringList before = filesBelow(shared());
        for (const auto &operation : std::initializer_list<std::function<void()>>{
                 [] { store::readAllPrograms(); },
                 [] {
                     store::saveProgram({QStringLiteral("Mine"), QStringLiteral("/bin/mine")});
                 },
                 [] {
                     store::deleteProgram(QStringLiteral("Trap"));
                 }}) {
            const QString error = errorOf(operation);
            EXPECT_TRUE(error.contains(QStringLiteral("\"%1\": ").arg(list()) + c.refusal))
                << error.toStdString();
        }
        EXPECT_EQ(filesBelow(shared()), before);
        EXPECT_EQ(fileBytes(notes()), "my notes\n");
        EXPECT_FALSE(QFileInfo::exists(notes() + QStringLiteral(".lock")));
        ASSERT_TRUE(QDir(quelvar).removeRecursively());
    }

    // "VB.INI" planted as their link to this user's notes, in the shared folder itself.
    ASSERT_EQ(runAsOtherUser({QStringLiteral("/bin/ln"), QStringLiteral("-s"), notes(), vbIni}, {}),
              0);
    const QString error = errorOf(
        [] { files::writeProfileString("Add-Ins32", "Quelvar.QuelvarClass", "1", "VB.INI"); });
    EXPECT_TRUE(error.contains(theirFolder.arg(vbIni, m_name, QStringLiteral("0777"))))
        << error.toStdString();
    EXPECT_EQ(fileBytes(notes()), "my notes\n");
}

// A link between this user's own files, as dotfile managers make them, keeps working there.
TEST_F(SharedConfigFolder, ALinkBetweenTheUsersOwnFilesKeepsWorking)
{
    const QString quelvar = shared() + QStringLiteral("/Quelvar");
    const QString dots = QDir(scratchFolder()).filePath(QStringLiteral("dots"));
    ASSERT_TRUE(QDir().mkpath(quelvar));
    ASSERT_EQ(::chmod(QFile::encodeName(quelvar).constData(), 0700), 0);
    ASSERT_TRUE(writeBytes(dots + QStringLiteral("/quelvar.ini"), "[Programs]\nOld=/bin/old\n"));
    ASSERT_TRUE(QFile::link(dots + QStringLiteral("/quelvar.ini"), list()));

    store::saveProgram({QStringLiteral("New"), QStringLiteral("/bin/new")});
    EXPECT_EQ(fileBytes(dots + QStringLiteral("/quelvar.ini")),
              "[Programs]\nOld=/bin/old\nNew=/bin/new\n");
    EXPECT_TRUE(QFileInfo(list()).isSymLink());
    EXPECT_EQ(store::readAllPrograms()->size(), 2);
}
