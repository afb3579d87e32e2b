#include "app/page_switching.h"

int ResizeMainWindow() { return 0; }
