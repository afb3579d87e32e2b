/*
 * Decodes the icon files on a loader thread and turns them into gui images on the interface
 * thread. The loader fills a map of its own, swaps it into the shared one under the mutex and then
 * raises an atomic flag. The first lookup that sees the flag takes the map over and creates the
 * images.
 */
#include "core/extension_images.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "core/numbers/resources.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/imagecodec/imagecodec.h"
#include "platform/text/text.h"

std::map<std::string, int64_t> gExtensionImages;
std::jthread gExtensionImageThread;

namespace {

constexpr const char* kIconFolder = "gfx/file_extensions/";
constexpr const char* kIconPrefix = "file_extension_";

struct DecodedIcon {
    bool decoded = false;
    imagecodec::RgbaImage image;
};

// Handed from the loader to the interface thread once, whole.
std::mutex gDecodedMutex;
std::map<std::string, DecodedIcon> gDecodedIcons;
std::atomic<bool> gDecodedReady{false};

bool EndsWithPng(const std::string& name) {
    return name.size() >= 4 && txt::Lower(name.substr(name.size() - 4)) == ".png";
}

void PublishDecodedIcons() {
    // The exchange clears the flag, so one load is taken over once and later lookups cost just
    // this test.
    if (!gDecodedReady.exchange(false)) return;
    std::map<std::string, DecodedIcon> icons;
    {
        std::lock_guard<std::mutex> lock(gDecodedMutex);
        icons.swap(gDecodedIcons);
    }
    std::map<std::string, int64_t> images;
    for (auto& [key, icon] : icons) {
        const imagecodec::RgbaImage& img = icon.image;
        images[key] = icon.decoded ? gui::CatchImageRgba(gui::ANY, img.width, img.height, img.pixels.data(), img.hasAlpha)
                                   : 0;
    }
    // Images of an earlier load are freed before their numbers are replaced; entries with 0 hold
    // no image.
    for (auto& [key, number] : gExtensionImages)
        if (number > 0 && gui::IsImage(static_cast<int>(number))) gui::FreeImage(static_cast<int>(number));
    gExtensionImages.swap(images);
}

}  // namespace

void LoadExtensionImages(int) {
    std::map<std::string, DecodedIcon> icons;
    std::error_code error;
    // With the error_code overloads a missing folder ends the loop and publishes an empty map
    // instead of throwing.
    for (std::filesystem::directory_iterator it(kIconFolder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!EndsWithPng(name) || name.rfind(kIconPrefix, 0) != 0) continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        // "file_extension_pdf.png" has 22 characters; less 15 for the prefix and 4 for ".png", 3
        // remain: "pdf".
        const std::string key = name.substr(std::char_traits<char>::length(kIconPrefix),
                                            name.size() - std::char_traits<char>::length(kIconPrefix) - 4);
        DecodedIcon icon;
        std::ifstream in(it->path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened fails this test and stays in the map as not decoded, which
        // becomes image 0.
        icon.decoded = in.good() || in.eof() ? imagecodec::Decode(bytes.data(), bytes.size(), icon.image) : false;
        icons[key] = std::move(icon);
    }
    {
        std::lock_guard<std::mutex> lock(gDecodedMutex);
        gDecodedIcons.swap(icons);
    }
    // Raised after the swap: the other way round, a lookup could clear the flag and take an empty
    // map.
    gDecodedReady = true;
}

int GetExtensionImage(const std::string& extension) {
    PublishDecodedIcons();
    const auto it = gExtensionImages.find(txt::Lower(extension));
    if (it == gExtensionImages.end() || it->second == 0) return IMG_FILE;
    return static_cast<int>(it->second);
}
