#pragma once

#include <QMainWindow>

class QAction;
class QMenu;

namespace quelvar::addinhost {

class AddInLoader;

// The stand-in development environment's main window: "&File" and "&Add-Ins" menus. The add-in
// menu's first line is the host's own "&Add-In Manager..."; add-ins append theirs after it.
class HostWindow : public QMainWindow
{
    Q_OBJECT
public:
    HostWindow();

    // The menu that add-ins extend.
    QMenu *addInMenu() const { return m_addInMenu; }
    QAction *addInManagerAction() const { return m_addInManagerAction; }

    // The loader that the Add-In Manager works with; also the one whose add-ins' deaths the
    // window reports.
    void setLoader(AddInLoader *loader);

    void showAddInManager();

protected:
    // Unloads the add-ins first, so that each gets its DisconnectAddIn; the window closes when the
    // last one has answered.
    void closeEvent(QCloseEvent *event) override;

private:
    QMenu *m_addInMenu;
    QAction *m_addInManagerAction;
    AddInLoader *m_loader = nullptr;
    bool m_unloading = false;
    bool m_unloaded = false;
};

} // namespace quelvar::addinhost
