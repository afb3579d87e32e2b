// Invoicing: goods, outgoing invoices and quotes with their lists on the main window.
#pragma once

#include <cstdint>

struct DashboardItemData;

extern int64_t gPeriodFrom;   // custom invoice period, yyyymmdd
extern int64_t gPeriodTo;
extern int gRechnungSortColumn;
extern int gWareSortColumn;

// The loaders and list fillers below are filled in when the invoicing module lands.
int LoadWareList();
int LoadRechnungList();
int FillWareList(int gadget);
int FillRechnungList();
// Header sort callbacks; filled in when the invoicing module lands.
void SortWareList(int64_t gadget, int64_t column, int64_t direction);
void SortRechnungList(int64_t gadget, int64_t column, int64_t direction);
void SortAngebotList(int64_t gadget, int64_t column, int64_t direction);
// Painter of the dashboard tile "Rechnungen"; filled in when the invoicing module lands.
int PaintRechnungTile(DashboardItemData& tile);

// ---------------------------------------------------------------- calls of the main window's dispatch
// Placeholders: each is filled in when the invoicing module lands.
#include <memory>
#include <string>
#include <vector>

struct RechnungData {
    int64_t ID = 0;
    int64_t adrID = 0;
    int64_t projID = 0;
};
struct MahnungData {
    int64_t ID = 0;
    int64_t reID = 0;
    int64_t adrID = 0;
    int64_t projID = 0;
};
struct EingangsrechnungData {
    int64_t ID = 0;
};
struct AngebotData {
    int64_t ID = 0;
    int64_t adrID = 0;
    int64_t projID = 0;
};

// 0 outgoing invoices shown, 1 incoming invoices.
inline int gRechnungListMode = 0;
inline std::vector<EingangsrechnungData> gEingangsrechnungList;

inline int EditWare(int64_t wareID) { return 0; }
inline int DeleteWare(int64_t wareID) { return 0; }
// 1 when saved or deleted; rechnungID 0 = new, preset with adrID and projID.
inline int EditRechnung(int64_t rechnungID, int64_t adrID, int64_t projID) { return 0; }
inline int DeleteRechnung(int64_t rechnungID) { return 0; }
// The invoice, nullptr when it does not exist.
inline RechnungData* FindRechnung(int64_t rechnungID) { return nullptr; }
// 1 when saved or deleted: (invoice, level, 0) new, (0, 0, mahnungID) existing.
inline int EditMahnung(int64_t rechnungID, int64_t mahnstufeID, int64_t mahnungID) { return 0; }
// A record whose ID is 0 when no such letter exists.
inline std::unique_ptr<MahnungData> LoadMahnung(int64_t mahnungID) { return std::make_unique<MahnungData>(); }
// The chosen dunning level, preselectedID when cancelled.
inline int64_t ChooseMahnstufe(int64_t preselectedID) { return preselectedID; }
inline int OpenMahnstufenWindow() { return 0; }
inline int EditEingangsrechnung(int64_t eingangsrechnungID) { return 0; }
// 1 when confirmed; a null record does nothing.
inline int DeleteEingangsrechnung(EingangsrechnungData* record) { return 0; }
inline EingangsrechnungData* FindEingangsrechnung(int64_t eingangsrechnungID) {
    EingangsrechnungData* found = nullptr;
    for (EingangsrechnungData& record : gEingangsrechnungList)
        if (record.ID == eingangsrechnungID) found = &record;
    return found;
}
// nullptr reloads the whole list of the chosen period.
inline int LoadEingangsrechnungen(EingangsrechnungData* record) { return 0; }
inline int FillEingangsrechnungList(int gadget, std::vector<EingangsrechnungData>& list) { return 0; }
inline int ToggleRechnungLists() { return 0; }
inline int OpenEuerDialog() { return 0; }
inline int OpenZaehlerListWindow() { return 0; }
inline int EditAngebot(int64_t angebotID) { return 0; }
// 1 when deleted.
inline int DeleteAngebot(int64_t angebotID) { return 0; }
// The quote, nullptr when it does not exist.
inline AngebotData* FindAngebot(int64_t angebotID) { return nullptr; }
inline int LoadAngebotList() { return 0; }
inline int FillAngebotList(int gadget) { return 0; }
inline int CreateAngebotSchreiben(int64_t angebotID, int64_t adrID, int64_t projID) { return 0; }
// text already in lower case; 1 when it was empty.
inline int FilterWareList(const std::string& text) { return 0; }
inline int FilterRechnungList(const std::string& text) { return 0; }
inline int FilterAngebotList(const std::string& text) { return 0; }
