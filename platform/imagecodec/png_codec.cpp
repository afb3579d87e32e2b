// PNG through libpng's simplified API (it handles palettes, grey, 16 bit and tRNS for us).
#include <png.h>

#include "platform/imagecodec/imagecodec.h"

namespace imagecodec {

namespace {
// Frees libpng's state on every way out.
struct PngImageGuard {
    png_image* image;
    // Matters for exits between a successful header read and the end of decoding, such as a
    // refused size or a failed allocation; png_image_free does nothing once libpng has released
    // its state.
    ~PngImageGuard() { png_image_free(image); }
};
void SetError(std::string* error, const char* what, const png_image& image) {
    if (error) *error = std::string(what) + (image.message[0] ? std::string(": ") + image.message : "");
}
}  // namespace

bool DecodePng(const void* data, size_t size, RgbaImage& out, std::string* error, int64_t maxPixels) {
    // libpng needs the struct zeroed and the version set before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    PngImageGuard guard{&image};
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        SetError(error, "PNG header unreadable", image);
        return false;
    }
    // The cast makes the product 64-bit: 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // limit.
    if (image.width == 0 || image.height == 0 || (int64_t)image.width * image.height > maxPixels) {
        if (error) *error = "PNG size out of range";
        return false;
    }
    // Must be read before the next line overwrites the file's own format, since RGBA has the alpha
    // flag set in any case.
    bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    // The size macro depends on the format just set: 4 bytes per pixel, so 10 x 5 gives 200.
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, top to bottom.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        SetError(error, "PNG data damaged", image);
        return false;
    }
    // The output is touched only from here on, so a failed decode leaves the caller's image as it
    // was.
    out.width = (int)image.width;
    out.height = (int)image.height;
    out.hasAlpha = hasAlpha;
    out.pixels = std::move(pixels);
    return true;
}

std::vector<uint8_t> EncodePngRows(int width, int height, const uint8_t* rows, size_t strideBytes, bool rgba,
                                   std::string* error) {
    std::vector<uint8_t> encoded;
    if (width <= 0 || height <= 0 || !rows) {
        if (error) *error = "nothing to encode";
        return encoded;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)width;
    image.height = (png_uint_32)height;
    image.format = rgba ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    PngImageGuard guard{&image};
    // 8-bit samples: the stride in samples equals the stride in bytes.
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call then writes into a
    // buffer of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rows, (png_int_32)strideBytes, nullptr)) {
        SetError(error, "PNG encoding failed", image);
        return encoded;
    }
    encoded.resize(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, rows, (png_int_32)strideBytes, nullptr)) {
        SetError(error, "PNG encoding failed", image);
        // Drops the buffer, because an empty result is how callers see failure.
        encoded.clear();
        return encoded;
    }
    encoded.resize(size);
    return encoded;
}

std::vector<uint8_t> EncodePng(const RgbaImage& image, bool keepAlpha, std::string* error) {
    if ((int64_t)image.pixels.size() < (int64_t)image.width * image.height * 4) {
        if (error) *error = "pixel buffer too small";
        return {};
    }
    // RGBA pixels go out without a copy; the stride is 4 bytes per pixel, 20 for a width of 5.
    if (keepAlpha) return EncodePngRows(image.width, image.height, image.pixels.data(), (size_t)image.width * 4, true, error);
    // Alpha is dropped without blending, so transparent pixels keep their stored colour. Pixel 1
    // moves from bytes 4 to 6 into bytes 3 to 5.
    std::vector<uint8_t> rgb((size_t)image.width * image.height * 3);
    for (size_t i = 0, n = (size_t)image.width * image.height; i < n; ++i) {
        rgb[i * 3 + 0] = image.pixels[i * 4 + 0];
        rgb[i * 3 + 1] = image.pixels[i * 4 + 1];
        rgb[i * 3 + 2] = image.pixels[i * 4 + 2];
    }
    return EncodePngRows(image.width, image.height, rgb.data(), (size_t)image.width * 3, false, error);
}

}  // namespace imagecodec
