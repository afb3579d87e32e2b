// The address folders (Kunden_Akten) as records: the list in memory and the folder dialog. The
// folders' documents are listed by the address window (windows/address_panes.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One row of Kunden_Akten; expanded is whether its row is open in the documents list (memory only).
struct AdressAkteData {
    int64_t ID = 0;
    std::string name;
    int64_t kundenID = 0;   // 0 = global, offered for every address
    int64_t expanded = 0;
};

// Every folder of every address, by name.
extern std::vector<AdressAkteData> gAdressAkten;

// The last folder with that ID, nullptr when none.
AdressAkteData* FindAdressAkte(int64_t folderID);
int ToggleAdressAkte(int64_t folderID);
// The folder dialog; 1 when saved. folderID 0 creates a folder.
int EditAdressAkte(int64_t adrID, int64_t folderID);
int SaveAdressAkte(int64_t adrID, int64_t folderID);
