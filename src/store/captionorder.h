#pragma once

#include <QString>

namespace quelvar::store {

// The one order in which captions are shown: the menu, the programs window and any listing agree.
// Captions sort by the user's collation without regard to case ("Éclair" before "Zebra"); captions
// that differ only in case keep a case-sensitive order among themselves, so the order is total
// and does not depend on the order the captions came in. The C locale has no collation: Qt then
// compares code points.
bool captionPrecedes(const QString &a, const QString &b);

} // namespace quelvar::store
