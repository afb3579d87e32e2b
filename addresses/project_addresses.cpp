/*
 * Reads, shows and replaces the addresses linked to a project. LoadProjektAdressen turns the link
 * rows into records in gProjektAdressList, and FillProjektAdressTab displays that list without
 * touching the database. AssignProjektAdressen lets the user change the set and passes it to
 * SaveProjektAdressen. Saving changes only the link table, so a load and then a fill are needed
 * before the window shows the new set.
 */
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "addresses/project_addresses.h"
#include "core/db.h"
#include "core/numbers/gadgets_project_window.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "users/master_types.h"

std::vector<AdresseData> gProjektAdressList;

namespace {

constexpr const char* kSavepoint = "projekt_adressen";

// Returns the address IDs in link order. A read that fails halfway gives an empty list, not the
// part read so far.
std::list<int64_t> LinkedIds(int64_t projID, bool reportFailure) {
    std::list<int64_t> ids;
    DbRows rows(gDB, "SELECT * FROM LinkTbl_ProjKunden WHERE projID=? ORDER BY ID;", {projID});
    while (rows.Next()) ids.push_back(rows.Int("kundenID"));
    if (rows.Failed()) {
        if (reportFailure) DB_ShowError("Die Verbindungsdaten zu den Adressen konnten nicht geladen werden.\r");
        ids.clear();
    }
    return ids;
}

}  // namespace

int LoadProjektAdressen(int64_t projID) {
    gProjektAdressList.clear();
    const std::list<int64_t> ids = LinkedIds(projID, true);
    for (int64_t id : ids) {
        DbRows rows(gDB, "SELECT * FROM Kunden WHERE ID=?;", {id});
        // A link whose address no longer exists is skipped without a message.
        if (rows.Next()) ReadAdresseRow(rows, gProjektAdressList.emplace_back());
    }
    return 0;
}

int FillProjektAdressTab() {
    const int list = GAD_PROJEKT_ADRESSEN_LIST;
    gui::ClearGadgetItems(list);
    for (const AdresseData& a : gProjektAdressList) {
        std::string type;
        if (a.kundentypID > 0) {
            // The type map is keyed by the ID as text. An unknown type leaves the cell empty.
            const auto found = gAdressTypen.find(std::to_string(a.kundentypID));
            if (found != gAdressTypen.end()) type = found->second;
        }
        const std::string name = a.vorname.empty() ? a.name : a.name + ", " + a.vorname;
        const std::string address = a.anschrift + ", " + a.plz + " " + a.ort;
        const int row = gui::AddGadgetRow(list, -1, {"", name, address, type, a.email});
        // The address ID is kept with the row, so a row can be traced to its address without
        // relying on its position.
        gui::SetGadgetItemData(list, row, a.ID);
    }
    return 0;
}

// An empty ids removes the project's links and counts as a success.
bool SaveProjektAdressen(int64_t projID, const std::list<int64_t>& ids) {
    // The old links stay unless the whole new set is written.
    if (!DB_BeginSavepoint(gDB, kSavepoint)) {
        DB_ShowError("Der Eintrag konnte nicht gespeichert werden.\r");
        return false;
    }
    bool stored = DB_Update(gDB, "DELETE FROM LinkTbl_ProjKunden WHERE projID=?;", {projID});
    // The first failed insert ends the loop. A failed release is treated the same way below, so
    // each failure after the savepoint was opened ends in the rollback.
    for (auto it = ids.begin(); stored && it != ids.end(); ++it)
        stored = DB_Update(gDB, "INSERT INTO LinkTbl_ProjKunden (projID, kundenID) VALUES (?, ?);", {projID, *it});
    if (stored) stored = DB_ReleaseSavepoint(gDB, kSavepoint);
    if (!stored) {
        // The error text is fetched before the rollback, which is a database operation itself and
        // could replace it.
        const std::string error = DB_ErrorText();
        DB_RollbackSavepoint(gDB, kSavepoint);
        gui::MessageRequester("DB Fehler", "Der Eintrag konnte nicht gespeichert werden.\r\r" + error,
                              gui::MB_OK | gui::MB_ICONERROR);
    }
    return stored;
}

int AssignProjektAdressen(int64_t projID) {
    if (projID < 1) return 0;
    std::list<int64_t> ids;
    // A failed read must stop here: going on with an empty list could replace links that were
    // merely unreadable.
    if (!DB_QueryIdList(gDB, "SELECT * FROM LinkTbl_ProjKunden WHERE projID=? ORDER BY ID;", "kundenID", ids, {projID}))
        return 0;
    if (ChooseAdressen(ids, WIN_PROJEKT) == 1) SaveProjektAdressen(projID, ids);
    return 0;
}
