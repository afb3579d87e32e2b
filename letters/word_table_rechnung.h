// The row texts of a letter's table whose source is an invoice.
#pragma once

#include <cstdint>

#include "letters/letters.h"

// One data row per position of the invoice, the footer from the invoice; 0 when it does not load.
int WordTable_LoadRechnungRows(int64_t rechnungID, const WordTableStructure& layout, WordTableRowTexts& rows);
