// While one of these lives, the calling thread, and every thread or process it starts, is held to the
// file modes even when it runs as root: the capabilities that let root pass over them are left out of
// its effective set, and taken back when it ends. The user stays who it is, so everything else that
// user may reach (the checkout, the build tree, below a folder only its owner may enter) stays
// reachable. Files made by the test belong to its user, so a mode that refuses a write must refuse it
// to the owner too (0444, 0555).
#pragma once

#include <linux/capability.h>

class FileModesObeyed {
public:
    FileModesObeyed();
    ~FileModesObeyed();
    FileModesObeyed(const FileModesObeyed&) = delete;
    FileModesObeyed& operator=(const FileModesObeyed&) = delete;

    // False when the capabilities could not be read or changed; the modes may then be passed over.
    bool Active() const { return active_; }

private:
    __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3] = {};
    bool active_ = false;
    bool changed_ = false;
};
