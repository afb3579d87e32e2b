// The main address list: its rows (own rows, linked child rows, mark-remark rows, letter group rows),
// its sorts and its search. The operations other parts call are in addresses/addresses.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "platform/gui/gui_draw.h"

// Row colours of the address list.
constexpr int64_t ADRESS_ROW_FRONT = gui::RGB(0, 0, 0);
constexpr int64_t ADRESS_CHILD_FRONT = gui::RGB(100, 100, 200);
constexpr int64_t ADRESS_REMARK_FRONT = gui::RGB(0, 0, 200);
constexpr int64_t ADRESS_GROUP_BACK = gui::RGB(220, 220, 250);

// Stable sort of address records by column 1 name, 2 anschrift, 3 typeName, 4 email, folding only A
// to Z; direction 1 descending. Other columns leave the list as it is.
void SortAdressRecords(std::vector<AdresseData>& list, int column, int direction);

// Moves each record once so that the one at order[k] ends at k; order is used up.
void ArrangeAdressRecords(std::vector<AdresseData>& list, std::vector<size_t>& order);

// Appends to target a copy of every source record whose integer field equals the value (every record
// for an empty value text); target is not cleared.
int CopyListWhere(const std::vector<AdresseData>& source, std::vector<AdresseData>& target,
                  int64_t AdresseData::*field, const std::string& value);
