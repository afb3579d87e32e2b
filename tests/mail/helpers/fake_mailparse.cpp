// A mail parse worker that fails the fetch, started through a script that notes its process id first:
// fake_mailparse <how>.
// silent reads nothing and answers nothing; reading reads the batch and answers nothing; oversized
// reads the batch, announces a field of 1 GiB for its first mail and sends nothing more.
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

bool ReadExactly(void* into, size_t count) {
    for (size_t have = 0; have < count;) {
        const ssize_t n = read(STDIN_FILENO, static_cast<char*>(into) + have, count - have);
        if (n <= 0) return false;
        have += size_t(n);
    }
    return true;
}

// The request: its count, then each mail's length and bytes.
bool ReadBatch() {
    uint64_t count = 0;
    if (!ReadExactly(&count, sizeof count)) return false;
    char buffer[65536];
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t length = 0;
        if (!ReadExactly(&length, sizeof length)) return false;
        for (uint64_t left = length; left > 0;) {
            const size_t take = left < sizeof buffer ? size_t(left) : sizeof buffer;
            if (!ReadExactly(buffer, take)) return false;
            left -= take;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    if (std::strcmp(argv[1], "reading") == 0) {
        if (!ReadBatch()) return 1;
    } else if (std::strcmp(argv[1], "oversized") == 0) {
        if (!ReadBatch()) return 1;
        const uint64_t answer[2] = {1, uint64_t(1) << 30};   // parsed, then the error text's length
        if (write(STDOUT_FILENO, answer, sizeof answer) != ssize_t(sizeof answer)) return 1;
    } else if (std::strcmp(argv[1], "silent") != 0) {
        return 2;
    }
    for (;;) pause();
}
