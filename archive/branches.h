// The archive's branches: named folders below the root node "ABLAGE / DMS" of the archive tree.
// GetDokumentZweigName and ChooseDokumentZweig are in the table of archive/archive.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DokumentZweigData {
    int64_t ID = 0;
    std::string bezeichnung;
    int64_t parentID = 0;   // 0 = directly below the root
};

// Every branch, by name; refilled only by LoadDokumentZweigList.
extern std::vector<DokumentZweigData> gDokumentZweigList;

// The text of the archive tree's root node; the branch commands act only on it and on its branches.
extern const char* const kDokumentTreeRootText;
