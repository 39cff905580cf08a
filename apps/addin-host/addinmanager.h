#pragma once

#include <QDialog>

class QListWidget;

namespace quelvar::addinhost {

class AddInLoader;

// The host's Add-In Manager: every add-in the host offers (offeredAddIns()), by its description
// (its programmatic name in the tool tip), with a check box that means loaded.
// OK loads what was checked, unloads what was unchecked, and writes 1 or 0 for each entry of
// "VB.INI", so that the next start loads the same add-ins; a registered class without an entry
// gets its 1 once checked and loaded. A load that fails leaves its entry as it was.
class AddInManagerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AddInManagerDialog(AddInLoader &loader, QWidget *parent = nullptr);

    void accept() override;

private:
    // A check shows what is loaded now: an add-in that died, or came, while the dialog is open
    // changes its row.
    void showWhatIsLoaded();

    AddInLoader &m_loader;
    QListWidget *m_list;
};

} // namespace quelvar::addinhost
