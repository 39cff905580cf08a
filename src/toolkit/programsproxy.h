#pragma once

#include <QList>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

namespace quelvar::toolkit {

struct FilterPair;

// Between Qt's file system model and the dialog's views: while a programs pair is selected, only
// the folders this user may enter (to walk through), the files they may run and the pair's other
// patterns show.
class ProgramsProxy : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Shows what pair lets through; nullptr, or a pair without programs, shows every row.
    void select(const FilterPair *pair);

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override;

private:
    bool m_programsOnly = false;
    QList<QRegularExpression> m_otherNames;
};

} // namespace quelvar::toolkit
