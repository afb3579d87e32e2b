// The panes of the project window: its addresses, folders, documents and invoices. The window calls
// these; GetProjektAkteText, ChooseProjektAkte and LoadProjektAkten are operations of addresses.h.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "archive/archive.h"

// The addresses assigned to the project last loaded, in the order of the link rows.
extern std::vector<AdresseData> gProjektAdressList;

int LoadProjektAdressen(int64_t projID);
int FillProjektAdressTab();
// Lets the user tick the project's addresses and stores them; nothing for projID < 1.
int AssignProjektAdressen(int64_t projID);
// Replaces the project's links by ids, all or nothing; true when stored.
bool SaveProjektAdressen(int64_t projID, const std::list<int64_t>& ids);

// One project folder; text, expanded and documents belong to the folder pane.
struct ProjektAkteData {
    int64_t ID = 0;
    std::string name;
    int64_t projID = 0;     // 0 = offered for every project
    int64_t kundenID = 0;
    std::string text;       // display text of the address, set on first display
    int64_t expanded = 0;
    std::vector<DokumentData> documents;
};

// The folders of the project last loaded and the global ones.
extern std::vector<ProjektAkteData> gProjektAkten;

ProjektAkteData* FindProjektAkte(int64_t folderID);
// 1 when saved.
int EditProjektAkte(int64_t projID, int64_t folderID);
int SaveProjektAkte(int64_t projID, int64_t folderID);
// The folder's new expanded value; 0 when the folder is unknown.
int64_t ToggleProjektAkte(int64_t folderID);
int LoadProjektAkteDokumente(int64_t folderID);
int FillProjektAkteTab();

int FillProjektDokumentTab();
int ImportProjektDokumente(int64_t projID, const std::string& names);
int FillProjektRechnungTab(int64_t projID);

// The project window hands the panes' events here (lists 93, 95, 97, 100, 102, their drops and the
// items of the folder, document and history popups); projID 0 is a project not yet saved.
void ProjektPanes_Reset();
void ProjektPanes_ShowTab(int tabItem, int64_t projID);
void ProjektPanes_OnGadget(int gadget, int type, int64_t projID);
void ProjektPanes_OnDrop(int gadget, int64_t projID);
void ProjektPanes_OnMenu(int item, int64_t projID);
// A document dragged out of the documents list and dropped on the compose window becomes an
// attachment of the mail being written; true when the drop was that.
bool ProjektPanes_OnComposeDrop();
// The document ID last dragged out of the documents list, 0 when none.
int64_t ProjektPanes_DraggedDokument();
