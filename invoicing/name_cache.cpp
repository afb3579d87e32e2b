#include "invoicing/name_cache.h"

#include "addresses/addresses.h"

std::string NameCache::Adresse(int64_t adrID) {
    if (adrID < 1) return "";
    const auto cached = adressen_.find(adrID);
    if (cached != adressen_.end()) return cached->second;
    if (!indexed_) BuildIndex();
    const auto found = index_.find(adrID);
    std::string text;
    if (found == index_.end()) {
        text = GetAdresseText(adrID, ADRESSE_TEXT_ANREDE_NAME);
    } else {
        const AdresseData& a = *found->second;
        text = (a.anrede.empty() ? "" : a.anrede + " ") + a.name + (a.vorname.empty() ? "" : ", " + a.vorname);
    }
    return adressen_[adrID] = text;
}

std::string NameCache::Projekt(int64_t projID) {
    if (projID < 1) return "";
    const auto cached = projekte_.find(projID);
    if (cached != projekte_.end()) return cached->second;
    return projekte_[projID] = GetProjektText(projID, 0);
}

void NameCache::BuildIndex() {
    indexed_ = true;
    index_.reserve(gAdressList.size());
    for (const AdresseData& a : gAdressList) index_.emplace(a.ID, &a);   // the first of an ID wins
}
