// Clickable column headers of multi-column lists: a left click on a header asks the list's owner to
// sort by that column, alternating the direction per column; a right click on a header reports the
// column to a second callback. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// direction: 0 ascending, 1 descending.
using ListSortCallback = std::function<void(int gadget, int column, int direction)>;
using ListHeaderCallback = std::function<void(int gadget, int column)>;

struct ListHeaderData {
    int gadget = 0;
    ListSortCallback sortCallback;       // empty: header clicks are ignored
    ListHeaderCallback headerCallback;   // empty: right clicks are ignored
    // Direction flag per column, 0 or 1; a column without an entry stands at 1. Any number of columns.
    std::map<int, int64_t> directionFlags;
};

extern std::vector<ListHeaderData> gListHeaderList;

// Registers a list gadget after it has been created; a gadget has at most one entry, and registering
// it again starts every direction afresh.
void ListHeader_Register(int gadget, ListSortCallback sortCallback, ListHeaderCallback headerCallback);
// Removes every entry of the gadget and its header handlers.
void ListHeader_Unregister(int gadget);
// The entry of the gadget (the last one when several), nullptr when none.
ListHeaderData* ListHeader_Find(int gadget);
// The current direction flag of a column of a registered list (1 when never flipped), -1 unregistered.
int64_t ListHeader_DirectionFlag(int gadget, int column);
