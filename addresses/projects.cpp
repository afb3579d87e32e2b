#include "addresses/addresses.h"

#include "core/db.h"
#include "users/master_types.h"

std::vector<IdTextEntry> gProjektStatusList;
int gProjektSortColumn = 0;
std::vector<ProjektData> gProjektList;

int LoadProjektTypen() {
    if (!LoadTypeMap("Projekt_Typ", "keine Auswahl", gProjektTypen))
        DB_ShowError("Die Projekt-Typen konnten nicht geladen werden.");
    return 0;
}
int LoadProjekte() { return 0; }
int FillProjektList() { return 0; }
void SortProjektList(int64_t, int64_t, int64_t) {}
int EditProjekt(int64_t) { return 0; }
int DeleteProjekt(int64_t) { return 0; }
int FilterProjektList(const std::string&) { return 0; }
std::string GetProjektText(int64_t, int) { return ""; }
