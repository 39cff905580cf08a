#include "windowsinstaller.h"

// Placeholder: implemented next.
namespace quelvar::windows {
void installAddInWindows() {}
} // namespace quelvar::windows
