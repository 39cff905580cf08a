#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMessageBox;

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

    // Runs job once the shown window is on the screen, placed by the window manager, so that a
    // box centred on it is centred on the window the user sees; at once when it is already.
    void whenShown(std::function<void()> job);

    // The host's own message box for text: an OK button, no icon, the window's title as caption,
    // and wide enough to show that caption whole.
    std::unique_ptr<QMessageBox> messageBox(const QString &text);
    // Shows messageBox(text) modally.
    void showMessage(const QString &text);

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
