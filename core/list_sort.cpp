/*
 * Remembers for each registered list its callbacks and the last sort direction of its columns. The
 * gadget events arrive at two shared handlers, which take the gadget and column from the current
 * event, look up the entry and call the owner; the sorting itself is left to that callback.
 */
#include "core/list_sort.h"

#include <algorithm>

#include "platform/gui/gui.h"

std::vector<ListHeaderData> gListHeaderList;

namespace {

void OnColumnClick() {
    const int gadget = gui::EventGadget();
    const int column = (int)gui::EventData();
    ListHeaderData* entry = ListHeader_Find(gadget);
    if (!entry || !entry->sortCallback || column < 0) return;
    auto [it, inserted] = entry->directionFlags.try_emplace(column, 1);
    // A new column starts at 1 and is flipped before use, so its first click sorts with 0 and its
    // second with 1.
    it->second = 1 - it->second;
    // The callback may refill or even re-register the list, so it gets copies.
    const ListSortCallback sort = entry->sortCallback;
    const int64_t direction = it->second;
    sort(gadget, column, (int)direction);
}

void OnHeaderRightClick() {
    const int gadget = gui::EventGadget();
    const int column = (int)gui::EventData();
    ListHeaderData* entry = ListHeader_Find(gadget);
    if (!entry || !entry->headerCallback) return;
    const ListHeaderCallback header = entry->headerCallback;
    header(gadget, column);
}

}  // namespace

void ListHeader_Register(int gadget, ListSortCallback sortCallback, ListHeaderCallback headerCallback) {
    // Clears the old entry and bindings first, so a repeated registration replaces them.
    ListHeader_Unregister(gadget);
    ListHeaderData entry;
    entry.gadget = gadget;
    entry.sortCallback = std::move(sortCallback);
    entry.headerCallback = std::move(headerCallback);
    gListHeaderList.push_back(std::move(entry));
    gui::BindGadgetEvent(gadget, OnColumnClick, gui::ET_COLUMN_CLICK);
    gui::BindGadgetEvent(gadget, OnHeaderRightClick, gui::ET_HEADER_RIGHT_CLICK);
}

void ListHeader_Unregister(int gadget) {
    std::erase_if(gListHeaderList, [gadget](const ListHeaderData& e) { return e.gadget == gadget; });
    gui::UnbindGadgetEvent(gadget, gui::ET_COLUMN_CLICK);
    gui::UnbindGadgetEvent(gadget, gui::ET_HEADER_RIGHT_CLICK);
}

ListHeaderData* ListHeader_Find(int gadget) {
    // The result points into the vector; registering or unregistering a list can invalidate it.
    for (auto it = gListHeaderList.rbegin(); it != gListHeaderList.rend(); ++it)
        if (it->gadget == gadget) return &*it;
    return nullptr;
}

int64_t ListHeader_DirectionFlag(int gadget, int column) {
    const ListHeaderData* entry = ListHeader_Find(gadget);
    if (!entry) return -1;
    auto it = entry->directionFlags.find(column);
    return it == entry->directionFlags.end() ? 1 : it->second;
}
