#include "platform/pdf/flate.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace pdf {

namespace {

constexpr int kHashBits = 13;
constexpr uint32_t kWindow = 32768;
constexpr size_t kMinMatch = 4;
constexpr size_t kMaxMatch = 258;
constexpr size_t kLargestInput = size_t{1} << 30;

struct Code {
    uint32_t bits = 0;   // in the order they are written, lowest first
    int length = 0;
};

// Huffman codes are written from their highest bit.
uint32_t Reversed(uint32_t code, int length) {
    uint32_t out = 0;
    for (int i = 0; i < length; ++i, code >>= 1) out = (out << 1) | (code & 1);
    return out;
}

struct FixedCodes {
    std::array<Code, 288> literal{};   // bytes, end of block, length symbols
    std::array<Code, kMaxMatch + 1> length{};   // a match length's symbol with its extra bits
    std::array<uint32_t, 30> distance{};        // the distance symbols' five bits

    FixedCodes() {
        for (int v = 0; v < 288; ++v) {
            const int bits = v < 144 ? 8 : v < 256 ? 9 : v < 280 ? 7 : 8;
            const int code = v < 144 ? 0x30 + v : v < 256 ? 0x190 + v - 144 : v < 280 ? v - 256 : 0xC0 + v - 280;
            literal[v] = {Reversed(static_cast<uint32_t>(code), bits), bits};
        }
        static constexpr std::array<int, 29> kBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static constexpr std::array<int, 29> kExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        for (int n = 3; n <= static_cast<int>(kMaxMatch); ++n) {
            int s = 0;
            while (s < 27 && kBase[s + 1] <= n) ++s;
            if (n == 258) s = 28;   // 258 has a symbol of its own
            const Code& symbol = literal[257 + s];
            length[n] = {symbol.bits | (static_cast<uint32_t>(n - kBase[s]) << symbol.length), symbol.length + kExtra[s]};
        }
        for (uint32_t s = 0; s < 30; ++s) distance[s] = Reversed(s, 5);
    }
};

const FixedCodes& Codes() {
    static const FixedCodes codes;
    return codes;
}

// Bits from the lowest up into bytes. Every Put stores eight bytes and moves on by the whole bytes it
// holds, without a branch; out has room for every byte written and eight more.
class BitWriter {
public:
    explicit BitWriter(unsigned char* out) : out_(out) {}

    void Put(uint32_t bits, int length) {   // length at most 32
        pending_ |= static_cast<uint64_t>(bits) << count_;
        count_ += length;
        if constexpr (std::endian::native == std::endian::little) std::memcpy(out_, &pending_, sizeof pending_);
        else for (int i = 0; i < 8; ++i) out_[i] = static_cast<unsigned char>(pending_ >> (8 * i));
        out_ += count_ >> 3;
        pending_ >>= count_ & ~7;
        count_ &= 7;
    }

    // The last bits padded to a whole byte; gives the end.
    unsigned char* Finish() {
        if (count_ > 0) *out_++ = static_cast<unsigned char>(pending_);
        count_ = 0;
        pending_ = 0;
        return out_;
    }

private:
    unsigned char* out_;
    uint64_t pending_ = 0;
    int count_ = 0;
};

uint32_t Load32(const unsigned char* at) {
    uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

uint64_t Load64(const unsigned char* at) {
    uint64_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

uint32_t HashOf(uint32_t fourBytes) { return (fourBytes * 2654435761u) >> (32 - kHashBits); }

// How far a and b agree, from minimum up to limit.
size_t MatchLength(const unsigned char* a, const unsigned char* b, size_t minimum, size_t limit) {
    size_t n = minimum;
    for (; n + 8 <= limit; n += 8) {
        const uint64_t differ = Load64(a + n) ^ Load64(b + n);
        if (differ != 0) {
            if constexpr (std::endian::native == std::endian::little) return n + std::countr_zero(differ) / 8;
            else return n + std::countl_zero(differ) / 8;
        }
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

void PutDistance(BitWriter& writer, const FixedCodes& codes, uint32_t distance) {
    const uint32_t d = distance - 1;
    if (d < 4) {
        writer.Put(codes.distance[d], 5);
        return;
    }
    const int top = std::bit_width(d) - 1;   // d lies in [2^top, 2^(top+1))
    const int extra = top - 1;
    const uint32_t symbol = 2 * static_cast<uint32_t>(top) + ((d >> extra) & 1);
    writer.Put(codes.distance[symbol] | ((d & ((1u << extra) - 1)) << 5), 5 + extra);
}

#if defined(__x86_64__)
// Adler-32 with 32 bytes a step: zlib's own byte by byte took a third of the packing.
__attribute__((target("ssse3"))) uint32_t Adler32Wide(const unsigned char* in, size_t n) {
    constexpr uint32_t kBase = 65521;
    constexpr size_t kStepsBeforeOverflow = 5552 / 32;   // the sums stay below 2^32 this long
    uint32_t s1 = 1, s2 = 0;
    const __m128i weightsFirst = _mm_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17);
    const __m128i weightsSecond = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    size_t steps = n / 32;
    while (steps > 0) {
        const size_t now = std::min(steps, kStepsBeforeOverflow);
        steps -= now;
        __m128i before = _mm_set_epi32(0, 0, 0, static_cast<int>(s1 * now));   // s1 once per step still to come
        __m128i sum2 = _mm_set_epi32(0, 0, 0, static_cast<int>(s2));
        __m128i sum1 = zero;
        for (size_t k = 0; k < now; ++k, in += 32) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
            before = _mm_add_epi32(before, sum1);
            sum1 = _mm_add_epi32(sum1, _mm_sad_epu8(first, zero));
            sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_maddubs_epi16(first, weightsFirst), ones));
            sum1 = _mm_add_epi32(sum1, _mm_sad_epu8(second, zero));
            sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_maddubs_epi16(second, weightsSecond), ones));
        }
        sum2 = _mm_add_epi32(sum2, _mm_slli_epi32(before, 5));
        sum1 = _mm_add_epi32(sum1, _mm_shuffle_epi32(sum1, _MM_SHUFFLE(2, 3, 0, 1)));
        sum1 = _mm_add_epi32(sum1, _mm_shuffle_epi32(sum1, _MM_SHUFFLE(1, 0, 3, 2)));
        sum2 = _mm_add_epi32(sum2, _mm_shuffle_epi32(sum2, _MM_SHUFFLE(2, 3, 0, 1)));
        sum2 = _mm_add_epi32(sum2, _mm_shuffle_epi32(sum2, _MM_SHUFFLE(1, 0, 3, 2)));
        s1 = (s1 + static_cast<uint32_t>(_mm_cvtsi128_si32(sum1))) % kBase;
        s2 = static_cast<uint32_t>(_mm_cvtsi128_si32(sum2)) % kBase;
    }
    const uLong rest = adler32_z((s2 << 16) | s1, in, n % 32);
    return static_cast<uint32_t>(rest);
}
#endif

uint32_t Adler32(const unsigned char* in, size_t n) {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("ssse3");
    if (wide) return Adler32Wide(in, n);
#endif
    return static_cast<uint32_t>(adler32_z(adler32(0, nullptr, 0), in, n));
}

}  // namespace

bool FlatePack(std::string_view input, std::string& out, FlateMatches& matches) {
    out.clear();
    const size_t n = input.size();
    if (n >= kLargestInput) return false;
    if (matches.last.empty()) matches.last.assign(size_t{1} << kHashBits, 0);
    // Positions are counted on from call to call; near the end of the range the table starts over.
    if (matches.base == 0 || matches.base > UINT32_MAX - kLargestInput - 1) {
        std::fill(matches.last.begin(), matches.last.end(), 0);
        matches.base = 1;
    }
    const uint32_t base = matches.base;
    uint32_t* last = matches.last.data();
    const FixedCodes& codes = Codes();
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());

    // Each byte costs at most 9 bits; a match never costs more than the bytes it stands for. The
    // writer's last store reaches eight bytes further.
    out.resize(2 + n / 8 * 9 + n % 8 * 2 + 16 + 8);
    auto* begin = reinterpret_cast<unsigned char*>(out.data());
    begin[0] = 0x78;   // deflate, a 32 KiB window
    begin[1] = 0x01;   // the fastest level, no dictionary; the pair is a multiple of 31
    BitWriter writer(begin + 2);
    writer.Put(0b011, 3);   // the last block, fixed codes

    size_t i = 0;
    while (i + kMinMatch <= n) {
        const uint32_t four = Load32(in + i);
        uint32_t& slot = last[HashOf(four)];
        const uint32_t seen = slot;
        const uint32_t here = base + static_cast<uint32_t>(i);
        slot = here;
        if (seen >= base && here - seen <= kWindow && Load32(in + (seen - base)) == four) {
            const size_t from = seen - base;
            const size_t length = MatchLength(in + from, in + i, kMinMatch, std::min(n - i, kMaxMatch));
            const Code& code = codes.length[length];
            writer.Put(code.bits, code.length);
            PutDistance(writer, codes, here - seen);
            // The end of a match often starts the next one.
            if (i + length + 2 <= n) last[HashOf(Load32(in + i + length - 2))] = here + static_cast<uint32_t>(length) - 2;
            i += length;
            continue;
        }
        const Code& code = codes.literal[in[i]];
        writer.Put(code.bits, code.length);
        ++i;
    }
    for (; i < n; ++i) writer.Put(codes.literal[in[i]].bits, codes.literal[in[i]].length);
    writer.Put(codes.literal[256].bits, codes.literal[256].length);
    unsigned char* end = writer.Finish();
    const uint32_t check = Adler32(in, n);
    for (int shift = 24; shift >= 0; shift -= 8) *end++ = static_cast<unsigned char>(check >> shift);
    out.resize(static_cast<size_t>(end - begin));
    matches.base = base + static_cast<uint32_t>(n) + 1;
    return true;
}

}  // namespace pdf
