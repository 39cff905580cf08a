// Building, rebuilding and taking away the add-in's submenu in an in-process host.

#include "addinfixture.h"

#include "support/failinghost.h"
#include "support/isolation.h"

#include "addin/menustate.h"
#include "files/settings.h"
#include "platform/commandlinelimit.h"
#include "platform/error.h"
#include "support/raised.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

#include <QAction>

using namespace quelvar;
using namespace quelvar::test;

namespace {

// Both fixed captions are compared character for character. The angle brackets and the ampersand
// belong to the text, so a change to either in the add-in has to be made here too.
const QString kMaintenance = QStringLiteral("<&Quelvar Maintenance...>");
const QString kAbout = QStringLiteral("<&About Quelvar...>");

const QString kMaintenanceWayOut
    = QStringLiteral("delete some in Quelvar Maintenance or in that file");
const QString kObjectNotSet = QStringLiteral("Object variable or With block variable not set");

// "Program 000", "Program 001", ...: digits enough that the captions sort in this order.
QStringList programCaptions(int count, int digits = 3)
{
    QStringList captions;
    for (int i = 0; i < count; ++i)
        captions.append(QStringLiteral("Program %1").arg(i, digits, 10, QLatin1Char('0')));
    return captions;
}

} // namespace

// With no programs stored, the fixed lines start at index 0 of gMenuLines. The slots are read
// directly as well as through the menu, because the rows alone would not show which slot a line
// was kept in.
TEST_F(AddInTest, EmptyStoreGivesTheTwoFixedLinesInSlotsZeroAndOne)
{
    addin->ConnectAddIn(host);

    EXPECT_EQ(menuRows(),
              (QStringList{"1 &Add-In Manager...",
                           "2 Quelvar",
                           "2.1 <&Quelvar Maintenance...>",
                           "2.2 <&About Quelvar...>"}));
    const addin::MenuState &state = addin::menuState();
    // The cast gives null for an empty slot as well as for a line of another type, so the ASSERT
    // below covers both before action() is called.
    auto *slot0 = dynamic_cast<hostmodel::ModelMenuLine *>(state.gMenuLines[0].get());
    auto *slot1 = dynamic_cast<hostmodel::ModelMenuLine *>(state.gMenuLines[1].get());
    ASSERT_TRUE(slot0 && slot1);
    EXPECT_EQ(slot0->action()->text(), kMaintenance);
    EXPECT_EQ(slot1->action()->text(), kAbout);
    EXPECT_EQ(state.gVBInstance, host);
    EXPECT_TRUE(recordedMessages().isEmpty());
}

TEST_F(AddInTest, ProgramLinesKeepTheStoreOrderAndTheirCaptionsAsStored)
{
    store::saveProgram({QStringLiteral("&Notepad"), QStringLiteral("/usr/bin/notepad")});
    // Leading and trailing spaces, a doubled ampersand and a quoted argument would each show up if
    // the add-in trimmed, unescaped or split what it read.
    store::saveProgram(
        {QStringLiteral("  Spaced && odd "), QStringLiteral("/opt/a b/tool --x \"y z\"")});
    store::saveProgram({QStringLiteral("Zed"), QStringLiteral("/bin/zed")});
    // The expected order is read back from the store, so the test holds the menu to whatever order
    // the store gives and not to the order of the saves above.
    const auto stored = store::readAllPrograms();
    ASSERT_TRUE(stored);

    addin->ConnectAddIn(host);

    QStringList expected;
    for (const store::ProgramEntry &entry : *stored)
        expected.append(entry.caption);
    expected << kMaintenance << kAbout;
    EXPECT_EQ(submenuCaptions(), expected);
    // Each program line's handler holds its command exactly as stored.
    const addin::MenuState &state = addin::menuState();
    for (int i = 0; i < stored->size(); ++i) {
        // The launch items share their index with the program lines: item i belongs to stored
        // entry i. An empty one has to stop the test before it is dereferenced.
        ASSERT_TRUE(state.gLaunchItems[i]);
        EXPECT_EQ(state.gLaunchItems[i]->LaunchProg, stored->at(i).command);
    }
}

TEST_F(AddInTest, RebuildAfterDeletingReplacesTheLinesAndLeavesHigherSlotsAlone)
{
    // Five programs fill slots 0 to 4, which puts Maintenance in slot 5 and About in slot 6.
    storePrograms(5);
    addin->ConnectAddIn(host);
    const addin::MenuState &state = addin::menuState();
    // Copies of the slots and not references to them: the comparisons after the rebuild need the
    // earlier lines, whatever the slots hold by then.
    const auto oldMaintenance = state.gMenuLines[5];
    const auto oldAbout = state.gMenuLines[6];

    store::deleteProgram(QStringLiteral("Program 001"));
    store::deleteProgram(QStringLiteral("Program 003"));
    // Deleting from the store does not touch the menu by itself. The lines are taken away first
    // and then built from what the store holds now: three programs and the two fixed lines, five
    // slots in all.
    addin->RemoveMenuItems();
    addin->AddMenuItems();

    EXPECT_EQ(submenuCaptions(),
              (QStringList{"Program 000", "Program 002", "Program 004", kMaintenance, kAbout}));
    // Slots 0 to 4 were written anew; 5 and 6 still hold the lines of the longer build.
    EXPECT_EQ(state.gMenuLines[5], oldMaintenance);
    EXPECT_EQ(state.gMenuLines[6], oldAbout);
    // Slot 4 held Program 004 and now holds the new About line. The old Maintenance line was not
    // moved down into the shorter build.
    EXPECT_NE(state.gMenuLines[4], oldMaintenance);
    // The removed lines are disconnected: nothing is left on them.
    for (const auto &old : {oldMaintenance, oldAbout}) {
        auto *line = dynamic_cast<hostmodel::ModelMenuLine *>(old.get());
        ASSERT_TRUE(line);
        // Either outcome counts as disconnected: the line has lost its action, or the action is
        // still there with no handler on it.
        EXPECT_TRUE(!line->action() || hostmodel::connectedHandlers(line->action()).isEmpty());
    }
    EXPECT_TRUE(recordedMessages().isEmpty());
}

// A host that builds twice, or puts an entry of its own into the submenu: the submenu holds one
// build's lines, and taking them away removes every line the add-in made and nothing else.
TEST_F(AddInTest, ABuildMadeTwiceOrAHostsOwnEntryStillGoesWholeAndAlone)
{
    // Two programs and the two fixed lines make a build of four. A second build that simply added
    // its lines would show eight.
    storePrograms(2);
    const QStringList build{"Program 000", "Program 001", kMaintenance, kAbout};
    const QString hostsOwn = QStringLiteral("Host's own");
    // Goes straight to the Qt menu, past the add-in, so the add-in has no record of this line. The
    // submenu is the last action because ConnectAddIn adds it after the manager's line.
    const auto addHostsOwnLine = [&] {
        addInMenu.actions().last()->menu()->addAction(hostsOwn);
    };
    struct Case
    {
        const char *what;
        std::function<void()> meddle; // after ConnectAddIn
        // What RemoveMenuItems has to leave in the submenu: nothing, or just the host's own line.
        // It also serves as the extra part of the expected content before the removal.
        QStringList leftByRemove;
    };
    const Case cases[] = {
        {"AddMenuItems again", [&] { addin->AddMenuItems(); }, {}},
        {"a line of the host's own", addHostsOwnLine, {hostsOwn}},
        {"both",
         [&] {
             addHostsOwnLine();
             addin->AddMenuItems();
         },
         {hostsOwn}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one menu and one global state. The reset, with the disconnect at the end
        // of the previous case, lets each begin as a first connection.
        addin::resetMenuState();
        addin->ConnectAddIn(host);
        c.meddle();
        QStringList shown = submenuCaptions();
        // Both lists are sorted because the host's line may stand before or after the build,
        // depending on the case. Duplicates survive sorting, so a doubled build would still fail
        // the comparison.
        QStringList expected = build + c.leftByRemove;
        shown.sort();
        expected.sort();
        EXPECT_EQ(shown, expected);

        EXPECT_NO_THROW(addin->RemoveMenuItems());
        EXPECT_EQ(submenuCaptions(), c.leftByRemove);
        addin->AddMenuItems();
        // Here the order does count: the host's line stayed in place, and the new build is
        // appended after it.
        EXPECT_EQ(submenuCaptions(), c.leftByRemove + build);
        EXPECT_NO_THROW(addin->DisconnectAddIn(0));
        // Disconnecting removes the submenu as a whole, so the host's own line inside it goes too,
        // and just the manager's row remains.
        EXPECT_EQ(menuRows(), QStringList{"1 &Add-In Manager..."});
        EXPECT_TRUE(takeMessages().isEmpty());
    }
}

// Lines of the list that hold no program as a hand edit leaves them: a caption longer than a
// menu entry takes, a command line with a NUL, one longer than a program can be given. Each is
// passed over with one message naming it, the rest of the menu comes, and a rebuild says nothing
// more of them.
TEST_F(AddInTest, LinesThatHoldNoProgramArePassedOverAndNamedOnce)
{
    const QByteArray longCaption(host::kMaxCaptionLength + 1, 'c');
    const QByteArray longCommand = "/bin/true " + QByteArray(platform::kMaxCommandLineBytes, 'a');
    QFile list(files::settingsFilePath(QStringLiteral("Quelvar")));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(list).path()));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Programs]\nFirst=/bin/true\n" + longCaption + "=/bin/true\n"
               + QByteArray("Nul=/bin/tr\0ue\n", 15) + "Long=" + longCommand + "\nLongest=/bin/"
               + QByteArray(platform::kMaxCommandLineBytes - 5, 't') + "\nLast=/bin/false\n");
    list.close();

    addin->ConnectAddIn(host);

    EXPECT_EQ(submenuCaptions(), (QStringList{"First", "Last", "Longest", kMaintenance, kAbout}));
    const QStringList messages = takeMessages();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').left(2000).toStdString();
    const QStringList named = messages.constFirst().split(u'\n');
    ASSERT_EQ(named.size(), 3) << messages.constFirst().left(2000).toStdString();
    const QString file = list.fileName();
    EXPECT_EQ(named.at(0),
              QStringLiteral("The program \"%1…\" in %2 is passed over. The caption is 4097 "
                             "characters long: a menu entry takes at most 4096.")
                  .arg(QString(60, u'c'), file));
    EXPECT_EQ(named.at(1),
              QStringLiteral("The program \"Nul\" in %1 is passed over. The command line holds a "
                             "NUL character, which would cut off what follows it.")
                  .arg(file));
    EXPECT_EQ(named.at(2),
              QStringLiteral("The program \"Long\" in %1 is passed over. The command line is "
                             "131081 bytes long: no program can be given more than 131071 bytes "
                             "in one argument.")
                  .arg(file));

    addin->AddMenuItems();
    EXPECT_EQ(submenuCaptions().size(), 5);
    EXPECT_EQ(takeMessages(), QStringList());
}

class SlotLimitTest : public AddInTest, public testing::WithParamInterface<int>
{
};

// With more programs than slots, the first in the store's order get the program slots, the two
// fixed lines always come after them, and one message a connection says what was left out.
TEST_P(SlotLimitTest, TheFixedLinesAlwaysComeAndTheMessageOnce)
{
    const int programs = GetParam();
    // Saved in reverse, so that only a sort puts the first ones first.
    const QStringList captions = programCaptions(programs, 4);
    for (auto caption = captions.crbegin(); caption != captions.crend(); ++caption)
        store::saveProgram({*caption, QStringLiteral("/bin/true")});

    addin->ConnectAddIn(host);

    const int shown = std::min(programs, 99);
    EXPECT_EQ(submenuCaptions(), (captions.mid(0, shown) + QStringList{kMaintenance, kAbout}));
    const QString file = files::settingsFilePath(QStringLiteral("Quelvar"));
    EXPECT_EQ(takeMessages(),
              programs <= 99 ? QStringList{}
                             : QStringList{QStringLiteral("Subscript out of range: the Quelvar "
                                                          "menu has room for 99 programs and %1 "
                                                          "are stored in \"%2\"; %3")
                                               .arg(programs)
                                               .arg(file, kMaintenanceWayOut)});
    // The fixed lines are connected: Maintenance reaches the programs window, About its handler.
    const addin::MenuState &state = addin::menuState();
    ASSERT_TRUE(state.gConnected[shown] && state.gConnected[shown + 1]);
    addin->AfterClick();
    EXPECT_EQ(windows->programsWindowShown, 1);

    // A rebuild of the same connection has said it already.
    addin->AddMenuItems();
    EXPECT_TRUE(takeMessages().isEmpty());
    EXPECT_EQ(submenuCaptions().size(), shown + 2);

    // The menu stays consistent: a disconnect takes every line and the submenu away.
    addin->DisconnectAddIn(0);
    EXPECT_EQ(menuRows(), QStringList{"1 &Add-In Manager..."});
    EXPECT_EQ(windows->windowsUnloaded, 1);

    // The next connection says it once more.
    addin->ConnectAddIn(host);
    EXPECT_EQ(takeMessages().size(), programs <= 99 ? 0 : 1);
    addin->DisconnectAddIn(0);
}

INSTANTIATE_TEST_SUITE_P(Slots,
                         SlotLimitTest,
                         testing::Values(98, 99, 100, 101, 120, 2000),
                         [](const testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param) + "Programs";
                         });

TEST_F(AddInTest, DisconnectTakesTheSubmenuAwayAndUnloadsTheWindows)
{
    storePrograms(3);
    addin->ConnectAddIn(host);

    addin->DisconnectAddIn(0);

    EXPECT_EQ(menuRows(), QStringList{"1 &Add-In Manager..."});
    EXPECT_EQ(windows->windowsUnloaded, 1);
    // The host reference is kept, so a new connection works as the first did.
    EXPECT_EQ(addin::menuState().gVBInstance, host);
    // This instance is a temporary whose last reference here goes at the end of the statement. The
    // five lines, three programs and two fixed ones, are still there afterwards because the menu
    // state is shared and not held by the instance.
    std::make_shared<addin::QuelvarClass>()->ConnectAddIn(host);
    EXPECT_EQ(submenuCaptions().size(), 5);
}

// The programs are stored after the connection, so the first menu has just the fixed lines. They
// can appear only if the second instance, which was never connected itself, rebuilds the menu the
// first one made.
TEST_F(AddInTest, AnyInstanceWorksOnTheOneMenu)
{
    addin->ConnectAddIn(host);
    storePrograms(2);

    auto other = std::make_shared<addin::QuelvarClass>();
    other->RemoveMenuItems();
    other->AddMenuItems();

    EXPECT_EQ(submenuCaptions(), (QStringList{"Program 000", "Program 001", kMaintenance, kAbout}));
}

// Called directly, these three let the error out to the caller, unlike ConnectAddIn, which shows
// it in a message.
TEST_F(AddInTest, OperationsBeforeAnyConnectionRaiseObjectNotSet)
{
    const std::function<void()> operations[] = {
        [this] { addin->DisconnectAddIn(0); },
        [this] { addin->RemoveMenuItems(); },
        [this] { addin->AddMenuItems(); },
    };
    for (const auto &operation : operations) {
        try {
            operation();
            // Reached only when the operation returned normally. Without it an operation that
            // raised nothing would pass unnoticed.
            ADD_FAILURE() << "no error raised";
        } catch (const platform::Error &error) {
            EXPECT_EQ(error.number(), platform::ObjectNotSet);
        }
    }
    // DisconnectAddIn has to fail before it gets to the windows: with no connection, nothing may
    // be unloaded.
    EXPECT_EQ(windows->windowsUnloaded, 0);
}

TEST_F(AddInTest, ConnectWithoutAHostShowsTheError)
{
    addin->ConnectAddIn(nullptr);
    EXPECT_EQ(recordedMessages(), QStringList{"Object variable or With block variable not set"});
}

// A host that fails at any one call of a build: ConnectAddIn shows the error, the lines added
// before it stay, and a later disconnect still takes everything away.
TEST_F(AddInTest, HostFailingAtAnyCallOfABuildLeavesAConsistentMenu)
{
    // The dry run builds once on a host that does not fail, to count and name its calls. The loop
    // then repeats the same build and fails it at call 1, 2 and so on, so a call added to the
    // build later is covered without changing the test.
    storePrograms(2);
    auto dryRun = std::make_shared<FaultPlan>();
    {
        QMenu scratch;
        addin::resetMenuState();
        std::make_shared<addin::QuelvarClass>()->ConnectAddIn(
            failingHost(std::make_shared<hostmodel::ModelApplication>(&scratch), dryRun));
        ASSERT_TRUE(recordedMessages().isEmpty());
    }
    const int callsOfABuild = dryRun->calls;
    // Guards the loop below: if the plan had stopped counting, the loop would run too few times or
    // not at all and the test would pass without checking anything.
    ASSERT_GT(callsOfABuild, 8);

    for (int failAt = 1; failAt <= callsOfABuild; ++failAt) {
        // Calls are numbered from 1 and the log is indexed from 0, so call 1 is log entry 0.
        SCOPED_TRACE(dryRun->log.value(failAt - 1));
        addin::resetMenuState();
        QMenu menu;
        auto plan = std::make_shared<FaultPlan>();
        plan->failAtCall = failAt;
        auto failing = failingHost(std::make_shared<hostmodel::ModelApplication>(&menu), plan);

        addin->ConnectAddIn(failing);

        EXPECT_EQ(takeMessages(),
                  QStringList{QStringLiteral("The host failed at call %1 (%2)")
                                  .arg(failAt)
                                  .arg(dryRun->log.value(failAt - 1))});
        if (!addin::menuState().gProgramMenu)
            continue; // the submenu itself never came: there is nothing to take away
        // Calls are counted from 1, so 0 matches none and the host answers again for the
        // disconnect.
        plan->failAtCall = 0;
        EXPECT_NO_THROW(addin->DisconnectAddIn(0));
        // This menu is a bare one without the manager's line, so it has to end up completely
        // empty.
        EXPECT_TRUE(menu.actions().isEmpty());
    }
}

// The add-in's operations, each run after what it needs: on a host that answers, before, then on
// the host that fails, operation.
struct OperationCase
{
    const char *name;
    std::function<void(addin::QuelvarClass &, const std::shared_ptr<host::HostApplication> &)>
        before;
    std::function<void(addin::QuelvarClass &, const std::shared_ptr<host::HostApplication> &)>
        operation;
    // ConnectAddIn catches its error and shows it, the other operations pass it on. The test
    // checks that exactly one of the two ways was taken.
    bool reportsInAMessageBox; // else it raises
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the bytes of the struct.
static void PrintTo(const OperationCase &c, std::ostream *out)
{
    *out << c.name;
}

class NothingFromTheHostTest : public AddInTest, public testing::WithParamInterface<OperationCase>
{
};

// A host that answers Nothing where it should give an object, at any one such call: the operation
// fails with 91 like at any failed host call, nothing crashes, and a later disconnect still takes
// everything away.
TEST_P(NothingFromTheHostTest, IsObjectNotSetAndLeavesAMenuThatCanBeTakenAway)
{
    const OperationCase &c = GetParam();
    storePrograms(2);
    auto dryRun = std::make_shared<FaultPlan>();
    {
        QMenu scratch;
        addin::resetMenuState();
        const auto sound
            = failingHost(std::make_shared<hostmodel::ModelApplication>(&scratch), dryRun);
        c.before(*addin, sound);
        // Starts the count anew, so that the numbers in objectCalls refer to the operation alone
        // and not to the preparation before it.
        dryRun->restart();
        c.operation(*addin, sound);
        ASSERT_TRUE(recordedMessages().isEmpty());
    }
    // With no call that gives an object, the loop would have nothing to try and the test would
    // pass empty.
    ASSERT_FALSE(dryRun->objectCalls.isEmpty());

    for (int failAt : std::as_const(dryRun->objectCalls)) {
        SCOPED_TRACE(dryRun->log.value(failAt - 1));
        addin::resetMenuState();
        QMenu menu;
        auto plan = std::make_shared<FaultPlan>();
        const auto failing
            = failingHost(std::make_shared<hostmodel::ModelApplication>(&menu), plan);
        c.before(*addin, failing);
        ASSERT_TRUE(recordedMessages().isEmpty());
        // The numbering has to start at the same point as in the dry run, or failAt would name a
        // different call. The fault is set only now because the preparation must succeed.
        plan->restart();
        plan->fault = Fault::Nothing;
        plan->failAtCall = failAt;

        const auto error = raised([&] { c.operation(*addin, failing); });

        if (c.reportsInAMessageBox) {
            EXPECT_FALSE(error);
            EXPECT_EQ(takeMessages(), QStringList{kObjectNotSet});
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->number(), platform::ObjectNotSet);
            EXPECT_EQ(error->description(), kObjectNotSet);
            EXPECT_TRUE(takeMessages().isEmpty());
        }
        plan->failAtCall = 0;
        // A ConnectAddIn that failed before it had the submenu leaves gProgramMenu empty, and then
        // there is nothing to disconnect. The menu must be empty either way.
        if (addin::menuState().gProgramMenu) {
            EXPECT_NO_THROW(addin->DisconnectAddIn(0));
        }
        EXPECT_TRUE(menu.actions().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Operations,
    NothingFromTheHostTest,
    testing::Values(OperationCase{"ConnectAddIn",
                                  [](auto &, auto &) {},
                                  [](auto &addin, auto &host) { addin.ConnectAddIn(host); },
                                  true},
                    OperationCase{"RemoveMenuItems",
                                  [](auto &addin, auto &host) { addin.ConnectAddIn(host); },
                                  [](auto &addin, auto &) { addin.RemoveMenuItems(); },
                                  false},
                    OperationCase{"AddMenuItems",
                                  [](auto &addin, auto &host) {
                                      // The rebuild is meant to start from an empty submenu on a
                                      // live connection, so the lines of the first build are taken
                                      // away beforehand.
                                      addin.ConnectAddIn(host);
                                      addin.RemoveMenuItems();
                                  },
                                  [](auto &addin, auto &) { addin.AddMenuItems(); },
                                  false},
                    OperationCase{"DisconnectAddIn",
                                  [](auto &addin, auto &host) { addin.ConnectAddIn(host); },
                                  [](auto &addin, auto &) { addin.DisconnectAddIn(0); },
                                  false}),
    [](const testing::TestParamInfo<OperationCase> &info) { return std::string(info.param.name); });

// The host promises a 32-bit id and nothing more: 0 and negative ids are ids like any other, and
// each line's handler is disconnected with the id its connection gave.
TEST_F(AddInTest, EveryConnectionIdTheHostHandsOutIsDisconnected)
{
    storePrograms(2);
    auto plan = std::make_shared<FaultPlan>();
    // One id for each of the four lines. The last repeats the first, so code that takes 0 or a
    // negative id for "not connected", or that drops an id it has seen already, would miss a
    // disconnect.
    plan->connectionIds = {0, -1, std::numeric_limits<qint32>::min(), 0};
    const auto failing = failingHost(host, plan);
    addin->ConnectAddIn(failing);
    ASSERT_TRUE(recordedMessages().isEmpty());
    ASSERT_EQ(submenuCaptions().size(), 4);

    // Clears the log of the build's calls, so what follows was written by the disconnect alone.
    plan->restart();
    addin->DisconnectAddIn(0);

    EXPECT_EQ(plan->log.filter(QStringLiteral("disconnectEvents")),
              (QStringList{"disconnectEvents 0",
                           "disconnectEvents -1",
                           "disconnectEvents -2147483648",
                           "disconnectEvents 0"}));
    EXPECT_EQ(menuRows(), QStringList{"1 &Add-In Manager..."});
}

// A rebuild whose connect fails on one line: that line keeps no connection of the earlier build's
// line in its slot, so the next rebuild and the disconnect take every line away.
TEST_F(AddInTest, ALineWhoseConnectionFailedInARebuildIsTakenAwayCleanly)
{
    storePrograms(2);
    auto dryRun = std::make_shared<FaultPlan>();
    {
        QMenu scratch;
        addin::resetMenuState();
        addin->ConnectAddIn(
            failingHost(std::make_shared<hostmodel::ModelApplication>(&scratch), dryRun));
        // Brings the dry run to the point where the rebuild begins. The restart that follows makes
        // call 1 the first call of AddMenuItems, as in the loop further down.
        addin->RemoveMenuItems();
        dryRun->restart();
        addin->AddMenuItems();
        ASSERT_TRUE(recordedMessages().isEmpty());
    }
    QList<int> connects;
    for (int call = 1; call <= dryRun->calls; ++call) {
        // Compares the whole entry, so entries for disconnectEvents, which also carry an id, are
        // not counted.
        if (dryRun->log.value(call - 1) == QLatin1String("connectEvents"))
            connects.append(call);
    }
    ASSERT_EQ(connects.size(), 4);

    for (int failAt : std::as_const(connects)) {
        SCOPED_TRACE(failAt);
        addin::resetMenuState();
        auto plan = std::make_shared<FaultPlan>();
        const auto failing = failingHost(host, plan);
        // This build succeeds and gives each slot a line with a connection. The rebuild below then
        // fails to connect one of the new lines, and that line must not be left with its
        // predecessor's connection.
        addin->ConnectAddIn(failing);
        addin->RemoveMenuItems();
        plan->restart();
        plan->failAtCall = failAt;
        const auto failure = raised([&] { addin->AddMenuItems(); });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->number(), 440);
        plan->failAtCall = 0;

        // The removal has to cope with a partial build: lines that are connected, one that is not,
        // and slots the failed rebuild did not get to.
        EXPECT_NO_THROW({
            addin->RemoveMenuItems();
            addin->AddMenuItems();
        });
        EXPECT_EQ(submenuCaptions(),
                  (QStringList{"Program 000", "Program 001", kMaintenance, kAbout}));
        EXPECT_NO_THROW(addin->DisconnectAddIn(0));
        EXPECT_EQ(menuRows(), QStringList{"1 &Add-In Manager..."});
        EXPECT_TRUE(recordedMessages().isEmpty());
    }
}

// A second connection whose first line fails to connect: that line holds no connection of the
// first connection's line in its slot, so the unload neither disconnects it with the old id nor
// raises.
TEST_F(AddInTest, ALineWhoseConnectionFailedInASecondConnectionHoldsNoOldId)
{
    storePrograms(2);
    auto plan = std::make_shared<FaultPlan>();
    plan->connectionIds = {101, 102, 103, 104};
    const auto failing = failingHost(host, plan);
    addin->ConnectAddIn(failing);
    ASSERT_TRUE(recordedMessages().isEmpty());
    const qsizetype firstConnect = plan->log.indexOf(QStringLiteral("connectEvents"));
    ASSERT_GE(firstConnect, 0);

    plan->restart();
    plan->failAtCall = int(firstConnect) + 1;
    addin->ConnectAddIn(failing);
    ASSERT_EQ(recordedMessages().size(), 1);
    recordedMessages().clear();
    plan->failAtCall = 0;

    plan->restart();
    EXPECT_NO_THROW(addin->DisconnectAddIn(0));
    EXPECT_FALSE(plan->log.contains(QStringLiteral("disconnectEvents 101")))
        << plan->log.join(u',');
    EXPECT_TRUE(recordedMessages().isEmpty());
}
