// Display texts of addresses and projects for one load of a list: each ID is looked up once, and
// addresses through an index of the loaded address list, as one load may name thousands of them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

struct AdresseData;

class NameCache {
public:
    // The short address text ("[anrede ]name[, vorname]"); "" below 1.
    std::string Adresse(int64_t adrID);
    // The same into text, which keeps its memory.
    void AdresseInto(int64_t adrID, std::string& text);
    // The project's name; "" below 1.
    std::string Projekt(int64_t projID);

private:
    const AdresseData* Indexed(int64_t adrID);
    // The index was built for this cache: what it does not find is not in the list.
    bool indexBuilt_ = false;
    std::unordered_map<int64_t, std::string> adressen_;
    std::unordered_map<int64_t, std::string> projekte_;
};
