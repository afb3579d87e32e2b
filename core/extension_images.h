// Icons by file extension for the document lists.
#pragma once

#include <thread>

#include "core/core.h"   // GetExtensionImage

// Thread body that loads the icons; the argument is not used. Filled in when the file-type icon module lands.
void LoadExtensionImages(int unused);

// The loader thread that start-up starts; shutdown joins it before the databases close.
extern std::jthread gExtensionImageThread;   // joins itself at exit if shutdown did not run
