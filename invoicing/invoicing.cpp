#include "invoicing/invoicing.h"

int64_t gPeriodFrom = 0;
int64_t gPeriodTo = 0;
int gRechnungSortColumn = 0;
int gWareSortColumn = 0;
int gRechnungListMode = 0;
std::vector<EingangsrechnungData> gEingangsrechnungList;

void SortAngebotList(int64_t, int64_t, int64_t) {}
int EditEingangsrechnung(int64_t) { return 0; }
int DeleteEingangsrechnung(EingangsrechnungData*) { return 0; }
EingangsrechnungData* FindEingangsrechnung(int64_t eingangsrechnungID) {
    for (EingangsrechnungData& record : gEingangsrechnungList)
        if (record.ID == eingangsrechnungID) return &record;
    return nullptr;
}
int LoadEingangsrechnungen(EingangsrechnungData*) { return 0; }
int FillEingangsrechnungList(int, std::vector<EingangsrechnungData>&) { return 0; }
int ToggleRechnungLists() { return 0; }
std::string GetAngebotCaption(int64_t, int) { return ""; }   // no-op until invoicing
int EditAngebot(int64_t) { return 0; }
int DeleteAngebot(int64_t) { return 0; }
AngebotData* FindAngebot(int64_t) { return nullptr; }
int LoadAngebotList() { return 0; }
int FillAngebotList(int) { return 0; }
int CreateAngebotSchreiben(int64_t, int64_t, int64_t) { return 0; }
int FilterAngebotList(const std::string&) { return 0; }

ORVANE_DEFINE_OPERATIONS(InvoicingOperations, gInvoicingOps, kInvoicingOperations, INVOICING_OPERATIONS)
