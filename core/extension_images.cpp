#include "core/extension_images.h"

std::jthread gExtensionImageThread;

void LoadExtensionImages(int) {}
int GetExtensionImage(const std::string&) { return 0; }
