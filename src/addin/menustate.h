#pragma once

#include "launchitemclass.h"

#include "host/host.h"

#include <array>
#include <memory>

// The add-in's menu in the host: one set per process, shared by every QuelvarClass instance.
namespace quelvar::addin {

// Slots 0 to 100: room for 99 program lines and the two fixed lines.
inline constexpr int kMenuSlots = 101;

struct MenuState
{
    std::shared_ptr<host::HostApplication> gVBInstance; // the host of the last ConnectAddIn
    std::shared_ptr<host::HostMenu> gProgramMenu;       // the "Quelvar" submenu
    std::array<std::shared_ptr<host::HostMenuLine>, kMenuSlots> gMenuLines;
    std::array<qint32, kMenuSlots> gConnectIds{};
    // Whether gConnectIds holds the connection of the line in the same slot: the host promises
    // no id that could stand for "none", 0 included.
    std::array<bool, kMenuSlots> gConnected{};
    // Whether the line in the same slot is in the submenu now: taking the lines away removes
    // exactly these, whatever the host counts, so a build made twice or cut short still goes whole.
    std::array<bool, kMenuSlots> gInMenu{};
    std::array<std::shared_ptr<LaunchItemClass>, kMenuSlots> gLaunchItems;
    std::shared_ptr<host::ClickHandler> gAboutItem;
    // Whether a build of this connection has said that programs were left out: once is enough.
    bool toldOfProgramsLeftOut = false;
};

MenuState &menuState();

// Forgets every reference, as in a process that has not been connected yet.
void resetMenuState();

} // namespace quelvar::addin
