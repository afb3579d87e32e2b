// JPEG 2000 through OpenJPEG, read from memory: the JP2 file format and raw J2K codestreams.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/imagecodec/imagecodec.h"

namespace imagecodec {

namespace {
struct MemoryStream {
    const uint8_t* data;
    OPJ_UINT64 size;
    OPJ_UINT64 position;
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* stream = static_cast<MemoryStream*>(user);
    if (stream->position >= stream->size) return (OPJ_SIZE_T)-1;   // end of stream
    OPJ_SIZE_T n = (OPJ_SIZE_T)std::min<OPJ_UINT64>(count, stream->size - stream->position);
    std::memcpy(buffer, stream->data + stream->position, n);
    stream->position += n;
    return n;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user) {
    auto* stream = static_cast<MemoryStream*>(user);
    int64_t target = (int64_t)stream->position + count;
    if (target < 0) return -1;
    stream->position = std::min<OPJ_UINT64>((OPJ_UINT64)target, stream->size);
    return count;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T position, void* user) {
    auto* stream = static_cast<MemoryStream*>(user);
    if (position < 0 || (OPJ_UINT64)position > stream->size) return OPJ_FALSE;
    stream->position = (OPJ_UINT64)position;
    return OPJ_TRUE;
}

void CollectMessage(const char* message, void* user) {
    auto* text = static_cast<std::string*>(user);
    if (text->empty() && message) {
        *text = message;
        while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    }
}
void IgnoreMessage(const char*, void*) {}

struct CodecFree {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamFree {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageFree {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// One component sample of the output pixel (x, y), scaled to 0..255.
inline int Sample(const opj_image_t& image, const opj_image_comp_t& comp, uint32_t x, uint32_t y) {
    uint32_t dx = comp.dx ? comp.dx : 1, dy = comp.dy ? comp.dy : 1;
    int64_t cx = (int64_t)(image.x0 + x) / dx - comp.x0;
    int64_t cy = (int64_t)(image.y0 + y) / dy - comp.y0;
    cx = std::clamp<int64_t>(cx, 0, (int64_t)comp.w - 1);
    cy = std::clamp<int64_t>(cy, 0, (int64_t)comp.h - 1);
    int64_t v = comp.data[cy * comp.w + cx];
    if (comp.sgnd) v += int64_t(1) << (comp.prec - 1);
    if (comp.prec > 8) v >>= (comp.prec - 8);
    else if (comp.prec < 8) v = v * 255 / ((int64_t(1) << comp.prec) - 1);
    return (int)std::clamp<int64_t>(v, 0, 255);
}

inline uint8_t Clamp255(double v) { return (uint8_t)std::clamp(v + 0.5, 0.0, 255.0); }
}  // namespace

bool DecodeJpeg2000(const void* data, size_t size, RgbaImage& out, std::string* error, int64_t maxPixels) {
    Format format = DetectFormat(data, size);
    if (format != Format::Jp2 && format != Format::J2k) {
        if (error) *error = "JPEG 2000: no JP2 file and no J2K codestream";
        return false;
    }
    std::string message;
    auto fail = [&](const char* what) {
        if (error) *error = std::string("JPEG 2000: ") + (message.empty() ? what : message);
        return false;
    };
    std::unique_ptr<opj_codec_t, CodecFree> codec(opj_create_decompress(format == Format::Jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
    if (!codec) return fail("no decoder");
    opj_set_error_handler(codec.get(), CollectMessage, &message);
    opj_set_warning_handler(codec.get(), IgnoreMessage, nullptr);
    opj_set_info_handler(codec.get(), IgnoreMessage, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters)) return fail("decoder setup failed");

    MemoryStream memory{static_cast<const uint8_t*>(data), (OPJ_UINT64)size, 0};
    std::unique_ptr<opj_stream_t, StreamFree> stream(opj_stream_default_create(OPJ_TRUE));
    if (!stream) return fail("no stream");
    opj_stream_set_user_data(stream.get(), &memory, nullptr);
    opj_stream_set_user_data_length(stream.get(), memory.size);
    opj_stream_set_read_function(stream.get(), StreamRead);
    opj_stream_set_skip_function(stream.get(), StreamSkip);
    opj_stream_set_seek_function(stream.get(), StreamSeek);

    opj_image_t* rawImage = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &rawImage)) {
        std::unique_ptr<opj_image_t, ImageFree> discard(rawImage);
        return fail("header unreadable");
    }
    std::unique_ptr<opj_image_t, ImageFree> image(rawImage);
    if (image->x1 <= image->x0 || image->y1 <= image->y0 || image->numcomps == 0) return fail("empty image");
    uint32_t width = image->x1 - image->x0, height = image->y1 - image->y0;
    if ((int64_t)width * height > maxPixels) return fail("size out of range");
    // The decoder holds 4 bytes per sample of every component: no more than RGBA at full size.
    int64_t samples = 0;
    for (uint32_t i = 0; i < image->numcomps; ++i) samples += (int64_t)image->comps[i].w * image->comps[i].h;
    if (samples > 4 * maxPixels) return fail("too many components");
    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        return fail("data damaged");
    for (uint32_t i = 0; i < image->numcomps; ++i) {
        const opj_image_comp_t& comp = image->comps[i];
        if (!comp.data || comp.w == 0 || comp.h == 0 || comp.prec == 0 || comp.prec > 31)
            return fail("component unusable");
    }

    const opj_image_t& img = *image;
    uint32_t n = img.numcomps;
    bool cmyk = img.color_space == OPJ_CLRSPC_CMYK && n >= 4;
    bool ycc = (img.color_space == OPJ_CLRSPC_SYCC || img.color_space == OPJ_CLRSPC_EYCC) && n >= 3;
    bool colour = n >= 3;
    int alphaIndex = -1;
    if (!cmyk) {
        for (uint32_t i = 0; i < n; ++i)
            if (img.comps[i].alpha) alphaIndex = (int)i;
        if (alphaIndex < 0 && (n == 2 || n == 4)) alphaIndex = (int)n - 1;
    }

    out.width = (int)width;
    out.height = (int)height;
    out.hasAlpha = alphaIndex >= 0;
    out.pixels.resize((size_t)width * height * 4);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* o = out.pixels.data() + (size_t)y * width * 4;
        for (uint32_t x = 0; x < width; ++x, o += 4) {
            int c0 = Sample(img, img.comps[0], x, y);
            if (cmyk) {
                int k = Sample(img, img.comps[3], x, y);
                o[0] = (uint8_t)((255 - c0) * (255 - k) / 255);
                o[1] = (uint8_t)((255 - Sample(img, img.comps[1], x, y)) * (255 - k) / 255);
                o[2] = (uint8_t)((255 - Sample(img, img.comps[2], x, y)) * (255 - k) / 255);
            } else if (ycc) {
                double yy = c0, cb = Sample(img, img.comps[1], x, y) - 128.0, cr = Sample(img, img.comps[2], x, y) - 128.0;
                o[0] = Clamp255(yy + 1.402 * cr);
                o[1] = Clamp255(yy - 0.344136 * cb - 0.714136 * cr);
                o[2] = Clamp255(yy + 1.772 * cb);
            } else if (colour) {
                o[0] = (uint8_t)c0;
                o[1] = (uint8_t)Sample(img, img.comps[1], x, y);
                o[2] = (uint8_t)Sample(img, img.comps[2], x, y);
            } else {
                o[0] = o[1] = o[2] = (uint8_t)c0;
            }
            o[3] = alphaIndex >= 0 ? (uint8_t)Sample(img, img.comps[alphaIndex], x, y) : 255;
        }
    }
    return true;
}

}  // namespace imagecodec
