// The Add-In Manager, driven in-process: what it lists from "VB.INI" and the class registry, what
// OK loads, unloads and writes, and what Cancel leaves alone.

#include "addinmanager.h"
#include "fakeloader.h"
#include "hostconfig.h"
#include "hostinifile.h"
#include "hostwindow.h"

#include "automation/classregistry.h"
#include "files/filelock.h"
#include "support/cursorrecorder.h"
#include "support/isolation.h"
#include "support/lockholder.h"
#include "support/permissionchecks.h"
#include "support/qtprinters.h"
#include "support/scopedvariable.h"
#include "toolkit/messagebox.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace quelvar::test {
namespace {

using addinhost::AddInManagerDialog;

// The value of a key of section Add-Ins32, read back as plain INI text.
QString addInsValue(const QString &key)
{
    // A missing key reads as an empty string, so a comparison with "0" also proves that the entry
    // exists.
    QSettings ini(hostIniPath(), QSettings::IniFormat);
    return ini.value(QStringLiteral("Add-Ins32/") + key).toString();
}

// The sections before and after hold keys that look like add-ins, to show that only Add-Ins32 is
// read and written. The three values differ on purpose: 2 is neither of the values that OK writes,
// so a rewritten entry can be told from one left alone.
const QByteArray kThreeAddIns = "[Other]\n"
                                "Not.AnAddIn=1\n"
                                "[Add-Ins32]\n"
                                "Alpha.Connect=0\n"
                                "Quelvar.QuelvarClass=1\n"
                                "Beta.Connect=2\n"
                                "[After]\n"
                                "Gamma.Connect=0\n";

// A row as the user sees it: its text, and its tool tip.
struct Shown
{
    QString text;
    QString toolTip;
    bool operator==(const Shown &) const = default;
    // GoogleTest finds this by argument-dependent lookup, so a failed comparison prints both texts
    // instead of the object's raw bytes.
    friend void PrintTo(const Shown &shown, std::ostream *os)
    {
        *os << shown.text.toStdString() << " (" << shown.toolTip.toStdString() << ")";
    }
};

// Drives one dialog at a time over a fake loader: a test writes the INI file, preloads what is to
// count as loaded, calls open(), sets checks, presses a button, settles, and then compares the
// loader's log and the file. The dialog is declared after the loader, so it is destroyed before
// the loader it works with.
class AddInManagerTest : public testing::Test
{
protected:
    struct Row
    {
        QString text;
        bool checked;
        bool operator==(const Row &) const = default;
    };

    // May be called again within a test, to see what a later Manager shows: the new dialog
    // replaces the old one and list points into the new one. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void open()
    {
        dialog = std::make_unique<AddInManagerDialog>(loader);
        dialog->show();
        list = dialog->findChild<QListWidget *>(QStringLiteral("lstAddIns"));
        ASSERT_NE(list, nullptr);
    }

    // Reads the rows from the list widget itself, top to bottom, so a comparison checks their
    // order as well as their texts and checks.
    std::vector<Row> rows() const
    {
        std::vector<Row> result;
        for (int i = 0; i < list->count(); ++i)
            result.push_back({list->item(i)->text(), list->item(i)->checkState() == Qt::Checked});
        return result;
    }

    // Finds the row by the text it shows. That is the programmatic name only for an add-in without
    // a description; for the others the tests pass the description. No match, or two rows with the
    // same text, fails the test.
    void setChecked(const QString &progId, bool checked)
    {
        const QList<QListWidgetItem *> items = list->findItems(progId, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << progId.toStdString();
        items.first()->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }

    // The button is found by its object name, and a real mouse click is sent to it, so the
    // dialog's own signal connections are tested too.
    void press(const char *button)
    {
        auto *pushButton = dialog->findChild<QPushButton *>(QLatin1String(button));
        ASSERT_NE(pushButton, nullptr) << button;
        QTest::mouseClick(pushButton, Qt::LeftButton);
    }

    // Lets the loader's answers arrive.
    void settle() { QTest::qWait(20); }

    // Installed records of this machine's own stay out; a test installs its own here.
    const QString installedData = scratchFolder() + QStringLiteral("/usr/share");
    // Members are initialised in the order of their declaration, so installedData has to stay
    // above this line, which reads it.
    ScopedVariable dataDirs{"XDG_DATA_DIRS", QFile::encodeName(installedData)};
    FakeLoader loader;
    std::unique_ptr<AddInManagerDialog> dialog;
    QListWidget *list = nullptr;
};

// Every class registered here gets the same two ids and the same program: only the programmatic
// name and the description tell them apart. An empty description makes the row fall back to the
// programmatic name.
void registerAddIn(const QString &progId, const QString &description)
{
    automation::registerClass({progId,
                               QStringLiteral("{00000000-0000-0000-0000-000000000001}"),
                               QStringLiteral("{00000000-0000-0000-0000-000000000002}"),
                               description,
                               QStringLiteral("/bin/true")});
}

// Rows come in the file's order, not by name. Quelvar.QuelvarClass has 1 in the file but is not
// loaded, Beta.Connect has 2 and is loaded, so only the latter is checked. The keys of the
// sections Other and After get no row.
TEST_F(AddInManagerTest, ListsEveryKeyOfTheSectionCheckedWhenLoaded)
{
    writeHostIni(kThreeAddIns);
    // Puts the add-in among the loaded ones without a line in loader.log, so the log holds just
    // what the dialog asked for.
    loader.preload({QStringLiteral("Beta.Connect")});
    open();

    // The value in the file does not decide the check box: what is loaded now does.
    EXPECT_EQ(rows(),
              (std::vector<Row>{{QStringLiteral("Alpha.Connect"), false},
                                {QStringLiteral("Quelvar.QuelvarClass"), false},
                                {QStringLiteral("Beta.Connect"), true}}));
}

// A loaded add-in gets a row even when neither the file nor the registry names it, since otherwise
// it could not be unloaded from here.
TEST_F(AddInManagerTest, WithoutTheFileOffersNothingButWhatIsLoaded)
{
    loader.preload({QStringLiteral("Quelvar.QuelvarClass")});
    open();

    // The row is checked and its add-in loaded, so OK has nothing to load or unload.
    EXPECT_EQ(rows(), (std::vector<Row>{{QStringLiteral("Quelvar.QuelvarClass"), true}}));
    press("cmdOK");
    settle();

    // An add-in loaded only from the command line gets no entry of its own.
    EXPECT_FALSE(QFile::exists(hostIniPath()));
    EXPECT_TRUE(loader.log.isEmpty()) << loader.log.join(u',').toStdString();
}

TEST_F(AddInManagerTest, WithoutTheSectionOffersNothing)
{
    // Two cases: a file with only a foreign section, and an empty file. In both OK has to leave
    // the bytes as they are, without adding an empty Add-Ins32 section.
    for (const QByteArray &text : {QByteArray("[Other]\nNot.AnAddIn=1\n"), QByteArray()}) {
        SCOPED_TRACE(text.constData());
        writeHostIni(text);
        open();
        EXPECT_EQ(rows(), std::vector<Row>{});
        press("cmdOK");
        settle();
        EXPECT_EQ(hostIniBytes(), text);
        EXPECT_TRUE(loader.log.isEmpty()) << loader.log.join(u',').toStdString();
    }
}

// One row for each way to get its text: registered with a description, registered with an empty
// one, and not registered at all. The last two show the programmatic name, which is the tool tip
// of all three.
TEST_F(AddInManagerTest, RowsShowWhatTheAddInIsAndItsProgrammaticNameAsToolTip)
{
    writeHostIni("[Add-Ins32]\n"
                 "Quelvar.QuelvarClass=0\n"
                 "Plain.Connect=0\n"
                 "Unregistered.Connect=0\n");
    automation::registerClass({QStringLiteral("Quelvar.QuelvarClass"),
                               QStringLiteral("{00000000-0000-0000-0000-000000000001}"),
                               QStringLiteral("{00000000-0000-0000-0000-000000000002}"),
                               QStringLiteral("Quelvar - A Launcher Utility Add-In for VB4"),
                               QStringLiteral("/bin/true")});
    automation::registerClass({QStringLiteral("Plain.Connect"),
                               QStringLiteral("{00000000-0000-0000-0000-000000000003}"),
                               QStringLiteral("{00000000-0000-0000-0000-000000000004}"),
                               QString(),
                               QStringLiteral("/bin/true")});
    open();

    std::vector<Shown> shown;
    for (int i = 0; i < list->count(); ++i)
        shown.push_back({list->item(i)->text(), list->item(i)->toolTip()});
    EXPECT_EQ(
        shown,
        (std::vector<Shown>{
            {QStringLiteral("Quelvar - A Launcher Utility Add-In for VB4"),
             QStringLiteral("Quelvar.QuelvarClass")},
            {QStringLiteral("Plain.Connect"), QStringLiteral("Plain.Connect")},
            {QStringLiteral("Unregistered.Connect"), QStringLiteral("Unregistered.Connect")}}));

    // What is loaded and written is the add-in's name, not what the row shows.
    setChecked(QStringLiteral("Quelvar - A Launcher Utility Add-In for VB4"), true);
    // The row is chosen by its description, yet the log and the key in the file must carry
    // Quelvar.QuelvarClass. Plain.Connect was not checked and keeps its 0.
    press("cmdOK");
    settle();
    EXPECT_EQ(loader.log, QStringList{QStringLiteral("load Quelvar.QuelvarClass")});
    EXPECT_EQ(addInsValue(QStringLiteral("Quelvar.QuelvarClass")), QStringLiteral("1"));
    EXPECT_EQ(addInsValue(QStringLiteral("Plain.Connect")), QStringLiteral("0"));
}

// A registered class is offered without an entry of its own, after those of "VB.INI"; it gets its
// entry when it is checked and loads, and not before.
TEST_F(AddInManagerTest, OffersEveryRegisteredClassAndCheckingOneWritesItsEntry)
{
    // Alpha.Connect is both in the file and registered below. It must give one row, in the file's
    // place but with the registered description.
    const QByteArray hostIni = "[Add-Ins32]\nAlpha.Connect=0\n";
    writeHostIni(hostIni);
    // Registered out of order on purpose: the rows that come from the registry alone are expected
    // in name order, Beta, Quelvar, Zeta.
    registerAddIn(QStringLiteral("Zeta.Connect"), QStringLiteral("Zeta - Last By Name"));
    registerAddIn(QStringLiteral("Alpha.Connect"), QStringLiteral("Alpha - In The File"));
    registerAddIn(QStringLiteral("Beta.Connect"), QString());
    {
        // As a package installs it, before any user ran its program.
        ScopedVariable data("XDG_DATA_HOME", QFile::encodeName(installedData));
        // XDG_DATA_HOME points here at the folder that XDG_DATA_DIRS names. When the block ends
        // the variable goes back, and the class has to be found among the installed records.
        registerAddIn(QStringLiteral("Quelvar.QuelvarClass"),
                      QStringLiteral("Quelvar - A Launcher Utility Add-In for VB4"));
    }
    open();
    const std::vector<Row> offered{
        {QStringLiteral("Alpha - In The File"), false},
        {QStringLiteral("Beta.Connect"), false},
        {QStringLiteral("Quelvar - A Launcher Utility Add-In for VB4"), false},
        {QStringLiteral("Zeta - Last By Name"), false}};
    EXPECT_EQ(rows(), offered);

    // Offered is not chosen: OK with nothing checked writes no entry for them.
    press("cmdOK");
    settle();
    EXPECT_EQ(hostIniBytes(), hostIni);

    // The second Manager checks two offered classes, one of which fails to load, so that one OK
    // shows both outcomes: an entry for the add-in that loaded, none for the other.
    loader.failures.insert(QStringLiteral("Beta.Connect"), QStringLiteral("No such add-in"));
    open();
    EXPECT_EQ(rows(), offered);
    setChecked(QStringLiteral("Quelvar - A Launcher Utility Add-In for VB4"), true);
    setChecked(QStringLiteral("Beta.Connect"), true);
    press("cmdOK");
    settle();
    // The loads follow the rows, not the order of the clicks: Quelvar.QuelvarClass was checked
    // first, but the row of Beta.Connect stands above it.
    EXPECT_EQ(loader.log,
              (QStringList{QStringLiteral("load Beta.Connect"),
                           QStringLiteral("load Quelvar.QuelvarClass")}));
    EXPECT_EQ(takeMessages(), QStringList{QStringLiteral("No such add-in")});
    EXPECT_EQ(addInsValue(QStringLiteral("Quelvar.QuelvarClass")), QStringLiteral("1"));
    EXPECT_EQ(addInsValue(QStringLiteral("Alpha.Connect")), QStringLiteral("0"));
    const QByteArray text = hostIniBytes();
    EXPECT_FALSE(text.contains("Beta.Connect")) << "a load that failed got an entry";
    EXPECT_FALSE(text.contains("Zeta.Connect")) << "an add-in left unchecked got an entry";

    // Now an entry of the file, in the file's place.
    open();
    // Quelvar.QuelvarClass moves up to second place because the file's entries come before the
    // classes that are only registered. It is checked because it is loaded. Beta.Connect, whose
    // load failed, stays among the others, unchecked.
    EXPECT_EQ(
        rows(),
        (std::vector<Row>{{QStringLiteral("Alpha - In The File"), false},
                          {QStringLiteral("Quelvar - A Launcher Utility Add-In for VB4"), true},
                          {QStringLiteral("Beta.Connect"), false},
                          {QStringLiteral("Zeta - Last By Name"), false}}));
}

// Changes all three rows at once, so that the order of the work shows as well as its result.
TEST_F(AddInManagerTest, OkLoadsTheCheckedUnloadsTheUncheckedAndWritesOneOrZeroForEach)
{
    writeHostIni(kThreeAddIns);
    loader.preload({QStringLiteral("Beta.Connect")});
    open();
    setChecked(QStringLiteral("Alpha.Connect"), true);
    setChecked(QStringLiteral("Quelvar.QuelvarClass"), true);
    setChecked(QStringLiteral("Beta.Connect"), false);

    press("cmdOK");
    settle();

    EXPECT_FALSE(dialog->isVisible());
    // The unload comes first although Beta.Connect is the last row; the loads follow in row order.
    EXPECT_EQ(loader.log,
              (QStringList{QStringLiteral("unload Beta.Connect"),
                           QStringLiteral("load Alpha.Connect"),
                           QStringLiteral("load Quelvar.QuelvarClass")}));
    EXPECT_EQ(
        loader.loaded(),
        (QStringList{QStringLiteral("Alpha.Connect"), QStringLiteral("Quelvar.QuelvarClass")}));
    EXPECT_EQ(addInsValue(QStringLiteral("Alpha.Connect")), QStringLiteral("1"));
    EXPECT_EQ(addInsValue(QStringLiteral("Quelvar.QuelvarClass")), QStringLiteral("1"));
    // Its 2 becomes 0: an entry is written anew from the check box, not kept as it was.
    EXPECT_EQ(addInsValue(QStringLiteral("Beta.Connect")), QStringLiteral("0"));
    // Other sections keep their entries.
    const QByteArray text = hostIniBytes();
    // Compared as bytes together with the section's heading, so an entry that moved to another
    // section or was written in another form would fail too.
    EXPECT_TRUE(text.contains("[Other]\nNot.AnAddIn=1\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("[After]\nGamma.Connect=0\n")) << text.toStdString();
    EXPECT_TRUE(takeMessages().isEmpty());
}

// The file is written even when nothing is loaded or unloaded. Alpha.Connect keeps its 0 and
// Quelvar.QuelvarClass its 1, while the 2 of Beta.Connect, which is not loaded, becomes 0.
TEST_F(AddInManagerTest, OkWithNothingChangedLoadsNothingAndKeepsTheChoiceInTheFile)
{
    writeHostIni(kThreeAddIns);
    loader.preload({QStringLiteral("Quelvar.QuelvarClass")});
    open();

    press("cmdOK");
    settle();

    EXPECT_TRUE(loader.log.isEmpty()) << loader.log.join(u',').toStdString();
    EXPECT_EQ(addInsValue(QStringLiteral("Alpha.Connect")), QStringLiteral("0"));
    EXPECT_EQ(addInsValue(QStringLiteral("Quelvar.QuelvarClass")), QStringLiteral("1"));
    EXPECT_EQ(addInsValue(QStringLiteral("Beta.Connect")), QStringLiteral("0"));
}

// Programmatic names compare without case, as the platform's do: an add-in loaded under another
// spelling is the one of its row, checked, and OK with nothing changed leaves it loaded.
TEST_F(AddInManagerTest, AnAddInLoadedUnderAnotherCaseIsCheckedAndStaysLoaded)
{
    writeHostIni(kThreeAddIns);
    // The file spells this name with capitals. A comparison that minds case would show the row
    // unchecked, or add a second row for the same add-in.
    loader.preload({QStringLiteral("quelvar.quelvarclass")});
    open();

    EXPECT_EQ(rows(),
              (std::vector<Row>{{QStringLiteral("Alpha.Connect"), false},
                                {QStringLiteral("Quelvar.QuelvarClass"), true},
                                {QStringLiteral("Beta.Connect"), false}}));
    press("cmdOK");
    settle();
    EXPECT_TRUE(loader.log.isEmpty()) << loader.log.join(u',').toStdString();
    // The loader still knows the add-in by the spelling it was loaded under: it was neither
    // unloaded nor loaded again under the file's spelling.
    EXPECT_EQ(loader.loaded(), QStringList{QStringLiteral("quelvar.quelvarclass")});
}

// Unchecked, that row unloads the add-in by the name it was loaded under, and its entry says 0.
TEST_F(AddInManagerTest, AnAddInLoadedUnderAnotherCaseIsUnloadedByItsRow)
{
    writeHostIni(kThreeAddIns);
    loader.preload({QStringLiteral("quelvar.quelvarclass")});
    open();
    setChecked(QStringLiteral("Quelvar.QuelvarClass"), false);

    press("cmdOK");
    settle();
    // Two spellings are in play: the loader is asked with the one it knows, while the entry in the
    // file is changed under the file's own, so no second key appears for the same add-in.
    EXPECT_EQ(loader.log, QStringList{QStringLiteral("unload quelvar.quelvarclass")});
    EXPECT_TRUE(loader.loaded().isEmpty());
    EXPECT_EQ(addInsValue(QStringLiteral("Quelvar.QuelvarClass")), QStringLiteral("0"));
}

// Another process holds "VB.INI"'s lock and never lets go (it is stopped): OK waits for it under
// the busy pointer the host shows while a write waits, then says why and stays open with the
// choices made, the file as it was and no busy pointer left.
TEST_F(AddInManagerTest, AWriteThatWaitsForAnotherProcessShowsItIsBusyThenTheError)
{
    writeHostIni(kThreeAddIns);
    LockHolder holder(hostIniPath());
    // Without a lock really held, the write would go through at once and the test would show
    // nothing about waiting.
    ASSERT_TRUE(holder.isHolding()) << holder.failure().toStdString();
    holder.stop();
    addinhost::showBusyPointerWhileWritesWait();
    // The hook belongs to the whole process, not to this test. The guard clears it on every way
    // out, also when an ASSERT returns early, so that later tests do not run with it.
    const auto noHookAfter = qScopeGuard([] { files::setLockWaitHook({}); });
    // Made before the click, so that it sees the pointer change during the wait as well as after
    // it.
    const CursorRecorder cursors;
    open();
    setChecked(QStringLiteral("Alpha.Connect"), true);

    press("cmdOK");
    settle();

    // Exactly two entries: the wait shape is set once for the whole wait, not again for each try
    // at the lock.
    EXPECT_EQ(cursors.shapes(), (QList<int>{Qt::WaitCursor, -1}));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    const QStringList messages = takeMessages();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    // The message names the lock file, which is the path of the INI file with ".lock" added, and
    // not just the INI file.
    EXPECT_TRUE(messages.first().contains(
        QStringLiteral("another process has held \"%1.lock\"").arg(hostIniPath())))
        << messages.first().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    // Alpha.Connect was checked, so the empty log shows that OK does not load anything when the
    // file cannot be locked.
    EXPECT_TRUE(loader.log.isEmpty()) << loader.log.join(u',').toStdString();
    EXPECT_EQ(hostIniBytes(), kThreeAddIns);
}

// The file has to match byte for byte, so even the 2 of Beta.Connect stays, which OK would have
// turned into 0.
TEST_F(AddInManagerTest, CancelChangesNeitherTheAddInsNorTheFile)
{
    writeHostIni(kThreeAddIns);
    open();
    setChecked(QStringLiteral("Alpha.Connect"), true);

    press("cmdCancel");
    settle();

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(loader.log.isEmpty());
    EXPECT_EQ(hostIniBytes(), kThreeAddIns);
}

TEST_F(AddInManagerTest, AFailedLoadIsShownAndTheNextOneStillLoads)
{
    writeHostIni(kThreeAddIns);
    // From here on a load of this name fails with the given text, which is also the whole message
    // that the user gets.
    loader.failures.insert(QStringLiteral("Alpha.Connect"), QStringLiteral("No such add-in"));
    open();
    setChecked(QStringLiteral("Alpha.Connect"), true);
    setChecked(QStringLiteral("Beta.Connect"), true);

    press("cmdOK");
    settle();

    EXPECT_EQ(takeMessages(), QStringList{QStringLiteral("No such add-in")});
    // Beta.Connect comes after the failing row, so its load proves that the failure did not end
    // the pass over the rows.
    EXPECT_EQ(loader.loaded(), QStringList{QStringLiteral("Beta.Connect")});
}

// A load that fails writes nothing: the next start does not fail at it again, and the next
// Manager shows it unchecked.
TEST_F(AddInManagerTest, AFailedLoadLeavesTheFileAsItWasAndTheAddInUnchecked)
{
    // Both values are 0, which is also what OK writes for an unchecked add-in, so the bytes can be
    // compared as a whole. With kThreeAddIns the 2 of Beta.Connect would become 0 and the
    // comparison would fail for another reason.
    const QByteArray hostIni = "[Add-Ins32]\nAlpha.Connect=0\nQuelvar.QuelvarClass=0\n";
    writeHostIni(hostIni);
    loader.failures.insert(QStringLiteral("Alpha.Connect"), QStringLiteral("No such add-in"));
    open();
    setChecked(QStringLiteral("Alpha.Connect"), true);

    press("cmdOK");
    settle();

    EXPECT_EQ(takeMessages(), QStringList{QStringLiteral("No such add-in")});
    EXPECT_EQ(hostIniBytes(), hostIni);
    // A second Manager, since the first one's check box was set by the test: the new one shows
    // what the loader and the file say after the failure.
    open();
    EXPECT_EQ(rows(),
              (std::vector<Row>{{QStringLiteral("Alpha.Connect"), false},
                                {QStringLiteral("Quelvar.QuelvarClass"), false}}));
}

// A check shows what is loaded now, also for an add-in that died or came while the Manager is
// open; the user's choices on the other rows stay, and OK does not start the dead one again.
TEST_F(AddInManagerTest, ChecksFollowWhatIsLoadedWhileTheManagerIsOpen)
{
    writeHostIni(kThreeAddIns);
    loader.preload({QStringLiteral("Alpha.Connect")});
    open();
    // A choice not yet carried out. It has to survive the updates that the next two calls cause in
    // other rows.
    setChecked(QStringLiteral("Beta.Connect"), true);

    loader.die(QStringLiteral("Alpha.Connect"));
    // There is no settle() after this, so the rows have to change during the calls to die and
    // preload themselves.
    loader.preload({QStringLiteral("Quelvar.QuelvarClass")});

    EXPECT_EQ(rows(),
              (std::vector<Row>{{QStringLiteral("Alpha.Connect"), false},
                                {QStringLiteral("Quelvar.QuelvarClass"), true},
                                {QStringLiteral("Beta.Connect"), true}}));
    press("cmdOK");
    settle();
    // Just one line: Alpha.Connect is dead and now unchecked, Quelvar.QuelvarClass is checked but
    // loaded already, so only the user's own choice is left to do.
    EXPECT_EQ(loader.log, QStringList{QStringLiteral("load Beta.Connect")});
    EXPECT_EQ(addInsValue(QStringLiteral("Alpha.Connect")), QStringLiteral("0"));
}

// The box names the entry, the file and the reason; the dialog stays open and loads nothing.
TEST_F(AddInManagerTest, AFileThatCannotBeWrittenKeepsTheDialogOpenAndLoadsNothing)
{
    // Each case has a name for the trace, a step that causes the fault and tells whether it
    // worked, and the reasons that may end the message. Any one of the reasons is enough.
    const struct
    {
        const char *name;
        std::function<bool()> makeFault;
        // The reason, as the check before the write or the write itself finds it first.
        QStringList reasons;
    } cases[] = {
        {"a folder in its place",
         [] { return QFile::remove(hostIniPath()) && QDir().mkpath(hostIniPath()); },
         {QString::fromLocal8Bit(std::strerror(EISDIR))}},
        {"a folder that may not be written",
         [] { return QFile::setPermissions(windowsFolder(), QFile::ReadOwner | QFile::ExeOwner); },
         {QString::fromLocal8Bit(std::strerror(EACCES)),
          QStringLiteral("no permission to make \"%1.lock\"").arg(hostIniPath())}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PermissionChecks enforced;
        writeHostIni(kThreeAddIns);
        open();
        // Gives OK something to load, so that the empty log below means that the failed write held
        // the load back, not that there was nothing to do.
        setChecked(QStringLiteral("Alpha.Connect"), true);
        // The fault comes while the Manager is open, before OK is pressed.
        ASSERT_TRUE(c.makeFault());

        press("cmdOK");
        settle();

        const QStringList messages = takeMessages();
        ASSERT_EQ(messages.size(), 1);
        const QString message = messages.first();
        EXPECT_TRUE(message.startsWith(QStringLiteral("Could not write the entry ")))
            << message.toStdString();
        EXPECT_TRUE(message.contains(u'"' + hostIniPath() + u'"')) << message.toStdString();
        // The reason has to be the very end of the message, after a colon and a space. For the
        // first case that is the system's own text for EISDIR.
        EXPECT_TRUE(std::any_of(c.reasons.cbegin(), c.reasons.cend(), [&](const QString &reason) {
            return message.endsWith(": " + reason);
        })) << message.toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(loader.log.isEmpty()) << loader.log.join(u',').toStdString();

        // The dialog stayed open after the error, so it is closed here before the next pass opens
        // its own.
        dialog->reject();
        settle();
        // The write permission comes back first, because removing an entry from a folder needs it.
        QFile::setPermissions(windowsFolder(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(hostIniPath());
        // Only one of the two removals has something to do: remove takes away the file of the
        // second case, rmdir the folder that the first case put in its place. The other one fails
        // and its result is not looked at.
        QDir().rmdir(hostIniPath());
    }
}

// At least the title's text in a bold font and three buttons as wide as a line of it is high:
// less, and a window manager cuts the title.
int leastWidthFor(const QString &title, const QFont &font)
{
    // The window's own font, made bold, stands for the one in the title bar, which is not asked
    // for here.
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(title) + 3 * metrics.height();
}

TEST(HostWindowTest, TheHostsOwnWindowsAreWideEnoughForTheirTitles)
{
    // The display name belongs to the whole application, so it is kept here and put back at the
    // end. The checks in between are EXPECTs, which do not return early, so the last line is
    // reached even when one fails.
    const QString displayName = QApplication::applicationDisplayName();
    QApplication::setApplicationDisplayName(QStringLiteral("Development Environment"));
    addinhost::HostWindow window;
    FakeLoader loader;
    window.setLoader(&loader);

    AddInManagerDialog dialog(loader, &window);
    dialog.show();
    // Qt adds the application's display name to the title of a top-level window, so the text to
    // make room for is the long one, with the dash and the name.
    EXPECT_GE(dialog.width(),
              leastWidthFor(QStringLiteral("Add-In Manager \u2014 Development Environment"),
                            dialog.font()));

    // A very short text on purpose: the text alone would give a narrow box, so the width has to
    // come from the title.
    const std::unique_ptr<QMessageBox> box = window.messageBox(QStringLiteral("Short."));
    box->show();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Development Environment"));
    EXPECT_GE(box->width(), leastWidthFor(QStringLiteral("Development Environment"), box->font()));
    box->close();
    QApplication::setApplicationDisplayName(displayName);
}

TEST(HostWindowTest, HasTheFileAndAddInMenusAndReportsEachDeathOnce)
{
    addinhost::HostWindow window;
    FakeLoader loader;
    window.setLoader(&loader);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Development Environment"));
    QStringList menus;
    for (QAction *action : window.menuBar()->actions())
        menus.append(action->text());
    // The ampersands mark the access keys and are part of the action's text, so they are compared
    // too.
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Add-Ins")}));
    QMenu *file = window.menuBar()->actions().first()->menu();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->actions().size(), 1);
    EXPECT_EQ(file->actions().first()->text(), QStringLiteral("E&xit"));
    // The menu handed out for add-ins has to be the one in the menu bar, not a separate one that
    // nobody would see.
    EXPECT_EQ(window.addInMenu(), window.menuBar()->actions().last()->menu());
    // With no add-in loaded, the Manager's line is the only one in the menu.
    ASSERT_EQ(window.addInMenu()->actions().size(), 1);
    EXPECT_EQ(window.addInMenu()->actions().first()->text(), QStringLiteral("&Add-In Manager..."));

    loader.preload({QStringLiteral("Quelvar.QuelvarClass")});
    // No Manager is open here, so it is the host window itself that has to notice the death and
    // report it, with one message that names the add-in.
    loader.die(QStringLiteral("Quelvar.QuelvarClass"));
    const QStringList messages = takeMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Quelvar.QuelvarClass")))
        << messages.first();
}

TEST(HostWindowTest, ClosingUnloadsEveryAddInFirstTheLastLoadedFirst)
{
    addinhost::HostWindow window;
    FakeLoader loader;
    window.setLoader(&loader);
    // The order matters: Alpha.Connect counts as loaded first, so it has to be unloaded last.
    loader.preload({QStringLiteral("Alpha.Connect"), QStringLiteral("Quelvar.QuelvarClass")});
    window.show();

    // The call returns while the unloads are still under way. The window goes only after they are
    // answered, for which qWaitFor keeps the event loop running for up to 5 seconds.
    window.close();
    EXPECT_TRUE(window.isVisible()); // until the add-ins answered
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));

    EXPECT_EQ(loader.log,
              (QStringList{QStringLiteral("unload Quelvar.QuelvarClass"),
                           QStringLiteral("unload Alpha.Connect")}));
    EXPECT_TRUE(takeMessages().isEmpty());
}

TEST(HostWindowTest, AnAddInThatEndsBadlyWhileTheHostClosesIsReportedBeforeTheWindowGoes)
{
    addinhost::HostWindow window;
    FakeLoader loader;
    window.setLoader(&loader);
    loader.preload({QStringLiteral("Alpha.Connect"), QStringLiteral("Quelvar.QuelvarClass")});
    // This add-in was loaded last and so is unloaded first: its bad end comes while Alpha.Connect
    // still waits for its turn.
    loader.badEnds.insert(QStringLiteral("Quelvar.QuelvarClass"),
                          QStringLiteral("killed by signal 11 (Segmentation fault)"));
    window.show();
    QList<bool> visibleAtMessage;
    // Takes the place of the usual recorder for a while. It still adds to the recorded messages,
    // so takeMessages works below, and also notes whether the window was visible when each message
    // came.
    toolkit::setMessageBoxHandler([&](const QString &text) {
        recordedMessages().append(text);
        visibleAtMessage.append(window.isVisible());
    });

    window.close();
    const bool closed = QTest::qWaitFor([&] { return !window.isVisible(); }, 5000);
    // The handler above refers to local variables, so it has to be replaced before the test
    // returns. That is why the result of the wait is kept and asserted only afterwards: a failed
    // ASSERT_TRUE returns at once.
    recordMessagesInsteadOfShowing();
    ASSERT_TRUE(closed);

    const QStringList messages = takeMessages();
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("Quelvar.QuelvarClass")))
        << messages.first();
    EXPECT_TRUE(
        messages.first().contains(QStringLiteral("killed by signal 11 (Segmentation fault)")))
        << messages.first();
    // One message, and the window was still visible when it came: the user reads it before the
    // host is gone.
    EXPECT_EQ(visibleAtMessage, QList<bool>{true});
    // The other add-in is still unloaded after it.
    EXPECT_EQ(loader.log,
              (QStringList{QStringLiteral("unload Quelvar.QuelvarClass"),
                           QStringLiteral("unload Alpha.Connect")}));
}

} // namespace
} // namespace quelvar::test
