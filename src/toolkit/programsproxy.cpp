/*
 * Narrows a file system model to folders and programs: select() turns the pair into a flag and
 * compiled patterns, then invalidates the filter so that Qt puts the rows to filterAcceptsRow()
 * again.
 */
#include "programsproxy.h"

#include "filefilter.h"

#include <QFileInfo>
#include <QFileSystemModel>

#include <algorithm>

namespace quelvar::toolkit {

void ProgramsProxy::select(const FilterPair *pair)
{
    m_programsOnly = pair && pair->programs;
    m_otherNames.clear();
    if (m_programsOnly) {
        // The converted expression is anchored to the whole name: "*.sh" matches run.sh but not
        // run.sh.bak.
        for (const QString &pattern : pair->otherPatterns)
            m_otherNames.append(
                QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)));
    }
    invalidateFilter();
}

bool ProgramsProxy::filterAcceptsRow(int row, const QModelIndex &parent) const
{
    // Null for no source model or one of another kind; every row then shows.
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    if (!m_programsOnly || !files)
        return true;
    const QModelIndex index = files->index(row, 0, parent);
    const QFileInfo file = files->fileInfo(index);
    // A folder is there to be walked through; one this user may not enter leads nowhere.
    if (files->isDir(index))
        return file.isExecutable();
    if (file.isExecutable())
        return true;
    return std::any_of(
        m_otherNames.cbegin(), m_otherNames.cend(), [&](const QRegularExpression &name) {
            return name.match(file.fileName()).hasMatch();
        });
}

} // namespace quelvar::toolkit
