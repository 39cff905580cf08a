/*
 * Holds the process's single menu state, made on first use, reset by assignment.
 */
#include "menustate.h"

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
    storage() = MenuState();
}

} // namespace quelvar::addin
