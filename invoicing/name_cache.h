// Display texts of addresses and projects for one load of a list: each ID is looked up once; loaded
// addresses are found through the address list's index, as one load may name thousands of them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

class NameCache {
public:
    // The short address text ("[anrede ]name[, vorname]"); "" below 1.
    std::string Adresse(int64_t adrID);
    // The same into text, which keeps its memory.
    void AdresseInto(int64_t adrID, std::string& text);
    // The project's name; "" below 1.
    std::string Projekt(int64_t projID);

private:
    std::unordered_map<int64_t, std::string> adressen_;
    std::unordered_map<int64_t, std::string> projekte_;
};
