/*
 * Clears two capabilities from the calling thread's effective set and later restores the saved
 * set. The permitted set is left alone, which is what allows them to be raised again.
 */
#include "permissionchecks.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quelvar::test {

namespace {

struct Capabilities
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};

    bool get() { return ::syscall(SYS_capget, &header, data) == 0; }
    bool set() { return ::syscall(SYS_capset, &header, data) == 0; }
};

// Capabilities 1 and 2 give the mask 6; both lie in the first 32-bit word, data[0].
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

} // namespace

PermissionChecks::PermissionChecks()
{
    Capabilities capabilities;
    if (!capabilities.get())
        return;
    m_savedEffective = capabilities.data[0].effective;
    capabilities.data[0].effective &= ~kOverrides;
    m_changed = capabilities.set();
}

PermissionChecks::~PermissionChecks()
{
    Capabilities capabilities;
    if (!m_changed || !capabilities.get())
        return;
    capabilities.data[0].effective = m_savedEffective;
    capabilities.set();
}

} // namespace quelvar::test
