// The PDF writer's page packer: any bytes, in two pages packed one after the other with the same
// match table, unpack with zlib to exactly themselves.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pdf/flate.h"

#include "fuzz_support.h"

namespace {

void PackAndUnpack(std::string_view page, pdf::FlateMatches& matches) {
    std::string packed;
    FUZZ_CHECK(pdf::FlatePack(page, packed, matches));
    std::string unpacked(page.size() + 1, '\0');
    uLongf size = static_cast<uLongf>(unpacked.size());
    FUZZ_CHECK(uncompress(reinterpret_cast<Bytef*>(unpacked.data()), &size,
                          reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size())) == Z_OK);
    FUZZ_CHECK(size == page.size());
    FUZZ_CHECK(std::string_view(unpacked.data(), size) == page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte tells where the second page starts.
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t split = input.size() * data[0] / 255;
    pdf::FlateMatches matches;
    PackAndUnpack(input.substr(0, split), matches);
    PackAndUnpack(input.substr(split), matches);
    return 0;
}
