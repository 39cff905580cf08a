// The submenu and the programs window follow the program list on disk, whoever changes it.

#include "addinfixture.h"

#include "support/isolation.h"
#include "support/patience.h"

#include "addin/listfollower.h"
#include "toolkit/messagebox.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace quelvar;
using namespace quelvar::test;

namespace {

const QString kMaintenance = QStringLiteral("<&Quelvar Maintenance...>");
const QString kAbout = QStringLiteral("<&About Quelvar...>");

// Long enough that a rebuild which was going to come has come, on any machine but a stalled one
// (where such a test can only pass when it should not, never fail when it should not).
constexpr int kLongerThanASettleMs = 8 * addin::kListSettleMs;

class ListFollowerTest : public AddInTest
{
protected:
    // Runs the event loop until done() holds, kPatienceMs at most; whether it came to hold.
    static bool waitFor(const std::function<bool()> &done)
    {
        QDeadlineTimer deadline(kPatienceMs);
        while (!done() && !deadline.hasExpired())
            QTest::qWait(20);
        return done();
    }

    QStringList programLines() const
    {
        QStringList lines = submenuCaptions();
        lines.removeAll(kMaintenance);
        lines.removeAll(kAbout);
        return lines;
    }

    static QString listFile() { return store::programListFilePath(); }

    // Until a file written now gets another time than the list's last change: the file system's
    // clock moves in steps of a few milliseconds.
    static void waitUntilAnEditChangesTheTime()
    {
        const auto modified = [](const QString &path) {
            struct stat info = {};
            ::stat(QFile::encodeName(path).constData(), &info);
            return std::pair(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
        };
        const QString probe = scratchFolder() + QStringLiteral("/clock");
        const auto listChanged = modified(listFile());
        do {
            QFile file(probe);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(file.write("x"), 1);
        } while (modified(probe) <= listChanged);
    }

    // Writes text into the list's file in place, as an editor that keeps the file does.
    static void editInPlace(const QByteArray &text)
    {
        QFile file(listFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }
};

// A list's file with these programs, each starting /bin/true, in folder (made as needed).
void writeList(const QString &folder, const QStringList &captions)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    QByteArray text = "[Programs]\n";
    for (const QString &caption : captions)
        text += caption.toUtf8() + "=/bin/true\n";
    QFile file(QDir(folder).filePath(QStringLiteral("settings.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(text), text.size());
}

// `ln -sfn target link`, as a user retargets a link.
void linkTo(const QString &target, const QString &link)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("ln"), {QStringLiteral("-sfn"), target, link}), 0)
        << link.toStdString();
}

void moveAway(const QString &path)
{
    ASSERT_TRUE(QDir().rename(path, path + QStringLiteral(".old"))) << path.toStdString();
}

// The folders of a case's layout: the config home, the list's folder in it, and a scratch folder
// for what links lead to.
QString configHome()
{
    return configFolder();
}
QString listFolder()
{
    return configFolder() + QStringLiteral("/Quelvar");
}
QString elsewhere(const QString &name)
{
    return scratchFolder() + u'/' + name;
}

// Whatever part of the list's path changes, the menu and the window show what the list at the
// configured path holds now, and every later change is seen.
TEST_F(ListFollowerTest, TheMenuAndTheWindowShowTheListThePathLeadsToNow)
{
    struct Case
    {
        const char *what;
        std::function<void()> arrange; // before the add-in connects
        std::function<void()> change;
        QStringList programs; // what the menu and the window show then
        IsolatedEnvironment::ConfigHome configHome = IsolatedEnvironment::ConfigHome::Made;
    };
    const auto list = [](const QStringList &captions) {
        return [captions] {
            writeList(listFolder(), captions);
        };
    };
    const Case cases[] = {
        {"a save (a new file renamed over the old one)",
         list({"A"}),
         [] {
             store::saveProgram({QStringLiteral("B"), QStringLiteral("/bin/b")});
         },
         {"A", "B"}},
        {"a delete", list({"A", "B"}), [] { store::deleteProgram(QStringLiteral("A")); }, {"B"}},
        {"a hand edit in place",
         list({"A"}),
         [] { editInPlace("[Programs]\nC=/bin/c\nB=/bin/b\n"); },
         {"B", "C"}},
        {"a hand edit in place that keeps the file's size",
         list({"A"}),
         [] {
             waitUntilAnEditChangesTheTime();
             editInPlace("[Programs]\nB=/bin/true\n");
         },
         {"B"}},
        {"the file removed", list({"A"}), [] { ASSERT_TRUE(QFile::remove(listFile())); }, {}},
        {"the file made where there was none",
         [] { ASSERT_TRUE(QDir().mkpath(listFolder())); },
         [] { editInPlace("[Programs]\nD=/bin/d\n"); },
         {"D"}},
        {"the list's folder made later",
         [] {},
         [] {
             store::saveProgram({QStringLiteral("First"), QStringLiteral("/bin/true")});
         },
         {"First"}},
        {"a fresh account: the config home and the folders above it made later",
         [] { ASSERT_FALSE(QFileInfo::exists(QFileInfo(configHome()).path())); },
         [] {
             store::saveProgram({QStringLiteral("First"), QStringLiteral("/bin/true")});
         },
         {"First"},
         IsolatedEnvironment::ConfigHome::NotMadeYet},
        {"the list's folder renamed away", list({"A"}), [] { moveAway(listFolder()); }, {}},
        {"the list's folder removed",
         list({"A"}),
         [] { ASSERT_TRUE(QDir(listFolder()).removeRecursively()); },
         {}},
        {"the list's folder replaced by another folder",
         [] {
             writeList(listFolder(), {"A"});
             writeList(elsewhere("new"), {"N"});
         },
         [] {
             moveAway(listFolder());
             ASSERT_TRUE(QDir().rename(elsewhere("new"), listFolder()));
         },
         {"N"}},
        {"the list's folder replaced by a link",
         [] {
             writeList(listFolder(), {"A"});
             writeList(elsewhere("dots"), {"D"});
         },
         [] {
             moveAway(listFolder());
             linkTo(elsewhere("dots"), listFolder());
         },
         {"D"}},
        {"a link to the list's folder retargeted",
         [] {
             writeList(elsewhere("one"), {"One"});
             writeList(elsewhere("two"), {"Two"});
             ASSERT_TRUE(QDir().mkpath(configHome()));
             linkTo(elsewhere("one"), listFolder());
         },
         [] { linkTo(elsewhere("two"), listFolder()); },
         {"Two"}},
        {"a link in the middle of a chain to the list retargeted",
         [] {
             writeList(elsewhere("one"), {"One"});
             writeList(elsewhere("two"), {"Two"});
             linkTo(elsewhere("one/settings.ini"), elsewhere("hop"));
             ASSERT_TRUE(QDir().mkpath(listFolder()));
             linkTo(elsewhere("hop"), listFile());
         },
         [] { linkTo(elsewhere("two/settings.ini"), elsewhere("hop")); },
         {"Two"}},
        {"a relative link that climbs out of the config home retargeted",
         [] {
             writeList(elsewhere("one"), {"One"});
             writeList(elsewhere("two"), {"Two"});
             ASSERT_TRUE(QDir().mkpath(listFolder()));
             linkTo(QStringLiteral("../../scratch/one/settings.ini"), listFile());
         },
         [] { linkTo(QStringLiteral("../../scratch/two/settings.ini"), listFile()); },
         {"Two"}},
        {"the list's file replaced by a link",
         [] {
             writeList(listFolder(), {"A"});
             writeList(elsewhere("other"), {"O"});
         },
         [] { linkTo(elsewhere("other/settings.ini"), listFile()); },
         {"O"}},
        {"the config home renamed away", list({"A"}), [] { moveAway(configHome()); }, {}},
        {"a folder on the way to a link's target replaced",
         [] {
             writeList(elsewhere("dots/Quelvar"), {"Old"});
             ASSERT_TRUE(QDir().mkpath(configHome()));
             linkTo(elsewhere("dots/Quelvar"), listFolder());
         },
         [] {
             moveAway(elsewhere("dots"));
             writeList(elsewhere("dots/Quelvar"), {"New"});
         },
         {"New"}},
        {"all at once: the config home replaced by a link to a folder whose list's folder is a "
         "link, which is retargeted at once",
         [] {
             writeList(listFolder(), {"A"});
             writeList(elsewhere("store/v1"), {"V1"});
             writeList(elsewhere("store/v2"), {"V2"});
             ASSERT_TRUE(QDir().mkpath(elsewhere("home2")));
             linkTo(elsewhere("store/v1"), elsewhere("home2/Quelvar"));
         },
         [] {
             moveAway(configHome());
             linkTo(elsewhere("home2"), configHome());
             linkTo(elsewhere("store/v2"), elsewhere("home2/Quelvar"));
         },
         {"V2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const IsolatedEnvironment environment(c.configHome);
        ASSERT_NO_FATAL_FAILURE(c.arrange());
        addin->ConnectAddIn(host);
        const auto shows = [this](const QStringList &programs, int refillsBefore) {
            return waitFor([&] {
                return programLines() == programs && windows->programsWindowRows == programs
                       && windows->programsWindowRefills > refillsBefore;
            });
        };

        int refills = windows->programsWindowRefills;
        ASSERT_NO_FATAL_FAILURE(c.change());
        EXPECT_TRUE(shows(c.programs, refills))
            << "menu: " << programLines().join(u'|').toStdString()
            << ", window: " << windows->programsWindowRows.join(u'|').toStdString();

        refills = windows->programsWindowRefills;
        store::saveProgram({QStringLiteral("Zulu"), QStringLiteral("/bin/true")});
        EXPECT_TRUE(shows(c.programs + QStringList{"Zulu"}, refills)) << "a later save";
        EXPECT_EQ(submenuCaptions().mid(c.programs.size() + 1),
                  (QStringList{kMaintenance, kAbout}));
        EXPECT_TRUE(takeMessages().isEmpty());
        addin->DisconnectAddIn(0);
    }
}

// Each change starts the quiet time again: a burst gives one rebuild, however long it lasts.
TEST_F(ListFollowerTest, ABurstOfChangesGivesOneRebuild)
{
    constexpr int kSaves = 8;
    struct Case
    {
        const char *what;
        // Between two saves: the event loop runs, so the watch sees the save before, then this
        // passes without it.
        std::chrono::milliseconds pause;
    };
    const Case cases[] = {
        // As a script's adds are for a loop kept busy.
        {"made before the event loop runs again", std::chrono::milliseconds(0)},
        {"spread over more than the quiet time",
         std::chrono::milliseconds(2 * addin::kListSettleMs / kSaves)},
    };
    addin->ConnectAddIn(host);
    int saved = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Only a burst whose every save was seen within the quiet time of the one before counts:
        // a machine that stalled the test longer than that made two bursts of it.
        bool oneBurst = false;
        const QDeadlineTimer patience(kPatienceMs);
        while (!oneBurst && !patience.hasExpired()) {
            const int refillsBefore = windows->programsWindowRefills;
            const int buildsBefore = windows->aboutHandlersMade;
            QElapsedTimer clock;
            clock.start();
            qint64 lastSaved = 0;
            oneBurst = true;
            for (int i = 0; i < kSaves; ++i) {
                store::saveProgram({QStringLiteral("P%1").arg(saved++, 3, 10, QLatin1Char('0')),
                                    QStringLiteral("/bin/true")});
                const qint64 done = clock.elapsed();
                if (c.pause.count() == 0)
                    continue;
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
                if (i > 0 && clock.elapsed() - lastSaved >= addin::kListSettleMs)
                    oneBurst = false;
                lastSaved = done;
                std::this_thread::sleep_for(c.pause);
            }
            if (c.pause.count() > 0) {
                EXPECT_GT(clock.elapsed(), addin::kListSettleMs) << "not spread enough";
            }
            ASSERT_TRUE(waitFor([&] { return windows->programsWindowRefills > refillsBefore; }));
            QTest::qWait(kLongerThanASettleMs);
            if (!oneBurst)
                continue; // stalled: once more
            EXPECT_EQ(windows->programsWindowRefills - refillsBefore, 1);
            EXPECT_EQ(windows->aboutHandlersMade - buildsBefore, 1) << "one build of the menu";
            EXPECT_EQ(programLines().size(), saved);
        }
        EXPECT_TRUE(oneBurst) << "every burst was stalled";
    }
}

// Close rebuilds after the window's own change, and so may the host: the menu is not built a
// second time under a user who may be in it already, but the window still refills.
TEST_F(ListFollowerTest, AChangeABuildHasReadIsNotBuiltAgain)
{
    addin->ConnectAddIn(host);
    store::saveProgram({QStringLiteral("B"), QStringLiteral("/bin/b")});
    addin->AddMenuItems();
    const int builds = windows->aboutHandlersMade;

    ASSERT_TRUE(waitFor([&] { return windows->programsWindowRefills == 1; }));
    QTest::qWait(kLongerThanASettleMs);
    EXPECT_EQ(windows->aboutHandlersMade, builds);
    EXPECT_EQ(windows->programsWindowRefills, 1);
    EXPECT_EQ(programLines(), QStringList{"B"});
}

TEST_F(ListFollowerTest, OtherFilesInTheFolderAreNoChange)
{
    store::saveProgram({QStringLiteral("A"), QStringLiteral("/bin/a")});
    addin->ConnectAddIn(host);
    const QDir folder = QFileInfo(listFile()).dir();
    QFile other(folder.filePath(QStringLiteral("VB.INI")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Add-Ins32]\n");
    other.close();
    ASSERT_TRUE(QFile::remove(other.fileName()));
    // Nor is the list opened for writing and closed as it was, as by an editor that saved nothing.
    QFile list(listFile());
    ASSERT_TRUE(list.open(QIODevice::ReadWrite));
    list.close();

    QTest::qWait(kLongerThanASettleMs);
    EXPECT_EQ(windows->programsWindowRefills, 0);
}

TEST_F(ListFollowerTest, TheRebuildWaitsForAModalDialogToClose)
{
    addin->ConnectAddIn(host);
    QDialog modal;
    modal.setModal(true);
    modal.show();
    ASSERT_TRUE(QGuiApplication::modalWindow());

    store::saveProgram({QStringLiteral("Behind"), QStringLiteral("/bin/true")});
    QTest::qWait(kLongerThanASettleMs);
    EXPECT_EQ(windows->programsWindowRefills, 0);
    EXPECT_TRUE(programLines().isEmpty());

    modal.hide();
    EXPECT_TRUE(waitFor([&] { return windows->programsWindowRefills == 1; }));
    EXPECT_EQ(programLines(), QStringList{"Behind"});
}

TEST_F(ListFollowerTest, NothingIsFollowedAfterDisconnect)
{
    addin->ConnectAddIn(host);
    addin->DisconnectAddIn(0);

    store::saveProgram({QStringLiteral("Late"), QStringLiteral("/bin/true")});
    QTest::qWait(kLongerThanASettleMs);
    EXPECT_EQ(windows->programsWindowRefills, 0);
    EXPECT_EQ(menuRows(), QStringList{"1 &Add-In Manager..."});
    EXPECT_TRUE(takeMessages().isEmpty());
}

// The slots' message says once what the connection's menu leaves out; a change made elsewhere
// rebuilds without a word.
TEST_F(ListFollowerTest, ChangesMadeElsewhereSayNothingOfProgramsLeftOut)
{
    struct Case
    {
        const char *what;
        int storedAtConnect;
        int messagesAtConnect;
    };
    const Case cases[] = {
        {"said at the connection", 100, 1},
        {"all fitting at the connection", 98, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const IsolatedEnvironment environment;
        storePrograms(c.storedAtConnect);
        addin->ConnectAddIn(host);
        EXPECT_EQ(takeMessages().size(), c.messagesAtConnect);

        // First in the store's order, so the menu shows them; the second leaves one out.
        store::saveProgram({QStringLiteral("A new one"), QStringLiteral("/bin/true")});
        EXPECT_TRUE(
            waitFor([&] { return programLines().value(0) == QStringLiteral("A new one"); }));
        store::saveProgram({QStringLiteral("Another"), QStringLiteral("/bin/true")});
        EXPECT_TRUE(waitFor([&] { return programLines().value(1) == QStringLiteral("Another"); }));
        EXPECT_EQ(programLines().size(), 99);
        EXPECT_TRUE(takeMessages().isEmpty());
        addin->DisconnectAddIn(0);
    }
}

// One change, one read: a list that cannot be read is said once, and neither the menu nor the
// window loses what it showed.
TEST_F(ListFollowerTest, AListThatCannotBeReadIsSaidOnce)
{
    store::saveProgram({QStringLiteral("Kept"), QStringLiteral("/bin/true")});
    addin->ConnectAddIn(host);
    ASSERT_TRUE(QFile::remove(listFile()));
    ASSERT_TRUE(QDir().mkpath(listFile()));

    ASSERT_TRUE(waitFor([] { return !recordedMessages().isEmpty(); }));
    EXPECT_EQ(takeMessages().size(), 1);
    EXPECT_EQ(programLines(), QStringList{"Kept"});
    EXPECT_EQ(windows->programsWindowRefills, 0);

    ASSERT_TRUE(QDir(listFile()).removeRecursively());
    store::saveProgram({QStringLiteral("Back"), QStringLiteral("/bin/true")});
    EXPECT_TRUE(waitFor([&] { return windows->programsWindowRows == QStringList{"Back"}; }));
    EXPECT_EQ(programLines(), QStringList{"Back"});
    EXPECT_TRUE(takeMessages().isEmpty());
}

// A rebuild's message box runs an event loop, in which the host may disconnect the add-in.
TEST_F(ListFollowerTest, ADisconnectDuringARebuildsMessageEndsTheFollowingCleanly)
{
    addin->ConnectAddIn(host);
    toolkit::setMessageBoxHandler([this](const QString &text) {
        recordedMessages().append(text);
        addin->DisconnectAddIn(0);
    });

    // A list that cannot be read: a folder in its place.
    ASSERT_TRUE(QDir().mkpath(listFile()));
    const bool shown = waitFor([] { return !recordedMessages().isEmpty(); });
    recordMessagesInsteadOfShowing();
    ASSERT_TRUE(shown);
    EXPECT_EQ(menuRows(), QStringList{"1 &Add-In Manager..."});

    // Nothing follows any more.
    ASSERT_TRUE(QDir(listFile()).removeRecursively());
    store::saveProgram({QStringLiteral("Late"), QStringLiteral("/bin/true")});
    QTest::qWait(kLongerThanASettleMs);
    EXPECT_EQ(takeMessages().size(), 1);
    EXPECT_EQ(menuRows(), QStringList{"1 &Add-In Manager..."});
    EXPECT_EQ(windows->programsWindowRefills, 0);
}

} // namespace
