// Icons by file extension for the document lists: gfx/file_extensions/file_extension_<ext>.png.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <thread>

#include "core/core.h"   // GetExtensionImage

// Thread body: decodes every icon of the folder; the argument is not used. The interface thread takes
// the icons over at its next GetExtensionImage, so until then every lookup gives IMG_FILE.
void LoadExtensionImages(int unused);

// Extension (letter case as in the file name) -> image number, 0 when the file could not be decoded.
// Interface thread only; filled once, whole, when the loader has finished.
extern std::map<std::string, int64_t> gExtensionImages;

// The loader thread that start-up starts; shutdown joins it before the databases close.
extern std::jthread gExtensionImageThread;   // joins itself at exit if shutdown did not run
