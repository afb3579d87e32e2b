// The program's own images under their fixed numbers (IMG_* in core/numbers/resources.h): icons taken
// from the Tango icon theme (public domain) and compiled into the binary, and pictures drawn here.
#pragma once

// Draws the splash picture IMG_SPLASH (600 x 400). Needs only the toolkit layer. True when it exists.
bool LoadSplashImage();
// Loads the images 2 to 36 under their numbers; 3, 4, 12, 13 and 24 carry none. An image that cannot
// be made is simply missing.
void LoadEmbeddedImages();
