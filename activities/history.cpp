/*
 * Loads history entries of an address, a project or both into the shared gVerlaufList, shows them
 * in the address and project lists, and marks or deletes single entries. FillVerlaufList reads
 * only that memory, so LoadVerlauf has to run first for the wanted records. Each shown row carries
 * its entry's ID, the number by which the other functions find the entry. Marking changes the
 * table and then the memory; deleting changes the table alone, so the list must be loaded and
 * filled again afterwards.
 */
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/history.h"
#include "addresses/addresses.h"
#include "core/helpers.h"
#include "core/db.h"
#include "core/iso_date.h"
#include "core/numbers/gadgets_activities.h"
#include "core/numbers/gadgets_addresses.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "users/master_types.h"
#include "users/rights.h"
#include "users/users.h"

std::vector<VerlaufData> gVerlaufList;
std::vector<VerlaufLinkData> gVerlaufLinkList;

namespace {

constexpr int64_t ROW_MARKED = gui::RGB(255, 219, 3);

// "dd.mm.yyyy hh:ii" from the stored date and the hhmm number (905 -> "09:05", 7 -> "00:07").
std::string DateText(int64_t datum, int64_t uhrzeit) {
    char time[32];
    std::snprintf(time, sizeof time, "%02lld:%02lld", static_cast<long long>(uhrzeit / 100),
                  static_cast<long long>(uhrzeit % 100));
    return mISODate_ToText(datum) + " " + time;
}

// Returns a pointer into gVerlaufTypen, or nullptr for an unknown type, whose row then shows
// neither text nor image.
const VerlaufTypData* FindVerlaufTyp(int64_t typID) {
    for (const VerlaufTypData& typ : gVerlaufTypen)
        if (typ.ID == typID) return &typ;
    return nullptr;
}

}  // namespace

int LoadVerlauf(int64_t adrID, int64_t projID) {
    gVerlaufList.clear();
    std::string where;
    DbParams params;
    // An ID of 0 means that this side is not filtered. With 0 for both, no condition is set and
    // the whole table is loaded.
    if (adrID >= 1 && projID == 0) {
        where = "WHERE adrID=? ";
        params = {adrID};
    } else if (adrID == 0 && projID >= 1) {
        where = "WHERE projID=? ";
        params = {projID};
    } else if (adrID >= 1 && projID >= 1) {
        where = "WHERE adrID=? AND projID=? ";
        params = {adrID, projID};
    }
    // Only fixed text is joined into the statement; the IDs are bound to the question marks in the
    // same order as in params.
    DbRows rows(gDB, "SELECT * FROM verlauf " + where + "ORDER BY datumISO DESC;", params);
    while (rows.Next()) {
        VerlaufData v;
        v.ID = rows.Int("ID");
        v.adrID = rows.Int("adrID");
        v.projID = rows.Int("projID");
        v.datumISO = rows.Int("datumISO");
        v.uhrzeitISO = rows.Int("uhrzeitISO");
        v.verlauf_typID = rows.Int("verlauf_typID");
        v.bemerkung = rows.Text("bemerkung");
        v.userID = rows.Int("userID");
        v.isMarked = rows.Int("isMarked");
        v.addInt1 = rows.Int("addInt1");
        v.dateText = DateText(v.datumISO, v.uhrzeitISO);
        gVerlaufList.push_back(std::move(v));
    }
    if (rows.Failed()) {
        // Entries read before the failure are dropped, so the list is empty rather than
        // incomplete.
        gVerlaufList.clear();
        DB_ShowError("Der Verlaufs-Daten konnten nicht geladen werden!\r");
    }
    return 0;
}

int FillVerlaufList(int gadget) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    // Any other gadget has been emptied by now and gets no rows.
    if (gadget != GAD_ADRESSE_VERLAUF_LIST && gadget != GAD_PROJEKT_VERLAUF_LIST) return 0;
    const bool adressFenster = gadget == GAD_ADRESSE_VERLAUF_LIST;

    // The user list is loaded only by the user windows; without it every author would read "".
    if (gNutzerList.empty())
        for (const VerlaufData& v : gVerlaufList)
            if (v.userID >= 1) {
                // One entry with an author is reason enough. Leaving the loop keeps this to one
                // load per filling, even if the user list stays empty.
                LoadNutzer();
                break;
            }

    int row = 0;
    for (VerlaufData& v : gVerlaufList) {
        std::string typText;
        int image = 0;
        // In the address list a marking entry takes its name and image from gMarkierungen, with
        // addInt1 as text for the key. If that key is gone, only the prefix is shown.
        if (adressFenster && v.verlauf_typID == VERLAUF_TYP_MARKIERUNG) {
            typText = "Markiert: ";
            const auto mark = gMarkierungen.find(std::to_string(v.addInt1));
            if (mark != gMarkierungen.end()) {
                typText += mark->second.name;
                image = mark->second.image;
            }
        } else if (!adressFenster || v.verlauf_typID >= 1) {
            if (const VerlaufTypData* typ = FindVerlaufTyp(v.verlauf_typID)) {
                typText = typ->bezeichnung;
                image = typ->image;
            }
        }

        const std::string autor = v.userID < 1 ? "- ohne Zuordnung" : GetNutzerName(v.userID, 0);

        std::string bezug;
        if (adressFenster) {
            // The name is kept in the entry, so filling again needs no second lookup. LoadVerlauf
            // builds new entries and so discards these names.
            if (v.projID > 0 && v.projName.empty()) v.projName = GetProjektText(v.projID, 0);
            bezug = v.projName;
        } else {
            if (v.adrID > 0 && v.adrName.empty()) v.adrName = GetAdresseText(v.adrID, ADRESSE_TEXT_ANREDE_NAME);
            bezug = v.adrName;
        }

        const int item = gui::AddGadgetRow(
            gadget, -1, {"", v.dateText, typText, bezug, v.bemerkung, autor}, image);
        gui::SetGadgetItemData(gadget, item, v.ID);
        // The mark's colour replaces the stripe, but row still counts on, so the rows below keep
        // their alternating colours.
        gui::SetGadgetItemColor(gadget, item, gui::COLOR_BACK,
                                v.isMarked == 1 ? ROW_MARKED : gRowColors[row % 2]);
        ++row;
    }
    return 0;
}

int FillVerlaufTypCombo(int gadget) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    std::string first;
    if (gadget == GAD_VERLAUF_TYP || gadget == GAD_SCHREIBEN_VERLAUF_TYP) first = "Bitte auswählen ...";
    else if (gadget == GAD_ACTION_VERLAUF_TYP) first = "keine Zuordnung";
    else return 0;
    // AddGadgetItem runs first and returns the position at which the 0 is stored. That 0 tells the
    // leading entry, which stands for no type, from the real type IDs below.
    gui::SetGadgetItemData(gadget, gui::AddGadgetItem(gadget, -1, first), 0);
    for (const VerlaufTypData& typ : gVerlaufTypen)
        gui::SetGadgetItemData(gadget, gui::AddGadgetItem(gadget, -1, typ.bezeichnung, typ.image), typ.ID);
    return 0;
}

// Searches to the end, so the last of several equal IDs wins. The pointer leads into gVerlaufList
// and is valid only until that list is loaded again.
VerlaufData* FindVerlauf(int64_t verlaufID) {
    VerlaufData* found = nullptr;
    for (VerlaufData& v : gVerlaufList)
        if (v.ID == verlaufID) found = &v;
    return found;
}

// Returns 1 only when the table has changed. An entry that is not in the loaded list is left
// alone, as its present mark is unknown.
int ToggleVerlaufMark(int64_t verlaufID, int64_t rechtModul) {
    if (verlaufID < 1) return 0;
    VerlaufData* v = FindVerlauf(verlaufID);
    if (!v) return 0;
    if (CheckRecht(rechtModul, 1, 1) != RECHTSTUFE_VOLL) return 0;
    // Turns 0 into 1 and 1 into 0, which relies on the stored mark being one of the two.
    const int64_t neu = 1 - v->isMarked;
    if (!DB_Update(gDB, "UPDATE verlauf SET isMarked=? WHERE ID=?;", {neu, verlaufID})) {
        DB_ShowError("Die Änderungen konnten nicht gespeichert werden!\r");
        return 0;
    }
    // Memory follows the table only once the table took the change.
    v->isMarked = neu;
    return 1;
}

int DeleteVerlauf(int64_t verlaufID, int64_t rechtModul) {
    if (verlaufID < 1) return 0;
    // The right is checked before the question, so a user without it is never asked to confirm.
    // Any answer but Yes leaves the entry in place.
    if (CheckRecht(rechtModul, 1, 1) != RECHTSTUFE_VOLL) return 0;
    if (gui::MessageRequester("Eintrag löschen", "Soll der gewählte Eintrag gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    // The entry's rows in verlauf_addData are left as they are.
    if (!DB_Update(gDB, "DELETE FROM verlauf WHERE ID=?;", {verlaufID}))
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!\r");
    return 1;
}
