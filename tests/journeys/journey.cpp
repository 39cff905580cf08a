/*
 * Runs a real host process and the add-in it loads on an X display, and checks afterwards that
 * both ended properly. SetUp puts a shell wrapper in the class record, so each finished add-in run
 * leaves its exit status in a file; startHost then launches the host and remembers its window,
 * which the menu and message helpers need. Those helpers work from outside, by key presses, and
 * read the outcome from the number and height of popup windows. Process ids collected along the
 * way let TearDown wait for add-ins after the host has gone, or kill them.
 */
#include "journey.h"

#include "automation/classregistry.h"
#include "store/programstore.h"
#include "support/hostsession.h"
#include "support/processes.h"
#include "support/recorder.h"
#include "xserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cmath>

namespace quelvar::journeys {

using namespace quelvar::test;

namespace {

QString quelvarExecutable()
{
    // Symbolic links are resolved, because addInProcesses compares this path with the resolved
    // target of /proc/PID/exe.
    return QFileInfo(builtProgram(QStringLiteral("quelvar"))).canonicalFilePath();
}

QString executableOf(qint64 pid)
{
    // A process that has gone meanwhile gives an empty string here, which matches no built
    // program.
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath();
}

// Single-quotes text for the shell script. A quote inside closes the string, adds an escaped quote
// and opens it again: it's becomes 'it'\''s'.
QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + escaped + u'\'';
}

QString &skipReason()
{
    // Built at first use, so callers do not depend on the order in which static objects are
    // initialised. An empty string means that journeys run.
    static QString why;
    return why;
}

} // namespace

void skipEveryJourney(const QString &why)
{
    skipReason() = why;
}

QString everyJourneySkipped()
{
    return skipReason();
}

void Journey::SetUp()
{
    // GTEST_SKIP returns from SetUp at once, so nothing below exists in a skipped journey;
    // TearDown tests IsSkipped for that reason.
    if (!skipReason().isEmpty())
        GTEST_SKIP() << skipReason().toStdString();
    m_environment = std::make_unique<IsolatedEnvironment>();
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    // Parameterised test names contain slashes, which would make nested folders; they become
    // underscores. What an earlier run of the same journey left there is removed next.
    m_failureFolder = QStringLiteral(QUELVAR_BUILD_DIR "/journey-failures/%1.%2")
                          .arg(QString::fromLatin1(info->test_suite_name()),
                               QString::fromLatin1(info->name()).replace(u'/', u'_'));
    QDir(m_failureFolder).removeRecursively();

    // Main writes VB.INI's entry and the class record, as at any first start.
    ASSERT_EQ(runQuelvarOnce(), 0);
    // The host then starts the add-in through a wrapper that keeps its exit status. The add-in
    // refreshes the class record at every start; a data folder of its own keeps it from
    // pointing the record back at itself.
    m_statusFile = QDir(scratchFolder()).filePath(QStringLiteral("quelvar-exit-status"));
    const QString wrapper = QDir(scratchFolder()).filePath(QStringLiteral("quelvar-wrapper"));
    QFile script(wrapper);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The shell runs the add-in as a child rather than by exec, since it has to outlive it to
    // append the status, one line per run. A child killed by a signal is written as 128 plus its
    // number, so SIGKILL gives 137. Standard error is appended to a file only when the environment
    // variable named by %4 is set and not empty. The four arguments are filled in by one arg call,
    // so a percent sign in a path is not replaced again.
    script.write(QStringLiteral("#!/bin/sh\n"
                                "[ -n \"$%4\" ] && exec 2>>\"$%4\"\n"
                                "XDG_DATA_HOME=%1 %2 \"$@\"\n"
                                "status=$?\n"
                                "echo \"$status\" >> %3\n"
                                "exit \"$status\"\n")
                     .arg(quoted(QDir(scratchFolder()).filePath(QStringLiteral("addin-data"))),
                          quoted(quelvarExecutable()),
                          quoted(m_statusFile),
                          QLatin1String(kAddInErrorsVariable))
                     .toLocal8Bit());
    // Closing writes out the buffered text; the script must be complete and executable before the
    // host starts it.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    std::optional<automation::ClassRecord> record
        = automation::findClass(QLatin1String(kQuelvarProgId));
    ASSERT_TRUE(record) << "build/quelvar registered no class";
    // Only the executable changes; the rest of the record stays as the add-in's own first run
    // wrote it.
    record->executable = wrapper;
    automation::registerClass(*record);
    m_recordFile = armRecorder();
}

void Journey::TearDown()
{
    if (IsSkipped())
        return;
    // The menu exit can itself add a failure, which is why HasFailure is asked again before the
    // checks that follow. A journey that has already ended its host skips this step.
    if (!HasFailure() && hostRuns())
        exitHostByMenu();
    if (!HasFailure())
        checkEverythingEnded();
    // Screens, titles and error output are gathered before endEverything, because killing the host
    // takes its windows away.
    if (HasFailure()) {
        keepScreen(QStringLiteral("at-the-end"));
        QFile errors(QDir(m_failureFolder).filePath(QStringLiteral("stderr.txt")));
        const QByteArray output = hostErrors();
        if (errors.open(QIODevice::WriteOnly))
            errors.write(output);
        ADD_FAILURE() << "Screens and the host's standard error are kept in "
                      << m_failureFolder.toStdString() << "\nVisible windows: "
                      << visibleTitles().join(QStringLiteral(" | ")).toStdString()
                      << "\nstderr of the host and add-in:\n"
                      << output.toStdString();
    }
    // Runs after success and failure alike, so no process reaches into the next journey. The
    // environment is released only after the processes have been dealt with.
    endEverything();
    m_environment.reset();
}

void Journey::keepScreen(const QString &name)
{
    QDir().mkpath(m_failureFolder);
    // The counter is raised for each picture, so two pictures of the same name do not overwrite
    // each other, and the number tells their order.
    saveScreen(
        QDir(m_failureFolder).filePath(QStringLiteral("%1-%2.png").arg(++m_shots).arg(name)));
}

void Journey::checkEverythingEnded()
{
    if (hostRuns()) {
        ADD_FAILURE() << "the host still runs";
        return;
    }
    EXPECT_EQ(m_host.exitStatus(), QProcess::NormalExit) << "the host crashed";
    EXPECT_EQ(m_host.exitCode(), 0) << "the host's exit code";
    // Only processes that addInProcesses has seen are known here; it has to be called while the
    // host still runs.
    for (qint64 pid : std::as_const(m_seenAddIns))
        EXPECT_TRUE(waitForProcessEnd(pid, kWaitMs)) << "add-in process " << pid << " still runs";
    // Everything the host and the add-in started came to this process when its parent ended.
    QList<qint64> left;
    (void)QTest::qWaitFor([&] { return (left = runningOrphans(ownChildren())).isEmpty(); },
                          kWaitMs);
    EXPECT_TRUE(left.isEmpty()) << "processes left: " << left.size();
    const QStringList statuses = exitStatuses();
    // A host that gives up its add-in ends the wrapper, perhaps before it writes a status, so an
    // empty list is accepted in those journeys.
    if (!m_addInsEndedByHost) {
        EXPECT_FALSE(statuses.isEmpty()) << "the add-in never ran";
    }
    // Compares with a list of as many zeros: 0, 137 is checked against 0, 0 and fails. An empty
    // list equals an empty list and passes.
    EXPECT_EQ(statuses, QStringList(statuses.size(), QStringLiteral("0")))
        << "exit statuses of the add-in's processes: "
        << statuses.join(QStringLiteral(", ")).toStdString();
}

void Journey::endEverything()
{
    // The host goes first, so that it cannot start another add-in while the others are being
    // killed.
    if (hostRuns()) {
        m_host.kill();
        m_host.waitForFinished(kWaitMs);
    }
    killAll(m_seenAddIns);
    killAll(runningOrphans(ownChildren()));
    // The list is read afresh, and the wait covers whatever is still on its way out.
    for (qint64 pid : runningOrphans(ownChildren()))
        waitForProcessEnd(pid, kWaitMs);
}

QList<qint64> Journey::ownChildren() const
{
    // These processes are meant to outlive the host, so they are kept out of both the leftover
    // check and the killing.
    return XServer::processIds() + m_ownChildren;
}

QByteArray Journey::hostErrors()
{
    // Reading empties the process's buffer, so the pieces are collected in a member and a second
    // call still returns the whole output.
    m_hostErrors += m_host.readAllStandardError();
    return m_hostErrors;
}

QString Journey::recorderAt(const QString &path)
{
    return copyRecorderTo(QDir(homeFolder()).filePath(path));
}

void Journey::storePrograms(const QList<QPair<QString, QString>> &programs)
{
    for (const auto &[caption, command] : programs)
        store::saveProgram({caption, command});
}

QMap<QString, QString> Journey::storedPrograms()
{
    QMap<QString, QString> programs;
    // A store that cannot be read gives an empty map, just like an empty store. Of entries with
    // equal captions the last one read remains.
    for (const store::ProgramEntry &entry :
         store::readAllPrograms().value_or(QList<store::ProgramEntry>{}))
        programs.insert(entry.caption, entry.command);
    return programs;
}

// Gives the text after the equals sign of the first line for the add-in's class, whatever section
// it is in, or a marker in angle brackets that no expected value equals. The prefix includes the
// equals sign, so a longer name that merely begins alike does not match.
QString Journey::hostIniValue()
{
    QFile file(QDir(windowsFolder()).filePath(QStringLiteral("VB.INI")));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<no VB.INI>");
    const QString prefix = QLatin1String(kQuelvarProgId) + u'=';
    for (const QString &line : QString::fromLocal8Bit(file.readAll()).split(u'\n')) {
        if (line.trimmed().startsWith(prefix, Qt::CaseInsensitive))
            return line.trimmed().mid(prefix.size()).trimmed();
    }
    return QStringLiteral("<no entry>");
}

// Failures are fatal only within this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE
// before they use m_hostWindow.
void Journey::startHost(bool loadQuelvar, AtLoad atLoad)
{
    QStringList arguments;
    if (loadQuelvar)
        arguments << QStringLiteral("--load") << QLatin1String(kQuelvarProgId);
    ASSERT_NO_FATAL_FAILURE(startHostProcess(arguments));
    if (atLoad == AtLoad::HostMessageShown) {
        QList<WindowId> windows;
        // The host's error box bears the same title as its main window, so two windows of that
        // title mean that both are up. waitForWindow would not do here, as it wants exactly one.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (windows = visibleWindows(m_hostTexts.title)).size() == 2; }, kWaitMs))
            << "no host window and box; visible: "
            << visibleTitles().join(QStringLiteral(" | ")).toStdString();
        const auto area = [](const WindowId &window) {
            const QRect rect = geometry(window);
            return rect.width() * rect.height();
        };
        // Title and order do not tell the two apart; the larger area is taken as the main window.
        m_hostWindow = area(windows[0]) > area(windows[1]) ? windows[0] : windows[1];
        // Leaves before activate, so the box keeps the focus and is the caller's to dismiss.
        return;
    }
    const std::optional<WindowId> window = waitForWindow(m_hostTexts.title);
    ASSERT_TRUE(window) << "no host window; visible: "
                        << visibleTitles().join(QStringLiteral(" | ")).toStdString();
    m_hostWindow = *window;
    ASSERT_TRUE(activate(m_hostWindow));
    if (loadQuelvar && atLoad == AtLoad::SubmenuShown) {
        ASSERT_GE(waitForQuelvarSubmenu(), 2) << "the Quelvar submenu never came";
    }
}

void Journey::startHostProcess(const QStringList &arguments, const QProcessEnvironment &environment)
{
    m_host.setWorkingDirectory(homeFolder());
    m_host.setProcessEnvironment(environment);
    // Journeys stop add-ins, which are the host's children.
    startInASessionOfItsOwn(m_host);
    m_host.start(builtProgram(QStringLiteral("addin-host")), arguments);
    ASSERT_TRUE(m_host.waitForStarted(kWaitMs));
}

// Measures the height of a one-line popup, borders included, as the unit for counting menu lines.
// It is measured once per journey; a failed attempt stores nothing, so the next call tries again.
// It opens and closes menus itself, so callers need it before they open their own.
int Journey::popupLineHeight()
{
    if (m_lineHeight > 0)
        return m_lineHeight;
    // The File menu holds one line.
    activate(m_hostWindow);
    key(m_hostTexts.fileMenuKey);
    QList<QRect> popups;
    (void)QTest::qWaitFor([&] { return (popups = openPopupMenus(m_hostWindow)).size() == 1; },
                          kWaitMs);
    if (popups.size() == 1)
        m_lineHeight = popups.constFirst().height();
    closeMenus();
    return m_lineHeight;
}

// Leaves the menu open, for the caller to go on in or to close.
std::optional<QRect> Journey::openAddInsMenu()
{
    activate(m_hostWindow);
    key(m_hostTexts.addInsMenuKey);
    QList<QRect> popups;
    (void)QTest::qWaitFor([&] { return (popups = openPopupMenus(m_hostWindow)).size() == 1; },
                          kWaitMs);
    if (popups.size() != 1)
        return std::nullopt;
    return popups.constFirst();
}

int Journey::addInsMenuLines()
{
    const int lineHeight = popupLineHeight();
    const std::optional<QRect> menu = openAddInsMenu();
    closeMenus();
    // Borders make the height no exact multiple, hence the rounding: a popup of 46 pixels over a
    // line of 24 is 1.92, so 2 lines. Zero means that the menu or the line height could not be
    // had.
    return menu && lineHeight ? int(std::lround(double(menu->height()) / lineHeight)) : 0;
}

void Journey::closeMenus()
{
    // Escape closes one level at a time, and the deepest path used here has two; the third round
    // allows for a key that was lost.
    for (int i = 0; i < 3 && !openPopupMenus(m_hostWindow).isEmpty(); ++i) {
        key(QStringLiteral("Escape"));
        (void)QTest::qWaitFor([&] { return openPopupMenus(m_hostWindow).isEmpty(); }, 1000);
    }
}

// Returns the line count of the last attempt, which may differ from the one asked for, or 0 when
// no submenu opened. A negative expectedLines accepts any count. It adds no failure of its own, so
// callers check the result.
int Journey::waitForQuelvarSubmenu(int expectedLines)
{
    const int lineHeight = popupLineHeight();
    int lines = 0;
    // The add-in connects on its own time; look again until its submenu has the lines asked for.
    (void)QTest::qWaitFor(
        [&] {
            // Cleared at each attempt, so that a count from an earlier one is not reported after
            // the submenu has gone.
            lines = 0;
            const std::optional<QRect> addIns = openAddInsMenu();
            // Two lines are the Add-In Manager's and the add-in's submenu; with one line the
            // add-in has not connected yet. The menu opens with its first line current, so Down
            // reaches the submenu and Right opens it.
            if (addIns && std::lround(double(addIns->height()) / lineHeight) == 2) {
                keys({QStringLiteral("Down"), QStringLiteral("Right")});
                QList<QRect> popups;
                (void)QTest::qWaitFor(
                    [&] { return (popups = openPopupMenus(m_hostWindow)).size() == 2; }, 2000);
                // The popups are ordered left to right, so the last one is the submenu.
                if (popups.size() == 2)
                    lines = int(std::lround(double(popups.last().height()) / lineHeight));
            }
            // Every attempt ends with the menus closed, since openAddInsMenu waits for exactly one
            // popup.
            closeMenus();
            return lines > 0 && (expectedLines < 0 || lines == expectedLines);
        },
        kWaitMs);
    if (lines == 0 || (expectedLines >= 0 && lines != expectedLines))
        keepScreen(QStringLiteral("quelvar-submenu"));
    return lines;
}

void Journey::chooseFromQuelvarMenu(const QString &accessKey)
{
    ASSERT_TRUE(openAddInsMenu()) << "the Add-Ins menu did not open";
    keys({QStringLiteral("Down"), QStringLiteral("Right")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return openPopupMenus(m_hostWindow).size() == 2; }, kWaitMs))
        << "the Quelvar submenu did not open";
    // Returns without waiting for any effect, so it also serves journeys whose add-in is stopped
    // and cannot answer.
    key(accessKey);
}

// Gives the programs window and the dialog opened from it. Both are empty when the first did not
// come, and only the second is empty when New... opened nothing; a failure has been recorded in
// either case.
std::pair<WindowId, WindowId> Journey::openAddProgramDialog()
{
    const std::optional<WindowId> programs
        = openFromQuelvarMenu(QStringLiteral("q"), kProgramsTitle);
    if (!programs)
        return {};
    key(QStringLiteral("alt+n"));
    const std::optional<WindowId> dialog = waitForWindow(kDialogTitle);
    EXPECT_TRUE(dialog) << "New... opened no dialog";
    if (!dialog)
        return {*programs, {}};
    activate(*dialog);
    return {*programs, *dialog};
}

bool Journey::chooseFileThroughBrowse(const WindowId &dialog, const QString &path)
{
    click(dialog, kBrowseButton);
    const std::optional<WindowId> browse = waitForWindow(kBrowseTitle);
    if (!browse)
        return false;
    activate(*browse);
    // The file name box has the focus.
    type(path);
    key(QStringLiteral("Return"));
    return waitForNoWindow(kBrowseTitle);
}

void Journey::typeInto(const WindowId &window, QPoint field, const QString &text)
{
    click(window, field);
    // Selecting and deleting first makes the text replace the old content; with an empty text the
    // field is simply left cleared.
    keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    if (!text.isEmpty())
        type(text);
}

std::optional<WindowId> Journey::openFromQuelvarMenu(const QString &accessKey, const QString &title)
{
    // A fatal failure in there ends only that function, so the wait below still runs and may add a
    // second failure.
    chooseFromQuelvarMenu(accessKey);
    const std::optional<WindowId> window = waitForWindow(title);
    if (!window) {
        keepScreen(QStringLiteral("no-window"));
        ADD_FAILURE() << "no window " << title.toStdString() << " after " << accessKey.toStdString()
                      << " in the Quelvar submenu";
        return std::nullopt;
    }
    activate(*window);
    return window;
}

std::optional<WindowId> Journey::openAddInManager()
{
    if (!openAddInsMenu())
        return std::nullopt;
    // The Manager's line is the first and already current, so Return alone chooses it.
    key(QStringLiteral("Return"));
    const std::optional<WindowId> manager = waitForWindow(kManagerTitle);
    if (manager)
        activate(*manager);
    return manager;
}

QString Journey::fieldText(const WindowId &window, QPoint field)
{
    click(window, field);
    return copiedText({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")})
        .value_or(QStringLiteral("<nothing copied>"));
}

// Copies row after row until a copy equals the one before: for rows A and B it reads A, B, B and
// returns A, B. Neighbouring rows therefore have to differ, and at most 200 are read.
QStringList Journey::listRows(const WindowId &programsWindow)
{
    click(programsWindow, kLstPrograms);
    key(QStringLiteral("Home"));
    QStringList rows;
    // Each Down moves one row; the last row copies itself again.
    for (int i = 0; i < 200; ++i) {
        const std::optional<QString> row = copiedText({QStringLiteral("ctrl+c")});
        if (!row || (!rows.isEmpty() && rows.constLast() == *row))
            break;
        rows.append(*row);
        key(QStringLiteral("Down"));
    }
    return rows;
}

QString Journey::messageText(const WindowId &box)
{
    // The text's first line sits at the top of the box, its label spanning the box's width.
    return selectedText(box, {geometry(box).width() / 2, 18})
        .value_or(QStringLiteral("<nothing selected>"));
}

void Journey::dismissMessage(const WindowId &box)
{
    activate(box);
    key(QStringLiteral("Return"));
    EXPECT_TRUE(waitForNoWindow(kMessageTitle)) << "the message box stayed";
}

// Finds a box by its having the host's title but not the host's window id, so m_hostWindow must be
// set. With several boxes up, the last one listed is returned.
std::optional<WindowId> Journey::waitForHostMessage()
{
    std::optional<WindowId> box;
    (void)QTest::qWaitFor(
        [&] {
            for (const WindowId &window : visibleWindows(m_hostTexts.title)) {
                if (window != m_hostWindow)
                    box = window;
            }
            return box.has_value();
        },
        kWaitMs);
    return box;
}

void Journey::dismissHostMessage(const WindowId &box)
{
    activate(box);
    key(QStringLiteral("Return"));
    // Waits for this very window to go, not for its title as dismissMessage does, because the
    // host's main window keeps the title.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !visibleWindows(m_hostTexts.title).contains(box); }, kWaitMs))
        << "the host's message box stayed";
}

// Searches all descendants, because the wrapper stands between host and add-in; the wrapper itself
// does not match, its executable being the shell. Each process found is also remembered in
// m_seenAddIns, which the checks and the clean-up rely on.
QList<qint64> Journey::addInProcesses()
{
    QList<qint64> found;
    const QString executable = quelvarExecutable();
    for (qint64 pid : descendantsOf(m_host.processId())) {
        if (processRuns(pid) && executableOf(pid) == executable) {
            found.append(pid);
            if (!m_seenAddIns.contains(pid))
                m_seenAddIns.append(pid);
        }
    }
    return found;
}

QStringList Journey::exitStatuses()
{
    QFile file(m_statusFile);
    // The wrapper creates the file when the first run ends, so no file means no finished run.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool Journey::waitForExitStatuses(int count)
{
    return QTest::qWaitFor([&] { return exitStatuses().size() >= count; }, kWaitMs);
}

void Journey::exitHostByMenu()
{
    // Called for what it remembers: once the host has ended, its children have another parent and
    // can no longer be found from its process id.
    addInProcesses();
    activate(m_hostWindow);
    key(m_hostTexts.fileMenuKey);
    (void)QTest::qWaitFor([&] { return openPopupMenus(m_hostWindow).size() == 1; }, kWaitMs);
    key(m_hostTexts.exitKey);
    EXPECT_TRUE(waitForHostEnd()) << "File > Exit did not end the host";
}

bool Journey::waitForHostEnd()
{
    // Repeated here because journeys also call this directly after closing the host in their own
    // way.
    addInProcesses();
    return m_host.waitForFinished(kWaitMs);
}

} // namespace quelvar::journeys
