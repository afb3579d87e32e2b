// The record panes of the address window: documents with the address folders, projects, licences,
// invoices and history.
#pragma once

#include <cstdint>
#include <string>

// 1 when the deletion was carried out (the caller reloads), 0 when refused or not confirmed.
int DeleteAdressAkte(int64_t folderID);
// Refills the address window's documents list from gAdressAkten and gRecordDokumentList.
int FillAdressDokumentTab(int64_t adrID);

// The record panes of the address window.
int FillAdresseProjektTab(int64_t adrID);
int FillAdresseRechnungTab(int64_t adrID);
// files: names separated by line feeds; folderID 0 = no folder.
int ImportAdresseDokumente(int64_t adrID, const std::string& files, int64_t folderID);
// The documents pane when it is shown: folders and documents loaded afresh.
void ShowAdresseDokumentPane(int64_t adrID);
// Events of the panes' lists (documents, projects, licences, invoices, history) and of their popup
// menus; true when the event was theirs. Nothing happens for an address not yet saved (adrID < 1).
bool AdressePanes_HandleGadget(int64_t adrID, int gadget, int type);
bool AdressePanes_HandleMenu(int64_t adrID, int item);
bool AdressePanes_HandleDrop(int64_t adrID, int gadget);
// The document dragged out of the documents list, cleared by the call; 0 for a folder row or none.
int64_t TakeDraggedAdresseDokument();
