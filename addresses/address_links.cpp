#include "addresses/addresses.h"

int EditAdrLink(int64_t, int64_t) { return 0; }
int FillAdrLinkTab(int64_t) { return 0; }
