#include "core/help.h"

int Help_SetFolder(const std::string&) { return 0; }
int Help_RegisterAll() { return 0; }
int Help_InitEntries() { return 0; }
int Help_FillList() { return 0; }
int Help_MarkWindow(int) { return 0; }
int Help_CheckF1() { return 0; }
int Help_OpenEntry(int) { return 0; }
