#include "core/extension_images.h"

std::jthread gExtensionImageThread;

void LoadExtensionImages(int) {}
