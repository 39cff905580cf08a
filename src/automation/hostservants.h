#pragma once

#include "link.h"
#include "servant.h"

#include <memory>

// This end's host objects and click handlers as the other end calls them: the operations of
// each src/host kind by name, and what the other end added to this end's menus.
namespace quelvar::automation {

// The servant of local with the operations of every host kind it is; its interfaces follow.
// An object is served with the operations of every kind it is: a QuelvarClass is a ClickHandler
// too.
std::unique_ptr<Servant> hostKindsServant(Link &link, const LocalObject &local);

// Takes away what link's other end added to this end's menus and did not remove, the latest
// first; entries that are gone already are skipped. Gives how many were taken away.
int removeAddedEntries(Link &link);

} // namespace quelvar::automation
