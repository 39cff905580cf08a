#include "menustate.h"

#include "platform/error.h"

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

int checkedSlot(int slot)
{
    if (slot < 0 || slot >= kMenuSlots)
        throw platform::Error(platform::SubscriptOutOfRange);
    return slot;
}

} // namespace quelvar::addin
