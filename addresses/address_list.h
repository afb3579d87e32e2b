// The main address list: its rows (own rows, linked child rows, mark-remark rows, letter group rows),
// its sorts and its search. The operations other parts call are in addresses/addresses.h.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "addresses/addresses.h"
#include "platform/gui/gui_draw.h"

// Row colours of the address list.
constexpr int64_t ADRESS_ROW_FRONT = gui::RGB(0, 0, 0);
constexpr int64_t ADRESS_CHILD_FRONT = gui::RGB(100, 100, 200);
constexpr int64_t ADRESS_REMARK_FRONT = gui::RGB(0, 0, 200);
constexpr int64_t ADRESS_GROUP_BACK = gui::RGB(220, 220, 250);

// What the row builder looks up during one fill, built from gAdressList and gAdrLinkList in place
// of a scan of every link per address and kept while neither changes: the links sorted by parent (in
// link order per parent), the records that a link names sorted by ID (in list order per ID), and
// whether an ID is a parent (empty when the IDs are too sparse for a table).
struct AdressListFill {
    const std::vector<const AdrLinkData*>* linksByParent = nullptr;
    const std::vector<std::pair<int64_t, AdresseData*>>* linkedRecords = nullptr;
    const std::vector<uint8_t>* isParentByID = nullptr;
    std::unordered_map<int64_t, const std::string*> typeNames;   // type ID -> its name, as met
    std::string groupKey;   // key of the last letter group row of this fill
    std::string rowText;    // the cells of the row being added, reused from row to row
};

// How AddAdressListRow shows a record.
enum AdressRowKind : int {
    ADRESS_ROW_OWN = 0,                  // an own row with every linked child below it
    ADRESS_ROW_CHILD = 1,                // a child row below its parent, without children of its own
    ADRESS_ROW_OWN_FOUND_CHILDREN = 2,   // a hidden address shown for its children that are not hidden: only those
};

// Points the fill at the links and records index, made again when the list or the links changed.
void IndexAdressList(AdressListFill& fill);

// Adds the rows of one record to GAD_ADRESSE_LIST at row: a letter group row when due, the address
// row, its remark row and (for own rows) the rows of its linked children. Returns the next free row.
int AddAdressListRow(AdresseData& record, int row, int colorIndex, AdressListFill& fill, int64_t frontColour,
                     const std::string& prefix, int kind);

// Stable sort of address records by column 1 name, 2 anschrift, 3 typeName, 4 email, folding only A
// to Z; direction 1 descending. Other columns leave the list as it is.
void SortAdressRecords(std::vector<AdresseData>& list, int column, int direction);

// Appends to target a copy of every source record whose integer field equals the value (every record
// for an empty value text); target is not cleared.
int CopyListWhere(const std::vector<AdresseData>& source, std::vector<AdresseData>& target,
                  int64_t AdresseData::*field, const std::string& value);
