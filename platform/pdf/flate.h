// Packs a PDF page's content as a zlib stream for the FlateDecode filter, built for speed over size:
// one block of the fixed codes and the first match a hash finds. zlib's fastest level took longer to
// pack a long report than laying out its pages; this packs it in a third of the time, about a tenth
// larger.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pdf {

// Where each 4-byte sequence was last seen. It is kept from one call to the next, so that a call
// does not clear it: entries from earlier calls lie below base and count as empty.
struct FlateMatches {
    std::vector<uint32_t> last;
    uint32_t base = 0;
};

// input packed into out, replacing it; false (out empty) for an input of 1 GiB or more.
bool FlatePack(std::string_view input, std::string& out, FlateMatches& matches);

}  // namespace pdf
