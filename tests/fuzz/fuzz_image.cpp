// Image files through the program's decoders: by content (PNG, JPEG, TIFF, JPEG 2000), as TGA (which
// has no magic bytes) and through the GUI layer, which also takes BMP. A decoded image has exactly
// the pixels its size asks for.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/imagecodec/imagecodec.h"

namespace {

void CheckDecoded(bool ok, const imagecodec::RgbaImage& image, const std::string& error) {
    if (!ok) {
        FUZZ_CHECK(!error.empty());
        return;
    }
    FUZZ_CHECK(image.width > 0 && image.height > 0);
    FUZZ_CHECK((int64_t)image.width * image.height <= imagecodec::MAX_PIXELS);
    FUZZ_CHECK(image.pixels.size() == (size_t)image.width * image.height * 4);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzStartGui(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    imagecodec::RgbaImage image;
    std::string error;
    CheckDecoded(imagecodec::Decode(data, size, image, &error), image, error);
    imagecodec::RgbaImage tga;
    error.clear();
    CheckDecoded(imagecodec::DecodeTga(data, size, tga, &error), tga, error);
    const int number = gui::CatchImage(gui::ANY, data, size);
    if (number) gui::FreeImage(number);
    return 0;
}
