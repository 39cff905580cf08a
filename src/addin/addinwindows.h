#pragma once

#include "host/host.h"
#include "store/programstore.h"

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
    // Whether the programs window is loaded, shown or hidden.
    virtual bool programsWindowLoaded() = 0;
    // The list changed on disk: the loaded programs window fills its rows again with programs,
    // every stored one in the store's order.
    virtual void refillProgramsWindow(const QList<store::ProgramEntry> &programs) = 0;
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
