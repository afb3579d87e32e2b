// The project folders (Projekt_Akten) as records: the list in memory and the folder dialog.
// GetProjektAkteText, ChooseProjektAkte and LoadProjektAkten are operations of addresses.h; the
// folders' documents are listed by the project window (windows/project_panes.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One project folder; text and expanded belong to the folder pane.
struct ProjektAkteData {
    int64_t ID = 0;
    std::string name;
    int64_t projID = 0;     // 0 = offered for every project
    int64_t kundenID = 0;
    std::string text;       // display text of the address, set on first display
    int64_t expanded = 0;
};

// The folders of the project last loaded and the global ones.
extern std::vector<ProjektAkteData> gProjektAkten;

ProjektAkteData* FindProjektAkte(int64_t folderID);
// 1 when saved.
int EditProjektAkte(int64_t projID, int64_t folderID);
int SaveProjektAkte(int64_t projID, int64_t folderID);
// The folder's new expanded value; 0 when the folder is unknown.
int64_t ToggleProjektAkte(int64_t folderID);
