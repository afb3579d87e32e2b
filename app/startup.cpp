#include "app/startup.h"

// Start-up, main window and shutdown arrive step by step; until then the program ends right after
// the entry.
void InitApp() {}
void RunMainWindow() {}
void ShutdownApp() {}
