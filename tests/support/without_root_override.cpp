/*
 * Clears three capabilities from the calling thread's effective set and puts the saved set back at
 * the end.
 */
#include "support/without_root_override.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Bits 1, 2 and 3, so 0xE, all within data[0], which covers capabilities 0 to 31.
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
}

WithoutRootOverride::WithoutRootOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    m_effective = data[0].effective;
    // The permitted set stays untouched, which is what lets the destructor raise these bits again.
    data[0].effective &= ~kOverrides;
    m_changed = syscall(SYS_capset, &header, data) == 0;
}

WithoutRootOverride::~WithoutRootOverride()
{
    if (!m_changed)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return;
    data[0].effective = m_effective;
    syscall(SYS_capset, &header, data);
}
