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
// Long enough for a window manager-less X server to map and draw a popup.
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
            QTimer::singleShot(kSettleMs, &window, [file] {
                const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
                QApplication::exit(shot.save(file, "PNG") ? 0 : 1);
            });
        });
    });
}

} // namespace quelvar::addinhost
