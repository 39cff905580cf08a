// The open-file dialog stand-in: the filter's translation, the dialog's set-up, and ShowOpen
// through the seam.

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

inline void PrintTo(const QUrl &url, std::ostream *out)
{
    *out << url.toString().toStdString();
}

namespace quelvar::test {
namespace {

using toolkit::CommonDialog;

const QString programsFilter = QStringLiteral("Programs (*.exe)|*.exe|All Files (*.*)|*.*");

// The dialog's file type box, as the user sees and changes it.
QComboBox *fileTypes(QFileDialog &dialog)
{
    return dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
}

// The names the dialog's views list in folder, once the folder has been read.
QStringList listedNames(QFileDialog &dialog, const QString &folder, int entries)
{
    const QAbstractProxyModel *proxy = dialog.proxyModel();
    const auto *files = proxy ? qobject_cast<QFileSystemModel *>(proxy->sourceModel()) : nullptr;
    if (!files) {
        ADD_FAILURE() << "the dialog has no proxy over its file system model";
        return {};
    }
    const QModelIndex source = files->index(folder);
    if (!QTest::qWaitFor([&] { return files->rowCount(source) == entries; }, 30000)) {
        ADD_FAILURE() << "the folder was not read in 30 s";
        return {};
    }
    const QModelIndex shown = proxy->mapFromSource(source);
    QStringList names;
    for (int row = 0; row < proxy->rowCount(shown); ++row)
        names.append(proxy->index(row, 0, shown).data().toString());
    names.sort();
    return names;
}

TEST(WindowsFileDialog, ProgramsAreTheFilesThisUserMayRunAndAllFilesIsEverything)
{
    const QString folder = QDir(scratchFolder()).filePath(QStringLiteral("programs"));
    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("bin"))));
    const QFile::Permissions runnable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                        | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    const QFile::Permissions plain
        = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    const std::pair<const char *, QFile::Permissions> files[] = {
        {"gedit", runnable},
        {"run.sh", runnable},
        // Named as a program elsewhere, but nobody may run it.
        {"tool.exe", plain},
        {"notes.txt", plain},
    };
    for (const auto &[name, permissions] : files) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_TRUE(file.setPermissions(permissions));
    }
    const QStringList programs
        = {QStringLiteral("bin"), QStringLiteral("gedit"), QStringLiteral("run.sh")};
    const QStringList everything = {QStringLiteral("bin"),
                                    QStringLiteral("gedit"),
                                    QStringLiteral("notes.txt"),
                                    QStringLiteral("run.sh"),
                                    QStringLiteral("tool.exe")};

    CommonDialog settings;
    settings.Filter = programsFilter;
    settings.FilterIndex = 1;
    settings.InitDir = folder;
    QFileDialog dialog;
    toolkit::configureFileDialog(dialog, settings);
    EXPECT_EQ(listedNames(dialog, folder, 5), programs) << "the first view";

    // The user goes to "All Files" and back, with the keyboard.
    QComboBox *types = fileTypes(dialog);
    ASSERT_NE(types, nullptr);
    QTest::keyClick(types, Qt::Key_Down);
    ASSERT_EQ(types->currentText(), QStringLiteral("All Files"));
    EXPECT_EQ(listedNames(dialog, folder, 5), everything);
    QTest::keyClick(types, Qt::Key_Up);
    ASSERT_EQ(types->currentText(), QStringLiteral("Programs"));
    EXPECT_EQ(listedNames(dialog, folder, 5), programs);

    settings.FilterIndex = 2;
    QFileDialog allFiles;
    toolkit::configureFileDialog(allFiles, settings);
    EXPECT_EQ(listedNames(allFiles, folder, 5), everything) << "opened on All Files";
}

// A folder is under "Programs" to be walked through: one this user may not enter leads to no
// program and is left out, as a file they may not run is; "All Files" still shows it. Root may
// enter every folder, so where the tests run as root this runs as another user.
TEST(WindowsFileDialog, ProgramsLeavesOutTheFoldersThisUserMayNotEnter)
{
    if (test::rerunAsOtherUserWhereRoot())
        return;
    const QString folder = QDir(scratchFolder()).filePath(QStringLiteral("programs"));
    const std::pair<const char *, QFile::Permissions> folders[] = {
        {"open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner},
        // It may be entered, though not listed: a program in it can still be typed.
        {"unlisted", QFile::WriteOwner | QFile::ExeOwner},
        {"closed", QFile::ReadOwner | QFile::WriteOwner},
        {"locked", {}},
    };
    for (const auto &[name, permissions] : folders) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_TRUE(QFile::setPermissions(path, permissions));
    }
    const auto reopen = qScopeGuard([&] {
        for (const auto &[name, permissions] : folders)
            QFile::setPermissions(QDir(folder).filePath(QString::fromLatin1(name)),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    CommonDialog settings;
    settings.Filter = programsFilter;
    settings.InitDir = folder;
    QFileDialog dialog;
    toolkit::configureFileDialog(dialog, settings);
    EXPECT_EQ(listedNames(dialog, folder, 4),
              (QStringList{QStringLiteral("open"), QStringLiteral("unlisted")}));
    QComboBox *types = fileTypes(dialog);
    ASSERT_NE(types, nullptr);
    QTest::keyClick(types, Qt::Key_Down);
    ASSERT_EQ(types->currentText(), QStringLiteral("All Files"));
    EXPECT_EQ(listedNames(dialog, folder, 4),
              (QStringList{QStringLiteral("closed"),
                           QStringLiteral("locked"),
                           QStringLiteral("open"),
                           QStringLiteral("unlisted")}));
}

// A folder made with a file in it, executable or not.
bool makeFolderWithFile(const QString &folder, bool executable)
{
    QFile file(QDir(folder).filePath(QStringLiteral("tool")));
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly)
           && file.setPermissions(executable ? QFile::ReadOwner | QFile::ExeOwner
                                             : QFile::ReadOwner);
}

// The side bar's entries as the user reads them.
QStringList sideBarLabels(QFileDialog &dialog)
{
    const auto *sideBar = dialog.findChild<QAbstractItemView *>(QStringLiteral("sidebar"));
    if (!sideBar || !sideBar->model()) {
        ADD_FAILURE() << "the dialog has no side bar";
        return {};
    }
    QStringList labels;
    for (int row = 0; row < sideBar->model()->rowCount(); ++row)
        labels.append(sideBar->model()->index(row, 0).data().toString());
    return labels;
}

TEST(WindowsFileDialog, SideBarAddsTheFoldersOfPathAfterItsOwnPlaces)
{
    const QDir scratch(scratchFolder());
    const QString first = scratch.filePath(QStringLiteral("path/first"));
    const QString second = scratch.filePath(QStringLiteral("path/second"));
    const QString ownPlace = scratch.filePath(QStringLiteral("path/own"));
    for (const QString &folder : {first, second, ownPlace})
        ASSERT_TRUE(makeFolderWithFile(folder, true));
    const QString sameAsFirst = scratch.filePath(QStringLiteral("path/same"));
    ASSERT_TRUE(QFile::link(first, sameAsFirst));
    const QStringList path = {
        first,
        scratch.filePath(QStringLiteral("path/missing")),
        QStringLiteral("relative/bin"),
        QStringLiteral("."),
        first + u'/',
        sameAsFirst,
        ownPlace, // on the side bar already
        second,
    };
    const QByteArray savedPath = qgetenv("PATH");
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", savedPath); });
    qputenv("PATH", path.join(QDir::listSeparator()).toLocal8Bit());
    // The places Qt's dialog starts with (its own, and those the user added).
    const QList<QUrl> places = {QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(ownPlace)};

    CommonDialog settings;
    settings.Filter = programsFilter;
    QFileDialog forPrograms;
    forPrograms.setSidebarUrls(places);
    toolkit::configureFileDialog(forPrograms, settings);
    const QList<QUrl> programFolders = {QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)};
    EXPECT_EQ(forPrograms.sidebarUrls(), places + programFolders);

    // Where no programs are asked for, the side bar stays as it is.
    settings.Filter = QStringLiteral("Text (*.txt)|*.txt");
    QFileDialog forText;
    forText.setSidebarUrls(places);
    toolkit::configureFileDialog(forText, settings);
    EXPECT_EQ(forText.sidebarUrls(), places);
}

TEST(WindowsFileDialog, SideBarOffersOneFolderOfPathForEachNameAndOnlyWithAProgram)
{
    // Qt labels a side bar entry by its folder's last name alone: of the folders that share one,
    // the first that holds a program stands for them.
    const QDir scratch(scratchFolder());
    const QString ownPlace = scratch.filePath(QStringLiteral("own/tools"));
    ASSERT_TRUE(QDir().mkpath(ownPlace));
    struct Folder
    {
        QString path;
        bool hasFile;
        bool executable;
    };
    const QList<Folder> folders = {
        {scratch.filePath(QStringLiteral("local/bin")), false, false}, // empty
        {scratch.filePath(QStringLiteral("usr/bin")), true, true},
        {scratch.filePath(QStringLiteral("home/bin")), true, true}, // a second "bin"
        {scratch.filePath(QStringLiteral("usr/sbin")), true, true},
        {scratch.filePath(QStringLiteral("usr/share")), true, false}, // no program
        {scratch.filePath(QStringLiteral("opt/tools")), true, true},  // named as a place is
    };
    QStringList path;
    for (const Folder &folder : folders) {
        ASSERT_TRUE(folder.hasFile ? makeFolderWithFile(folder.path, folder.executable)
                                   : QDir().mkpath(folder.path));
        path.append(folder.path);
    }
    const QByteArray savedPath = qgetenv("PATH");
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", savedPath); });
    qputenv("PATH", path.join(QDir::listSeparator()).toLocal8Bit());

    CommonDialog settings;
    settings.Filter = programsFilter;
    QFileDialog dialog;
    const QList<QUrl> places = {QUrl(QStringLiteral("file:")), QUrl::fromLocalFile(ownPlace)};
    dialog.setSidebarUrls(places);
    toolkit::configureFileDialog(dialog, settings);
    const QList<QUrl> offered
        = {QUrl::fromLocalFile(folders.at(1).path), QUrl::fromLocalFile(folders.at(3).path)};
    EXPECT_EQ(dialog.sidebarUrls(), places + offered);
    const QStringList labels = sideBarLabels(dialog);
    EXPECT_EQ(QSet<QString>(labels.cbegin(), labels.cend()).size(), labels.size())
        << "entries of the same name: " << qPrintable(labels.join(QStringLiteral(", ")));
}

TEST(WindowsFileDialog, FoldersOfPathAreNotSavedAsTheUsersOwnPlaces)
{
    // Qt saves the side bar for every Qt program of the user; the folders of PATH are offered
    // afresh at each opening and must not stay there.
    const QString folder = QDir(scratchFolder()).filePath(QStringLiteral("on-path"));
    ASSERT_TRUE(makeFolderWithFile(folder, true));
    const QByteArray savedPath = qgetenv("PATH");
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", savedPath); });
    qputenv("PATH", folder.toLocal8Bit());

    CommonDialog dialog;
    dialog.Filter = programsFilter;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        if (auto *open = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            shown = open->sidebarUrls().contains(QUrl::fromLocalFile(folder));
            open->reject();
        }
    });
    dialog.ShowOpen();
    EXPECT_TRUE(shown) << "the dialog did not offer the folder of PATH";

    const QStringList saved = QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
                                  .value(QStringLiteral("FileDialog/shortcuts"))
                                  .toStringList();
    EXPECT_TRUE(saved.contains(QStringLiteral("file:")))
        << "Qt saved no side bar: " << qPrintable(saved.join(u' '));
    EXPECT_FALSE(saved.contains(QUrl::fromLocalFile(folder).toString()))
        << qPrintable(saved.join(u' '));
}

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

TEST(WindowsFileDialog, FiltersBecomeQtNameFilters)
{
    struct Case
    {
        QString filter;
        QStringList expected;
    };
    const Case cases[] = {
        // "*.exe" is the files this user may run, whatever their names: Qt's name filter lets
        // every name through and the dialog's proxy decides.
        {QStringLiteral("Programs (*.exe)|*.exe|All Files (*.*)|*.*"),
         {QStringLiteral("Programs (*)"), QStringLiteral("All Files (*)")}},
        {QStringLiteral("Tools|*.EXE;*.sh"), {QStringLiteral("Tools (*)")}},
        {QStringLiteral("Scripts|*.sh;*.py"), {QStringLiteral("Scripts (*.sh *.py)")}},
        {QStringLiteral("Text (*.txt)|*.txt|Dangling"), {QStringLiteral("Text (*.txt)")}},
        {QString(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toolkit::qtNameFilters(c.filter), c.expected) << qPrintable(c.filter);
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
