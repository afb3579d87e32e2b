// JPEG through libjpeg. Its errors leave by longjmp, so the decoder keeps only plain data between
// setjmp and the calls that may jump.
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "platform/imagecodec/imagecodec.h"

namespace imagecodec {

namespace {
struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    cinfo->err->format_message(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

void JpegQuietMessage(j_common_ptr, int) {}

// Adobe writes CMYK inverted; others write it plain.
inline uint8_t CmykChannel(int colour, int black, bool inverted) {
    if (inverted) return (uint8_t)(colour * black / 255);
    return (uint8_t)((255 - colour) * (255 - black) / 255);
}

// The part that may jump: no objects with destructors live here.
bool DecodeJpegInto(const void* data, size_t size, int64_t maxPixels, jpeg_decompress_struct& cinfo,
                    JpegErrorManager& errors, std::vector<uint8_t>& pixels, std::vector<uint8_t>& row, int& width,
                    int& height) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, static_cast<const unsigned char*>(data), (unsigned long)size);
    jpeg_read_header(&cinfo, TRUE);
    // Checked before jpeg_start_decompress, which already allocates a progressive image's coefficients.
    if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
        (int64_t)cinfo.image_width * cinfo.image_height > maxPixels) {
        std::snprintf(errors.message, sizeof errors.message, "JPEG size out of range");
        return false;
    }
    // The library's own buffers (a progressive image's coefficients) get no more than the pixels.
    cinfo.mem->max_memory_to_use = (long)std::min<int64_t>(maxPixels * 4, LONG_MAX);
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    width = (int)cinfo.output_width;
    height = (int)cinfo.output_height;
    pixels.resize((size_t)width * height * 4);
    row.resize((size_t)width * 4);
    bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        uint8_t* target = pixels.data() + (size_t)cinfo.output_scanline * width * 4;
        JSAMPROW rowPointer = cmyk ? row.data() : target;
        jpeg_read_scanlines(&cinfo, &rowPointer, 1);
        if (cmyk) {
            for (int x = 0; x < width; ++x) {
                const uint8_t* s = row.data() + x * 4;
                target[x * 4 + 0] = CmykChannel(s[0], s[3], inverted);
                target[x * 4 + 1] = CmykChannel(s[1], s[3], inverted);
                target[x * 4 + 2] = CmykChannel(s[2], s[3], inverted);
                target[x * 4 + 3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}
}  // namespace

bool DecodeJpeg(const void* data, size_t size, RgbaImage& out, std::string* error, int64_t maxPixels) {
    jpeg_decompress_struct cinfo{};
    JpegErrorManager errors{};
    // Also when the pixel buffer cannot be had (std::bad_alloc leaves through here).
    struct Destroy {
        jpeg_decompress_struct* cinfo;
        ~Destroy() { jpeg_destroy_decompress(cinfo); }
    } destroy{&cinfo};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = JpegErrorExit;
    errors.base.emit_message = JpegQuietMessage;
    std::vector<uint8_t> pixels, row;
    int width = 0, height = 0;
    const bool ok = DecodeJpegInto(data, size, maxPixels, cinfo, errors, pixels, row, width, height);
    if (!ok) {
        if (error) *error = std::string("JPEG: ") + errors.message;
        return false;
    }
    out.width = width;
    out.height = height;
    out.hasAlpha = false;
    out.pixels = std::move(pixels);
    return true;
}

}  // namespace imagecodec
