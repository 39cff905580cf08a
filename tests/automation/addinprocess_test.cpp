// The whole path across processes with the real build/quelvar: created by its programmatic name,
// connected to a host model on real menus, clicked, rebuilt by name, disconnected and gone; the
// host dropping the link, the add-in dying, a second connection, errors coming back.

#include "addin/registration.h"
#include "automation/addinconnection.h"
#include "automation/answerwatch.h"
#include "automation/classregistry.h"
#include "automation/protocol.h"
#include "files/settings.h"
#include "hostmodel/hostmodel.h"
#include "store/programstore.h"
#include "support/isolation.h"
#include "support/otheruser.h"
#include "support/patience.h"
#include "support/recorder.h"
#include "support/scopedvariable.h"
#include "support/waitforcompletion.h"

#include <QAction>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

#include <cerrno>
#include <cstring>

#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quelvar;
using automation::AddInConnection;
using automation::Outcome;
using platform::Error;

namespace {

const QString kProgId = QString::fromLatin1(addin::kProgId);
// The leading number is the row's position as describeMenu writes it. Lines of a submenu get
// theirs after a dot, as in "2.1", and click() takes the same form.
const QString kManagerLine = QStringLiteral("1 &Add-In Manager...");

// The build directory comes from a macro that has to be a string literal, since it is joined with
// "/quelvar" at compile time.
QString quelvarPath()
{
    return QStringLiteral(QUELVAR_BUILD_DIR "/quelvar");
}

// Plays the host's side: a menu with one entry of the host's own, the model on top of it and the
// connection that starts the add-in's process. The helpers turn the asynchronous calls into
// blocking ones. An empty Outcome means success, so ASSERT_FALSE(create()) reads as "no error".
class AddInProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A user's start registers the class and ends at once.
        QProcess userStart;
        userStart.start(quelvarPath(), {});
        ASSERT_TRUE(userStart.waitForFinished(test::kPatienceMs)) << "build/quelvar did not end";
        // Checked before the exit code, which means something only when the process ended normally
        // and did not crash.
        ASSERT_EQ(userStart.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(userStart.exitCode(), 0);

        // An entry that is not the add-in's, so each later look at the menu also shows that
        // removing the add-in's entries left it alone.
        addInMenu.addAction(QStringLiteral("&Add-In Manager..."));
        application = std::make_shared<hostmodel::ModelApplication>(&addInMenu);
        errorFile = QDir(test::scratchFolder()).filePath(QStringLiteral("addin-stderr.txt"));
        connection = std::make_unique<AddInConnection>();
        // Set before create() starts the process. Without a display the add-in writes its message
        // boxes to standard error, and the file is where messages() and errorOutput() find them.
        connection->setHeadless(true);
        connection->setStandardErrorFile(errorFile);
    }

    void TearDown() override
    {
        // The id has to be read before the connection is destroyed. The test for a positive value
        // matters too: kill() with 0 signals the test's own process group, and with -1 every
        // process it may reach.
        const qint64 pid = connection->processId();
        connection.reset();
        if (pid > 0)
            ::kill(pid_t(pid), SIGKILL); // never leave one behind, whatever failed
    }

    Outcome create(const QString &progId = kProgId)
    {
        return test::waitForCompletion(
            [&](automation::Completion done) { connection->create(progId, done); });
    }
    Outcome connectAddIn()
    {
        return test::waitForCompletion(
            [&](automation::Completion done) { connection->connectAddIn(application, done); });
    }
    // Calls by name and without arguments. That suits RemoveMenuItems and AddMenuItems, while
    // DisconnectAddIn, which takes one, is refused when called this way.
    Outcome call(const QString &operation)
    {
        return test::waitForCompletion(
            [&](automation::Completion done) { connection->call(operation, done); });
    }
    Outcome disconnectAddIn()
    {
        return test::waitForCompletion(
            [&](automation::Completion done) { connection->disconnectAddIn(0, done); });
    }

    // Clicks the line at position and waits for its handlers' answers; gives their errors.
    QList<Error> click(const QString &position)
    {
        QAction *line = hostmodel::actionAt(&addInMenu, position);
        // A wrong position comes back as an error in the list, so the test fails with a readable
        // text and not on a null action.
        if (!line)
            return {Error(-1, QStringLiteral("no line at ") + position)};
        // Shared with the callback and not a plain local, because an answer may arrive after the
        // waiting was given up and this function has returned.
        auto errors = std::make_shared<QList<Error>>();
        const Outcome outcome = test::waitForCompletion([&](automation::Completion done) {
            hostmodel::clickLine(line, [errors, done](const QList<Error> &result) {
                *errors = result;
                // The handlers' errors travel in the list, so the wait itself is always completed
                // as a success. An outcome with an error can then come only from the waiting.
                done(std::nullopt);
            });
        });
        if (outcome)
            return {*outcome};
        return *errors;
    }

    QStringList menuRows() const { return hostmodel::describeMenu(&addInMenu); }

    // Everything the add-in wrote to its standard error.
    QString errorOutput() const
    {
        QFile file(errorFile);
        // A file that cannot be opened reads as empty text, the same as an add-in that wrote
        // nothing.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The add-in's message boxes, as it wrote them without a display.
    QStringList messages() const
    {
        QStringList found;
        for (const QString &line : errorOutput().split(u'\n')) {
            // The prefix is nine characters long, hence mid(9). Other lines, such as warnings, are
            // left out here but still show up in errorOutput().
            if (line.startsWith(QLatin1String("message: ")))
                found.append(line.mid(9));
        }
        return found;
    }

    // Waits with the event loop running, so the end of the process and the signals that follow
    // from it are handled meanwhile. It returns as soon as the process is gone and false once the
    // patience runs out.
    bool processGone() const
    {
        return QTest::qWaitFor([&] { return !connection->isProcessRunning(); }, test::kPatienceMs);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // model, which holds a pointer to the menu, goes before it.
    QMenu addInMenu{QStringLiteral("&Add-Ins")};
    std::shared_ptr<hostmodel::ModelApplication> application;
    QString errorFile;
    std::unique_ptr<AddInConnection> connection;
};

TEST_F(AddInProcessTest, AStartByHandRegistersTheClassAndAStartByAHostWritesNothing)
{
    const auto record = automation::findClass(QStringLiteral("quelvar.QUELVARCLASS"));
    ASSERT_TRUE(record);
    EXPECT_EQ(*record,
              (automation::ClassRecord{kProgId,
                                       QString::fromLatin1(addin::kClassId),
                                       QString::fromLatin1(addin::kInterfaceId),
                                       "Quelvar - A Launcher Utility Add-In for VB4",
                                       QFileInfo(quelvarPath()).canonicalFilePath()}));

    // A stale record (the executable moved away) cannot be created, and names its file.
    const QString recordFile = automation::classRegistryFolder() + "/Quelvar.QuelvarClass.ini";
    automation::registerClass(
        {kProgId, record->classId, record->interfaceId, record->description, "/gone/quelvar"});
    const Outcome stale = create();
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->number(), automation::CannotCreateObject);
    EXPECT_TRUE(stale->description().contains("/gone/quelvar"))
        << stale->description().toStdString();
    EXPECT_TRUE(stale->description().contains(recordFile)) << stale->description().toStdString();
    // The next start by hand puts it right.
    ASSERT_EQ(QProcess::execute(quelvarPath(), {}), 0);
    EXPECT_EQ(automation::findClass(kProgId)->executable, record->executable);

    // Served from an installed record alone, the add-in leaves the user's folder as it was: a
    // record written there would name this program for good, also once its install is gone.
    const QString installed = test::scratchFolder() + "/installed/share";
    ASSERT_TRUE(QDir().mkpath(installed + "/quelvar/classes"));
    ASSERT_TRUE(QFile::rename(recordFile, installed + "/quelvar/classes/Quelvar.QuelvarClass.ini"));
    test::ScopedVariable dataDirs("XDG_DATA_DIRS", QFile::encodeName(installed));
    connection = std::make_unique<AddInConnection>();
    connection->setHeadless(true);
    ASSERT_EQ(create(), std::nullopt);
    EXPECT_EQ(connection->staleRecordsMessage(), QString());
    ASSERT_EQ(connectAddIn(), std::nullopt);
    ASSERT_EQ(disconnectAddIn(), std::nullopt);
    connection->release();
    ASSERT_TRUE(processGone());
    EXPECT_FALSE(QFileInfo::exists(recordFile));
}

TEST_F(AddInProcessTest, WholePathCreateConnectClickRebuildDisconnectEnd)
{
    // The quotes keep "two words" together, so the program has to be started with two arguments
    // and not three.
    store::saveProgram({QStringLiteral("&Recorder"), test::recorderPath() + " one \"two words\""});
    const QString record = test::armRecorder();
    // Both spies are in place before the process starts, so that neither signal can be missed.
    QSignalSpy died(connection.get(), &AddInConnection::died);
    QSignalSpy ended(connection.get(), &AddInConnection::ended);

    ASSERT_FALSE(create());
    EXPECT_EQ(connection->state(), AddInConnection::State::Ready);
    const qint64 pid = connection->processId();
    EXPECT_GT(pid, 0);
    ASSERT_FALSE(connectAddIn());
    EXPECT_EQ(menuRows(),
              QStringList({kManagerLine,
                           "2 Quelvar",
                           "2.1 &Recorder",
                           "2.2 <&Quelvar Maintenance...>",
                           "2.3 <&About Quelvar...>"}));

    EXPECT_TRUE(click("2.1").isEmpty());
    // The program is started by the add-in's process, so the test cannot wait for it directly. It
    // waits for the record the program leaves.
    const auto started = test::waitForRecord(record);
    ASSERT_TRUE(started);
    EXPECT_EQ(started->arguments, QStringList({"one", "two words"}));
    EXPECT_FALSE(started->addinAddressSeen);

    // The store changed behind the add-in's back; a rebuild by name shows the new list.
    store::deleteProgram(QStringLiteral("&Recorder"));
    store::saveProgram({QStringLiteral("&Editor"), QStringLiteral("/bin/true")});
    store::saveProgram({QStringLiteral("&Shell"), QStringLiteral("/bin/true")});
    EXPECT_FALSE(call(QStringLiteral("RemoveMenuItems")));
    // RemoveMenuItems takes the lines but keeps the submenu itself, which the next AddMenuItems
    // fills again.
    EXPECT_EQ(menuRows(), QStringList({kManagerLine, "2 Quelvar"}));
    EXPECT_FALSE(call(QStringLiteral("AddMenuItems")));
    EXPECT_EQ(menuRows(),
              QStringList({kManagerLine,
                           "2 Quelvar",
                           "2.1 &Editor",
                           "2.2 &Shell",
                           "2.3 <&Quelvar Maintenance...>",
                           "2.4 <&About Quelvar...>"}));

    EXPECT_FALSE(disconnectAddIn());
    EXPECT_EQ(menuRows(), QStringList({kManagerLine}));

    connection->release();
    EXPECT_TRUE(processGone());
    // Signal 0 sends nothing and just asks whether the process exists. A process that ended but
    // was not yet waited for would still count as existing, so -1 shows that it was collected as
    // well.
    EXPECT_EQ(::kill(pid_t(pid), 0), -1);
    ASSERT_EQ(ended.size(), 1);
    // The signal carries the number of entries the host had to remove itself.
    EXPECT_EQ(ended.at(0).at(0).toInt(), 0); // it had taken everything away itself
    EXPECT_TRUE(died.isEmpty());
    // Not a message box, nor a warning or a sanitizer's report.
    EXPECT_EQ(errorOutput(), QString());
}

TEST_F(AddInProcessTest, UnloadDisconnectsReleasesAndCompletesWhenTheProcessEnded)
{
    ASSERT_FALSE(create());
    ASSERT_FALSE(connectAddIn());
    EXPECT_FALSE(
        test::waitForCompletion([&](automation::Completion done) { connection->unload(done); }));
    // Asked without waiting, because the completion of unload() must not come before the process
    // has ended.
    EXPECT_FALSE(connection->isProcessRunning());
    EXPECT_EQ(menuRows(), QStringList({kManagerLine}));
    EXPECT_EQ(errorOutput(), QString());
}

TEST_F(AddInProcessTest, TheHostDroppingTheLinkEndsTheAddInAndTakesAwayWhatItLeft)
{
    QSignalSpy ended(connection.get(), &AddInConnection::ended);
    ASSERT_FALSE(create());
    ASSERT_FALSE(connectAddIn());
    // The manager's row, the submenu and its two fixed lines: the store is empty here.
    ASSERT_EQ(menuRows().size(), 4);

    connection->release(); // without DisconnectAddIn
    EXPECT_TRUE(processGone());
    EXPECT_EQ(menuRows(), QStringList({kManagerLine}));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 3); // the submenu and its two lines
    EXPECT_EQ(errorOutput(), QString());     // it exited cleanly, though it still held host objects
}

// SIGKILL gives the add-in no chance to clean up, so the host's side has to notice the lost
// process and remove the entries by itself.
TEST_F(AddInProcessTest, AnAddInThatDiesHasItsEntriesRemovedAndIsReportedOnce)
{
    QSignalSpy died(connection.get(), &AddInConnection::died);
    ASSERT_FALSE(create());
    ASSERT_FALSE(connectAddIn());
    ASSERT_EQ(::kill(pid_t(connection->processId()), SIGKILL), 0);

    // Waits for the signal and not for the process to end, since the menu is expected to be
    // cleared by the time died is emitted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !died.isEmpty(); }, test::kPatienceMs));
    EXPECT_EQ(menuRows(), QStringList({kManagerLine}));
    EXPECT_EQ(connection->state(), AddInConnection::State::Ended);
    // A call after the end has to complete with an error. If it never completed, the caller would
    // wait for an answer nobody can give.
    const Outcome after = call(QStringLiteral("AddMenuItems"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->number(), automation::AutomationFailure);
    // A second report would arrive through the event loop, so it gets a moment to do so before the
    // count is taken.
    QTest::qWait(100);
    EXPECT_EQ(died.size(), 1);
}

// While a call waits for an add-in that does not answer (stopped here), the host hears once that
// it waits long, and once that it waits no more when the answer comes.
TEST_F(AddInProcessTest, ALongWaitForAnAnswerIsToldOnceAndItsEndToo)
{
    QSignalSpy waiting(connection.get(), &AddInConnection::waitingLong);
    ASSERT_FALSE(create());
    ASSERT_FALSE(connectAddIn());
    // Its start may have taken long on a busy machine; what counts is what follows.
    ASSERT_TRUE(waiting.isEmpty() || waiting.last().first().toBool() == false);
    waiting.clear();

    const pid_t pid = pid_t(connection->processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });
    std::optional<Outcome> outcome;
    connection->call(QStringLiteral("AddMenuItems"),
                     [&](const Outcome &result) { outcome = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !waiting.isEmpty(); }, test::kPatienceMs));
    EXPECT_EQ(waiting.size(), 1);
    EXPECT_TRUE(waiting.first().first().toBool());
    EXPECT_FALSE(outcome) << "answered while stopped";

    resume.dismiss();
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, test::kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiting.size() == 2; }, test::kPatienceMs));
    EXPECT_FALSE(waiting.last().first().toBool());
    EXPECT_EQ(*outcome, std::nullopt);
}

TEST_F(AddInProcessTest, TheHostListensInAPrivateFolderAndRefusesASecondConnection)
{
    ASSERT_FALSE(create());
    // unix:path=FOLDER/dbus-...,guid=...
    const QString socket = connection->address().section(u',', 0, 0).section(u'=', 1);
    const QFileInfo folder(QFileInfo(socket).absolutePath());
    ASSERT_TRUE(folder.isDir()) << socket.toStdString();
    EXPECT_TRUE(
        folder.absoluteFilePath().startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + '/'));
    // Qt reports the current user's rights in bits of their own beside the owner's. With those
    // masked out, what remains must be the owner's three bits exactly, so any right for the group
    // or for others fails the test.
    EXPECT_EQ(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QDBusConnection second = QDBusConnection::connectToPeer(connection->address(), "second");
    EXPECT_FALSE(second.isConnected());
    // Qt keeps a connection under its name even if it failed, so the name is given back here.
    QDBusConnection::disconnectFromPeer("second");
    // The add-in's link is untouched.
    EXPECT_FALSE(connectAddIn());
}

// A peer that reaches the listening socket before the add-in and only begins to authenticate
// (AUTH EXTERNAL, then it closes) takes nobody's place: the host goes on listening, and the add-in
// that connects after it is the one loaded.
TEST_F(AddInProcessTest, APeerThatOnlyBeginsToAuthenticateLeavesTheHostListening)
{
    // The add-in, held back until the peer is done.
    const QString go = QDir(test::scratchFolder()).filePath(QStringLiteral("go"));
    const QString heldBack = QDir(test::scratchFolder()).filePath(QStringLiteral("held-back"));
    {
        QFile script(heldBack);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nwhile [ ! -e '" + QFile::encodeName(go)
                     + "' ]; do sleep 0.02; done\nexec '" + QFile::encodeName(quelvarPath())
                     + "' \"$@\"\n");
    }
    ASSERT_TRUE(QFile::setPermissions(heldBack, QFile::permissions(heldBack) | QFile::ExeOwner));
    automation::registerClass({QStringLiteral("HeldBack.Quelvar"),
                               QString::fromLatin1(addin::kClassId),
                               QString::fromLatin1(addin::kInterfaceId),
                               QString(),
                               heldBack});

    bool created = false;
    Outcome outcome;
    connection->create(QStringLiteral("HeldBack.Quelvar"), [&](const Outcome &result) {
        outcome = result;
        created = true;
    });
    const QByteArray socketPath
        = QFile::encodeName(connection->address().section(u',', 0, 0).section(u'=', 1));
    const int peer = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(peer, 0);
    const auto closePeer = qScopeGuard([peer] { ::close(peer); });
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(::connect(peer, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0)
        << std::strerror(errno);
    const QByteArray auth
        = QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(geteuid()).toHex() + "\r\n";
    ASSERT_EQ(::write(peer, auth.constData(), size_t(auth.size())), auth.size());
    // The host's D-Bus answers from its own thread: the connection is made and being
    // authenticated when the answer is there.
    QByteArray answer;
    char byte = 0;
    while (!answer.endsWith("\r\n") && ::read(peer, &byte, 1) == 1)
        answer.append(byte);
    EXPECT_TRUE(answer.startsWith("OK ")) << answer.constData();
    ::shutdown(peer, SHUT_RDWR);

    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] { return created; }, test::kPatienceMs));
    ASSERT_FALSE(outcome) << outcome->description().toStdString();
    EXPECT_FALSE(connectAddIn());
    EXPECT_EQ(hostmodel::describeMenu(&addInMenu).value(1), QStringLiteral("2 Quelvar"));
}

struct UnsafeRuntimeCase
{
    const char *name;
    // Chooses who makes the runtime folder: this user with rights for everyone, or another user
    // whose ownership alone has to rule it out.
    bool needsOtherUser;
};

class AddInListeningFolder :
    public AddInProcessTest,
    public testing::WithParamInterface<UnsafeRuntimeCase>
{
};

// A runtime folder that others may enter, or that is someone else's, is passed over for the
// temporary folder's, as Qt passes it over: there another user could rename the listening folder
// and put one of their own in its place, or listen in it themselves.
TEST_P(AddInListeningFolder, IsNotInARuntimeFolderThatIsNotThisUsersAlone)
{
    const QString unsafe = QDir(test::scratchFolder()).filePath(QStringLiteral("runtime"));
    if (GetParam().needsOtherUser) {
        QString why;
        // Acting as another user is not possible everywhere. The case is then skipped with the
        // reason and not counted as failed.
        if (!test::otherUser(&why))
            GTEST_SKIP() << qPrintable(why);
        // The other user needs the right to create a folder here, and the right to pass through
        // the parent folder to get here, hence 0777 on the one and 0711 on the other.
        ASSERT_EQ(::chmod(QFile::encodeName(test::scratchFolder()).constData(), 0777), 0);
        ASSERT_EQ(
            ::chmod(QFile::encodeName(QFileInfo(test::scratchFolder()).absolutePath()).constData(),
                    0711),
            0);
        ASSERT_EQ(test::runAsOtherUser({QStringLiteral("/bin/mkdir"), unsafe}, {}), 0);
        struct stat info = {};
        // Checks the setup: if the folder belonged to this user after all, the test would pass or
        // fail for the wrong reason.
        ASSERT_EQ(::stat(QFile::encodeName(unsafe).constData(), &info), 0);
        ASSERT_EQ(info.st_uid, test::otherUser()->uid);
    } else {
        ASSERT_TRUE(QDir().mkpath(unsafe));
        // Qt's permission flags use one hexadecimal digit each for owner, user, group and others,
        // so 0x7777 gives all of them read, write and execute. It is not an octal mode.
        ASSERT_TRUE(QFile::setPermissions(unsafe, QFileDevice::Permissions(0x7777)));
    }
    const QString temporary = QDir(test::scratchFolder()).filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    // Both variables have to be set before create(), which chooses the folder to listen in. They
    // hold for the rest of the test.
    const test::ScopedVariable runtime("XDG_RUNTIME_DIR", QFile::encodeName(unsafe));
    const test::ScopedVariable tmpdir("TMPDIR", QFile::encodeName(temporary));

    ASSERT_FALSE(create());
    const QString socket = connection->address().section(u',', 0, 0).section(u'=', 1);
    const QString folder = QFileInfo(socket).absolutePath();
    // The socket lies in a folder of its own, and the parent of that folder is the one being
    // tested: "runtime-" and the user's name inside the temporary folder, as Qt names its
    // substitute.
    EXPECT_EQ(QFileInfo(folder).absolutePath(),
              temporary + QStringLiteral("/runtime-")
                  + QString::fromLocal8Bit(getpwuid(geteuid())->pw_name))
        << socket.toStdString();
    // Not even a folder made and then given up may be left in the runtime folder that was passed
    // over.
    EXPECT_EQ(QDir(unsafe).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_FALSE(connectAddIn());
}

// A runtime folder's name may hold what a D-Bus address gives a meaning (a blank, a comma, an
// equals sign, a per cent sign) and letters beyond ASCII: the add-in is still reached through it.
TEST_F(AddInProcessTest, TheHostListensInARuntimeFolderWhateverItsNameHolds)
{
    const QString runtime
        = QDir(test::scratchFolder()).filePath(QStringLiteral("run time,guid=%41 \u00e9t\u00e9"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const test::ScopedVariable variable("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    ASSERT_EQ(create(), std::nullopt);
    ASSERT_EQ(connectAddIn(), std::nullopt);
    EXPECT_EQ(menuRows(),
              QStringList({kManagerLine,
                           "2 Quelvar",
                           "2.1 <&Quelvar Maintenance...>",
                           "2.2 <&About Quelvar...>"}));
    // It listened there, not somewhere else.
    EXPECT_EQ(QDir(runtime).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
    EXPECT_EQ(disconnectAddIn(), std::nullopt);
}

// The first argument is the prefix of the test names and is left empty on purpose, so the names
// begin with the class.
INSTANTIATE_TEST_SUITE_P(,
                         AddInListeningFolder,
                         testing::Values(UnsafeRuntimeCase{"OpenToEveryone", false},
                                         UnsafeRuntimeCase{"AnotherUsersOwn", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Covers errors from both directions: operations the host calls by name, and a handler in the
// add-in that runs because of a click in the host's menu.
TEST_F(AddInProcessTest, ErrorsRaisedInTheAddInArriveWithTheirNumberAndDescription)
{
    // A path in the scratch folder at which nothing is created, so starting it has to fail.
    const QString gone = QDir(test::scratchFolder()).filePath("gone-tool");
    store::saveProgram({QStringLiteral("&Gone"), gone});
    ASSERT_FALSE(create());

    struct Case
    {
        QString operation;
        int number;
        QString description;
    };
    // One error comes from the operation itself, the other two from the call: a wrong number of
    // arguments and an unknown name. DisconnectAddIn gives 450 and not 91, so the arguments are
    // checked before it runs.
    const Case beforeConnecting[] = {
        {"RemoveMenuItems", 91, "Object variable or With block variable not set"},
        {"DisconnectAddIn",
         450,
         "Wrong number of arguments or invalid property assignment: DisconnectAddIn takes (n), was "
         "given ()"},
        {"LaunchEverything",
         438,
         "Object doesn't support this property or method: LaunchEverything"},
    };
    for (const Case &expected : beforeConnecting) {
        SCOPED_TRACE(expected.operation.toStdString());
        const Outcome outcome = call(expected.operation);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->number(), expected.number);
        EXPECT_EQ(outcome->description(), expected.description);
    }

    ASSERT_FALSE(connectAddIn());
    const QList<Error> errors = click("2.1");
    // The line has one handler, so one error is expected. The list would hold more if the click
    // had been answered more than once.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].number(), platform::FileNotFound);
    EXPECT_EQ(errors[0].description(), QString("File not found: \"%1\"").arg(gone));
}

TEST_F(AddInProcessTest, WithoutADisplayTheAddInsMessageBoxesGoToStandardError)
{
    for (int i = 0; i < 100; ++i)
        store::saveProgram(
            {QString("Program %1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("/bin/true")});
    ASSERT_FALSE(create());
    // ConnectAddIn shows its own errors and succeeds.
    ASSERT_FALSE(connectAddIn());
    EXPECT_EQ(messages(),
              QStringList({QString("Subscript out of range: the Quelvar menu has room for 99 "
                                   "programs and 100 are stored in \"%1\"; delete some in Quelvar "
                                   "Maintenance or in that file")
                               .arg(files::settingsFilePath("Quelvar"))}));
    const QStringList rows = menuRows();
    // The programs that fit, then the fixed lines.
    ASSERT_EQ(rows.size(), 2 + 101);
    EXPECT_EQ(rows.at(rows.size() - 2), "2.100 <&Quelvar Maintenance...>");
    EXPECT_EQ(rows.last(), "2.101 <&About Quelvar...>");
}

TEST_F(AddInProcessTest, AClassThatCannotBeCreatedGivesError429NamingIt)
{
    const Outcome unknown = create(QStringLiteral("Nobody.Nothing"));
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->number(), automation::CannotCreateObject);
    EXPECT_TRUE(unknown->description().contains("\"Nobody.Nothing\""))
        << unknown->description().toStdString();

    // Servers that end without connecting, or never connect: the latter is killed.
    const auto shellScript = [](const QString &name, const QByteArray &body) {
        const QString path = QDir(test::scratchFolder()).filePath(name);
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly)) << path.toStdString();
        script.write("#!/bin/sh\n" + body);
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    const QString silent = shellScript("silent-server", "exec sleep 60\n");
    const QString killed = shellScript("killed-server", "kill -KILL $$\n");
    // The one that ends gets all the time it may need to end: a busy machine must not turn its
    // error into the silent one's.
    const struct
    {
        QString progId;
        QString executable;
        int startTimeoutMs;
        QString why;
    } servers[] = {
        {"Broken.Server",
         "/bin/false",
         test::kPatienceMs,
         "ended before it connected (exit code 1)"},
        {"Killed.Server",
         killed,
         test::kPatienceMs,
         "ended before it connected: " + QString::fromLocal8Bit(::strsignal(SIGKILL))
             + " (signal 9)"},
        {"Silent.Server", silent, 500, "did not connect within 500 ms"},
    };
    for (const auto &server : servers) {
        SCOPED_TRACE(server.progId.toStdString());
        automation::registerClass(
            {server.progId, "{5A4C0A37-64E4-4C47-9F8C-33E2A0D6C3B1}", "{}", "", server.executable});
        AddInConnection broken;
        broken.setStartTimeout(server.startTimeoutMs);
        const Outcome failed = test::waitForCompletion(
            [&](automation::Completion done) { broken.create(server.progId, done); });
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->number(), automation::CannotCreateObject);
        EXPECT_EQ(failed->description(),
                  QString("ActiveX component can't create object: \"%1\" %2")
                      .arg(server.progId, server.why));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !broken.isProcessRunning(); }, test::kPatienceMs));
    }
}

// Mute.Server: a child that connects, writes connected and then never says that it serves.
struct MuteChild
{
    MuteChild()
    {
        automation::registerClass(
            {"Mute.Server", QUELVAR_TEST_BADADDIN_CLASSID, "{}", "", QUELVAR_TEST_BADADDIN});
    }

    const QString connected = QDir(test::scratchFolder()).filePath("mute-connected");
    const test::ScopedVariable startMuted{"QUELVAR_TEST_ADDIN_START",
                                          QByteArray("mute ") + QFile::encodeName(connected)};
};

// A child that connects but never says that it serves is stuck as much as one that never
// connects: its creation fails with 429 once the start time is up, and it is killed.
TEST_F(AddInProcessTest, AChildThatConnectsButNeverSaysItIsReadyIsEndedAtTheStartTimeOut)
{
    const MuteChild child;
    const QString &connected = child.connected;
    AddInConnection mute;
    // Long enough for a busy machine to connect: the case is about a child that did.
    mute.setStartTimeout(3000);
    const Outcome failed = test::waitForCompletion(
        [&](automation::Completion done) { mute.create("Mute.Server", done); });
    ASSERT_TRUE(failed);
    ASSERT_TRUE(QFile::exists(connected)) << "the child did not connect in time";
    EXPECT_EQ(failed->number(), automation::CannotCreateObject);
    EXPECT_TRUE(failed->description().contains("\"Mute.Server\""))
        << failed->description().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mute.isProcessRunning(); }, test::kPatienceMs));
}

// One that connects and ends before it says that it serves closed its link early: so its creation
// says, not that it never connected.
TEST_F(AddInProcessTest, AChildThatConnectsAndEndsBeforeItIsReadyClosedItsLinkEarly)
{
    const MuteChild child;
    AddInConnection mute;
    mute.setStartTimeout(test::kPatienceMs);
    bool created = false;
    Outcome outcome;
    mute.create("Mute.Server", [&](const Outcome &result) {
        outcome = result;
        created = true;
    });
    // The host has taken the connection in: the child's end comes after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mute.wasConnected(); }, test::kPatienceMs))
        << "the child did not connect";
    ::kill(pid_t(mute.processId()), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return created; }, test::kPatienceMs));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->description(),
              "ActiveX component can't create object: \"Mute.Server\" closed its link before the "
              "object was made");
}

// Killed while it keeps the link busy, a host can leave the link open behind it (here a process
// it forked holds the socket, and nobody reads it): the add-in still ends, since it watches its
// host's process and not only the link. Orphans come to this process, which reaps them.
TEST(AddInLifetime, TheAddInEndsWithItsHostWhateverStateTheLinkIsIn)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const auto noLongerReaper = qScopeGuard([] { ::prctl(PR_SET_CHILD_SUBREAPER, 0); });
    QProcess host;
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QStringLiteral(QUELVAR_TEST_STICKYHOST), {quelvarPath()});
    ASSERT_TRUE(host.waitForStarted(test::kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.canReadLine(); }, test::kPatienceMs))
        << "the add-in did not connect";
    const QStringList words = QString::fromLatin1(host.readLine()).simplified().split(u' ');
    ASSERT_EQ(words.size(), 4) << words.join(u' ').toStdString();
    const pid_t addIn = pid_t(words.at(1).toLongLong());
    const pid_t holder = pid_t(words.at(3).toLongLong());
    ASSERT_GT(addIn, 0);
    ASSERT_GT(holder, 0);
    const auto endHolder = qScopeGuard([holder] {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    });

    ::kill(pid_t(host.processId()), SIGKILL);
    ASSERT_TRUE(host.waitForFinished(test::kPatienceMs));

    int status = 0;
    const bool ended = QTest::qWaitFor([&] { return ::waitpid(addIn, &status, WNOHANG) == addIn; },
                                       test::kPatienceMs);
    if (!ended) {
        ::kill(addIn, SIGKILL);
        ::waitpid(addIn, nullptr, 0);
    }
    ASSERT_TRUE(ended) << "the add-in outlived its host";
    EXPECT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The link was open all along: its other end is still held.
    EXPECT_EQ(::kill(holder, 0), 0);
}

// The give-up's words say the time in force as set, one second or a fraction of one too.
TEST(AddInNotAnswering, TheTextSaysTheTimeInForce)
{
    const struct
    {
        std::optional<QByteArray> set;
        const char *said;
    } cases[] = {
        {std::nullopt, "did not answer within 5 seconds"},
        {"1000", "did not answer within 1 second"},
        {"1500", "did not answer within 1.5 seconds"},
        {"120000", "did not answer within 120 seconds"},
        {"0", "did not answer within 5 seconds"}, // no time: the default
    };
    // The fraction is written as the user's locale writes numbers: here, English.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English));
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        const test::ScopedVariable timeout(automation::kAnswerTimeoutVariable, c.set);
        EXPECT_EQ(AddInConnection::notAnsweringText(), QLatin1String(c.said));
    }
}

} // namespace
