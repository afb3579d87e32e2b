#include "addresses/address_list.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "addresses/address_choosers.h"
#include "core/helpers.h"
#include "core/numbers/main_window.h"
#include "core/settings.h"
#include "platform/gui/gui_gadgets.h"
#include "users/datenfelder.h"
#include "users/master_types.h"

namespace {

constexpr int kSortColumns = 4;

const std::string* SortField(const AdresseData& address, int column) {
    switch (column) {
    case 1: return &address.name;
    case 2: return &address.anschrift;
    case 3: return &address.typeName;
    case 4: return &address.email;
    default: return nullptr;
    }
}

// The entry of an ID-to-name map, "" when it has none.
const std::string& MapEntry(const std::map<std::string, std::string>& map, int64_t id) {
    static const std::string none;
    const auto found = map.find(std::to_string(id));
    return found == map.end() ? none : found->second;
}

bool IsChildOnly(const AdresseData& address) { return address.isChildOnly == 1; }

// The mark whose icon and remark a record shows; none for a mark without a loaded image.
const MarkierungData* ShownMark(const AdresseData& address) {
    if (address.kundentagID <= 0) return nullptr;
    const auto found = gMarkierungen.find(std::to_string(address.kundentagID));
    if (found == gMarkierungen.end() || found->second.image == 0) return nullptr;
    return &found->second;
}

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
};

// How AddAdressListRows shows a record.
enum AdressRowKind : int {
    ADRESS_ROW_OWN = 0,                  // an own row with every linked child below it
    ADRESS_ROW_CHILD = 1,                // a child row below its parent, without children of its own
    ADRESS_ROW_OWN_FOUND_CHILDREN = 2,   // a hidden address shown for its children that are not hidden: only those
};

// A row of the list as the fill placed it; its cells are made when the list shows or reads the row.
enum AdressRowShown : uint8_t { SHOWN_GROUP, SHOWN_ADDRESS, SHOWN_REMARK };
struct AdressListRow {
    int64_t id = 0;           // the record's ID, the row's item data; 0 on a group row
    int64_t linkTypeID = 0;   // a child row: the type of its link, shown before the name
    uint32_t place = 0;       // the record's place in gAdressList; a group row: its key in gAdressGroupKeys
    uint8_t shown = SHOWN_ADDRESS;
    uint8_t colorIndex = 0;   // the alternating row colour
    uint8_t groupColumn = 0;  // a group row: the column that shows its key
    bool child = false;
};
std::vector<AdressListRow> gAdressRows;
std::vector<std::string> gAdressGroupKeys;

using LinkRange = std::pair<std::vector<const AdrLinkData*>::const_iterator, std::vector<const AdrLinkData*>::const_iterator>;
using RecordRange = std::pair<std::vector<std::pair<int64_t, AdresseData*>>::const_iterator,
                              std::vector<std::pair<int64_t, AdresseData*>>::const_iterator>;

LinkRange LinksOf(const AdressListFill& fill, int64_t parentID) {
    const auto& links = *fill.linksByParent;
    const std::vector<uint8_t>& isParent = *fill.isParentByID;
    if (!isParent.empty() && (parentID < 0 || parentID >= static_cast<int64_t>(isParent.size()) ||
                              isParent[static_cast<size_t>(parentID)] == 0))
        return {links.end(), links.end()};
    const auto first = std::lower_bound(links.begin(), links.end(), parentID,
                                        [](const AdrLinkData* link, int64_t id) { return link->parentAdrID < id; });
    const auto last = std::upper_bound(first, links.end(), parentID,
                                       [](int64_t id, const AdrLinkData* link) { return id < link->parentAdrID; });
    return {first, last};
}

RecordRange RecordsWithID(const AdressListFill& fill, int64_t id) {
    const auto& records = *fill.linkedRecords;
    const auto first = std::lower_bound(records.begin(), records.end(), id,
                                        [](const std::pair<int64_t, AdresseData*>& r, int64_t v) { return r.first < v; });
    const auto last = std::upper_bound(first, records.end(), id,
                                       [](int64_t v, const std::pair<int64_t, AdresseData*>& r) { return v < r.first; });
    return {first, last};
}

// The system's lower case of a byte of text that folds byte by byte (ASCII and Latin-1 letters):
// after the lead byte 0xC3, U+00C0..U+00DE except U+00D7 have their lower case 0x20 further on.
inline unsigned char FoldedByte(const unsigned char* text, size_t i) {
    const unsigned char c = text[i];
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
    if (i > 0 && text[i - 1] == 0xC3 && c <= 0x9E && c != 0x97) return static_cast<unsigned char>(c + 0x20);
    return c;
}

inline unsigned char FoldedAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

bool IsAscii(const unsigned char* bytes, size_t size) {
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (word & 0x8080808080808080ull) return false;
    }
    for (; i < size; ++i)
        if (bytes[i] >= 0x80) return false;
    return true;
}

// True when text holds only ASCII and two-byte characters up to U+00FF, which fold byte by byte.
bool FoldsByteWise(const unsigned char* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = bytes[i];
        if (c < 0x80) continue;
        if ((c != 0xC2 && c != 0xC3) || i + 1 >= size || bytes[i + 1] < 0x80 || bytes[i + 1] > 0xBF) return false;
        ++i;
    }
    return true;
}

// A search text in lower case, taken apart once for all the fields it is compared with.
struct SearchText {
    explicit SearchText(const std::string& lower)
        : text(lower), bytes(reinterpret_cast<const unsigned char*>(text.data())), size(text.size()),
          firstIsLetter(size > 0 && bytes[0] >= 'a' && bytes[0] <= 'z') {}
    const std::string& text;
    const unsigned char* bytes;
    size_t size;
    bool firstIsLetter;   // then 'x' | 0x20 folds both cases of the first byte
};

// Whether field, lower-cased as the system does, contains the search text; folds while comparing, so
// that a search copies no field.
bool ContainsLower(const std::string& field, const SearchText& search) {
    const size_t needleSize = search.size;
    if (needleSize == 0) return true;
    const auto* text = reinterpret_cast<const unsigned char*>(field.data());
    const size_t size = field.size();
    const unsigned char* needle = search.bytes;
    if (IsAscii(text, size)) {
        if (size < needleSize) return false;
        const size_t last = size - needleSize;
        const unsigned char first = needle[0];
        for (size_t start = 0; start <= last; ++start) {
            const unsigned char c = text[start];
            if (search.firstIsLetter ? (c | 0x20) != first : c != first) continue;
            size_t k = 1;
            while (k < needleSize && FoldedAscii(text[start + k]) == needle[k]) ++k;
            if (k == needleSize) return true;
        }
        return false;
    }
    if (!FoldsByteWise(text, size)) return LowerText(field).find(search.text) != std::string::npos;
    if (size < needleSize) return false;
    const size_t last = size - needleSize;
    for (size_t start = 0; start <= last; ++start) {
        if (FoldedByte(text, start) != needle[0]) continue;
        size_t k = 1;
        while (k < needleSize && FoldedByte(text, start + k) == needle[k]) ++k;
        if (k == needleSize) return true;
    }
    return false;
}

// The fields that the search compares, in the order it compares them.
std::array<const std::string*, 12> SearchedFields(const AdresseData& a) {
    return {&a.anrede, &a.anschrift, &a.email, &a.fax, &a.kundennr, &a.land,
            &a.name,   &a.ort,       &a.plz,   &a.telefon, &a.vorname, &a.web};
}

}  // namespace

namespace {

// The links and records index of the last fills, made again only when the address list or the
// links differ from what it was built from: a search refills the list at every keystroke.
struct AdressLinkIndex {
    std::vector<const AdrLinkData*> linksByParent;
    std::vector<std::pair<int64_t, AdresseData*>> linkedRecords;
    std::vector<uint8_t> isParentByID;   // by address ID when the IDs are dense enough; else empty
    const AdresseData* addressesFrom = nullptr;
    size_t addressCount = 0;
    uint64_t addressIDs = 0;
    const AdrLinkData* linksFrom = nullptr;
    size_t linkCount = 0;
    uint64_t linkValues = 0;
};
AdressLinkIndex gLinkIndex;

uint64_t Mix(uint64_t hash, int64_t value) {
    return (hash ^ static_cast<uint64_t>(value)) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
}

// A fingerprint of every record's ID in list order, and of every link: records move when the list is
// sorted or loaded again into the same storage.
uint64_t AddressIDsPrint() {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const AdresseData& address : gAdressList) hash = Mix(hash, address.ID);
    return hash;
}

uint64_t LinksPrint() {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const AdrLinkData& link : gAdrLinkList)
        hash = Mix(Mix(Mix(hash, link.parentAdrID), link.childAdrID), link.adrLinkID);
    return hash;
}

void RebuildLinkIndexIfStale() {
    AdressLinkIndex& index = gLinkIndex;
    const uint64_t addressIDs = AddressIDsPrint();
    const uint64_t linkValues = LinksPrint();
    if (index.addressesFrom == gAdressList.data() && index.addressCount == gAdressList.size() &&
        index.addressIDs == addressIDs && index.linksFrom == gAdrLinkList.data() &&
        index.linkCount == gAdrLinkList.size() && index.linkValues == linkValues)
        return;
    index.linksByParent.clear();
    index.linkedRecords.clear();
    index.isParentByID.clear();
    index.linksByParent.reserve(gAdrLinkList.size());
    std::unordered_set<int64_t> named;
    named.reserve(gAdrLinkList.size() * 2);
    int64_t highestParent = -1;
    bool parentsDense = true;
    for (const AdrLinkData& link : gAdrLinkList) {
        index.linksByParent.push_back(&link);
        named.insert(link.parentAdrID);
        named.insert(link.childAdrID);
        if (link.parentAdrID < 0) parentsDense = false;
        highestParent = std::max(highestParent, link.parentAdrID);
    }
    std::stable_sort(index.linksByParent.begin(), index.linksByParent.end(),
                     [](const AdrLinkData* a, const AdrLinkData* b) { return a->parentAdrID < b->parentAdrID; });
    if (parentsDense && highestParent >= 0 &&
        highestParent < 4 * static_cast<int64_t>(gAdressList.size() + gAdrLinkList.size()) + 4096) {
        index.isParentByID.assign(static_cast<size_t>(highestParent) + 1, 0);
        for (const AdrLinkData& link : gAdrLinkList) index.isParentByID[static_cast<size_t>(link.parentAdrID)] = 1;
    }
    if (!named.empty()) {
        for (AdresseData& address : gAdressList)
            if (named.count(address.ID)) index.linkedRecords.emplace_back(address.ID, &address);
        std::stable_sort(index.linkedRecords.begin(), index.linkedRecords.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    index.addressesFrom = gAdressList.data();
    index.addressCount = gAdressList.size();
    index.addressIDs = addressIDs;
    index.linksFrom = gAdrLinkList.data();
    index.linkCount = gAdrLinkList.size();
    index.linkValues = linkValues;
}

void IndexAdressList(AdressListFill& fill) {
    RebuildLinkIndexIfStale();
    fill.groupKey.clear();
    fill.linksByParent = &gLinkIndex.linksByParent;
    fill.linkedRecords = &gLinkIndex.linkedRecords;
    fill.isParentByID = &gLinkIndex.isParentByID;
}

// Places the rows of one record: a letter group row when due, the address row, its remark row and
// (for own rows) the rows of its linked children.
void AddAdressListRows(AdresseData& record, int colorIndex, AdressListFill& fill, bool child, int64_t linkTypeID,
                       int kind) {
    if (record.kundentypID > 0) {
        auto known = fill.typeNames.find(record.kundentypID);
        if (known == fill.typeNames.end())
            known = fill.typeNames.emplace(record.kundentypID, &MapEntry(gAdressTypen, record.kundentypID)).first;
        if (record.typeName != *known->second) record.typeName = *known->second;
    }

    if (gMarkListWCapital == 1 && gAdresseSortColumn >= 1 && gAdresseSortColumn <= kSortColumns) {
        // Column 1 groups by the shown name, which starts with the name (or ", " for an empty one).
        const std::string& source = *SortField(record, gAdresseSortColumn);
        std::string key = gAdresseSortColumn == 1 && source.empty() && !record.vorname.empty() ? "," : FirstCharUpper(source);
        if (key != fill.groupKey) {
            fill.groupKey = key;
            gAdressGroupKeys.push_back(std::move(key));
            AdressListRow group;
            group.place = static_cast<uint32_t>(gAdressGroupKeys.size() - 1);
            group.shown = SHOWN_GROUP;
            group.groupColumn = static_cast<uint8_t>(gAdresseSortColumn);
            gAdressRows.push_back(group);
        }
    }

    AdressListRow row;
    row.id = record.ID;
    row.linkTypeID = linkTypeID;
    row.place = static_cast<uint32_t>(&record - gAdressList.data());
    row.colorIndex = static_cast<uint8_t>(colorIndex);
    row.child = child;
    gAdressRows.push_back(row);
    if (gShowMarkedComment4Adr == 1 && !record.kundentagBemerkung.empty() && ShownMark(record)) {
        row.shown = SHOWN_REMARK;
        gAdressRows.push_back(row);
        colorIndex = 1 - colorIndex;
    }

    if (kind == ADRESS_ROW_CHILD) return;
    const LinkRange links = LinksOf(fill, record.ID);
    for (auto link = links.first; link != links.second; ++link) {
        const RecordRange children = RecordsWithID(fill, (*link)->childAdrID);
        // The fill writes nothing into the records but the type name, the same for every row of a record.
        for (auto child = children.first; child != children.second; ++child) {
            if (kind == ADRESS_ROW_OWN_FOUND_CHILDREN && child->second->hidden != 0) continue;
            AddAdressListRows(*child->second, colorIndex, fill, true, (*link)->adrLinkID, ADRESS_ROW_CHILD);
        }
    }
}

int64_t AdressRowData(int r) {
    return r >= 0 && r < static_cast<int>(gAdressRows.size()) ? gAdressRows[static_cast<size_t>(r)].id : 0;
}

// The cells and colours of a row, from its record as it is now.
void AdressRowContent(int r, gui::ListRowContent& content) {
    if (r < 0 || r >= static_cast<int>(gAdressRows.size())) return;
    const AdressListRow& row = gAdressRows[static_cast<size_t>(r)];
    gui::ListCells& cells = content.cells;
    if (row.shown == SHOWN_GROUP) {
        if (row.place < gAdressGroupKeys.size()) {
            cells.resize(kSortColumns + 1);
            cells[row.groupColumn] = gAdressGroupKeys[row.place];
        }
        content.back = ADRESS_GROUP_BACK;
        return;
    }
    // Records loaded again or moved since the fill: the row stays empty until the list is filled anew.
    if (row.place >= gAdressList.size() || gAdressList[row.place].ID != row.id) return;
    const AdresseData& record = gAdressList[row.place];
    const MarkierungData* mark = ShownMark(record);
    int64_t ruleFront = 0, ruleBack = 0;
    const bool ruled = DatenfeldRowColours(GAD_ADRESSE_LIST, record.ID, ruleFront, ruleBack);
    content.back = ruled ? ruleBack : gRowColors[row.colorIndex];
    if (row.shown == SHOWN_REMARK) {
        std::string remark = "    [";
        if (mark) remark += mark->name;
        remark += "] ";
        remark += record.kundentagBemerkung;
        cells = {"", std::move(remark)};
        AppendDatenfeldCells(GAD_ADRESSE_LIST, record.ID, cells);
        content.front = ruled ? ruleFront : ADRESS_REMARK_FRONT;
        return;
    }
    cells.resize(kSortColumns + 1);
    std::string& name = cells[1];
    if (row.child) {
        name += "    [";
        name += MapEntry(gAdrLinkTypen, row.linkTypeID);
        name += "] ";
    }
    name += record.name;
    if (!record.vorname.empty()) {
        name += ", ";
        name += record.vorname;
    }
    std::string& address = cells[2];
    address += record.anschrift;
    address += ", ";
    address += record.plz;
    address += ' ';
    address += record.ort;
    cells[3] = record.typeName;
    cells[4] = record.email;
    AppendDatenfeldCells(GAD_ADRESSE_LIST, record.ID, cells);
    content.image = mark ? mark->image : 0;
    content.front = ruled ? ruleFront : row.child ? ADRESS_CHILD_FRONT : ADRESS_ROW_FRONT;
}

}  // namespace

int FillAdressList() {
    if (!gui::IsGadget(GAD_ADRESSE_LIST)) return 0;
    const int64_t selectedRow = gui::GetGadgetState(GAD_ADRESSE_LIST);
    const int64_t selectedID = selectedRow >= 0 ? gui::GetGadgetItemData(GAD_ADRESSE_LIST, (int)selectedRow) : 0;

    AdressListFill fill;
    IndexAdressList(fill);

    // Child-only addresses that an address with an own row links to; the others get an own row.
    std::vector<int64_t> belowOwnRow;
    for (const AdrLinkData* link : *fill.linksByParent) {
        const RecordRange parents = RecordsWithID(fill, link->parentAdrID);
        for (auto parent = parents.first; parent != parents.second; ++parent)
            if (!IsChildOnly(*parent->second)) belowOwnRow.push_back(link->childAdrID);
    }
    std::sort(belowOwnRow.begin(), belowOwnRow.end());
    auto hasOwnRow = [&belowOwnRow](const AdresseData& a) {
        return !IsChildOnly(a) || !std::binary_search(belowOwnRow.begin(), belowOwnRow.end(), a.ID);
    };
    // A hidden address still shows when it links to a child-only address that is not hidden, so that
    // a search or filter finding the child shows it below its parents.
    auto hasFoundChild = [&fill](const AdresseData& a) {
        const LinkRange links = LinksOf(fill, a.ID);
        for (auto link = links.first; link != links.second; ++link) {
            const RecordRange children = RecordsWithID(fill, (*link)->childAdrID);
            for (auto child = children.first; child != children.second; ++child)
                if (IsChildOnly(*child->second) && child->second->hidden == 0) return true;
        }
        return false;
    };

    gAdressRows.clear();
    gAdressGroupKeys.clear();
    int colorIndex = 0;
    for (AdresseData& address : gAdressList) {
        if (!hasOwnRow(address)) continue;
        int kind = ADRESS_ROW_OWN;
        if (address.hidden != 0) {
            if (!hasFoundChild(address)) continue;
            kind = ADRESS_ROW_OWN_FOUND_CHILDREN;
        }
        AddAdressListRows(address, colorIndex, fill, false, 0, kind);
        colorIndex = 1 - colorIndex;
    }
    gui::SetGadgetRowSource(GAD_ADRESSE_LIST, static_cast<int>(gAdressRows.size()), {AdressRowData, AdressRowContent});

    if (selectedID != 0) {
        for (size_t r = 0; r < gAdressRows.size(); ++r) {
            if (gAdressRows[r].id == selectedID) {
                gui::SetGadgetState(GAD_ADRESSE_LIST, static_cast<int64_t>(r));
                break;
            }
        }
    }
    return 0;
}

void SortAdressRecords(std::vector<AdresseData>& list, int column, int direction) {
    if (column < 1 || column > kSortColumns) return;
    // The positions are sorted and each record moved once, in place: moving whole records at every
    // step of the merge costs several times more.
    std::vector<size_t> order(list.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto key = [&list, column](size_t i) -> const std::string& { return *SortField(list[i], column); };
    if (direction == 1)
        std::stable_sort(order.begin(), order.end(), [&key](size_t a, size_t b) { return LessText(key(b), key(a), true); });
    else
        std::stable_sort(order.begin(), order.end(), [&key](size_t a, size_t b) { return LessText(key(a), key(b), true); });
    ArrangeAdressRecords(list, order);
}

namespace {

// Asks the processor for a record's memory before it is needed: the records of a permutation cycle
// lie all over the list, and fetching each only when it is copied leaves the copy waiting on memory.
void PrefetchRecord(const AdresseData& record) {
    const char* bytes = reinterpret_cast<const char*>(&record);
    for (size_t at = 0; at < sizeof(AdresseData); at += 64) __builtin_prefetch(bytes + at);
}

void PrefetchTexts(const AdresseData& record) {
    for (const std::string* text : {&record.anrede, &record.vorname, &record.name, &record.anschrift, &record.plz,
                                    &record.ort, &record.land, &record.kundennr, &record.email, &record.web,
                                    &record.telefon, &record.fax, &record.kundentagBemerkung, &record.typeName})
        __builtin_prefetch(text->data());
}

}  // namespace

void ArrangeAdressRecords(std::vector<AdresseData>& list, std::vector<size_t>& order) {
    // Copied, not moved: each place keeps the memory of its own texts, so that they lie in list order
    // and a pass over the list reads memory in order. Each cycle is followed once, with two places
    // further on in the cycle fetched ahead: the record, and nearer, its texts.
    constexpr int kRecordsAhead = 8, kTextsAhead = 3;
    AdresseData first;
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;
        // Places ahead of k in the cycle, or start once the cycle ends before them.
        size_t recordAhead = order[start];
        for (int i = 0; i < kRecordsAhead && recordAhead != start; ++i) {
            PrefetchRecord(list[recordAhead]);
            recordAhead = order[recordAhead];
        }
        size_t textsAhead = order[start];
        for (int i = 0; i < kTextsAhead && textsAhead != start; ++i) textsAhead = order[textsAhead];
        first = list[start];
        size_t k = start;
        while (order[k] != start) {
            if (recordAhead != start) {
                PrefetchRecord(list[recordAhead]);
                recordAhead = order[recordAhead];
            }
            if (textsAhead != start) {
                PrefetchTexts(list[textsAhead]);
                textsAhead = order[textsAhead];
            }
            const size_t from = order[k];
            list[k] = list[from];
            order[k] = k;
            k = from;
        }
        list[k] = first;
        order[k] = k;
    }
}

void SortAdressList(int64_t gadget, int64_t column, int64_t direction) {
    if (gadget == GAD_ADRESSE_LIST) {
        if (column >= 1 && column <= kSortColumns) {
            SortAdressRecords(gAdressList, (int)column, (int)direction);
            gAdresseSortColumn = (int)column;
            FillAdressList();
        } else if (column > kSortColumns) {
            const int options = (direction == 1 ? 1 : 0) | 2;   // descending, ignoring case
            if (SortListByDatenfeld(GAD_ADRESSE_LIST, (int)column - kSortColumns, options, gAdressList) == 1) {
                gAdresseSortColumn = (int)column;
                FillAdressList();
            }
        }
        return;
    }
    if (gAdressPickListGadget >= 0 && gadget == gAdressPickListGadget && column >= 1 && column <= kSortColumns) {
        SortAdressRecords(gAdressPickList, (int)column, (int)direction);
        RefillAdressPickList();
    }
}

namespace {

// The searched fields of every record, lower-cased as the system does, in list order: one text that a
// search runs through once instead of every field of every record. Made again after a load or when
// the records moved (a sort), found from their IDs in list order.
struct AdressSearchText {
    std::string folded;                 // per record its fields, each followed by '\0'
    std::vector<uint32_t> recordEnd;    // by list position: where its fields end in folded
    bool usable = false;
    const AdresseData* builtFrom = nullptr;
    size_t builtSize = 0;
    uint64_t builtLoads = 0;
    uint64_t builtIDs = 0;
};
AdressSearchText gSearchText;

void AppendFolded(std::string& folded, const std::string& field) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(field.data());
    const size_t size = field.size();
    const bool ascii = IsAscii(bytes, size);
    if (!ascii && !FoldsByteWise(bytes, size)) {
        folded += LowerText(field);
    } else {
        const size_t at = folded.size();
        folded += field;
        char* out = folded.data() + at;
        for (size_t i = 0; i < size; ++i)
            out[i] = static_cast<char>(ascii ? FoldedAscii(bytes[i]) : FoldedByte(bytes, i));
    }
    folded += '\0';
}

// The search text of the records as they are now; nullptr when it cannot hold them.
const AdressSearchText* SearchTextOfList() {
    AdressSearchText& search = gSearchText;
    const uint64_t ids = AddressIDsPrint();
    if (search.builtFrom == gAdressList.data() && search.builtSize == gAdressList.size() &&
        search.builtLoads == gAdressListLoads && search.builtIDs == ids)
        return search.usable ? &search : nullptr;
    search.folded.clear();
    search.recordEnd.clear();
    search.recordEnd.reserve(gAdressList.size());
    search.usable = true;
    for (const AdresseData& address : gAdressList) {
        for (const std::string* field : SearchedFields(address)) AppendFolded(search.folded, *field);
        if (search.folded.size() > UINT32_MAX / 2) {
            search.usable = false;
            break;
        }
        search.recordEnd.push_back(static_cast<uint32_t>(search.folded.size()));
    }
    if (!search.usable) {
        search.folded = std::string();
        search.recordEnd = std::vector<uint32_t>();
    }
    search.builtFrom = gAdressList.data();
    search.builtSize = gAdressList.size();
    search.builtLoads = gAdressListLoads;
    search.builtIDs = ids;
    return search.usable ? &search : nullptr;
}

// Shows (hidden = 0) every record one of whose fields contains the lower-case text; the others are
// hidden. False when the search text cannot be used, the flags untouched then.
bool MarkFieldMatches(const std::string& text) {
    if (text.find('\0') != std::string::npos) return false;
    const AdressSearchText* search = SearchTextOfList();
    if (!search) return false;
    for (AdresseData& address : gAdressList) address.hidden = 1;
    const std::string_view folded(search->folded);
    const auto& ends = search->recordEnd;
    size_t at = 0;
    while ((at = folded.find(text, at)) != std::string_view::npos) {
        const size_t record = static_cast<size_t>(std::upper_bound(ends.begin(), ends.end(), at) - ends.begin());
        if (record >= ends.size()) break;
        gAdressList[record].hidden = 0;
        at = ends[record];
    }
    return true;
}

}  // namespace

int FilterAdressList(const std::string& text) {
    if (text.empty()) {
        for (AdresseData& address : gAdressList) address.hidden = 0;
        FillAdressList();
        return 1;
    }
    const bool withDatenfelder = gDatenfeldRefUsed[DFREF_ADRESSEN] == 1;
    const SearchText search(text);
    // Few types: each type's name is compared once.
    std::unordered_map<int64_t, bool> typeMatches;
    const bool fieldsMarked = MarkFieldMatches(text);
    for (AdresseData& address : gAdressList) {
        if (!fieldsMarked) {
            address.hidden = 1;
            for (const std::string* field : SearchedFields(address)) {
                if (ContainsLower(*field, search)) {
                    address.hidden = 0;
                    break;
                }
            }
        }
        if (address.hidden == 0) continue;
        if (address.kundentypID != 0) {
            auto known = typeMatches.find(address.kundentypID);
            if (known == typeMatches.end())
                known = typeMatches.emplace(address.kundentypID,
                                            ContainsLower(MapEntry(gAdressTypen, address.kundentypID), search)).first;
            if (known->second) {
                address.hidden = 0;
                continue;
            }
        }
        if (withDatenfelder && SearchDatenfelder(DFREF_ADRESSEN, address.ID, text) == 1) address.hidden = 0;
    }
    FillAdressList();
    return 0;
}

int CopyListWhere(const std::vector<AdresseData>& source, std::vector<AdresseData>& target,
                  int64_t AdresseData::*field, const std::string& value) {
    const bool every = value.empty();
    const int64_t wanted = TextToInt(value);
    for (const AdresseData& address : source)
        if (every || address.*field == wanted) target.push_back(address);
    return 0;
}
