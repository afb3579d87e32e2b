#include "file_modes_obeyed.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int kModeOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

__user_cap_header_struct ThisThread() {
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    return header;
}

}  // namespace

FileModesObeyed::FileModesObeyed() {
    __user_cap_header_struct header = ThisThread();
    if (syscall(SYS_capget, &header, saved_) != 0) return;
    __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
    for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i) reduced[i] = saved_[i];
    bool held = false;
    for (int cap : kModeOverrides) {
        held = held || (reduced[CAP_TO_INDEX(cap)].effective & CAP_TO_MASK(cap)) != 0;
        reduced[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
    }
    if (!held) {
        active_ = true;
        return;
    }
    header = ThisThread();
    changed_ = syscall(SYS_capset, &header, reduced) == 0;
    active_ = changed_;
}

FileModesObeyed::~FileModesObeyed() {
    if (!changed_) return;
    __user_cap_header_struct header = ThisThread();
    syscall(SYS_capset, &header, saved_);
}
