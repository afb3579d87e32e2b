// The packed drop-down button image and the size of the PNG it unpacks to.
#pragma once

extern const unsigned char kDateExButtonPacked[];
extern const unsigned long kDateExButtonPackedSize;
extern const unsigned long kDateExButtonPngSize;
