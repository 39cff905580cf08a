// The "Programs" pair of the file dialog: the files this user may run and the folders they may
// enter, as the dialog's views list them.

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

TEST(ProgramsProxy, ProgramsAreTheFilesThisUserMayRunAndAllFilesIsEverything)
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
TEST(ProgramsProxy, ProgramsLeavesOutTheFoldersThisUserMayNotEnter)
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

} // namespace
} // namespace quelvar::test
