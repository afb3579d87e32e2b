// The row texts of a Word table filled from a quote.
#pragma once

#include <cstdint>

#include "letters/letters.h"

// 1 with the rows of the stored quote; 0 when it or its positions cannot be loaded.
int WordTable_LoadAngebotRowTexts(int64_t angebotID, const WordTableStructure& layout, WordTableRowTexts& rows);
