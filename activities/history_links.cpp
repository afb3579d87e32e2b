/*
 * Loads, shows, opens, adds and deletes the links between a history entry and documents,
 * addresses, projects or appointments. A link row stores only a table name and a record ID;
 * LoadVerlaufLinks turns these into kind, icon and text through kLinkKinds, and
 * FillVerlaufLinkList draws the result. ChooseVerlaufLink runs the dialog for a new link: it loads
 * the candidates, FillVerlaufLinkChoices filters them by category and search text, and
 * AddVerlaufLink writes the chosen one. The loaded links are shared through gVerlaufLinkList,
 * which the history dialog reloads after a change.
 */
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/history.h"
#include "activities/history_dialog.h"
#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "archive/archive.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_history_dialog.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"
#include "users/rights.h"

// Filled when the link dialog opens and emptied when it closes, so outside of it
// FillVerlaufLinkChoices finds no appointments.
std::vector<TerminData> gVerlaufLinkTermine;
// Lives as long as the appointments above: from the opening of the link dialog to its end.
std::vector<DokumentData> gVerlaufLinkDokumente;

namespace {

// The tables a link may point to. The stored name only picks one of these: it never reaches the SQL.
struct LinkKind {
    // Compared exactly, including upper and lower case, with the name stored in the link row.
    const char* table;
    // The word shown in the "Typ" column of the history dialog.
    const char* kind;
    int image;
    // Takes the record ID as its single parameter and must select the column named below.
    const char* query;
    DbName column;   // the display text
};

// A new kind of link needs a row here for its display, and also a branch in OpenVerlaufLink and in
// FillVerlaufLinkChoices, which compare the table names themselves. A link with fTable "Projekte"
// and fID 7, for example, shows "Projekt" and the name of project 7.
constexpr LinkKind kLinkKinds[] = {
    {"Dok_Archiv", "Dokument", IMG_LETTER, "SELECT datei_name FROM Dok_Archiv WHERE ID=?;", "datei_name"},
    {"Kunden", "Adresse", IMG_NODE_ADRESSEN, "SELECT name FROM Kunden WHERE ID=?;", "name"},
    {"Projekte", "Projekt", IMG_NODE_PROJEKTE, "SELECT name FROM Projekte WHERE ID=?;", "name"},
    {"Termine", "Termin", IMG_CALENDAR, "SELECT betreff FROM Termine WHERE ID=?;", "betreff"},
};

// The pointer leads into the constant table and stays valid; nullptr means the name is unknown.
const LinkKind* FindKind(const std::string& table) {
    for (const LinkKind& kind : kLinkKinds)
        if (table == kind.table) return &kind;
    return nullptr;
}

// Only the fields are lowered here, so the caller must pass the search text already in lower case.
// One field containing it is enough: "ber" matches an address whose town is "Berlin". An empty
// search matches everything.
bool Matches(const std::string& search, std::initializer_list<const std::string*> fields) {
    if (search.empty()) return true;
    for (const std::string* field : fields)
        if (LowerText(*field).find(search) != std::string::npos) return true;
    return false;
}

// The record ID travels as item data, which the "Übernehmen" button reads back. The empty first
// text belongs to the untitled icon column.
void AddChoice(const std::string& text, int64_t id) {
    const int item = gui::AddGadgetRow(GAD_VERLAUF_LINK_EINTRAEGE, -1, {"", text});
    gui::SetGadgetItemData(GAD_VERLAUF_LINK_EINTRAEGE, item, id);
}

// The categories in label order, whatever order start-up filled them in.
std::vector<TableLabelData> Categories() {
    // Sorts a copy, so the global list keeps its order.
    std::vector<TableLabelData> categories = gVerlaufLinkTables;
    std::stable_sort(categories.begin(), categories.end(), [](const TableLabelData& a, const TableLabelData& b) {
        return LessText(a.label, b.label, true);
    });
    return categories;
}

// A position outside the list gives an empty name. FillVerlaufLinkChoices then shows no entries
// and AddVerlaufLink refuses to write.
std::string CategoryTable(const std::vector<TableLabelData>& categories, int64_t position) {
    return position >= 0 && position < static_cast<int64_t>(categories.size()) ? categories[position].table : "";
}

// Needs the same vector that ChooseVerlaufLink later looks the categories up in, because the rows
// carry positions in it.
void BuildLinkWindow(const std::vector<TableLabelData>& categories) {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_VERLAUF_LINK, gui::IGNORE, gui::IGNORE, 800, 415, "Aktivität verknüpfen",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL | gui::WF_WINDOW_CENTERED, parent);
    gui::StringGadget(GAD_VERLAUF_LINK_SUCHE, 100, 10, 600, 25, "");
    CreateSeparator(-1, 0, 45, 800, 1, 0);
    gui::TextGadget(gui::ANY, 10, 55, 150, 15, "Kategorie:");
    gui::ListViewGadget(GAD_VERLAUF_LINK_KATEGORIE, 10, 70, 200, 300);
    for (size_t i = 0; i < categories.size(); ++i) {
        const int item = gui::AddGadgetItem(GAD_VERLAUF_LINK_KATEGORIE, -1, categories[i].label);
        // The item data is the index into categories, which CategoryTable turns back into a table
        // name.
        gui::SetGadgetItemData(GAD_VERLAUF_LINK_KATEGORIE, item, static_cast<int64_t>(i));
    }
    gui::TextGadget(gui::ANY, 230, 55, 150, 15, "Einträge:");
    gui::ListIconGadget(GAD_VERLAUF_LINK_EINTRAEGE, 230, 70, 560, 300, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_VERLAUF_LINK_EINTRAEGE, 1, "Eintrag", 490);
    gui::ButtonGadget(GAD_VERLAUF_LINK_UEBERNEHMEN, 580, 380, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_VERLAUF_LINK_ABBRECHEN, 690, 380, 100, 25, "Abbrechen");
}

// A failed query counts as not found. DB_Finish runs on every path, also after a failure.
bool TerminExists(int64_t terminID) {
    bool found = false;
    if (DB_Query(gDB, "SELECT ID FROM Termine WHERE ID=?;", {terminID}))
        while (DB_NextRow(gDB)) found = true;
    DB_Finish(gDB);
    return found;
}

}  // namespace

// The return value is 0 in every case and tells nothing about success; a failed load shows in the
// message and the empty list.
int LoadVerlaufLinks(int64_t verlaufID) {
    if (verlaufID < 1) return 0;
    gVerlaufLinkList.clear();
    DbRows rows(gDB, "SELECT * FROM verlauf_addData WHERE verlaufID=?;", {verlaufID});
    while (rows.Next()) {
        VerlaufLinkData link;
        link.ID = rows.Int("ID");
        link.verlaufID = rows.Int("verlaufID");
        link.fTable = rows.Text("fTable");
        link.fID = rows.Int("fID");
        gVerlaufLinkList.push_back(link);
    }
    // A read that breaks off midway would leave some of the links; an empty list is clearer than a
    // partial one.
    if (rows.Failed()) {
        gVerlaufLinkList.clear();
        DB_ShowError("Die zusätzlichen Aktivitäts-Daten konnten nicht geladen werden!\r");
        return 0;
    }
    // The display data comes in a second pass, with one query per link, after all link rows have
    // been read.
    for (VerlaufLinkData& link : gVerlaufLinkList) {
        const LinkKind* kind = FindKind(link.fTable);
        if (!kind) continue;   // an unknown table: no kind, no icon, no text
        link.kind = kind->kind;
        link.image = kind->image;
        // A record that is gone leaves the text empty, and so does a failing lookup.
        DbRows linked(gDB, kind->query, {link.fID});
        while (linked.Next()) link.text = linked.Text(kind->column);
    }
    return 0;
}

int FillVerlaufLinkList(int gadget) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    // Any other gadget has been emptied by now and stays empty.
    if (gadget != GAD_VERLAUF_LINK_LIST) return 0;
    for (const VerlaufLinkData& link : gVerlaufLinkList) {
        const int item = gui::AddGadgetRow(gadget, -1, {"", link.kind, link.text}, link.image);
        // The link's own ID, not that of the linked record: SelectedLink returns it for opening
        // and deleting.
        gui::SetGadgetItemData(gadget, item, link.ID);
    }
    return 0;
}

int OpenVerlaufLink(int64_t linkID) {
    // A copy: opening a record may run loops that refill the list.
    const std::vector<VerlaufLinkData> links = gVerlaufLinkList;
    for (const VerlaufLinkData& link : links) {
        // The comparison is with the ID of the link row; the record to open is in fID. A link with
        // an unknown table opens nothing.
        if (link.ID != linkID) continue;
        if (link.fTable == "Dok_Archiv") {
            OpenDokument(link.fID);
        } else if (link.fTable == "Kunden") {
            OpenRecord(RECORD_ADRESSE, link.fID);
        } else if (link.fTable == "Projekte") {
            OpenRecord(RECORD_PROJEKT, link.fID);
        } else if (link.fTable == "Termine") {
            // The appointment need not be in any list loaded so far: it is read for its window.
            // A gone one is not offered, so the window reports it rather than showing an empty record.
            std::vector<TerminData> list;
            if (TerminExists(link.fID)) {
                TerminData termin;
                termin.ID = link.fID;
                LoadTermin(termin);
                list.push_back(termin);
            }
            EditTermin(link.fID, 0, list);
        }
    }
    return 0;
}

// The right is checked before the question, so a user without it is not asked first.
int DeleteVerlaufLink(int64_t linkID, int64_t rechtModul) {
    if (linkID < 1) return 0;
    if (CheckRecht(rechtModul, 1, 1) != RECHTSTUFE_VOLL) return 0;
    if (gui::MessageRequester("Löschen bestätigen", "Soll der gewählte Eintrag gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    // Removes only the link; the linked record stays. After a failed delete the message appears
    // and the result is still 1, so the caller reloads the list and shows what is stored.
    if (!DB_Update(gDB, "DELETE FROM verlauf_addData WHERE ID=?;", {linkID}))
        DB_ShowError("Fehler beim Löschen des Eintrages:\r");
    return 1;
}

// Refuses IDs below 1 and an empty table name without a message. The name is not checked against
// kLinkKinds, and the same link can be added twice as far as this function is concerned.
int AddVerlaufLink(int64_t verlaufID, const std::string& table, int64_t recordID) {
    if (verlaufID < 1 || table.empty() || recordID < 1) return 0;
    if (!DB_Update(gDB, "INSERT INTO verlauf_addData (verlaufID, fTable, fID) VALUES (?, ?, ?);",
                   {verlaufID, table, recordID})) {
        DB_ShowError("Die zusätzlichen Aktivitäts-Daten konnten nicht gespeichert werden!\r");
        return 0;
    }
    return 1;
}

// Addresses and projects come from the program's global lists, appointments and documents from the
// lists ChooseVerlaufLink has filled. The list is emptied first, so an unknown table leaves it
// empty and returns 0.
int FillVerlaufLinkChoices(const std::string& table, const std::string& search) {
    gui::ClearGadgetItems(GAD_VERLAUF_LINK_EINTRAEGE);
    // Lowered once here, as Matches expects it.
    const std::string text = LowerText(search);
    if (table == "Kunden") {
        // The search covers more than the row shows: typing a postcode finds an address although
        // only salutation and names are displayed.
        for (const AdresseData& a : gAdressList)
            if (Matches(text, {&a.anrede, &a.vorname, &a.name, &a.anschrift, &a.plz, &a.ort}))
                AddChoice(a.anrede + " " + a.vorname + " " + a.name, a.ID);
    } else if (table == "Dok_Archiv") {
        for (const DokumentData& d : gVerlaufLinkDokumente)
            if (Matches(text, {&d.datei_name})) AddChoice(d.datei_name, d.ID);
    } else if (table == "Projekte") {
        for (const ProjektData& p : gProjektList)
            if (Matches(text, {&p.name, &p.beschreibung, &p.typeName, &p.statusName})) AddChoice(p.name, p.ID);
    } else if (table == "Termine") {
        for (const TerminData& t : gVerlaufLinkTermine)
            if (Matches(text, {&t.betreff, &t.bemerkung, &t.ort, &t.dateText}))
                AddChoice(t.dateText + " - " + t.betreff + " [Ort: " + t.ort + "]", t.ID);
    } else {
        return 0;
    }
    return 1;
}

// Returns 1 once a link is written, 0 when the dialog is cancelled, the right is missing or the
// entry has no ID yet.
int ChooseVerlaufLink(int64_t verlaufID, int64_t rechtModul) {
    if (verlaufID < 1) return 0;
    if (CheckRecht(rechtModul, 1, 1) != RECHTSTUFE_VOLL) return 0;
    // Must stay unchanged while the window is open, because its rows hold positions in this
    // vector.
    const std::vector<TableLabelData> categories = Categories();
    BuildLinkWindow(categories);
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(WIN_VERLAUF_LINK);
    gui::SetGadgetState(GAD_VERLAUF_LINK_KATEGORIE, 0);
    // Matches the row selected just above; table remembers from here on which category the shown
    // entries belong to.
    std::string table = CategoryTable(categories, 0);
    gVerlaufLinkTermine.clear();
    gVerlaufLinkDokumente.clear();
    // If the entry is not found, appointments and documents stay empty, while addresses and
    // projects can still be linked.
    if (const VerlaufData* entry = FindVerlauf(verlaufID)) {
        LoadTermineByAdresseProjekt(entry->adrID, entry->projID, 0, 0, gVerlaufLinkTermine);
        // The documents of the entry's project, else of its address, that the user may see; an entry
        // of neither offers none rather than the whole archive.
        if ((entry->adrID > 0 || entry->projID > 0) &&
            !QueryArchivDokumente(entry->adrID, entry->projID, 0, gVerlaufLinkDokumente))
            DB_ShowError("Die DMS-Daten konnten nicht geladen werden!");
    }
    FillVerlaufLinkChoices(table, "");

    int result = 0;
    gui::RunModalWindow(WIN_VERLAUF_LINK, [&](int) {
        const int gadget = gui::EventGadget();
        const int type = gui::EventType();
        if (gadget == GAD_VERLAUF_LINK_ABBRECHEN && type == gui::ET_LEFT_CLICK) return false;
        if (gadget == GAD_VERLAUF_LINK_KATEGORIE && type == gui::ET_LEFT_CLICK) {
            const int64_t row = gui::GetGadgetState(GAD_VERLAUF_LINK_KATEGORIE);
            // A click beside the categories selects no row and keeps the current table.
            if (row >= 0) {
                table = CategoryTable(categories,
                                      gui::GetGadgetItemData(GAD_VERLAUF_LINK_KATEGORIE, static_cast<int>(row)));
                // The search text stays in force when the category changes.
                FillVerlaufLinkChoices(table, gui::GetGadgetText(GAD_VERLAUF_LINK_SUCHE));
            }
        } else if (gadget == GAD_VERLAUF_LINK_SUCHE && type == gui::ET_CHANGE) {
            FillVerlaufLinkChoices(table, gui::GetGadgetText(GAD_VERLAUF_LINK_SUCHE));
        } else if (gadget == GAD_VERLAUF_LINK_UEBERNEHMEN && type == gui::ET_LEFT_CLICK) {
            const int64_t row = gui::GetGadgetState(GAD_VERLAUF_LINK_EINTRAEGE);
            // The shown entries are the current table's, whatever the category list shows meanwhile.
            if (row >= 0 &&
                AddVerlaufLink(verlaufID, table,
                               gui::GetGadgetItemData(GAD_VERLAUF_LINK_EINTRAEGE, static_cast<int>(row))) == 1)
                result = 1;
        }
        // The first written link ends the dialog. A failed write leaves result at 0, so the user
        // can try again or cancel.
        return result == 0;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    gui::CloseWindow(WIN_VERLAUF_LINK);
    // The candidates belong to this one entry; the next opening loads its own.
    gVerlaufLinkTermine.clear();
    gVerlaufLinkDokumente.clear();
    return result;
}
