// The file dialog's side bar: the folders of PATH where programs live, offered after its own
// places and never saved as the user's.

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

TEST(SideBarPlaces, SideBarAddsTheFoldersOfPathAfterItsOwnPlaces)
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

TEST(SideBarPlaces, SideBarOffersOneFolderOfPathForEachNameAndOnlyWithAProgram)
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

TEST(SideBarPlaces, FoldersOfPathAreNotSavedAsTheUsersOwnPlaces)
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

} // namespace
} // namespace quelvar::test
