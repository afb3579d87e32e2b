// TIFF through libtiff, read from memory. TIFFReadRGBAImageOriented converts every photometric
// interpretation libtiff knows (grey, palette, RGB, YCbCr, CMYK, ...) to RGBA for us.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/imagecodec/imagecodec.h"

namespace imagecodec {

namespace {
struct MemoryFile {
    const uint8_t* data;
    toff_t size;
    toff_t position;
    std::string error;
};

tmsize_t MemoryRead(thandle_t handle, void* buffer, tmsize_t count) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (count <= 0 || file->position >= file->size) return 0;
    toff_t available = file->size - file->position;
    toff_t n = std::min<toff_t>((toff_t)count, available);
    std::memcpy(buffer, file->data + file->position, (size_t)n);
    file->position += n;
    return (tmsize_t)n;
}

tmsize_t MemoryWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t MemorySeek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    int64_t base = whence == SEEK_CUR ? (int64_t)file->position : whence == SEEK_END ? (int64_t)file->size : 0;
    int64_t target = base + (int64_t)offset;
    if (target < 0) return (toff_t)-1;
    file->position = (toff_t)target;
    return file->position;
}

int MemoryClose(thandle_t) { return 0; }
toff_t MemorySize(thandle_t handle) { return static_cast<MemoryFile*>(handle)->size; }

int MemoryMap(thandle_t handle, void** base, toff_t* size) {
    auto* file = static_cast<MemoryFile*>(handle);
    *base = const_cast<uint8_t*>(file->data);
    *size = file->size;
    return 1;
}
void MemoryUnmap(thandle_t, void*, toff_t) {}

// Keeps libtiff's complaints with the file instead of printing them.
int CollectError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* file = static_cast<MemoryFile*>(user);
    if (file->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, args);
        file->error = text;
    }
    return 1;
}
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
struct OptionsFree {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
}  // namespace

bool DecodeTiff(const void* data, size_t size, RgbaImage& out, std::string* error, int64_t maxPixels) {
    MemoryFile file{static_cast<const uint8_t*>(data), (toff_t)size, 0, {}};
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), CollectError, &file);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
    // No single buffer of the library (a strip, a tile) may be larger than the pixels we accept.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), (tmsize_t)std::max<int64_t>(maxPixels * 4, 1 << 20));
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("memory", "rm", &file, MemoryRead, MemoryWrite, MemorySeek,
                                                            MemoryClose, MemorySize, MemoryMap, MemoryUnmap,
                                                            options.get()));
    auto fail = [&](const char* what) {
        if (error) *error = std::string("TIFF: ") + (file.error.empty() ? what : file.error);
        return false;
    };
    if (!tif) return fail("not readable");
    uint32_t width = 0, height = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    if (width == 0 || height == 0 || (int64_t)width * height > maxPixels) return fail("size out of range");
    uint16_t extraSamples = 0;
    uint16_t* extraKinds = nullptr;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extraSamples, &extraKinds);
    bool hasAlpha = extraSamples > 0;

    // libtiff fills 32-bit words (R in the low byte); they are turned into R G B A bytes in place, so
    // the image needs one buffer only.
    std::vector<uint8_t> pixels((size_t)width * height * 4);
    if (!TIFFReadRGBAImageOriented(tif.get(), width, height, reinterpret_cast<uint32_t*>(pixels.data()),
                                   ORIENTATION_TOPLEFT, 0))
        return fail("data damaged or unsupported");
    for (uint8_t* o = pixels.data(), *end = o + pixels.size(); o < end; o += 4) {
        uint32_t p = 0;
        std::memcpy(&p, o, 4);
        uint8_t r = (uint8_t)TIFFGetR(p), g = (uint8_t)TIFFGetG(p), b = (uint8_t)TIFFGetB(p), a = (uint8_t)TIFFGetA(p);
        // libtiff's RGBA raster is premultiplied whatever kind of alpha the file holds; undo that.
        if (hasAlpha && a > 0 && a < 255) {
            r = (uint8_t)std::min(255, (r * 255 + a / 2) / a);
            g = (uint8_t)std::min(255, (g * 255 + a / 2) / a);
            b = (uint8_t)std::min(255, (b * 255 + a / 2) / a);
        }
        o[0] = r;
        o[1] = g;
        o[2] = b;
        o[3] = a;
    }
    out.width = (int)width;
    out.height = (int)height;
    out.hasAlpha = hasAlpha;
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace imagecodec
