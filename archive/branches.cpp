/*
 * Keeps the archive's branches in the table Dok_Archiv_Sub and lets the user add, rename, delete
 * or pick one. The three editing commands start with the same two gates: SelectedBranchNode must
 * find the selection within the archive root, and CheckRecht must return 1. They write to the
 * database, not to gDokumentZweigList. LoadDokumentZweigList alone fills that list, and
 * GetDokumentZweigName and ChooseDokumentZweig read it, so both show the state of the last load.
 */
#include "archive/branches.h"

#include "archive/archive.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_archive_branches.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/gui/gui_modal.h"
#include "users/rights.h"

std::vector<DokumentZweigData> gDokumentZweigList;
const char* const kDokumentTreeRootText = "ABLAGE / DMS";

namespace {

constexpr const char* kNoBranchText = "DMS-Zweig auswählen ...";

// The selected node of the archive tree when it is the root or one of its branches; the tree's other
// parts carry address and project IDs as item data, which the branch commands must never take.
struct BranchNode {
    // These defaults stay as they are when SelectedBranchNode returns false, so node may be used
    // only after true.
    int item = -1;
    int64_t sublevel = 0;
    int64_t branchID = 0;   // 0 for the root
    std::string text;
};

bool SelectedBranchNode(BranchNode& node) {
    const int item = static_cast<int>(gui::GetGadgetState(GAD_DMS_TREE));
    if (item < 0) return false;
    // Tree items are numbered from top to bottom, so the nearest item above with sublevel 0 is the
    // selection's top node. With sublevels 0, 1, 2 at items 3, 4, 5, a selected item 5 leads back
    // to 3.
    int top = item;
    while (top > 0 && gui::GetGadgetItemAttribute(GAD_DMS_TREE, top, gui::ITEM_ATTR_SUBLEVEL) > 0) --top;
    // The top node is known by its text alone, so the tree must show exactly kDokumentTreeRootText
    // there.
    if (gui::GetGadgetItemText(GAD_DMS_TREE, top) != kDokumentTreeRootText) return false;
    node.item = item;
    node.sublevel = gui::GetGadgetItemAttribute(GAD_DMS_TREE, item, gui::ITEM_ATTR_SUBLEVEL);
    // The root's own item data is not read. Its 0 is also the parentID of a branch directly below
    // the root, so NewDokumentZweig can store it unchanged.
    node.branchID = node.sublevel > 0 ? gui::GetGadgetItemData(GAD_DMS_TREE, item) : 0;
    node.text = gui::GetGadgetItemText(GAD_DMS_TREE, item);
    return true;
}

bool BranchNameTaken(const std::string& name) {
    // A failed query counts as "not taken". The answer only decides whether the user is asked
    // about a double name, and double names are allowed.
    if (!DB_Query(gDB, "SELECT ID FROM Dok_Archiv_Sub WHERE bezeichnung=?;", {name})) return false;
    const bool taken = DB_NextRow(gDB);
    DB_Finish(gDB);
    return taken;
}

}  // namespace

int LoadDokumentZweigList() {
    // Emptied first, so a query that fails at once leaves no old entries behind.
    gDokumentZweigList.clear();
    if (!DB_Query(gDB, "SELECT ID, bezeichnung, parentID FROM Dok_Archiv_Sub ORDER BY bezeichnung ASC;")) {
        DB_ShowError("Die DMS - SubListen konnten nicht geladen werden!");
        return 0;
    }
    while (DB_NextRow(gDB)) gDokumentZweigList.push_back({DB_GetInt(gDB, 0), DB_GetText(gDB, 1), DB_GetInt(gDB, 2)});
    // DB_NextRow ends the loop after the last row and after an error alike; DB_QueryFailed tells
    // the two apart.
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    if (failed) {
        // Rows read before the error are dropped, so the list is either whole or empty.
        gDokumentZweigList.clear();
        DB_ShowError("Die DMS - SubListen konnten nicht geladen werden!");
    }
    return 0;
}

// Returns 0 when a gate, an empty name or the user stops it, and 1 once the insert was tried, even
// if that failed and a message was shown.
int NewDokumentZweig() {
    BranchNode node;
    if (!SelectedBranchNode(node)) return 0;
    if (CheckRecht(RECHT_ARCHIV_ZWEIGE, 1, 1) != 1) return 0;
    const std::string name =
        TrimSpaces(gui::InputRequester("Neuer Unterordner", "Bitte geben Sie einen Namen ein:", ""));
    if (name.empty()) return 0;
    // The question comes only for a taken name, and No and Cancel both end the command.
    if (BranchNameTaken(name) &&
        gui::MessageRequester("Doppelter Eintrag",
                              "Es gibt bereits einen Eintrag mit dem Namen [" + name +
                                  "].\r\rSoll dieser doppelt angelegt werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    // The new branch goes below the selected node: with branch 7 selected it gets parentID 7, with
    // the root selected 0.
    if (!DB_Update(gDB, "INSERT INTO Dok_Archiv_Sub (bezeichnung, parentID) VALUES (?, ?);", {name, node.branchID}))
        DB_ShowError("Der Eintrag konnte nicht gespeichert werden!");
    LoadDokumentZweigList();
    // 0 asks for the tree as well as the list, since the tree has a new node to show.
    RefreshDokumentView(0);
    return 1;
}

int RenameDokumentZweig() {
    BranchNode node;
    if (!SelectedBranchNode(node)) return 0;
    if (CheckRecht(RECHT_ARCHIV_ZWEIGE, 1, 1) != 1) return 0;
    // The root has no row in the table, so it cannot be renamed.
    if (node.sublevel == 0 || node.branchID <= 0) return 0;
    const std::string name =
        TrimSpaces(gui::InputRequester("Neuer Namen", "Geben Sie einen neuen Namen ein:", node.text));
    // An unchanged name is no change and causes no write.
    if (name.empty() || name == node.text) return 0;
    if (!DB_Update(gDB, "UPDATE Dok_Archiv_Sub SET bezeichnung=? WHERE ID=?;", {name, node.branchID}))
        DB_ShowError("Der Eintrag konnte nicht gespeichert werden!");
    return 1;
}

int DeleteDokumentZweig() {
    BranchNode node;
    if (!SelectedBranchNode(node)) return 0;
    if (CheckRecht(RECHT_ARCHIV_ZWEIGE, 1, 1) != 1) return 0;
    // The root is excluded here too. Its ID 0 would also match the parentID of each top-level
    // branch in the updates below.
    if (node.sublevel < 1 || node.branchID < 1) return 0;
    if (gui::MessageRequester("Löschen bestätigen",
                              "Soll der gewählte Eintrag [" + node.text +
                                  "] gelöscht werden?\r\rHinweis:\rAlle dem Punkt zugewiesenen DMS-Dokumente "
                                  "werden nun dem DMS-Root zugewiesen!",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    // The branch, its documents' move to the root and its children's move up to its parent stand or
    // fall together, so that no document or child branch is cut off the tree.
    if (!DB_BeginSavepoint(gDB, "zweig_delete")) {
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!");
        return 1;
    }
    // The parent must be read before the DELETE removes the row that holds it. If no row is found,
    // 0 stays and the children move up to the root.
    int64_t parentID = 0;
    bool readFailed = !DB_Query(gDB, "SELECT parentID FROM Dok_Archiv_Sub WHERE ID=?;", {node.branchID});
    if (!readFailed) {
        if (DB_NextRow(gDB)) parentID = DB_GetInt(gDB, 0);
        // Tells a missing row from a failed read; only the latter stops the deletion.
        readFailed = DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    if (readFailed || !DB_Update(gDB, "DELETE FROM Dok_Archiv_Sub WHERE ID=?;", {node.branchID})) {
        DB_RollbackSavepoint(gDB, "zweig_delete");
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!");
        return 1;
    }
    // If branch 7 below 3 holds document 20 and child branch 9, document 20 gets subArchivID 0 and
    // branch 9 gets parentID 3. The first failing step skips the rest.
    if (!DB_Update(gDB, "UPDATE Dok_Archiv SET subArchivID=0 WHERE subArchivID=?;", {node.branchID}) ||
        !DB_Update(gDB, "UPDATE Dok_Archiv_Sub SET parentID=? WHERE parentID=?;", {parentID, node.branchID}) ||
        !DB_ReleaseSavepoint(gDB, "zweig_delete")) {
        // This also brings back the row deleted above, so documents and children keep a branch
        // that exists.
        DB_RollbackSavepoint(gDB, "zweig_delete");
        DB_ShowError("Beim Umschreiben der DMS-Einträge ist folgender Fehler aufgetreten:");
    }
    return 1;
}

std::string GetDokumentZweigName(int64_t zweigID) {
    // Stays the result for 0 and for an ID that is not in the loaded list.
    std::string name = kNoBranchText;
    for (const DokumentZweigData& zweig : gDokumentZweigList)
        if (zweig.ID == zweigID) name = zweig.bezeichnung;
    return name;
}

int64_t ChooseDokumentZweig(int64_t currentID) {
    if (CheckRecht(RECHT_ARCHIV_ZWEIGE, 1, 0) == 0) return 0;
    const int owner = DialogOwnerWindow();
    // Without a window there is no choice, so the caller keeps the branch it had.
    if (!gui::OpenWindow(WIN_DOKUMENT_ZWEIG_CHOOSER, gui::IGNORE, gui::IGNORE, 310, 360, "DMS-Zweig auswählen",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_TOOL | gui::WF_SCREEN_CENTERED, owner))
        return currentID;
    const int list = GAD_ZWEIG_CHOOSER_LIST;
    gui::ListIconGadget(list, 5, 5, 300, 320, "", 26, gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(list, 1, "Name", 240);
    gui::ButtonGadget(GAD_ZWEIG_CHOOSER_OK, 100, 330, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_ZWEIG_CHOOSER_CANCEL, 205, 330, 100, 25, "Abbrechen");
    bool selected = false;
    for (const DokumentZweigData& zweig : gDokumentZweigList) {
        const int item = gui::AddGadgetRow(list, -1, {"", zweig.bezeichnung});
        // Rows are told apart by ID, because two branches may carry the same name.
        gui::SetGadgetItemData(list, item, zweig.ID);
        // The item number modulo 2 alternates two background colours from row to row.
        gui::SetGadgetItemColor(list, item, gui::COLOR_BACK, gRowColors[item % 2]);
        // A currentID of 0 means no branch yet, so no row is selected beforehand.
        if (!selected && currentID > 0 && zweig.ID == currentID) {
            gui::SetGadgetState(list, item);
            selected = true;
        }
    }

    // currentID goes in along with the window's gadgets, and the hint is the text for taking
    // without a selected row.
    const int64_t result = gui::RunListChooser({.window = WIN_DOKUMENT_ZWEIG_CHOOSER,
                                                .list = list,
                                                .takeButton = GAD_ZWEIG_CHOOSER_OK,
                                                .cancelButton = GAD_ZWEIG_CHOOSER_CANCEL,
                                                .noRowHint = "Bitte wählen Sie einen DMS-Zweig aus!"},
                                               currentID);
    gui::CloseWindow(WIN_DOKUMENT_ZWEIG_CHOOSER);
    return result;
}
