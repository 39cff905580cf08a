#pragma once

#include "host/host.h"
#include "store/programstore.h"

#include <memory>

namespace quelvar::addin {

// The add-in as the host sees it. It has no state of its own: every instance works on the one
// process-wide menu (menustate.h), so an instance made only to rebuild the menu works too.
// Always owned by a std::shared_ptr: a build connects the Maintenance line to the instance itself.
class QuelvarClass : public host::ClickHandler, public std::enable_shared_from_this<QuelvarClass>
{
public:
    // Adds the "Quelvar" submenu to the host's add-in menu and fills it, and from then on keeps it
    // following the list on disk (listfollower.h). Shows the description of any error in a
    // message box; what was added before the error stays.
    void ConnectAddIn(const std::shared_ptr<host::HostApplication> &VBInst);
    // Stops following the list, takes the submenu away and closes the add-in's windows. mode is
    // not used.
    void DisconnectAddIn(qint16 mode);
    // The Maintenance line was clicked: shows the programs window.
    void AfterClick() override;
    // Takes the submenu's lines away.
    void RemoveMenuItems();
    // Fills the submenu: a line per stored program that fits (the first in the store's order),
    // then the Maintenance and About lines, always. With more programs than fit, a message box
    // says so once the lines are in, at the first such build of the connection.
    void AddMenuItems();
    // The same from programs read already, for a change of the list made elsewhere: the user is
    // not told again of programs left out.
    void AddMenuItemsFrom(const store::ProgramSelection &programs);
};

} // namespace quelvar::addin
