/*
 * Keeps one process-wide shared pointer to the installed windows, empty until set; installing
 * replaces the previous one, and asking while it is empty throws.
 */
#include "addinwindows.h"

#include "platform/error.h"

namespace quelvar::addin {

namespace {
std::shared_ptr<AddInWindows> &installedWindows()
{
    static std::shared_ptr<AddInWindows> windows;
    return windows;
}
} // namespace

void setAddInWindows(std::shared_ptr<AddInWindows> windows)
{
    installedWindows() = std::move(windows);
}

AddInWindows &addInWindows()
{
    if (!installedWindows())
        throw platform::Error(platform::ObjectNotSet);
    return *installedWindows();
}

} // namespace quelvar::addin
