// The packer of the PDF writer's page content: whatever it packs, zlib unpacks to the same bytes.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/pdf/flate.h"

namespace {

std::string Unpacked(const std::string& packed, size_t size) {
    std::string out(size + 1, '\0');   // one byte more: a stream that gives too much shows
    uLongf length = static_cast<uLongf>(out.size());
    const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                                  reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size()));
    if (result != Z_OK) return "zlib error " + std::to_string(result);
    out.resize(length);
    return out;
}

std::string RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(random() & 0xFF);
    return out;
}

std::string PageLike(int rows) {
    std::string out = "BT\n";
    for (int r = 0; r < rows; ++r)
        out += "0 -11.6 Td(R-" + std::to_string(r) + ")Tj 258.3 0 Td(" + std::to_string(r * 37 % 1000) +
               ",07 \\200)Tj\n/F2 7 Tf .392 g\n";
    return out + "ET\n";
}

TEST(PdfFlate, EveryKindOfInputUnpacksToItself) {
    const std::string random = RandomBytes(70000, 7);
    std::string farRepeat = RandomBytes(32768, 3);   // a repeat exactly at the window's end and beyond it
    farRepeat += farRepeat.substr(0, 40000);
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"shorter than a match", "ab"},
        {"four bytes", "abcd"},
        {"a run of one byte", std::string(100000, 'x')},
        {"a run of a pair", [] {
             std::string s;
             for (int i = 0; i < 5000; ++i) s += "\x01\xFF";
             return s;
         }()},
        {"random bytes, most above 143", random},
        {"random bytes repeated far apart", farRepeat},
        {"page operators", PageLike(3000)},
        {"a match ending at the last byte", "abcdefgh-abcdefgh"},
    };
    pdf::FlateMatches matches;
    for (const auto& [what, input] : cases) {
        SCOPED_TRACE(what);
        std::string packed;
        ASSERT_TRUE(pdf::FlatePack(input, packed, matches));
        EXPECT_EQ(Unpacked(packed, input.size()), input);
    }
    // The check sum is taken 32 bytes at a time: every length of the rest, and a sum over many steps.
    const std::string ones(6000, '\xFF');
    for (const size_t length : std::vector<size_t>{1, 31, 32, 33, 63, 64, 65, 5551, 5552, 5600, 6000}) {
        SCOPED_TRACE(length);
        std::string packed;
        ASSERT_TRUE(pdf::FlatePack(random.substr(0, length), packed, matches));
        EXPECT_EQ(Unpacked(packed, length), random.substr(0, length));
        ASSERT_TRUE(pdf::FlatePack(ones.substr(0, length), packed, matches));
        EXPECT_EQ(Unpacked(packed, length), ones.substr(0, length));
    }
    const std::string page = PageLike(3000);
    std::string packed;
    ASSERT_TRUE(pdf::FlatePack(page, packed, matches));
    EXPECT_LT(packed.size(), page.size() / 5);   // repeated operators do pack
}

TEST(PdfFlate, AnInputIsPackedAloneThoughTheTableRemembersTheOneBefore) {
    // The second page repeats the first: a match reaching back into it would unpack to garbage.
    pdf::FlateMatches matches;
    const std::string first = PageLike(400);
    const std::string second = first.substr(100) + "ET\n";
    std::string packedFirst, packedSecond, packedAlone;
    ASSERT_TRUE(pdf::FlatePack(first, packedFirst, matches));
    ASSERT_TRUE(pdf::FlatePack(second, packedSecond, matches));
    EXPECT_EQ(Unpacked(packedSecond, second.size()), second);
    pdf::FlateMatches fresh;
    ASSERT_TRUE(pdf::FlatePack(second, packedAlone, fresh));
    EXPECT_EQ(packedSecond, packedAlone);
}

}  // namespace
