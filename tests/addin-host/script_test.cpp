// Script sessions of the real build/addin-host with the real build/quelvar: loading, the menu,
// clicks, calls by name, unloading, an add-in that dies, and the start-up load from "VB.INI".

#include "automation/classregistry.h"
#include "store/programstore.h"
#include "support/endsession.h"
#include "support/hostsession.h"
#include "support/isolation.h"
#include "support/processes.h"
#include "support/qtprinters.h"
#include "support/recorder.h"
#include "support/scopedvariable.h"

#include "automation/answerwatch.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace quelvar::test {
namespace {

const QString kProgId = QLatin1String(kQuelvarProgId);

class ScriptSessionTest : public testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so
    // endSession() may be handed an empty host.
    void SetUp() override { ASSERT_EQ(runQuelvarOnce(), 0) << "build/quelvar did not register"; }

    // Starts the host; its stderr tells what went wrong when a check fails.
    void startHost(const QStringList &arguments = {})
    {
        // The new session is started before the assignment destroys the one held so far. Tests
        // that start several in a row therefore close or reset the old one first, so that two
        // hosts do not run at once.
        host = std::make_unique<HostSession>(HostSession::defaultCommandLine() + arguments);
        ASSERT_TRUE(host->started());
    }

    void TearDown() override { endSession(host); }

    std::unique_ptr<HostSession> host;
};

TEST_F(ScriptSessionTest, LoadAddsTheSubmenuWithAProgramLineEachThenTheTwoFixedLines)
{
    struct Case
    {
        const char *name;
        QList<store::ProgramEntry> programs;
        QStringList captions;
    };
    const Case cases[] = {
        {"empty store", {}, {}},
        {"programs",
         {{QStringLiteral("&Editor"), QStringLiteral("/bin/true")},
          {QStringLiteral("Calc && More"), QStringLiteral("/bin/true --x")}},
         {QStringLiteral("&Editor"), QStringLiteral("Calc && More")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The store must be filled before the load, because the add-in reads it when it builds its
        // menu. The second loop below takes the entries out again so that no case sees another's
        // programs.
        for (const store::ProgramEntry &entry : c.programs)
            store::saveProgram(entry);
        startHost();

        EXPECT_EQ(host->menu(), QStringList{kManagerRow});
        EXPECT_EQ(host->send(kLoad), kLoaded);
        EXPECT_EQ(host->menu(), menuWithPrograms(c.captions));
        EXPECT_EQ(host->takeMessages(), QStringList());
        EXPECT_EQ(host->closeAndWait(), 0);

        for (const store::ProgramEntry &entry : c.programs)
            store::deleteProgram(entry.caption);
    }
}

// The program gets the host's own environment: not the offscreen platform a script session
// runs on, which would hide its windows.
TEST_F(ScriptSessionTest, AClickOnAProgramLineStartsTheProgram)
{
    const QString record = armRecorder();
    store::saveProgram({QStringLiteral("Recorder"), recorderPath() + QStringLiteral(" one two")});
    {
        const ScopedVariable noPlatform("QT_QPA_PLATFORM", std::nullopt);
        startHost();
    }
    ASSERT_EQ(host->send(kLoad), kLoaded);
    ASSERT_EQ(host->menu(), menuWithPrograms({QStringLiteral("Recorder")}));

    EXPECT_EQ(host->send(QStringLiteral("click 2.1")), QStringLiteral("clicked 2.1"));

    const std::optional<RecordedStart> start = waitForRecord(record);
    ASSERT_TRUE(start.has_value()) << "the program did not start";
    EXPECT_EQ(start->arguments, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_FALSE(start->addinAddressSeen);
    EXPECT_EQ(start->platformVariable, std::nullopt);
    EXPECT_EQ(host->takeMessages(), QStringList());
}

TEST_F(ScriptSessionTest, MaintenanceAndAboutClicksAreAnsweredWithoutError)
{
    startHost();
    ASSERT_EQ(host->send(kLoad), kLoaded);

    // With no programs stored the fixed lines move up: 2.1 is the one for maintenance and 2.2 the
    // About line. With one program they would be 2.2 and 2.3.
    EXPECT_EQ(host->send(QStringLiteral("click 2.1")), QStringLiteral("clicked 2.1"));
    EXPECT_EQ(host->send(QStringLiteral("click 2.2")), QStringLiteral("clicked 2.2"));
    // Clicked again while their windows are open.
    EXPECT_EQ(host->send(QStringLiteral("click 2.1")), QStringLiteral("clicked 2.1"));
    EXPECT_EQ(host->send(QStringLiteral("click 2.2")), QStringLiteral("clicked 2.2"));

    EXPECT_EQ(host->takeMessages(), QStringList());
    EXPECT_EQ(host->menu(), menuWithPrograms({}));
    EXPECT_EQ(host->send(kUnload), kUnloaded);
    // Looked at after the unload, so that what was written while the add-in closed counts too;
    // takeMessages() above covers only the time up to its own call.
    EXPECT_FALSE(host->errorOutput().contains(QStringLiteral("message: ")))
        << host->errorOutput().toStdString();
}

// One row an add-in, as the Add-In Manager offers them: its entry in "VB.INI" first, then what is
// registered only; the description last, none for a class whose record has none.
TEST_F(ScriptSessionTest, AddInsListsWhatTheManagerOffersAndWhetherEachIsLoaded)
{
    const ScopedVariable noInstalledRecords("XDG_DATA_DIRS",
                                            QFile::encodeName(scratchFolder() + "/share"));
    automation::registerClass({QStringLiteral("Other.Connect"),
                               QStringLiteral("{00000000-0000-0000-0000-000000000001}"),
                               QStringLiteral("{00000000-0000-0000-0000-000000000002}"),
                               QString(),
                               QStringLiteral("/bin/true")});
    const auto quelvarRow = [](const char *state) {
        return QStringLiteral("%1 %2 Quelvar - A Launcher Utility Add-In for VB4")
            .arg(kProgId, QLatin1String(state));
    };
    startHost();

    EXPECT_EQ(host->rows(QStringLiteral("addins")),
              (QStringList{quelvarRow("unloaded"), QStringLiteral("Other.Connect unloaded")}));
    ASSERT_EQ(host->send(kLoad), kLoaded);
    EXPECT_EQ(host->rows(QStringLiteral("addins")),
              (QStringList{quelvarRow("loaded"), QStringLiteral("Other.Connect unloaded")}));
    EXPECT_EQ(host->send(QStringLiteral("addins now")), QStringLiteral("error: usage: addins"));
}

TEST_F(ScriptSessionTest, ClicksThatCannotBeMadeAreErrorsAndTheSessionGoesOn)
{
    startHost();
    ASSERT_EQ(host->send(kLoad), kLoaded);

    // 9 lies past the end of the menu and 2.9 past the end of the submenu, which has two lines
    // here; 0 is below the first position, x is no number, and 2 is the submenu itself, not a line
    // in it.
    for (const char *position : {"9", "2.9", "0", "x", "2"}) {
        const QString answer = host->send(QStringLiteral("click ") + QLatin1String(position));
        EXPECT_TRUE(answer.startsWith(QStringLiteral("error: "))) << position << ": " << answer;
    }
    EXPECT_EQ(host->send(QStringLiteral("click 2.2")), QStringLiteral("clicked 2.2"));
}

TEST_F(ScriptSessionTest, ARebuildByNameShowsWhatTheStoreHoldsNow)
{
    store::saveProgram({QStringLiteral("First"), QStringLiteral("/bin/true")});
    startHost();
    ASSERT_EQ(host->send(kLoad), kLoaded);
    ASSERT_EQ(host->menu(), menuWithPrograms({QStringLiteral("First")}));

    // The store changes while the add-in is loaded, so the line for "Second" can come only from
    // AddMenuItems reading the store again, not from what the load had read.
    store::deleteProgram(QStringLiteral("First"));
    store::saveProgram({QStringLiteral("Second"), QStringLiteral("/bin/true")});

    EXPECT_EQ(host->send(QStringLiteral("call %1 RemoveMenuItems").arg(kProgId)),
              QStringLiteral("called RemoveMenuItems"));
    // RemoveMenuItems takes out the submenu's lines but leaves the submenu, printed as row 2 with
    // nothing beneath it; AddMenuItems then fills it again.
    EXPECT_EQ(host->menu(), (QStringList{kManagerRow, QStringLiteral("2 Quelvar")}));
    EXPECT_EQ(host->send(QStringLiteral("call %1 AddMenuItems").arg(kProgId)),
              QStringLiteral("called AddMenuItems"));
    EXPECT_EQ(host->menu(), menuWithPrograms({QStringLiteral("Second")}));

    const QString unknown = host->send(QStringLiteral("call %1 NoSuchOperation").arg(kProgId));
    EXPECT_TRUE(unknown.startsWith(QStringLiteral("error: "))) << unknown;
    EXPECT_EQ(host->menu(), menuWithPrograms({QStringLiteral("Second")}));
}

TEST_F(ScriptSessionTest, LoadUnloadAndLoadAgain)
{
    startHost();
    ASSERT_EQ(host->send(kLoad), kLoaded);
    const qint64 firstPid = host->pid(kProgId);
    ASSERT_GT(firstPid, 0);

    EXPECT_EQ(host->send(kUnload), kUnloaded);
    EXPECT_EQ(host->menu(), QStringList{kManagerRow});
    // Unloaded means the add-in's process has ended.
    EXPECT_FALSE(processRuns(firstPid));

    EXPECT_EQ(host->send(kLoad), kLoaded);
    const qint64 secondPid = host->pid(kProgId);
    EXPECT_GT(secondPid, 0);
    EXPECT_NE(secondPid, firstPid);
    EXPECT_EQ(host->menu(), menuWithPrograms({}));
    EXPECT_EQ(host->send(kUnload), kUnloaded);
    EXPECT_EQ(host->menu(), QStringList{kManagerRow});
    EXPECT_EQ(host->takeMessages(), QStringList());
}

// Programmatic names match without regard to case in every command, also for an add-in loaded
// again under another spelling of its name.
TEST_F(ScriptSessionTest, NamesMatchWithoutRegardToCaseAfterAReloadToo)
{
    const QString lower = kProgId.toLower();
    const QString upper = kProgId.toUpper();
    startHost();
    ASSERT_EQ(host->send(kLoad), kLoaded);
    ASSERT_EQ(host->send(kUnload), kUnloaded);
    // Loaded under another spelling than the first time. Result lines repeat the name as the
    // command gave it, so the lower-case form is expected back.
    ASSERT_EQ(host->send(QStringLiteral("load ") + lower), QStringLiteral("loaded ") + lower);

    // All three spellings must find the one loaded add-in: a call reaches it, its process id is
    // given, and a load is refused as a duplicate, with the name as typed in the refusal.
    for (const QString &name : {kProgId, upper, lower}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(host->send(QStringLiteral("call %1 AfterClick").arg(name)),
                  QStringLiteral("called AfterClick"));
        EXPECT_GT(host->pid(name), 0);
        EXPECT_EQ(host->send(QStringLiteral("load ") + name),
                  QStringLiteral("error: %1 is already loaded").arg(name));
    }
    EXPECT_EQ(host->send(QStringLiteral("unload ") + upper), QStringLiteral("unloaded ") + upper);
    EXPECT_EQ(host->menu(), QStringList{kManagerRow});
    EXPECT_EQ(host->takeMessages(), QStringList());
}

TEST_F(ScriptSessionTest, TheEndOfInputUnloadsEverythingAndExitsCleanly)
{
    // Both ways to end a session are tried: the quit command followed by the end of input, and the
    // end of input alone. Either must take the add-in's process with it.
    for (const bool sayQuit : {true, false}) {
        SCOPED_TRACE(sayQuit ? "quit" : "end of input");
        startHost();
        ASSERT_EQ(host->send(kLoad), kLoaded);
        const qint64 pid = host->pid(kProgId);
        ASSERT_GT(pid, 0);

        // Since quit prints no result line, send() would wait for one in vain until its time ran
        // out.
        if (sayQuit)
            host->sendOnly(QStringLiteral("quit"));
        EXPECT_EQ(host->closeAndWait(), 0);
        EXPECT_FALSE(processRuns(pid));
        host.reset();
    }
}

// A whole script session: input given at once, then its end. The output lines, split into
// result lines and messages (without "message: "), and whether the host exited with status 0.
struct ScriptRun
{
    QStringList results;
    QStringList messages;
    // Stays false when the host could not be started, as runScript() then returns early, so a test
    // that checks it fails.
    bool exitedCleanly = false;
    QString errorOutput;
};

// Writes all commands without waiting for answers and closes the input straight away, so the end
// of input may already be there while the host is still at work on a command. HostSession::send(),
// by contrast, waits for each answer.
ScriptRun runScript(const QByteArray &input)
{
    QProcess session;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these two variables the host finds no X11 or Wayland display, so a run does not
    // depend on the desktop it is started from.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    session.setProcessEnvironment(environment);
    session.start(builtProgram(QStringLiteral("addin-host")), {QStringLiteral("--script")});
    ScriptRun run;
    if (!session.waitForStarted(20000))
        return run;
    session.write(input);
    // QProcess closes the channel only once everything written has gone out, so the input is not
    // cut short.
    session.closeWriteChannel();
    if (!session.waitForFinished(60000)) {
        session.kill();
        session.waitForFinished();
        run.errorOutput = QStringLiteral("(the host did not end at the end of input)\n");
    }
    const QString prefix = QStringLiteral("message: ");
    // The output is read after the end and split into two lists: each keeps its own order, but how
    // messages and results were mixed is lost. Empty lines are dropped.
    for (const QString &line :
         QString::fromLocal8Bit(session.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(prefix))
            run.messages.append(line.mid(prefix.size()));
        else
            run.results.append(line);
    }
    run.exitedCleanly = session.exitStatus() == QProcess::NormalExit && session.exitCode() == 0;
    run.errorOutput += QString::fromLocal8Bit(session.readAllStandardError());
    return run;
}

TEST_F(ScriptSessionTest, ALastCommandWithoutALineEndIsRunToo)
{
    // Two commands, but only the first has a line end; the menu rows among the results prove that
    // the second was run when the input ended.
    const ScriptRun run = runScript((kLoad + QStringLiteral("\nmenu")).toLocal8Bit());

    EXPECT_EQ(run.results, QStringList{kLoaded} + menuWithPrograms({})) << run.errorOutput;
    EXPECT_EQ(run.messages, QStringList());
    EXPECT_TRUE(run.exitedCleanly);
}

const QString kBadAddIn = QStringLiteral("QuelvarTest.BadAddIn");
const QString kBadAddInDescription = QStringLiteral("An add-in that ends badly");
// What the host's messages call it: its record's description, as the Add-In Manager shows it.
const QString kBadAddInCaption = u'"' + kBadAddInDescription + u'"';

// Registers the add-in that ends as QUELVAR_TEST_ADDIN_END says (badaddin.cpp).
void registerBadAddIn()
{
    automation::registerClass({kBadAddIn,
                               QStringLiteral(QUELVAR_TEST_BADADDIN_CLASSID),
                               QStringLiteral("{5E1F0C2A-7B3D-4E6F-9A81-0C2D3E4F5A6C}"),
                               kBadAddInDescription,
                               QStringLiteral(QUELVAR_TEST_BADADDIN)});
}

TEST_F(ScriptSessionTest, AnAddInProcessThatEndsBadlyIsReportedOnceWithHowItEnded)
{
    registerBadAddIn();
    const QString &badAddIn = kBadAddIn;
    const QString load = QStringLiteral("load ") + badAddIn;
    const QString unload = QStringLiteral("unload ") + badAddIn;
    const QString end = QStringLiteral("call %1 End").arg(badAddIn);
    const QString loaded = QStringLiteral("loaded ") + badAddIn;
    const QString unloaded = QStringLiteral("unloaded ") + badAddIn;
    // How it ended, once, in words without brackets inside brackets.
    const QString segv = QStringLiteral(": Segmentation fault (signal 11)");
    const QString status3 = QStringLiteral(": exit status 3");

    struct Case
    {
        const char *what;
        const char *end; // QUELVAR_TEST_ADDIN_END: how DisconnectAddIn or End ends the add-in
        QStringList commands;
        QStringList results; // the start of each result line
        QString how;         // in the one message; none when empty
    };
    const Case cases[] = {
        {"unload, signal", "signal 11", {load, unload}, {loaded, unloaded}, segv},
        {"unload, status", "exit 3", {load, unload}, {loaded, unloaded}, status3},
        {"unload, clean", "", {load, unload}, {loaded, unloaded}, {}},
        {"host closing, signal", "signal 11", {load}, {loaded}, segv},
        {"host closing, status", "exit 3", {load}, {loaded}, status3},
        {"while loaded, status",
         "exit 3",
         {load, end},
         {loaded, QStringLiteral("error: ")},
         status3},
        // The session ends while the process that died is not reaped yet.
        {"while loaded, reaped after the end of input",
         "exit 3 late",
         {load, end},
         {loaded, QStringLiteral("error: ")},
         status3},
        // The process is reaped while its link is still open: how it ended is known by the time
        // the host closes the link and hears of its end.
        {"while loaded, the link held open past the process's end",
         "signal 11 held",
         {load, end},
         {loaded, QStringLiteral("error: ")},
         segv},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("QUELVAR_TEST_ADDIN_END", c.end);
        const ScriptRun run = runScript((c.commands.join(u'\n') + u'\n').toLocal8Bit());

        QStringList starts;
        for (qsizetype i = 0; i < run.results.size(); ++i)
            starts.append(run.results.at(i).left(c.results.value(i, run.results.at(i)).size()));
        EXPECT_EQ(starts, c.results) << run.errorOutput.toStdString();
        EXPECT_EQ(run.messages.size(), c.how.isEmpty() ? 0 : 1)
            << run.messages.join(u'|').toStdString();
        for (const QString &message : run.messages) {
            EXPECT_TRUE(message.contains(kBadAddInCaption)) << message;
            EXPECT_TRUE(message.contains(c.how)) << message;
            EXPECT_FALSE(message.contains(badAddIn)) << message;
        }
        EXPECT_TRUE(run.exitedCleanly) << run.errorOutput.toStdString();
    }
    qunsetenv("QUELVAR_TEST_ADDIN_END");
}

// The link of an add-in went while its process goes on: it cannot be loaded again beside that
// process, and the end of input, coming only once the host knows the add-in is gone, still waits
// for the report of its death (given without how it ended once the process has had its time), so
// the session tells of it.
TEST_F(ScriptSessionTest, TheEndOfInputWaitsForTheReportOfAnAddInWhoseLinkWentFirst)
{
    registerBadAddIn();
    qputenv("QUELVAR_TEST_ADDIN_END", "signal 11 stays");
    startHost();
    qunsetenv("QUELVAR_TEST_ADDIN_END");
    ASSERT_EQ(host->send(QStringLiteral("load ") + kBadAddIn),
              QStringLiteral("loaded ") + kBadAddIn);
    ASSERT_GT(host->pid(kBadAddIn), 0);

    EXPECT_TRUE(host->send(QStringLiteral("call %1 End").arg(kBadAddIn)).startsWith("error: "));
    const QDeadlineTimer patience(kPatienceMs);
    while (host->send(QStringLiteral("pid ") + kBadAddIn).startsWith(QStringLiteral("pid ")))
        ASSERT_FALSE(patience.hasExpired()) << "the host did not see the link go";
    ASSERT_EQ(host->takeMessages(), QStringList());
    // Its process still runs: a second one may not start beside it.
    EXPECT_EQ(host->send(QStringLiteral("load ") + kBadAddIn),
              QStringLiteral("error: The add-in %1 is still being unloaded; it can be loaded again "
                             "once its process has ended.")
                  .arg(kBadAddIn));

    EXPECT_EQ(host->closeAndWait(), 0);
    EXPECT_EQ(host->takeMessages(),
              QStringList{QStringLiteral("The add-in %1 has ended unexpectedly; its menu entries "
                                         "were removed.")
                              .arg(kBadAddInCaption)});
}

// A stopped add-in answers nothing: whatever the host waits for, the call is given up with one
// message naming it, its process is ended and its submenu goes, and the host goes on (or ends).
TEST_F(ScriptSessionTest, AStoppedAddInIsGivenUpWithAMessageAndItsSubmenuGoes)
{
    const QString notAnswering
        = QStringLiteral("The add-in \"%1\" did not answer within 5 seconds; it was ended and its "
                         "menu entries were removed.")
              .arg(QLatin1String(kQuelvarDescription));
    struct Case
    {
        const char *what;
        QString command; // sent while the add-in is stopped; none: the input ends
        QString resultStart;
    };
    const Case cases[] = {
        {"unload", kUnload, kUnloaded},
        {"call", QStringLiteral("call %1 AfterClick").arg(kProgId), QStringLiteral("error: ")},
        {"click", QStringLiteral("click 2.1"), QStringLiteral("error: ")},
        {"end of input", QString(), QString()},
    };
    // The give-up comes 5 s after the call; six times that is a bound a busy machine keeps, and
    // a give-up much later than it should come fails here rather than at ctest's limit. Only the
    // wait for the give-up has it: starting and loading keep the session's patience.
    constexpr int kGiveUpBoundMs = 30'000;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startHost();
        ASSERT_EQ(host->send(kLoad), kLoaded);
        const qint64 pid = host->pid(kProgId);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
        host->setReplyTimeout(kGiveUpBoundMs);

        if (c.command.isEmpty()) {
            ASSERT_EQ(host->closeAndWait(), 0) << "not given up within the bound";
            EXPECT_EQ(host->takeMessages(), QStringList{notAnswering});
        } else {
            const QString result = host->send(c.command);
            ASSERT_FALSE(result.isEmpty()) << "not given up within the bound";
            EXPECT_TRUE(result.startsWith(c.resultStart)) << result;
            EXPECT_EQ(host->takeMessages(), QStringList{notAnswering});
            host->setReplyTimeout(test::kPatienceMs);
            EXPECT_EQ(host->menu(), QStringList{kManagerRow});
            // Ended, so a new load gets a process of its own, and the only one.
            EXPECT_EQ(host->send(kLoad), kLoaded);
            EXPECT_NE(host->pid(kProgId), pid);
            EXPECT_EQ(host->menu(), menuWithPrograms({}));
        }
        EXPECT_FALSE(processRuns(pid));
        host.reset();
    }
}

// An add-in that takes long to answer a call but keeps its event loop running, as one whose
// message box waits for its user, is not given up.
TEST_F(ScriptSessionTest, AnAddInThatWaitsButStillRunsItsEventLoopIsNotGivenUp)
{
    registerBadAddIn();
    startHost();
    ASSERT_EQ(host->send(QStringLiteral("load ") + kBadAddIn),
              QStringLiteral("loaded ") + kBadAddIn);

    EXPECT_EQ(host->send(QStringLiteral("call %1 WaitForUser").arg(kBadAddIn)),
              QStringLiteral("called WaitForUser"));
    EXPECT_EQ(host->takeMessages(), QStringList());
    EXPECT_EQ(host->send(QStringLiteral("unload ") + kBadAddIn),
              QStringLiteral("unloaded ") + kBadAddIn);
}

// An add-in that keeps calling the host while the host's call into it waits is busy, not hung,
// however long it takes: 60 calls 50 ms apart under a watch of one second.
TEST_F(ScriptSessionTest, AnAddInBusyCallingTheHostIsNotGivenUp)
{
    registerBadAddIn();
    const ScopedVariable watch(automation::kAnswerTimeoutVariable, QByteArray("1000"));
    startHost();
    ASSERT_EQ(host->send(QStringLiteral("load ") + kBadAddIn),
              QStringLiteral("loaded ") + kBadAddIn);

    EXPECT_EQ(host->send(QStringLiteral("call %1 CallHostBusily").arg(kBadAddIn)),
              QStringLiteral("called CallHostBusily"));
    EXPECT_EQ(host->takeMessages(), QStringList());
    EXPECT_EQ(host->send(QStringLiteral("unload ") + kBadAddIn),
              QStringLiteral("unloaded ") + kBadAddIn);
}

TEST_F(ScriptSessionTest, AnAddInKilledInTheMiddleLosesItsSubmenuAndIsReportedOnce)
{
    startHost();
    ASSERT_EQ(host->send(kLoad), kLoaded);
    const qint64 pid = host->pid(kProgId);
    ASSERT_GT(pid, 0);

    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);

    ASSERT_TRUE(host->waitForMessage());
    EXPECT_EQ(host->menu(), QStringList{kManagerRow});
    const QStringList messages = host->takeMessages();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(
        messages.first(),
        QStringLiteral("The add-in \"%1\" has ended unexpectedly: %2 (signal 9). Its menu "
                       "entries were removed.")
            .arg(QLatin1String(kQuelvarDescription), QString::fromLocal8Bit(::strsignal(SIGKILL))));

    // The host goes on: the add-in is no longer loaded, and loads again.
    EXPECT_TRUE(host->send(kUnload).startsWith(QStringLiteral("error: ")));
    EXPECT_EQ(host->send(kLoad), kLoaded);
    EXPECT_EQ(host->menu(), menuWithPrograms({}));
    EXPECT_EQ(host->takeMessages(), QStringList());
}

TEST_F(ScriptSessionTest, AnUnknownNameOrCommandIsAClearErrorAndTheSessionGoesOn)
{
    startHost();

    const QString unknownAddIn = host->send(QStringLiteral("load No.SuchClass"));
    EXPECT_TRUE(unknownAddIn.startsWith(QStringLiteral("error: "))) << unknownAddIn;
    EXPECT_TRUE(unknownAddIn.contains(QStringLiteral("No.SuchClass"))) << unknownAddIn;
    EXPECT_EQ(host->send(QStringLiteral("frobnicate 1 2")),
              QStringLiteral("error: unknown command: frobnicate 1 2"));
    EXPECT_EQ(host->send(QStringLiteral("unload No.SuchClass")).left(7), QStringLiteral("error: "));
    // Every command given too few or too many words says how it is written.
    const std::pair<const char *, const char *> wrongCounts[] = {
        {"load", "load PROGID"},
        {"load a b", "load PROGID"},
        {"menu all", "menu"},
        {"addins now", "addins"},
        {"click", "click POSITION"},
        {"click 2 1", "click POSITION"},
        {"call Quelvar.QuelvarClass", "call PROGID OPERATION"},
        {"unload", "unload PROGID"},
        {"pid a b", "pid PROGID"},
        {"quit now", "quit"},
    };
    for (const auto &[command, form] : wrongCounts)
        EXPECT_EQ(host->send(QLatin1String(command)), QStringLiteral("error: usage: ") + form);

    EXPECT_EQ(host->menu(), QStringList{kManagerRow});
    EXPECT_EQ(host->send(kLoad), kLoaded);
    EXPECT_EQ(host->send(kLoad).left(7), QStringLiteral("error: "));
    EXPECT_EQ(host->menu(), menuWithPrograms({}));
    EXPECT_EQ(host->takeMessages(), QStringList());
}

TEST_F(ScriptSessionTest, AnEntryOfOneInTheHostIniIsLoadedAtStartUpAndZeroIsNot)
{
    const QString hostIni = QDir(windowsFolder()).filePath(QStringLiteral("VB.INI"));
    for (const char *value : {"1", "0"}) {
        SCOPED_TRACE(value);
        // WriteOnly empties the file first, so whatever a run of quelvar wrote there is replaced
        // and the value below is the only entry.
        QFile file(hostIni);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[Add-Ins32]\nQuelvar.QuelvarClass=") + value + '\n');
        // Closed before the host starts, as the text might otherwise still sit in the buffer when
        // the host reads the file.
        file.close();

        startHost();
        // The first command after the start already has to see the submenu, so the start-up load
        // must be done before the host answers commands.
        EXPECT_EQ(host->menu(), value[0] == '1' ? menuWithPrograms({}) : QStringList{kManagerRow});
        EXPECT_EQ(host->takeMessages(), QStringList());
        EXPECT_EQ(host->closeAndWait(), 0);
        host.reset();
    }
}

TEST_F(ScriptSessionTest, LoadOnTheCommandLineLoadsAtStartUp)
{
    // No load command is sent in this test, so the submenu can come only from the command line.
    startHost({QStringLiteral("--load"), kProgId});
    EXPECT_EQ(host->menu(), menuWithPrograms({}));
    EXPECT_EQ(host->takeMessages(), QStringList());
}

} // namespace
} // namespace quelvar::test
