// While one of these lives, the calling thread is held to the file modes even when it runs as root, and
// so is every thread it starts and every program it starts (system(), posix_spawn, fork and exec): the
// capabilities that let root pass over the modes are left out of its effective and inheritable sets, and
// a program started as root gets no capabilities at its start (SECBIT_NOROOT), as a program of an
// ordinary user. Both are taken back when it ends, for the calling thread: a thread started meanwhile
// stays held. Not held: threads started before it, and programs with file capabilities of their own,
// which get those. The user stays who it is, so everything else that user may reach (the checkout,
// the build tree, below a folder only its owner may enter) stays reachable. Files made by the test
// belong to its user, so a mode that refuses a write must refuse it to the owner too (0444, 0555).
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
    int savedSecurebits_ = 0;
    unsigned savedAmbient_ = 0;   // bit i: the i-th of the overriding capabilities was ambient
    bool active_ = false;
    bool capsChanged_ = false;
    bool securebitsChanged_ = false;
};
