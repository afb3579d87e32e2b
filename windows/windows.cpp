/*
 * Hands the header's WINDOWS_OPERATIONS list to the defining macro; new entries belong there.
 */
#include "windows/windows.h"

ORVANE_DEFINE_OPERATIONS(WindowsOperations, gWindowsOps, kWindowsOperations, WINDOWS_OPERATIONS)
