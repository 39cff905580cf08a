#include "screenshot.h"

#include "hostwindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace quelvar::addinhost {

namespace {
// Long enough for an X server without a window manager to map and draw a popup.
constexpr int kSettleMs = 800;
} // namespace

void screenshotWithSubmenuOpen(HostWindow &window, const QString &file)
{
    window.activateWindow();
    window.raise();
    QTimer::singleShot(kSettleMs, &window, [&window, file] {
        QMenu *menu = window.addInMenu();
        window.menuBar()->setActiveAction(menu->menuAction());
        QTimer::singleShot(kSettleMs, &window, [&window, menu, file] {
            QAction *submenu = nullptr;
            for (QAction *action : menu->actions()) {
                if (action->menu())
                    submenu = action;
            }
            if (submenu) {
                menu->setActiveAction(submenu);
                submenu->menu()->popup(menu->mapToGlobal(menu->actionGeometry(submenu).topRight()));
            }
            QTimer::singleShot(kSettleMs, &window, [&window, menu, submenu, file] {
                // The window with its open menus, which may reach past its edges.
                QRect area = window.frameGeometry() | menu->geometry();
                if (submenu)
                    area |= submenu->menu()->geometry();
                const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(
                    0, area.x(), area.y(), area.width(), area.height());
                QApplication::exit(shot.save(file, "PNG") ? 0 : 1);
            });
        });
    });
}

} // namespace quelvar::addinhost
