// Image files in memory through the real codec libraries: libpng, libjpeg, libtiff and OpenJPEG.
// Decoders give 8-bit RGBA pixels (not premultiplied); the GUI layer wraps them for painting.
// Plain C++ types only, so that callers need neither Qt nor the codec headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace imagecodec {

struct RgbaImage {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;          // the file carried transparency (alpha channel or tRNS)
    std::vector<uint8_t> pixels;    // width * height * 4 bytes, rows top to bottom, R G B A
};

// Upper bound of width * height that the decoders accept unless told a lower one (guards against
// absurd headers).
constexpr int64_t MAX_PIXELS = int64_t(1) << 27;

enum class Format { Unknown, Png, Jpeg, Tiff, Jp2, J2k, Bmp };

// By content (magic bytes), not by file name.
Format DetectFormat(const void* data, size_t size);

// Each returns false with a short reason in *error (when given) for damaged or unsupported data, and
// for an image of more than maxPixels pixels, refused before its pixels are allocated.
bool DecodePng(const void* data, size_t size, RgbaImage& out, std::string* error = nullptr,
               int64_t maxPixels = MAX_PIXELS);
bool DecodeJpeg(const void* data, size_t size, RgbaImage& out, std::string* error = nullptr,
                int64_t maxPixels = MAX_PIXELS);
bool DecodeTiff(const void* data, size_t size, RgbaImage& out, std::string* error = nullptr,
                int64_t maxPixels = MAX_PIXELS);
// The JP2 file format and raw J2K codestreams. An image whose components hold more samples than
// maxPixels is decoded at the first lower resolution level (each halves width and height) that does not.
bool DecodeJpeg2000(const void* data, size_t size, RgbaImage& out, std::string* error = nullptr,
                    int64_t maxPixels = MAX_PIXELS);
// Truevision TGA (no magic bytes, so callers choose it by the file's extension): true colour 15/16/24/32
// bit, grey 8 bit and colour-mapped 8-bit indices, each plain or run-length encoded.
bool DecodeTga(const void* data, size_t size, RgbaImage& out, std::string* error = nullptr,
               int64_t maxPixels = MAX_PIXELS);
// Detects the format and decodes PNG, JPEG, TIFF and JPEG 2000 (BMP is left to the caller).
bool Decode(const void* data, size_t size, RgbaImage& out, std::string* error = nullptr,
            int64_t maxPixels = MAX_PIXELS);

// PNG with an alpha channel when keepAlpha, otherwise RGB. Empty on failure.
std::vector<uint8_t> EncodePng(const RgbaImage& image, bool keepAlpha, std::string* error = nullptr);
// Rows of 8-bit samples with a stride in bytes: 4 samples per pixel (RGBA) or 3 (RGB).
std::vector<uint8_t> EncodePngRows(int width, int height, const uint8_t* rows, size_t strideBytes,
                                   bool rgba, std::string* error = nullptr);

// A smooth resize: each target pixel averages the source area it covers (downscaling) or interpolates
// linearly between neighbours (enlarging), with colours weighted by alpha. Besides the result it holds
// only a few rows of the target width. Empty image when a size is not positive.
RgbaImage ScaleSmooth(const RgbaImage& source, int width, int height);

}  // namespace imagecodec
