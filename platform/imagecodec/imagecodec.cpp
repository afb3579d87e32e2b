/*
 * Chooses a decoder for an image held in memory by matching its leading bytes against known
 * signatures. Decode switches on what DetectFormat returns and passes the buffer, output image,
 * error string and pixel limit on to the matching decoder, whose result it returns as is. Both
 * work from their arguments alone and keep no state between calls.
 */
#include "platform/imagecodec/imagecodec.h"

#include <cstring>

namespace imagecodec {

namespace {
bool StartsWith(const void* data, size_t size, const void* magic, size_t magicSize) {
    // The length test comes first, so memcmp cannot read past a short buffer: 2 bytes against the
    // 3-byte JPEG signature give false.
    return size >= magicSize && std::memcmp(data, magic, magicSize) == 0;
}
}  // namespace

Format DetectFormat(const void* data, size_t size) {
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF};
    static const uint8_t tiffLittle[] = {'I', 'I', 42, 0};
    static const uint8_t tiffBig[] = {'M', 'M', 0, 42};
    static const uint8_t bigTiffLittle[] = {'I', 'I', 43, 0};
    static const uint8_t bigTiffBig[] = {'M', 'M', 0, 43};
    static const uint8_t jp2[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    static const uint8_t j2k[] = {0xFF, 0x4F, 0xFF, 0x51};
    static const uint8_t bmp[] = {'B', 'M'};
    if (!data) return Format::Unknown;
    if (StartsWith(data, size, png, sizeof png)) return Format::Png;
    if (StartsWith(data, size, jpeg, sizeof jpeg)) return Format::Jpeg;
    if (StartsWith(data, size, tiffLittle, sizeof tiffLittle) || StartsWith(data, size, tiffBig, sizeof tiffBig) ||
        StartsWith(data, size, bigTiffLittle, sizeof bigTiffLittle) ||
        StartsWith(data, size, bigTiffBig, sizeof bigTiffBig))
        return Format::Tiff;
    if (StartsWith(data, size, jp2, sizeof jp2)) return Format::Jp2;
    if (StartsWith(data, size, j2k, sizeof j2k)) return Format::J2k;
    // Two letters alone match easily, so a buffer must also hold the 14 bytes of a BMP file
    // header; 13 bytes starting with BM stay Unknown.
    if (size >= 14 && StartsWith(data, size, bmp, sizeof bmp)) return Format::Bmp;
    return Format::Unknown;
}

bool Decode(const void* data, size_t size, RgbaImage& out, std::string* error, int64_t maxPixels) {
    switch (DetectFormat(data, size)) {
    case Format::Png: return DecodePng(data, size, out, error, maxPixels);
    case Format::Jpeg: return DecodeJpeg(data, size, out, error, maxPixels);
    case Format::Tiff: return DecodeTiff(data, size, out, error, maxPixels);
    case Format::Jp2:
    case Format::J2k: return DecodeJpeg2000(data, size, out, error, maxPixels);
    case Format::Bmp:
        // A recognised BMP gets its own message, distinct from the one for unknown data.
        if (error) *error = "BMP is not decoded here";
        return false;
    case Format::Unknown: break;
    }
    if (error) *error = "unknown image format";
    return false;
}

}  // namespace imagecodec
