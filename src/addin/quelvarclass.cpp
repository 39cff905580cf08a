#include "quelvarclass.h"

#include "addinwindows.h"
#include "listfollower.h"
#include "menuprograms.h"
#include "menustate.h"
#include "passedover.h"

#include "platform/error.h"
#include "store/programstore.h"
#include "toolkit/messagebox.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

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

// The message of a build with more programs than slots: the platform's text, then what happened
// and the way out.
QString tooManyPrograms(qsizetype stored)
{
    //: %1 is the platform's error text, %4 the program list's file, %5 the way out.
    return QCoreApplication::translate("quelvar::addin::QuelvarClass",
                                       "%1: the Quelvar menu has room for %2 programs and "
                                       "%3 are stored in \"%4\"; %5")
        .arg(Error::standardDescription(platform::SubscriptOutOfRange))
        .arg(kProgramSlots)
        .arg(stored)
        .arg(store::programListFilePath(),
             QCoreApplication::translate("quelvar::addin::QuelvarClass",
                                         "delete some in Quelvar Maintenance or in that file"));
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
        // The lines of an earlier connection's submenu are none of this one's, nor what it said.
        state.gInMenu.fill(false);
        state.toldOfProgramsLeftOut = false;
        // Before the build reads the list: a change made while it reads is one more rebuild.
        followTheList();
        AddMenuItems();
    } catch (const std::exception &) {
        toolkit::MsgBox(platform::describeCurrentException());
    }
}

void QuelvarClass::DisconnectAddIn(qint16 /*mode*/)
{
    MenuState &state = menuState();
    required(state.gVBInstance);
    stopFollowingTheList();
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
    required(menuState().gProgramMenu);
    // Read before anything goes: a list that cannot be read leaves the submenu as it was.
    noteMenuBuildReadsTheList();
    const store::ProgramSelection programs = readMenuPrograms();
    AddMenuItemsFrom(programs);

    // The menu is whole, Maintenance included, so the user can make room: this is no failure of
    // the build, only word of the programs left out.
    MenuState &state = menuState();
    if (programs.stored > kProgramSlots && !std::exchange(state.toldOfProgramsLeftOut, true))
        toolkit::MsgBox(tooManyPrograms(programs.stored));
}

void QuelvarClass::AddMenuItemsFrom(const store::ProgramSelection &programs)
{
    MenuState &state = menuState();
    const auto items = required(required(state.gProgramMenu)->menuItems());
    // A second build takes the first one's lines away, so the submenu never holds two.
    if (std::find(state.gInMenu.begin(), state.gInMenu.end(), true) != state.gInMenu.end())
        RemoveMenuItems();

    // Slots 0 to count - 1, in order: the submenu always holds exactly their lines.
    int slot = 0;
    for (const store::ProgramEntry &program : programs.first) {
        auto launchItem = std::make_shared<LaunchItemClass>();
        launchItem->LaunchProg = program.command;
        state.gLaunchItems[slot] = launchItem;
        addConnectedLine(state, *items, slot++, program.caption, launchItem);
    }
    addConnectedLine(state, *items, slot++, translated(kMaintenanceCaption), shared_from_this());
    state.gAboutItem = addInWindows().newAboutHandler();
    addConnectedLine(state, *items, slot, translated(kAboutCaption), state.gAboutItem);
    // The lines that hold no program are said once, whatever the build: the others are in the
    // menu.
    tellPassedOver(programs.passedOver);
}

} // namespace quelvar::addin
