#pragma once

#include "host/host.h"

#include <memory>

// The add-in's way to its windows. The windows library builds on this one, so the add-in reaches
// them only through this interface, which the executable installs at start-up.
namespace quelvar::addin {

class AddInWindows
{
public:
    virtual ~AddInWindows() = default;

    // Shows the programs window modeless.
    virtual void showProgramsWindow() = 0;
    // The list changed on disk: a loaded programs window, shown or hidden, fills its rows again.
    virtual void refillProgramsWindow() = 0;
    // A new handler for the About line.
    virtual std::shared_ptr<host::ClickHandler> newAboutHandler() = 0;
    // Closes the programs window, the add-program dialog and the about window, in this order.
    virtual void unloadWindows() = 0;
};

// Installs the windows; an empty pointer uninstalls them.
void setAddInWindows(std::shared_ptr<AddInWindows> windows);

// The installed windows. Raises Error 91 when none are installed.
AddInWindows &addInWindows();

} // namespace quelvar::addin
