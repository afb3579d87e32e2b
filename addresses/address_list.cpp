#include "addresses/address_list.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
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

// Adds fill.rowText (the cells joined by "\n") at row with its item data and colours.
void AddRow(AdressListFill& fill, int row, int image, int64_t data, int64_t back, int64_t front) {
    row = gui::AddGadgetItem(GAD_ADRESSE_LIST, row, fill.rowText, image);
    gui::SetGadgetItemData(GAD_ADRESSE_LIST, row, data);
    gui::SetGadgetItemColor(GAD_ADRESSE_LIST, row, gui::COLOR_BACK, back);
    if (front != gui::NO_COLOR) gui::SetGadgetItemColor(GAD_ADRESSE_LIST, row, gui::COLOR_FRONT, front);
}

using LinkRange = std::pair<std::vector<const AdrLinkData*>::const_iterator, std::vector<const AdrLinkData*>::const_iterator>;
using RecordRange = std::pair<std::vector<std::pair<int64_t, AdresseData*>>::const_iterator,
                              std::vector<std::pair<int64_t, AdresseData*>>::const_iterator>;

LinkRange LinksOf(const AdressListFill& fill, int64_t parentID) {
    const auto& links = fill.linksByParent;
    const auto first = std::lower_bound(links.begin(), links.end(), parentID,
                                        [](const AdrLinkData* link, int64_t id) { return link->parentAdrID < id; });
    const auto last = std::upper_bound(first, links.end(), parentID,
                                       [](int64_t id, const AdrLinkData* link) { return id < link->parentAdrID; });
    return {first, last};
}

RecordRange RecordsWithID(const AdressListFill& fill, int64_t id) {
    const auto& records = fill.linkedRecords;
    const auto first = std::lower_bound(records.begin(), records.end(), id,
                                        [](const std::pair<int64_t, AdresseData*>& r, int64_t v) { return r.first < v; });
    const auto last = std::upper_bound(first, records.end(), id,
                                       [](int64_t v, const std::pair<int64_t, AdresseData*>& r) { return v < r.first; });
    return {first, last};
}

// Folds text to lower case into out as the system's lower-casing does, byte by byte for ASCII and
// Latin-1 letters, so that a search does not allocate for every field; false for other characters.
bool FoldLatin(const std::string& text, std::string& out) {
    out.assign(text);
    const size_t size = out.size();
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (c < 0x80) {
            if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
            continue;
        }
        if ((c != 0xC2 && c != 0xC3) || i + 1 >= size) return false;
        const unsigned char next = static_cast<unsigned char>(out[i + 1]);
        if (next < 0x80 || next > 0xBF) return false;
        // U+00C0..U+00DE except U+00D7 have their lower case 0x20 further on.
        if (c == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
        ++i;
    }
    return true;
}

bool ContainsLower(const std::string& field, const std::string& lowerText, std::string& buffer) {
    if (FoldLatin(field, buffer)) return buffer.find(lowerText) != std::string::npos;
    return LowerText(field).find(lowerText) != std::string::npos;
}

}  // namespace

void IndexAdressList(AdressListFill& fill) {
    fill.groupKey.clear();
    fill.linksByParent.clear();
    fill.linkedRecords.clear();
    fill.linksByParent.reserve(gAdrLinkList.size());
    std::unordered_set<int64_t> named;
    named.reserve(gAdrLinkList.size() * 2);
    for (const AdrLinkData& link : gAdrLinkList) {
        fill.linksByParent.push_back(&link);
        named.insert(link.parentAdrID);
        named.insert(link.childAdrID);
    }
    std::stable_sort(fill.linksByParent.begin(), fill.linksByParent.end(),
                     [](const AdrLinkData* a, const AdrLinkData* b) { return a->parentAdrID < b->parentAdrID; });
    if (named.empty()) return;
    for (AdresseData& address : gAdressList)
        if (named.count(address.ID)) fill.linkedRecords.emplace_back(address.ID, &address);
    std::stable_sort(fill.linkedRecords.begin(), fill.linkedRecords.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

int AddAdressListRow(AdresseData& record, int row, int colorIndex, AdressListFill& fill, int64_t frontColour,
                     const std::string& prefix, int kind) {
    const MarkierungData* mark = ShownMark(record);
    if (record.kundentypID > 0) record.typeName = MapEntry(gAdressTypen, record.kundentypID);

    if (gMarkListWCapital == 1 && gAdresseSortColumn >= 1 && gAdresseSortColumn <= kSortColumns) {
        // Column 1 groups by the shown name, which starts with the name (or ", " for an empty one).
        const std::string& source = *SortField(record, gAdresseSortColumn);
        std::string key = gAdresseSortColumn == 1 && source.empty() && !record.vorname.empty() ? "," : FirstCharUpper(source);
        if (key != fill.groupKey) {
            fill.groupKey = key;
            fill.rowText.assign(static_cast<size_t>(gAdresseSortColumn), '\n');
            fill.rowText += key;
            fill.rowText.append(static_cast<size_t>(kSortColumns - gAdresseSortColumn), '\n');
            AddRow(fill, row, 0, 0, ADRESS_GROUP_BACK, gui::NO_COLOR);
            ++row;
        }
    }

    std::string& text = fill.rowText;
    text.assign(1, '\n');
    text += prefix;
    text += record.name;
    if (!record.vorname.empty()) {
        text += ", ";
        text += record.vorname;
    }
    text += '\n';
    text += record.anschrift;
    text += ", ";
    text += record.plz;
    text += ' ';
    text += record.ort;
    text += '\n';
    text += record.typeName;
    text += '\n';
    text += record.email;
    AppendDatenfeldCells(GAD_ADRESSE_LIST, record.ID, text, kSortColumns + 1);
    const int64_t back = gRowColors[colorIndex];
    AddRow(fill, row, mark ? mark->image : 0, record.ID, back, frontColour);
    ApplyDatenfeldFormats(GAD_ADRESSE_LIST, row, record.ID);
    ++row;

    if (gShowMarkedComment4Adr == 1 && mark && !record.kundentagBemerkung.empty()) {
        text = "\n    [" + mark->name + "] " + record.kundentagBemerkung;
        AppendDatenfeldCells(GAD_ADRESSE_LIST, record.ID, text, 2);
        AddRow(fill, row, 0, record.ID, back, ADRESS_REMARK_FRONT);
        ApplyDatenfeldFormats(GAD_ADRESSE_LIST, row, record.ID);
        ++row;
        colorIndex = 1 - colorIndex;
    }

    if (kind == ADRESS_ROW_CHILD) return row;
    const LinkRange links = LinksOf(fill, record.ID);
    for (auto link = links.first; link != links.second; ++link) {
        const RecordRange children = RecordsWithID(fill, (*link)->childAdrID);
        if (children.first == children.second) continue;
        const std::string childPrefix = "    [" + MapEntry(gAdrLinkTypen, (*link)->adrLinkID) + "] ";
        // The records stand in for a copy of the list taken at the start of the fill: the fill writes
        // nothing into them but the type name, which is the same for every row of a record.
        for (auto child = children.first; child != children.second; ++child) {
            if (kind == ADRESS_ROW_OWN_FOUND_CHILDREN && child->second->hidden != 0) continue;
            row = AddAdressListRow(*child->second, row, colorIndex, fill, ADRESS_CHILD_FRONT, childPrefix,
                                   ADRESS_ROW_CHILD);
        }
    }
    return row;
}

int FillAdressList() {
    if (!gui::IsGadget(GAD_ADRESSE_LIST)) return 0;
    const int64_t selectedRow = gui::GetGadgetState(GAD_ADRESSE_LIST);
    const int64_t selectedID = selectedRow >= 0 ? gui::GetGadgetItemData(GAD_ADRESSE_LIST, (int)selectedRow) : 0;

    AdressListFill fill;
    IndexAdressList(fill);

    // Child-only addresses that an address with an own row links to; the others get an own row.
    std::vector<int64_t> belowOwnRow;
    for (const AdrLinkData* link : fill.linksByParent) {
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

    gui::SetGadgetRedraw(GAD_ADRESSE_LIST, false);
    gui::ClearGadgetItems(GAD_ADRESSE_LIST);
    int row = 0;
    int colorIndex = 0;
    for (AdresseData& address : gAdressList) {
        if (!hasOwnRow(address)) continue;
        int kind = ADRESS_ROW_OWN;
        if (address.hidden != 0) {
            if (!hasFoundChild(address)) continue;
            kind = ADRESS_ROW_OWN_FOUND_CHILDREN;
        }
        row = AddAdressListRow(address, row, colorIndex, fill, ADRESS_ROW_FRONT, "", kind);
        colorIndex = 1 - colorIndex;
    }
    gui::SetGadgetRedraw(GAD_ADRESSE_LIST, true);

    if (selectedID != 0) {
        for (int r = 0; r < row; ++r) {
            if (gui::GetGadgetItemData(GAD_ADRESSE_LIST, r) == selectedID) {
                gui::SetGadgetState(GAD_ADRESSE_LIST, r);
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
    // order[k] is the record that belongs at k; follow each cycle once.
    for (size_t start = 0; start < order.size(); ++start) {
        if (order[start] == start) continue;
        AdresseData moving = std::move(list[start]);
        size_t k = start;
        while (order[k] != start) {
            const size_t from = order[k];
            list[k] = std::move(list[from]);
            order[k] = k;
            k = from;
        }
        list[k] = std::move(moving);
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

int FilterAdressList(const std::string& text) {
    if (text.empty()) {
        for (AdresseData& address : gAdressList) address.hidden = 0;
        FillAdressList();
        return 1;
    }
    const bool withDatenfelder = gDatenfeldRefUsed[DFREF_ADRESSEN] == 1;
    std::string buffer;
    for (AdresseData& address : gAdressList) {
        address.hidden = 1;
        for (const std::string* field : {&address.anrede, &address.anschrift, &address.email, &address.fax,
                                         &address.kundennr, &address.land, &address.name, &address.ort, &address.plz,
                                         &address.telefon, &address.vorname, &address.web}) {
            if (ContainsLower(*field, text, buffer)) {
                address.hidden = 0;
                break;
            }
        }
        if (address.hidden == 0) continue;
        if (address.kundentypID != 0 && ContainsLower(MapEntry(gAdressTypen, address.kundentypID), text, buffer))
            address.hidden = 0;
        else if (withDatenfelder && SearchDatenfelder(DFREF_ADRESSEN, address.ID, text) == 1)
            address.hidden = 0;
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
