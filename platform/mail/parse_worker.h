// The deadline of the mail parse workers (see SetMailParseWorker in mail_lib.h).
#pragma once

#include <chrono>
#include <cstdint>

namespace maillib {

// How long a worker may take for a batch, from the start of sending it to the end of its answer:
// baseMs, and perMiBMs for each MiB of mails begun. A worker's first batch includes its start, and a
// busy machine may hold a process back for seconds; a MiB takes GMime some ten milliseconds.
struct MailParseDeadlineRule {
    int64_t baseMs = 10000;
    int64_t perMiBMs = 1000;
};
std::chrono::milliseconds MailParseDeadline(uint64_t batchBytes);
// Tests shorten or lengthen it. Returns the rule before.
MailParseDeadlineRule SetMailParseDeadline(const MailParseDeadlineRule& rule);

}  // namespace maillib
