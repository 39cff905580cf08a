// The open-file dialog stand-in: the dialog's set-up, ShowOpen through the seam, and how it
// goes away over the window below.

#include "filedialogtest.h"
#include "windowstest.h"

#include "platform/error.h"
#include "toolkit/filedialog.h"

#include "support/isolation.h"
#include "support/otheruser.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <optional>

#include <unistd.h>

namespace quelvar::test {
namespace {

using toolkit::CommonDialog;

// A key event as Qt's window hands it to its focus widget: down, held (repeats), up.
void sendKey(QWidget &window, QEvent::Type type, int key, bool autoRepeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(window.windowHandle(), &event);
}

TEST(WindowsFileDialog, TheKeyThatClosedItDoesNotActInTheWindowBelow)
{
    const QString file = QDir(scratchFolder()).filePath(QStringLiteral("chosen"));
    QFile(file).open(QIODevice::WriteOnly);
    QDialog below;
    auto *box = new QLineEdit(&below);
    auto *ok = new QPushButton(QStringLiteral("OK"), &below);
    ok->setDefault(true);
    int oks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++oks; });
    below.show();
    QApplication::setActiveWindow(&below);
    box->setFocus();

    CommonDialog dialog;
    dialog.Filter = programsFilter;
    QTimer::singleShot(0, [&] {
        auto *open = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!open)
            return;
        QApplication::setActiveWindow(open);
        open->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(file);
        sendKey(*open, QEvent::KeyPress, Qt::Key_Return);
    });
    dialog.ShowOpen(&below);
    ASSERT_EQ(dialog.FileName, file) << "Enter on the file name did not choose it";

    QApplication::setActiveWindow(&below);
    box->setFocus();
    for (int repeat = 0; repeat < 3; ++repeat) {
        sendKey(below, QEvent::KeyRelease, Qt::Key_Return, true);
        sendKey(below, QEvent::KeyPress, Qt::Key_Return, true);
    }
    sendKey(below, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(oks, 0) << "the held Enter pressed OK below";

    // Pressed again, Enter is the window's own.
    sendKey(below, QEvent::KeyPress, Qt::Key_Return);
    sendKey(below, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(oks, 1);
}

// Enter on a name the file name box's completion list offers: the list, a popup holding the
// pointer and the keyboard, is gone before the dialog hides, or the first click in the window
// below would land in it.
TEST(WindowsFileDialog, ItsCompletionListIsGoneBeforeItHides)
{
    // A program, which the Programs filter lists and so the box completes.
    const QString file = QDir(scratchFolder()).filePath(QStringLiteral("chosen"));
    QFile(file).open(QIODevice::WriteOnly);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDialog below;
    below.show();
    bool listShown = false;
    std::optional<bool> listUpAtHide;
    QTimer::singleShot(0, [&] {
        auto *open = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!open)
            return;
        QObject::connect(open, &QDialog::finished, [&] {
            listUpAtHide = QApplication::activePopupWidget() != nullptr;
        });
        QApplication::setActiveWindow(open);
        auto *name = open->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        name->setFocus();
        // Typed, as the box completes only what is typed; the list comes once the folder is read.
        QTest::keyClicks(name, file);
        listShown = QTest::qWaitFor(
            [&] { return name->completer() && name->completer()->popup()->isVisible(); }, 30000);
        // Through the window, which hands it to the list while the list shows.
        sendKey(*open, QEvent::KeyPress, Qt::Key_Return);
        if (open->isVisible())
            open->reject();
    });

    CommonDialog dialog;
    dialog.Filter = programsFilter;
    dialog.ShowOpen(&below);
    ASSERT_TRUE(listShown) << "the file name box offered no completion";
    EXPECT_EQ(dialog.FileName, file);
    ASSERT_TRUE(listUpAtHide.has_value()) << "the dialog did not close";
    EXPECT_FALSE(*listUpAtHide) << "the completion list outlived the dialog";
}

// The window manager minimising the window below (its Hide is spontaneous) is no unload: the file
// dialog stays, and what the user then chooses is taken.
TEST(WindowsFileDialog, StaysWhenTheWindowBelowIsMinimised)
{
    const QString file = QDir(scratchFolder()).filePath(QStringLiteral("chosen"));
    QFile(file).open(QIODevice::WriteOnly);
    QDialog below;
    below.show();
    bool stayed = false;
    QTimer::singleShot(0, [&] {
        auto *open = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!open)
            return;
        below.setWindowState(below.windowState() | Qt::WindowMinimized);
        QCoreApplication::processEvents();
        stayed = below.isMinimized() && open->isVisible();
        below.setWindowState(below.windowState() & ~Qt::WindowMinimized);
        if (!open->isVisible())
            return;
        open->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(file);
        // A click leaves no key down for the guard of held keys to wait for.
        open->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Open)->click();
    });

    CommonDialog dialog;
    dialog.Filter = programsFilter;
    dialog.ShowOpen(&below);
    EXPECT_TRUE(stayed) << "minimising the window below closed the file dialog";
    EXPECT_EQ(dialog.FileName, file);
}

TEST(WindowsFileDialog, FlagsAndSettingsSetUpQtsDialog)
{
    CommonDialog settings;
    settings.Filter = programsFilter;
    settings.DialogTitle = QStringLiteral("Choose Program");
    settings.Flags = 528388;

    struct Case
    {
        int filterIndex;
        int shownIndex;
        QString shown;
    };
    for (const Case &c : {Case{1, 0, QStringLiteral("Programs")},
                          Case{2, 1, QStringLiteral("All Files")},
                          Case{0, 0, QStringLiteral("Programs")},
                          Case{7, 0, QStringLiteral("Programs")}}) {
        settings.FilterIndex = c.filterIndex;
        QFileDialog dialog;
        toolkit::configureFileDialog(dialog, settings);
        const QComboBox *types = fileTypes(dialog);
        ASSERT_NE(types, nullptr);
        EXPECT_EQ(types->currentIndex(), c.shownIndex) << c.filterIndex;
        EXPECT_EQ(types->currentText(), c.shown) << c.filterIndex;
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Choose Program"));
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_FALSE(dialog.testOption(QFileDialog::ReadOnly));
    }

    settings.Flags = toolkit::cdlOFNExplorer;
    QFileDialog anyFile;
    toolkit::configureFileDialog(anyFile, settings);
    EXPECT_EQ(anyFile.fileMode(), QFileDialog::AnyFile);
}

TEST(WindowsFileDialog, ShowOpenGivesFullPathAndTitleAndRaisesOnCancel)
{
    FileDialogStub stub;
    CommonDialog dialog;
    dialog.CancelError = true;
    stub.answer = [] {
        return QStringLiteral("/opt/tools/my.tool.exe");
    };
    dialog.ShowOpen();
    EXPECT_EQ(dialog.FileName, QStringLiteral("/opt/tools/my.tool.exe"));
    EXPECT_EQ(dialog.FileTitle, QStringLiteral("my.tool.exe"));

    stub.answer = [] {
        return std::nullopt;
    };
    try {
        dialog.ShowOpen();
        ADD_FAILURE() << "cancel raised nothing";
    } catch (const platform::Error &error) {
        EXPECT_EQ(error.number(), 32755);
        EXPECT_EQ(error.description(), QStringLiteral("Cancel was selected."));
    }
    EXPECT_EQ(dialog.FileName, QStringLiteral("/opt/tools/my.tool.exe"));

    dialog.CancelError = false;
    EXPECT_NO_THROW(dialog.ShowOpen());
    EXPECT_EQ(dialog.FileName, QStringLiteral("/opt/tools/my.tool.exe"));
    EXPECT_EQ(stub.requests.size(), 3);
}

} // namespace
} // namespace quelvar::test
