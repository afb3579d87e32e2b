#include "archive/archive.h"

int LoadDokumentTypMap() { return 0; }
int LoadDokumentZweigList() { return 0; }
void SortDokumentList(int64_t, int64_t, int64_t) {}
