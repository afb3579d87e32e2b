// Truevision TGA: the header, an optional colour map, then pixels plain or run-length encoded.
#include <cstring>
#include <utility>

#include "platform/imagecodec/imagecodec.h"

namespace imagecodec {

namespace {

// Turns a TGA file held in memory into an RGBA image with the top row first. DecodeTga checks the
// header, then moves one offset, at, past the ID field and the colour map and through the pixel
// data, so these steps depend on their order. ToRgba converts stored pixels and colour map entries
// alike, and the store lambda places each pixel by its running index. The image is handed to out
// after the last pixel is decoded, so a failure leaves out as it was.
constexpr size_t kHeaderSize = 18;

// Returns false so that a check can report and leave in one statement; with a null error the
// message is dropped.
bool Fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

unsigned Word(const uint8_t* at) { return at[0] | (at[1] << 8); }

// One stored pixel of bytesPerPixel bytes (little-endian, B G R [A] order) as R G B A.
void ToRgba(const uint8_t* in, int bytesPerPixel, bool grey, uint8_t* out) {
    // Grey is handled first because its two-byte pixel is a grey value and an alpha byte, not the
    // packed 5-bit colours that case 2 unpacks.
    if (grey) {
        out[0] = out[1] = out[2] = in[0];
        out[3] = bytesPerPixel == 2 ? in[1] : 255;
        return;
    }
    switch (bytesPerPixel) {
    case 2: {
        const unsigned value = Word(in);   // A RRRRR GGGGG BBBBB
        // Scales 0..31 to 0..255: 31 gives 255, and 16 gives 16 * 255 / 31 = 131. The top bit is
        // not used; alpha is set to 255.
        out[0] = static_cast<uint8_t>(((value >> 10) & 31) * 255 / 31);
        out[1] = static_cast<uint8_t>(((value >> 5) & 31) * 255 / 31);
        out[2] = static_cast<uint8_t>((value & 31) * 255 / 31);
        out[3] = 255;
        break;
    }
    case 3: out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 255; break;
    default: out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3]; break;
    }
}

}  // namespace

bool DecodeTga(const void* data, size_t size, RgbaImage& out, std::string* error, int64_t maxPixels) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size < kHeaderSize) return Fail(error, "TGA header missing");
    const unsigned idLength = bytes[0];
    const unsigned mapType = bytes[1];
    const unsigned type = bytes[2];
    const unsigned mapFirst = Word(bytes + 3);
    const unsigned mapLength = Word(bytes + 5);
    const unsigned mapBits = bytes[7];
    const int width = static_cast<int>(Word(bytes + 12));
    const int height = static_cast<int>(Word(bytes + 14));
    const unsigned depth = bytes[16];
    const unsigned descriptor = bytes[17];

    const bool rle = type >= 9;
    // The run-length types are the plain ones plus 8: 10 becomes 2 with rle set. Type 8 stays 8
    // and is refused below, as 0 is.
    const unsigned baseType = rle ? type - 8 : type;
    if (baseType < 1 || baseType > 3 || mapType > 1) return Fail(error, "TGA type not supported");
    // Each side can be up to 65535, and that product overflows a 32-bit int, so it is formed in 64
    // bits.
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > maxPixels)
        return Fail(error, "TGA size out of range");
    const bool mapped = baseType == 1;
    const bool grey = baseType == 3;
    if (mapped && (mapType != 1 || depth != 8)) return Fail(error, "TGA colour map not supported");
    if (grey && depth != 8 && depth != 16) return Fail(error, "TGA grey depth not supported");
    if (baseType == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32)
        return Fail(error, "TGA depth not supported");

    size_t at = kHeaderSize + idLength;
    // The colour map, read whole into RGBA entries.
    std::vector<uint8_t> palette;
    // A map is read even when the pixels do not use it, because at has to move past it to reach
    // them.
    if (mapType == 1) {
        const int entryBytes = static_cast<int>((mapBits + 7) / 8);
        if (entryBytes < 2 || entryBytes > 4) return Fail(error, "TGA colour map depth not supported");
        const size_t mapSize = static_cast<size_t>(mapLength) * entryBytes;
        if (at + mapSize > size) return Fail(error, "TGA colour map truncated");
        // Pixel indices count from 0, so the stored entries go in from mapFirst on and those
        // before it stay zero. With mapFirst 16 and mapLength 240 the table holds 256 entries in
        // 1024 bytes.
        palette.resize(static_cast<size_t>(mapFirst + mapLength) * 4, 0);
        for (unsigned i = 0; i < mapLength; ++i)
            ToRgba(bytes + at + static_cast<size_t>(i) * entryBytes, entryBytes, false,
                   palette.data() + static_cast<size_t>(mapFirst + i) * 4);
        at += mapSize;
    }

    const int bytesPerPixel = static_cast<int>((depth + 7) / 8);
    const size_t count = static_cast<size_t>(width) * height;
    // A file too short for its size is refused before the pixels are allocated: a run packet holds at
    // most 128 pixels.
    const size_t left = size > at ? size - at : 0;
    // An upper bound only, so the loop still checks its reads. The added 128 covers what the
    // division rounds away: 100 bytes left at 24 bits allow 100 / 4 * 128 + 128 = 3328 pixels with
    // runs, 33 without.
    const size_t mostPixels = rle ? left / (1u + bytesPerPixel) * 128 + 128 : left / bytesPerPixel;
    if (mostPixels < count) return Fail(error, "TGA pixels truncated");
    // Stored bottom row first unless bit 5 says top first; bit 4 mirrors the columns. Each pixel goes
    // straight to its place, so the image needs one buffer only.
    const bool topFirst = (descriptor & 0x20) != 0;
    const bool rightFirst = (descriptor & 0x10) != 0;
    std::vector<uint8_t> pixels(count * 4);
    auto store = [&](const uint8_t* in, size_t index) -> bool {
        const size_t row = index / static_cast<size_t>(width), column = index % static_cast<size_t>(width);
        // In an image 4 rows high and stored bottom first, stored row 0 lands in row 3.
        const size_t targetRow = topFirst ? row : static_cast<size_t>(height) - 1 - row;
        const size_t targetColumn = rightFirst ? static_cast<size_t>(width) - 1 - column : column;
        uint8_t* target = pixels.data() + (targetRow * static_cast<size_t>(width) + targetColumn) * 4;
        if (!mapped) {
            ToRgba(in, bytesPerPixel, grey, target);
            return true;
        }
        const size_t entry = in[0];
        // The map may hold fewer entries than an 8-bit index can name; the whole 4-byte entry must
        // lie inside the palette before it is copied.
        if ((entry + 1) * 4 > palette.size()) return false;
        std::memcpy(target, palette.data() + entry * 4, 4);
        return true;
    };
    size_t index = 0;
    while (index < count) {
        if (!rle) {
            if (at + bytesPerPixel > size) return Fail(error, "TGA pixels truncated");
            if (!store(bytes + at, index++)) return Fail(error, "TGA colour index out of range");
            at += bytesPerPixel;
            continue;
        }
        if (at >= size) return Fail(error, "TGA pixels truncated");
        const unsigned packet = bytes[at++];
        // The low 7 bits hold the length minus one: 0x83 repeats the next pixel 4 times, 0x02 is
        // followed by 3 separate pixels.
        const size_t run = (packet & 0x7F) + 1u;
        // A run may cross from one row into the next but not pass the last pixel; this keeps the
        // writes of store inside the buffer.
        if (index + run > count) return Fail(error, "TGA run too long");
        if (packet & 0x80) {
            if (at + bytesPerPixel > size) return Fail(error, "TGA pixels truncated");
            // Every pass reads the same stored pixel, so at moves on once, after the loop.
            for (size_t i = 0; i < run; ++i)
                if (!store(bytes + at, index++)) return Fail(error, "TGA colour index out of range");
            at += bytesPerPixel;
        } else {
            if (at + run * bytesPerPixel > size) return Fail(error, "TGA pixels truncated");
            for (size_t i = 0; i < run; ++i, at += bytesPerPixel)
                if (!store(bytes + at, index++)) return Fail(error, "TGA colour index out of range");
        }
    }

    out.width = width;
    out.height = height;
    out.hasAlpha = false;
    out.pixels = std::move(pixels);
    // Many writers leave the alpha byte of 32-bit pixels at 0 and say so by 0 attribute bits.
    const bool alphaBits = (descriptor & 0x0F) != 0 || (grey && depth == 16) || (mapped && mapBits == 32);
    // Without this a 32-bit image with zero alpha bytes would come out invisible. Otherwise
    // hasAlpha is set only when some pixel really has an alpha other than 255.
    if (baseType == 2 && depth == 32 && !alphaBits)
        for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    else if (alphaBits)
        for (size_t i = 3; i < out.pixels.size(); i += 4)
            if (out.pixels[i] != 255) {
                out.hasAlpha = true;
                break;
            }
    return true;
}

}  // namespace imagecodec
