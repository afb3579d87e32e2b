#include "invoicing/name_cache.h"

#include <algorithm>

#include "addresses/addresses.h"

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
    if (!indexed_) BuildIndex();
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

const AdresseData* NameCache::Indexed(int64_t adrID) const {
    if (!byID_.empty()) return adrID < static_cast<int64_t>(byID_.size()) ? byID_[adrID] : nullptr;
    const auto found = index_.find(adrID);
    return found != index_.end() ? found->second : nullptr;
}

void NameCache::BuildIndex() {
    indexed_ = true;
    // One pass over the records: with 100,000 addresses each read of a record is a cache miss.
    const int64_t denseLimit = 4 * static_cast<int64_t>(gAdressList.size()) + 1024;
    byID_.assign(gAdressList.size() + 1, nullptr);
    for (const AdresseData& a : gAdressList) {
        if (a.ID < 1) continue;
        if (a.ID >= static_cast<int64_t>(byID_.size())) {
            if (a.ID > denseLimit) {
                byID_.clear();
                break;
            }
            byID_.resize(static_cast<size_t>(std::min(denseLimit, std::max(a.ID, 2 * static_cast<int64_t>(byID_.size())))) + 1,
                         nullptr);
        }
        if (!byID_[a.ID]) byID_[a.ID] = &a;   // the first of an ID wins
    }
    if (!byID_.empty()) return;
    index_.reserve(gAdressList.size());
    for (const AdresseData& a : gAdressList) index_.emplace(a.ID, &a);
}
