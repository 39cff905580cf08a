/*
 * Starts the clicked line's stored command, asking for a normal, focused window.
 */
#include "launchitemclass.h"

#include "platform/shell.h"

namespace quelvar::addin {

void LaunchItemClass::AfterClick()
{
    platform::Shell(LaunchProg, platform::vbNormalFocus);
}

} // namespace quelvar::addin
