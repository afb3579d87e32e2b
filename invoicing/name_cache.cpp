#include "invoicing/name_cache.h"

#include <algorithm>
#include <vector>

#include "addresses/addresses.h"

namespace {

// The positions of gAdressList's records by ID. Building it reads every record (100,000 cache misses
// at size), so it is kept from one list load to the next while the list keeps its storage, size and
// load; a sort in place only moves records (their IDs are the table's keys), which the check of each
// found record's ID catches.
struct AddressIndex {
    const AdresseData* from = nullptr;
    size_t size = 0;
    uint64_t loads = 0;
    // IDs are mostly dense: position + 1 by ID then (0 = none), a hash for sparse ones.
    std::vector<uint32_t> byID;
    std::unordered_map<int64_t, uint32_t> sparse;
};
AddressIndex gAddressIndex;

bool IndexIsCurrent() {
    const AddressIndex& index = gAddressIndex;
    return index.from == gAdressList.data() && index.size == gAdressList.size() && index.loads == gAdressListLoads;
}

void BuildAddressIndex() {
    AddressIndex& index = gAddressIndex;
    index.from = gAdressList.data();
    index.size = gAdressList.size();
    index.loads = gAdressListLoads;
    index.sparse.clear();
    const int64_t denseLimit = 4 * static_cast<int64_t>(gAdressList.size()) + 1024;
    index.byID.assign(gAdressList.size() + 1, 0);
    uint32_t position = 0;
    for (const AdresseData& a : gAdressList) {
        ++position;
        if (a.ID < 1) continue;
        if (a.ID >= static_cast<int64_t>(index.byID.size())) {
            if (a.ID > denseLimit) {
                index.byID.clear();
                break;
            }
            const int64_t grown = std::min(denseLimit, std::max(a.ID, 2 * static_cast<int64_t>(index.byID.size())));
            index.byID.resize(static_cast<size_t>(grown) + 1, 0);
        }
        if (index.byID[a.ID] == 0) index.byID[a.ID] = position;   // the first of an ID wins
    }
    if (!index.byID.empty()) return;
    index.sparse.reserve(gAdressList.size());
    position = 0;
    for (const AdresseData& a : gAdressList) index.sparse.emplace(a.ID, ++position);
}

// The record of that ID by the index, checked; nullptr when the index names none or another record.
const AdresseData* FindIndexed(int64_t adrID) {
    const AddressIndex& index = gAddressIndex;
    uint32_t position = 0;
    if (!index.byID.empty()) {
        if (adrID < static_cast<int64_t>(index.byID.size())) position = index.byID[adrID];
    } else {
        const auto found = index.sparse.find(adrID);
        if (found != index.sparse.end()) position = found->second;
    }
    if (position == 0 || position > gAdressList.size()) return nullptr;
    const AdresseData& a = gAdressList[position - 1];
    return a.ID == adrID ? &a : nullptr;
}

}  // namespace

std::string NameCache::Adresse(int64_t adrID) {
    std::string text;
    AdresseInto(adrID, text);
    return text;
}

void NameCache::AdresseInto(int64_t adrID, std::string& text) {
    if (adrID < 1) {
        text.clear();
        return;
    }
    if (const AdresseData* a = Indexed(adrID)) {
        // Made again from the loaded record each time: cheaper than keeping a copy per ID.
        text.clear();
        text.reserve(a->anrede.size() + a->name.size() + a->vorname.size() + 3);
        if (!a->anrede.empty()) {
            text += a->anrede;
            text += ' ';
        }
        text += a->name;
        if (!a->vorname.empty()) {
            text += ", ";
            text += a->vorname;
        }
        return;
    }
    const auto cached = adressen_.find(adrID);
    if (cached != adressen_.end()) {
        text = cached->second;
        return;
    }
    text = adressen_[adrID] = GetAdresseText(adrID, ADRESSE_TEXT_ANREDE_NAME);
}

std::string NameCache::Projekt(int64_t projID) {
    if (projID < 1) return "";
    const auto cached = projekte_.find(projID);
    if (cached != projekte_.end()) return cached->second;
    return projekte_[projID] = GetProjektText(projID, 0);
}

const AdresseData* NameCache::Indexed(int64_t adrID) {
    if (!indexBuilt_ && !IndexIsCurrent()) {
        BuildAddressIndex();
        indexBuilt_ = true;
    }
    if (const AdresseData* a = FindIndexed(adrID)) return a;
    // Records moved, or were written over in the same storage: the index is built again once.
    if (indexBuilt_) return nullptr;
    BuildAddressIndex();
    indexBuilt_ = true;
    return FindIndexed(adrID);
}
