/*
 * Drives the add-in's windows inside one process by sending real mouse and key events to them. The
 * fixture resets the shared window and menu state before and after a test, and connectHost must
 * run before menu lines can be looked up or clicked. Modal windows block their caller, so the work
 * to do inside one is queued on a timer before it is opened. Windows are destroyed through
 * deferred deletion, which is why the helpers flush those events explicitly.
 */
#include "windowstest.h"

#include "support/isolation.h"
#include "support/rerun.h"

#include "addin/addinwindows.h"
#include "addin/listfollower.h"
#include "addin/menustate.h"
#include "addin/quelvarclass.h"
#include "windows/frmmaint.h"
#include "windows/windowsinstaller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace quelvar::test {

void flushUnloadedWindows()
{
    // A null receiver covers the objects of this thread, so pending deletions happen here without
    // returning to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool runsAtScale(int scale)
{
    // The ratio is rounded, so 1.25 counts as scale 1 and 1.5 as scale 2.
    if (qRound(qApp->devicePixelRatio()) == scale)
        return true;
    // A rerun that still has the wrong ratio fails here; starting another would repeat without
    // end.
    if (isRerun())
        ADD_FAILURE() << "QT_SCALE_FACTOR=" << scale << " gave a ratio of "
                      << qApp->devicePixelRatio();
    else
        rerunThisTest({QStringLiteral("QT_SCALE_FACTOR=%1").arg(scale)});
    return false;
}

void WindowsTest::SetUp()
{
    windows::installAddInWindows();
    addin::resetMenuState();
    windows::frmMaint::bCancelled = false;
}

void WindowsTest::TearDown()
{
    windows::unloadAllWindows();
    // Flushes after the unload, so that deletions it has queued do not spill into the next test.
    flushUnloadedWindows();
    addin::resetMenuState();
    addIn.reset();
    addin::setAddInWindows(nullptr);
}

void WindowsTest::connectHost()
{
    addIn = std::make_shared<addin::QuelvarClass>();
    addIn->ConnectAddIn(std::make_shared<hostmodel::ModelApplication>(&addInMenu));
    // These tests drive the windows alone, each event in its turn; following the list on disk
    // has tests of its own (tests/addin, the journeys) and would refill rows at its own time.
    addin::stopFollowingTheList();
    ASSERT_TRUE(takeMessages().isEmpty());
}

void WindowsTest::clickMenuLine(const QString &position)
{
    QAction *line = hostmodel::actionAt(&addInMenu, position);
    ASSERT_NE(line, nullptr) << qPrintable(position);
    line->trigger();
}

namespace {
QString positionOf(const QStringList &rows, const QString &caption)
{
    for (const QString &row : rows) {
        const qsizetype space = row.indexOf(u' ');
        // Splits at the first space only, since captions contain spaces too: "1.2 <&About
        // Quelvar...>" gives the position "1.2" and the rest as caption.
        if (row.mid(space + 1) == caption)
            return row.left(space);
    }
    return {};
}
} // namespace

QString WindowsTest::maintenanceLine() const
{
    return positionOf(menuRows(), QStringLiteral("<&Quelvar Maintenance...>"));
}

QString WindowsTest::aboutLine() const
{
    return positionOf(menuRows(), QStringLiteral("<&About Quelvar...>"));
}

QString WindowsTest::existingProgram(const QString &name)
{
    const QString path = QDir(scratchFolder()).filePath(name);
    QFile file(path);
    // A file left by an earlier call keeps its content and permissions.
    if (!file.exists() && file.open(QIODevice::WriteOnly)) {
        file.write("#!/bin/sh\n");
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    }
    return path;
}

void withAddProgramDialog(const std::function<void()> &open,
                          const std::function<void(windows::frmMaint &)> &inDialog)
{
    whileModal(open, [&] {
        windows::frmMaint *dialog = windows::frmMaint::loaded();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        inDialog(*dialog);
    });
    flushUnloadedWindows();
}

void whileModal(const std::function<void()> &open, const std::function<void()> &inModal)
{
    bool ran = false;
    // Queued before open() blocks, so it fires from the modal window's own event loop.
    QTimer::singleShot(0, [&] {
        ran = true;
        inModal();
    });
    QTimer fallback;
    fallback.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&fallback, &QTimer::timeout, [&] {
        timedOut = true;
        // Loops because modal windows can be stacked; closing them lets open() return.
        while (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    fallback.start(10000);
    open();
    fallback.stop();
    EXPECT_TRUE(ran) << "the modal window did not run";
    EXPECT_FALSE(timedOut) << "the modal window was still open after 10 s";
}

void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void doubleClick(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QWidget *window = widget->window();
    ASSERT_NE(window->windowHandle(), nullptr) << "the window is not shown";
    // Sent to the native window rather than the widget, so the position must be in window
    // coordinates.
    QTest::mouseDClick(window->windowHandle(),
                       Qt::LeftButton,
                       Qt::NoModifier,
                       widget->mapTo(window, widget->rect().center()));
}

void typeInto(QWidget *textBox, const QString &text)
{
    ASSERT_NE(textBox, nullptr);
    QTest::keyClick(textBox, Qt::Key_A, Qt::ControlModifier);
    // Typing an empty string sends no keys, so the selected text has to be deleted explicitly.
    if (text.isEmpty())
        QTest::keyClick(textBox, Qt::Key_Delete);
    else
        QTest::keyClicks(textBox, text);
}

FileDialogStub::FileDialogStub()
{
    // The handler captures this and calls answer per request, so a test may replace answer after
    // construction.
    previous = toolkit::setOpenFileHandler(
        [this](const toolkit::CommonDialog &settings, QWidget *) -> std::optional<QString> {
            requests.append(settings);
            return answer();
        });
}

FileDialogStub::~FileDialogStub()
{
    // Nested stubs must be destroyed in reverse order, or an outdated handler is put back.
    toolkit::setOpenFileHandler(previous);
}

} // namespace quelvar::test
