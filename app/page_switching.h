// Page switching and the layout of the main window after a size change.
#pragma once

// Lays the pages of the main window out for its inner size. Filled in with page switching.
int ResizeMainWindow();
