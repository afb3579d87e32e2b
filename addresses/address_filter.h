// The column filter window "Filter" of the address list: a right click on a column header opens it,
// and every change of its text hides the addresses whose value in that column does not contain the
// text. The window remembers the filtered list (window data) and the column (the field's gadget
// data). It shares the addresses' hidden flag with the search window's filter.
#pragma once

#include <cstdint>

// Header right-click callback of the address list.
void AddressFilter_Open(int64_t gadget, int64_t column);
// Change handler of GAD_FILTER_TEXT.
void AddressFilter_OnChange();
// Shows all addresses again.
void AddressFilter_Clear(int64_t gadget);
// Close handler of WIN_ADDRESS_FILTER: clears the filter, empties the field and hides the window.
void AddressFilter_Close();
