// Answers of an IMAP server: a server on loopback sends the input as everything it says, whatever
// is asked, and the client goes through the steps of a mail sync. Each step works or fails with a
// reason; none waits, since the server ends its side after the input.
#include <signal.h>

#include <cstdint>
#include <thread>

#include "fuzz_support.h"
#include "tests/support/canned_server.h"
#include "tests/support/imap_walk.h"

namespace {
CannedServer* gServer = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    signal(SIGPIPE, SIG_IGN);
    FUZZ_CHECK(maillib::BindMailLibrary());
    gServer = new CannedServer;
    FUZZ_CHECK(gServer->port != 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::thread server([&] { gServer->ServeOne(reinterpret_cast<const char*>(data), size); });
    const ImapWalk walk = WalkImapSync(gServer->port);
    server.join();
    if (!walk.failedStep.empty()) FUZZ_CHECK(!walk.error.empty());
    return 0;
}
