// The panes of the project window: its addresses, folders with their documents, documents, invoices
// and history. The window calls these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive.h"

// Loads the documents of an opened folder; FillProjektAkteTab lists them below it.
int LoadProjektAkteDokumente(int64_t folderID);
// The documents last loaded for the folder, none before.
const std::vector<DokumentData>& ProjektAkteDokumente(int64_t folderID);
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
