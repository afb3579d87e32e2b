/*
 * Loads the task states into the shared map gAufgabeStatus. The other task functions here return a
 * fixed 0 or null and leave the list alone.
 */
#include "activities/activities.h"

#include "core/db.h"
#include "users/master_types.h"

int gAufgabeSortColumn = 0;
std::vector<AufgabeData> gAufgabenList;

// A failed load is reported to the user; the result is 0 either way.
int LoadAufgabeStatus() {
    if (!LoadTypeMap("Aufgaben_Status", "offen", gAufgabeStatus))
        DB_ShowError("Die Aufgaben-Status-Daten konnten nicht geladen werden.");
    return 0;
}
int FillAufgabeStatusCombo(int) { return 0; }
int LoadAufgaben() { return 0; }
AufgabeData* FindAufgabe(int64_t) { return nullptr; }
int FillAufgabenList() { return 0; }
void SortAufgabenList(int64_t, int64_t, int64_t) {}
int FilterAufgabenList(const std::string&) { return 0; }
int EditAufgabe(int64_t, int64_t, int64_t) { return 0; }
int DeleteAufgabe(int64_t) { return 0; }
