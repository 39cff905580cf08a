#include "quelvarclass.h"

#include "addinwindows.h"
#include "menustate.h"

#include "platform/appinfo.h"
#include "platform/error.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "store/programstore.h"

#include <QCoreApplication>

#include <algorithm>

namespace quelvar::addin {

using platform::Error;

namespace {

// The product's name, as every language calls it.
const QString kSubmenuCaption = QStringLiteral("Quelvar");
const char *const kMaintenanceCaption
    = QT_TRANSLATE_NOOP("quelvar::addin::QuelvarClass", "<&Quelvar Maintenance...>");
const char *const kAboutCaption
    = QT_TRANSLATE_NOOP("quelvar::addin::QuelvarClass", "<&About Quelvar...>");

QString translated(const char *text)
{
    return QCoreApplication::translate("quelvar::addin::QuelvarClass", text);
}

template<typename T> const std::shared_ptr<T> &required(const std::shared_ptr<T> &reference)
{
    if (!reference)
        throw Error(platform::ObjectNotSet);
    return reference;
}

// The error of a build with more programs than slots: the platform's text, then what happened
// and the way out. Without a Maintenance line the store file is the only way left.
Error tooManyPrograms(int stored)
{
    const bool maintenanceShown = stored < kMenuSlots;
    const QString wayOut = maintenanceShown
                               ? QCoreApplication::translate("quelvar::addin::QuelvarClass",
                                                             "delete some in Quelvar Maintenance "
                                                             "or in that file")
                               : QCoreApplication::translate("quelvar::addin::QuelvarClass",
                                                             "with no room left for Quelvar "
                                                             "Maintenance, delete some in that "
                                                             "file");
    return Error(platform::SubscriptOutOfRange,
                 //: %1 is the platform's error text, %4 the program list's file, %5 the way out.
                 QCoreApplication::translate("quelvar::addin::QuelvarClass",
                                             "%1: the Quelvar menu has room for %2 programs and "
                                             "%3 are stored in \"%4\"; %5")
                     .arg(Error::standardDescription(platform::SubscriptOutOfRange))
                     .arg(kMenuSlots - 2)
                     .arg(stored)
                     .arg(platform::settingsFilePath(platform::App::title()), wayOut));
}

// Adds a line in slot, which the caller has checked, and connects handler to it. The slot's
// connection is cleared first: a line whose connection failed is not taken for connected by an
// earlier build.
void addConnectedLine(MenuState &state,
                      host::HostMenuItems &items,
                      int slot,
                      const QString &caption,
                      const std::shared_ptr<host::ClickHandler> &handler)
{
    state.gMenuLines[slot] = items.addLine(caption);
    state.gConnected[slot] = false;
    state.gInMenu[slot] = state.gMenuLines[slot] != nullptr;
    state.gConnectIds[slot] = required(state.gMenuLines[slot])->connectEvents(handler);
    state.gConnected[slot] = true;
}

} // namespace

void QuelvarClass::ConnectAddIn(const std::shared_ptr<host::HostApplication> &VBInst)
{
    try {
        MenuState &state = menuState();
        state.gVBInstance = VBInst;
        const auto items = required(required(state.gVBInstance)->addInMenu())->menuItems();
        state.gProgramMenu = required(items)->addMenu(kSubmenuCaption);
        // The lines of an earlier connection's submenu are none of this one's.
        state.gInMenu.fill(false);
        AddMenuItems();
    } catch (const std::exception &) {
        platform::MsgBox(platform::describeCurrentException());
    }
}

void QuelvarClass::DisconnectAddIn(qint16 /*mode*/)
{
    MenuState &state = menuState();
    required(state.gVBInstance);
    RemoveMenuItems();
    const auto items = required(required(state.gVBInstance->addInMenu())->menuItems());
    items->remove(state.gProgramMenu);
    addInWindows().unloadWindows();
}

void QuelvarClass::AfterClick()
{
    addInWindows().showProgramsWindow();
}

void QuelvarClass::RemoveMenuItems()
{
    MenuState &state = menuState();
    const auto items = required(required(state.gProgramMenu)->menuItems());
    // The lines this add-in put there, not as many as the host counts: a count that includes
    // entries of someone else's, or says more than was built, would reach slots with no line.
    for (int slot = 0; slot < kMenuSlots; ++slot) {
        if (!state.gInMenu[slot])
            continue;
        const auto &line = state.gMenuLines[slot];
        if (state.gConnected[slot]) {
            line->disconnectEvents(state.gConnectIds[slot]);
            state.gConnected[slot] = false;
        }
        items->remove(line);
        state.gInMenu[slot] = false;
    }
}

void QuelvarClass::AddMenuItems()
{
    MenuState &state = menuState();
    const auto items = required(required(state.gProgramMenu)->menuItems());
    // A second build takes the first one's lines away, so the submenu never holds two.
    if (std::find(state.gInMenu.begin(), state.gInMenu.end(), true) != state.gInMenu.end())
        RemoveMenuItems();
    const auto programs = store::readAllPrograms();

    // Each slot is checked before the host is asked for its line, so the submenu always holds
    // exactly the lines of slots 0 to count - 1.
    const int stored = programs ? int(programs->size()) : 0;
    const auto slotFor = [stored](int slot) {
        if (slot >= kMenuSlots)
            throw tooManyPrograms(stored);
        return slot;
    };

    int slot = 0;
    if (programs) {
        for (const store::ProgramEntry &program : *programs) {
            auto launchItem = std::make_shared<LaunchItemClass>();
            launchItem->LaunchProg = program.command;
            state.gLaunchItems[slotFor(slot)] = launchItem;
            addConnectedLine(state, *items, slot++, program.caption, launchItem);
        }
    }

    addConnectedLine(
        state, *items, slotFor(slot++), translated(kMaintenanceCaption), shared_from_this());
    const int aboutSlot = slotFor(slot);
    state.gAboutItem = addInWindows().newAboutHandler();
    addConnectedLine(state, *items, aboutSlot, translated(kAboutCaption), state.gAboutItem);
}

} // namespace quelvar::addin
