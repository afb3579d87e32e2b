// Inside the addresses module: the address folders, the licence records and the record panes of the
// address window.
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
// 1 when the deletion was carried out (the caller reloads), 0 when refused or not confirmed.
int DeleteAdressAkte(int64_t folderID);
// Refills the address window's documents list from gAdressAkten and gRecordDokumentList.
int FillAdressDokumentTab(int64_t adrID);

// One row of Lizenzen.
struct KundenLizenzData {
    int64_t ID = 0;
    int64_t kundenID = 0;
    std::string produkt;
    std::string liz_code;
    int64_t expire_date = 0;   // yyyymmdd
    int64_t isActive = 0;
    int64_t isTestlizenz = 0;
    std::string bemerkung;
};

// The licences of the address whose window is open.
extern std::vector<KundenLizenzData> gKundenLizenzList;

int LoadKundenLizenzen(int64_t adrID);
int FillKundenLizenzList();
KundenLizenzData* FindKundenLizenz(int64_t licID);
int EditKundenLizenz(int64_t licID, int64_t adrID);
int SaveKundenLizenz(int64_t licID, int64_t adrID);
// A random code of that length that no licence holds yet; "" below 1.
std::string MakeKundenLizenzCode(int length);
int IsKundenLizenzCodeFree(const std::string& code);
int DeleteKundenLizenz(int64_t licID, int64_t adrID);
// target 0: the user chooses the address.
int MoveKundenLizenz(int64_t licID, int64_t adrID, int64_t targetAdrID);
// The date one calendar month after yyyymmdd, clamped to that month's last day.
int64_t OneMonthLater(int64_t yyyymmdd);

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
