#include "invoicing/name_cache.h"

#include "addresses/addresses.h"

std::string NameCache::Adresse(int64_t adrID) {
    if (adrID < 1) return "";
    if (!indexed_) BuildIndex();
    const auto found = index_.find(adrID);
    if (found != index_.end()) {
        // Made again from the loaded record each time: cheaper than keeping a copy per ID.
        const AdresseData& a = *found->second;
        std::string text;
        text.reserve(a.anrede.size() + a.name.size() + a.vorname.size() + 3);
        if (!a.anrede.empty()) {
            text += a.anrede;
            text += ' ';
        }
        text += a.name;
        if (!a.vorname.empty()) {
            text += ", ";
            text += a.vorname;
        }
        return text;
    }
    const auto cached = adressen_.find(adrID);
    if (cached != adressen_.end()) return cached->second;
    return adressen_[adrID] = GetAdresseText(adrID, ADRESSE_TEXT_ANREDE_NAME);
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
