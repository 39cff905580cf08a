// The submenu and the programs window follow the program list on disk, whoever changes it.

#include "addinfixture.h"

#include "support/isolation.h"
#include "support/patience.h"

#include "addin/listfollower.h"
#include "toolkit/messagebox.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>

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

    // Writes text into the list's file in place, as an editor that keeps the file does.
    static void editInPlace(const QByteArray &text)
    {
        QFile file(listFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
    }
};

TEST_F(ListFollowerTest, AnyChangeOnDiskRebuildsTheMenuAndRefillsTheWindow)
{
    struct Case
    {
        const char *what;
        std::function<void()> change;
        QStringList lines;
    };
    const Case cases[] = {
        {"a save (a new file renamed over the old one)",
         [] {
             store::saveProgram({QStringLiteral("B"), QStringLiteral("/bin/b")});
         },
         {"A", "B"}},
        {"a delete", [] { store::deleteProgram(QStringLiteral("A")); }, {"B"}},
        {"a hand edit in place",
         [] { editInPlace("[Programs]\nC=/bin/c\nB=/bin/b\n"); },
         {"B", "C"}},
        {"the file removed", [] { ASSERT_TRUE(QFile::remove(listFile())); }, {}},
        {"the file back", [] { editInPlace("[Programs]\nD=/bin/d\n"); }, {"D"}},
    };
    store::saveProgram({QStringLiteral("A"), QStringLiteral("/bin/a")});
    addin->ConnectAddIn(host);
    ASSERT_EQ(programLines(), QStringList{"A"});

    int refills = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_TRUE(waitFor([&] { return windows->programsWindowRefills > refills; }));
        refills = windows->programsWindowRefills;
        EXPECT_EQ(programLines(), c.lines);
        EXPECT_EQ(submenuCaptions().mid(c.lines.size()), (QStringList{kMaintenance, kAbout}));
    }
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST_F(ListFollowerTest, AListWhoseFolderAppearsLaterIsFollowed)
{
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(listFile()).path()));
    addin->ConnectAddIn(host);

    store::saveProgram({QStringLiteral("First"), QStringLiteral("/bin/true")});

    EXPECT_TRUE(waitFor([&] { return programLines() == QStringList{"First"}; }))
        << programLines().join(u'|').toStdString();
    EXPECT_EQ(windows->programsWindowRefills, 1);
}

TEST_F(ListFollowerTest, ABurstOfChangesGivesOneRebuild)
{
    addin->ConnectAddIn(host);
    const int aboutHandlersBefore = windows->aboutHandlersMade;
    // All made before the event loop runs again, as a script's adds are for a loop kept busy.
    for (int i = 0; i < 20; ++i)
        store::saveProgram(
            {QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("/bin/true")});

    ASSERT_TRUE(waitFor([&] { return windows->programsWindowRefills > 0; }));
    QTest::qWait(kLongerThanASettleMs);
    EXPECT_EQ(windows->programsWindowRefills, 1);
    EXPECT_EQ(windows->aboutHandlersMade - aboutHandlersBefore, 1) << "one build of the menu";
    EXPECT_EQ(programLines().size(), 20);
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

// A build's message box runs an event loop, in which the host may disconnect the add-in.
TEST_F(ListFollowerTest, ADisconnectDuringARebuildsMessageEndsTheFollowingCleanly)
{
    storePrograms(100);
    addin->ConnectAddIn(host);
    ASSERT_EQ(takeMessages().size(), 1);
    toolkit::setMessageBoxHandler([this](const QString &text) {
        recordedMessages().append(text);
        addin->DisconnectAddIn(0);
    });

    store::saveProgram({QStringLiteral("Program 100"), QStringLiteral("/bin/true")});
    const bool shown = waitFor([] { return !recordedMessages().isEmpty(); });
    recordMessagesInsteadOfShowing();
    ASSERT_TRUE(shown);
    EXPECT_EQ(menuRows(), QStringList{"1 &Add-In Manager..."});

    // Nothing follows any more.
    store::saveProgram({QStringLiteral("Program 101"), QStringLiteral("/bin/true")});
    QTest::qWait(kLongerThanASettleMs);
    EXPECT_EQ(takeMessages().size(), 1);
    EXPECT_EQ(menuRows(), QStringList{"1 &Add-In Manager..."});
}

} // namespace
