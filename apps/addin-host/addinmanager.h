#pragma once

#include <QDialog>

class QListWidget;

namespace quelvar::addinhost {

class AddInLoader;

// The host's Add-In Manager: every add-in the host offers, by its description (its programmatic
// name in the tool tip), with a check box that means loaded.
// OK loads what was checked, unloads what was unchecked, and writes 1 or 0 for each entry of
// "VB.INI", so that the next start loads the same add-ins.
class AddInManagerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AddInManagerDialog(AddInLoader &loader, QWidget *parent = nullptr);

    void accept() override;

private:
    AddInLoader &m_loader;
    QListWidget *m_list;
};

} // namespace quelvar::addinhost
