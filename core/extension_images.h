// Icons by file extension for the document lists.
#pragma once

// Thread body that loads the icons; the argument is not used. Filled in when the file-type icon module lands.
void LoadExtensionImages(int unused);
