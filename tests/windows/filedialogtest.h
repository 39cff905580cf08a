#pragma once

// What the file dialog's tests read of Qt's dialog as a user sees it.

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QUrl &url, std::ostream *out)
{
    *out << url.toString().toStdString();
}

namespace quelvar::test {

inline const QString programsFilter = QStringLiteral("Programs (*.exe)|*.exe|All Files (*.*)|*.*");

// The dialog's file type box, as the user sees and changes it.
inline QComboBox *fileTypes(QFileDialog &dialog)
{
    return dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
}

// The names the dialog's views list in folder, once the folder has been read.
inline QStringList listedNames(QFileDialog &dialog, const QString &folder, int entries)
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

// A folder made with a file in it, executable or not.
inline bool makeFolderWithFile(const QString &folder, bool executable)
{
    QFile file(QDir(folder).filePath(QStringLiteral("tool")));
    return QDir().mkpath(folder) && file.open(QIODevice::WriteOnly)
           && file.setPermissions(executable ? QFile::ReadOwner | QFile::ExeOwner
                                             : QFile::ReadOwner);
}

// The side bar's entries as the user reads them.
inline QStringList sideBarLabels(QFileDialog &dialog)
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

} // namespace quelvar::test
