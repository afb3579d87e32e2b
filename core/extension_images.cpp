#include "core/extension_images.h"

void LoadExtensionImages(int) {}
