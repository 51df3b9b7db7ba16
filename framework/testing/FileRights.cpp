// The superuser's file rights taken from one thread: the capabilities that override permission bits
// leave the thread's effective set (they stay permitted, so they can come back).

#include "framework/testing/FileRights.h"

#include "framework/core/SysUtils.h"

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Takes from the calling thread's effective set whichever of these three capabilities it holds,
// and puts exactly those back on destruction. Constructor and destructor each read the current
// sets first, so the other capabilities go through capset unchanged. Both act on the calling
// thread, so the object must be destroyed on the thread that created it.
constexpr unsigned OverridingRights =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

bool ReadRights(__user_cap_header_struct& header, __user_cap_data_struct (&data)[2])
{
    // Version 3 spreads each set over two 32-bit words, hence the two data elements; pid 0 means
    // the calling thread.
    header = {_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

} // namespace

TFileRightsObeyed::TFileRightsObeyed()
{
    __user_cap_header_struct header{};
    __user_cap_data_struct data[2]{};
    if (!ReadRights(header, data))
        throw EInvalidOperation("The thread's rights cannot be read");
    // Keeps just the bits that were set, so the destructor cannot grant a right the thread lacked
    // before.
    FDropped = data[0].effective & OverridingRights;
    if (FDropped == 0)
        return;
    data[0].effective &= ~FDropped;
    if (syscall(SYS_capset, &header, data) != 0)
        throw EInvalidOperation("The thread's rights cannot be lowered");
}

TFileRightsObeyed::~TFileRightsObeyed()
{
    __user_cap_header_struct header{};
    __user_cap_data_struct data[2]{};
    if (FDropped == 0 || !ReadRights(header, data))
        return;
    data[0].effective |= FDropped;
    syscall(SYS_capset, &header, data);
}

void SetFileWritable(const AnsiString& fileName, bool writable)
{
    if (chmod(fileName.c_str(), writable ? 0644 : 0444) != 0)
        throw EInvalidOperation("The rights of " + fileName + " cannot be changed");
}
