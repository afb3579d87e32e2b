#include "invoicing/invoicing.h"

int64_t gPeriodFrom = 0;
int64_t gPeriodTo = 0;
int gRechnungSortColumn = 0;
int gWareSortColumn = 0;
int gRechnungListMode = 0;

int EditMahnung(int64_t, int64_t, int64_t) { return 0; }
std::unique_ptr<MahnungData> LoadMahnung(int64_t) { return std::make_unique<MahnungData>(); }
int64_t ChooseMahnstufe(int64_t preselectedID) { return preselectedID; }
int OpenMahnstufenWindow() { return 0; }
int OpenEuerDialog() { return 0; }
std::string ReplaceMahnungPlatzhalter(const std::string& text, const MahnungData&) { return text; }

ORVANE_DEFINE_OPERATIONS(InvoicingOperations, gInvoicingOps, kInvoicingOperations, INVOICING_OPERATIONS)
