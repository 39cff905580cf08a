#pragma once

#include "automation/link.h"

// Quelvar.QuelvarClass as the automation layer knows it: its record in the class registry and
// its operations by name on a host's link.
namespace quelvar::app {

// Writes or refreshes the class's record, naming this executable as its server.
void registerQuelvarClass();

// A new QuelvarClass served on link, with ConnectAddIn(o), DisconnectAddIn(n), AfterClick(),
// RemoveMenuItems() and AddMenuItems(); gives its path, one reference counted for the host.
QDBusObjectPath newQuelvarClass(automation::Link &link);

} // namespace quelvar::app
