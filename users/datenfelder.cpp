#include "users/datenfelder.h"

int DefineDatenfeldRefs() { return 0; }
int LoadDatenfelder(int) { return 0; }
int AddDatenfeldColumns(int, int) { return 1; }
