/*
 * Holds the process's one menu state, made on first use.
 */
#include "menustate.h"

#include "listfollower.h"

namespace quelvar::addin {

namespace {
MenuState &storage()
{
    static MenuState state;
    return state;
}
} // namespace

MenuState &menuState()
{
    return storage();
}

void resetMenuState()
{
    // Before the state goes, so that a pending rebuild is dropped first.
    stopFollowingTheList();
    storage() = MenuState();
}

} // namespace quelvar::addin
