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

struct CodestreamInfoFree {
    void operator()(opj_codestream_info_v2_t* info) const { opj_destroy_cstr_info(&info); }
};

// Each tile has at least one tile-part: its SOT marker segment (12 bytes) and SOD (2 bytes).
constexpr uint64_t kMinTileBytes = 14;
// The decoder sets up about 4 KB for every component of every tile while it reads the header: this
// many cost some 130 MB, and allow an image at the pixel limit in tiles of 128 x 128 with 3 components.
constexpr uint64_t kMaxTileComponents = 32768;

uint64_t BigEndian(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

// Why the tiles that the SIZ marker segment declares (right after SOC; in a JP2 file at the start of
// the 'jp2c' box) cannot be decoded, nullptr when they can. The decoder makes up every tile that a
// short codestream lacks: without these checks a few hundred bytes could ask for tens of thousands of
// tiles, gigabytes and seconds. What is not found here is left to the decoder to refuse.
const char* TileProblem(const uint8_t* data, size_t size, Format format) {
    size_t at = 0;
    if (format == Format::Jp2) {
        bool found = false;
        while (!found && size - at >= 8) {
            uint64_t length = BigEndian(data + at, 4);
            size_t header = 8;
            if (length == 1) {
                if (size - at < 16) return nullptr;
                length = BigEndian(data + at + 8, 8);
                header = 16;
            } else if (length == 0) {
                length = size - at;
            }
            if (std::memcmp(data + at + 4, "jp2c", 4) == 0) {
                at += header;
                found = true;
            } else if (length < header || length > size - at) {
                return nullptr;
            } else {
                at += (size_t)length;
            }
        }
        if (!found) return nullptr;
    }
    if (size - at < 4 + 38 || BigEndian(data + at, 4) != 0xFF4FFF51) return nullptr;
    const uint8_t* siz = data + at + 4;   // from Lsiz on
    const uint64_t width = BigEndian(siz + 4, 4), height = BigEndian(siz + 8, 4);
    const uint64_t tileWidth = BigEndian(siz + 20, 4), tileHeight = BigEndian(siz + 24, 4);
    const uint64_t tileX0 = BigEndian(siz + 28, 4), tileY0 = BigEndian(siz + 32, 4);
    const uint64_t components = BigEndian(siz + 36, 2);
    if (tileWidth == 0 || tileHeight == 0 || tileX0 >= width || tileY0 >= height) return nullptr;
    const uint64_t tiles = ((width - tileX0 + tileWidth - 1) / tileWidth) * ((height - tileY0 + tileHeight - 1) / tileHeight);
    if (tiles > (size - at) / kMinTileBytes) return "fewer bytes than tiles";
    if (tiles * components > kMaxTileComponents) return "too many tiles";
    return nullptr;
}

// One component sample of the output pixel (x, y), scaled to 0..255; reduce is the number of
// resolution levels left out, which halve the component's size each.
inline int Sample(const opj_image_t& image, const opj_image_comp_t& comp, uint32_t x, uint32_t y, uint32_t reduce) {
    const int64_t dx = comp.dx ? comp.dx : 1, dy = comp.dy ? comp.dy : 1, scale = int64_t(1) << reduce;
    // A reduced component starts at its full-size origin divided by the scale, rounded up.
    const int64_t ox = reduce ? ((image.x0 + dx - 1) / dx + scale - 1) >> reduce : comp.x0;
    const int64_t oy = reduce ? ((image.y0 + dy - 1) / dy + scale - 1) >> reduce : comp.y0;
    int64_t cx = ((image.x0 + x * scale) / dx >> reduce) - ox;
    int64_t cy = ((image.y0 + y * scale) / dy >> reduce) - oy;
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
    if (const char* problem = TileProblem(static_cast<const uint8_t*>(data), size, format)) return fail(problem);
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
    std::unique_ptr<opj_codestream_info_v2_t, CodestreamInfoFree> info(opj_get_cstr_info(codec.get()));
    if (!info || !info->m_default_tile_info.tccp_info) return fail("header unreadable");
    // The decoder holds 4 bytes per sample of every component, the image we make 4 per pixel: beyond
    // that budget the image is decoded at a lower resolution level, halving both sides each.
    uint32_t levels = info->m_default_tile_info.tccp_info[0].numresolutions;
    for (uint32_t i = 1; i < info->nbcomps; ++i) levels = std::min(levels, info->m_default_tile_info.tccp_info[i].numresolutions);
    auto samplesAt = [&](uint32_t reduce) {
        int64_t samples = 0;
        for (uint32_t i = 0; i < image->numcomps; ++i)
            samples += (((int64_t)image->comps[i].w + (1 << reduce) - 1) >> reduce) * (((int64_t)image->comps[i].h + (1 << reduce) - 1) >> reduce);
        return samples;
    };
    uint32_t reduce = 0;
    while (samplesAt(reduce) > maxPixels && reduce + 1 < levels) ++reduce;
    if (samplesAt(reduce) > maxPixels) return fail("too many components");
    if (reduce > 0) {
        if (!opj_set_decoded_resolution_factor(codec.get(), reduce)) return fail("resolution level unusable");
        width = (uint32_t)(((int64_t)width + (1 << reduce) - 1) >> reduce);
        height = (uint32_t)(((int64_t)height + (1 << reduce) - 1) >> reduce);
    }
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
            int c0 = Sample(img, img.comps[0], x, y, reduce);
            if (cmyk) {
                int k = Sample(img, img.comps[3], x, y, reduce);
                o[0] = (uint8_t)((255 - c0) * (255 - k) / 255);
                o[1] = (uint8_t)((255 - Sample(img, img.comps[1], x, y, reduce)) * (255 - k) / 255);
                o[2] = (uint8_t)((255 - Sample(img, img.comps[2], x, y, reduce)) * (255 - k) / 255);
            } else if (ycc) {
                double yy = c0, cb = Sample(img, img.comps[1], x, y, reduce) - 128.0, cr = Sample(img, img.comps[2], x, y, reduce) - 128.0;
                o[0] = Clamp255(yy + 1.402 * cr);
                o[1] = Clamp255(yy - 0.344136 * cb - 0.714136 * cr);
                o[2] = Clamp255(yy + 1.772 * cb);
            } else if (colour) {
                o[0] = (uint8_t)c0;
                o[1] = (uint8_t)Sample(img, img.comps[1], x, y, reduce);
                o[2] = (uint8_t)Sample(img, img.comps[2], x, y, reduce);
            } else {
                o[0] = o[1] = o[2] = (uint8_t)c0;
            }
            o[3] = alphaIndex >= 0 ? (uint8_t)Sample(img, img.comps[alphaIndex], x, y, reduce) : 255;
        }
    }
    return true;
}

}  // namespace imagecodec
