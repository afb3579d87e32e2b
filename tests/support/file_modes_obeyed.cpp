/*
 * Clears three capabilities from the calling thread's effective and inheritable sets and, where a
 * root exec would hand them back, sets SECBIT_NOROOT. The constructor reads the old state before
 * it changes anything and notes each change that succeeded, so the destructor undoes just those,
 * even after an early return. An early return leaves active_ false.
 */
#include "file_modes_obeyed.h"

#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <iterator>

namespace {

// The position here is the bit number in savedAmbient_: CAP_FOWNER, at index 2, is recorded as 1u
// << 2 = 4.
constexpr int kModeOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

__user_cap_header_struct ThisThread() {
    __user_cap_header_struct header{};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    header.pid = 0;
    return header;
}

bool SetCaps(__user_cap_data_struct (&data)[_LINUX_CAPABILITY_U32S_3]) {
    __user_cap_header_struct header = ThisThread();
    return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

FileModesObeyed::FileModesObeyed() {
    __user_cap_header_struct header = ThisThread();
    if (syscall(SYS_capget, &header, saved_) != 0) return;
    savedSecurebits_ = prctl(PR_GET_SECUREBITS, 0, 0, 0, 0);
    if (savedSecurebits_ < 0) return;
    // The permitted set is copied unchanged, which is what lets the destructor raise the effective
    // bits again.
    __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
    for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i) reduced[i] = saved_[i];
    bool held = false;
    bool bounded = false;   // the exec of a program as root would give it back
    for (size_t i = 0; i < std::size(kModeOverrides); ++i) {
        const int cap = kModeOverrides[i];
        __user_cap_data_struct& word = reduced[CAP_TO_INDEX(cap)];
        held = held || ((word.effective | word.inheritable) & CAP_TO_MASK(cap)) != 0;
        word.effective &= ~CAP_TO_MASK(cap);
        word.inheritable &= ~CAP_TO_MASK(cap);   // which takes it out of the ambient set too
        if (prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_IS_SET, cap, 0, 0) == 1) savedAmbient_ |= 1u << i;
        bounded = bounded || prctl(PR_CAPBSET_READ, cap, 0, 0, 0) == 1;
    }
    // Exec refills root's capabilities from the bounding set, for a real or an effective uid of 0,
    // unless SECBIT_NOROOT is already set.
    const bool regainedAtExec = (getuid() == 0 || geteuid() == 0) && bounded && !(savedSecurebits_ & SECBIT_NOROOT);
    if (held) {
        if (!SetCaps(reduced)) return;
        capsChanged_ = true;
    }
    if (regainedAtExec) {
        if (prctl(PR_SET_SECUREBITS, savedSecurebits_ | SECBIT_NOROOT, 0, 0, 0) != 0) return;
        securebitsChanged_ = true;
    }
    active_ = true;
}

FileModesObeyed::~FileModesObeyed() {
    // The securebits first: changing them takes CAP_SETPCAP, which stays effective throughout.
    if (securebitsChanged_) prctl(PR_SET_SECUREBITS, savedSecurebits_, 0, 0, 0);
    if (!capsChanged_) return;
    SetCaps(saved_);
    // Comes after SetCaps because the kernel raises an ambient capability only while it is both
    // permitted and inheritable.
    for (size_t i = 0; i < std::size(kModeOverrides); ++i)
        if (savedAmbient_ & (1u << i)) prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, kModeOverrides[i], 0, 0);
}
