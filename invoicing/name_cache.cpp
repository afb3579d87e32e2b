#include "invoicing/name_cache.h"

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
    // An ID the list does not hold was looked up once already: finding that out reads the whole list.
    if (!adressen_.empty()) {
        const auto cached = adressen_.find(adrID);
        if (cached != adressen_.end()) {
            text = cached->second;
            return;
        }
    }
    if (const AdresseData* a = FindAdresse(adrID)) {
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
    text = adressen_[adrID] = GetAdresseText(adrID, ADRESSE_TEXT_ANREDE_NAME);
}

std::string NameCache::Projekt(int64_t projID) {
    if (projID < 1) return "";
    const auto cached = projekte_.find(projID);
    if (cached != projekte_.end()) return cached->second;
    return projekte_[projID] = GetProjektText(projID, 0);
}
