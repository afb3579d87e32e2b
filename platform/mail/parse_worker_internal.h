// The fetch's side of a mail parse worker (see parse_worker.cpp).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/mail/mail_lib.h"

namespace maillib {

// ParseMailWithOwnText into the mail's parsed fields; a parse that throws leaves it unparsed.
void ParseOneFetchedMail(FetchedMail& mail);

// One worker process, started at the first batch. Parse parses every mail of a batch: in the worker,
// else (no worker set, it does not start, or it fails; then it is killed and not asked again) on this
// thread. stop, set by another thread, ends the wait for the worker at once: it is killed, and the
// batch parsed here, as after a failure.
class MailParseWorker {
public:
    MailParseWorker();
    ~MailParseWorker();
    MailParseWorker(const MailParseWorker&) = delete;
    MailParseWorker& operator=(const MailParseWorker&) = delete;
    // Returns how many the worker parsed.
    size_t Parse(std::vector<FetchedMail>& batch, const std::atomic<bool>* stop = nullptr);

private:
    bool Start();
    void End();
    const uint64_t endedBefore_;   // EndMailParseWorkers's count when this was made
    int64_t program_ = 0;
    int connection_ = -1;
    bool tried_ = false;
};

}  // namespace maillib
