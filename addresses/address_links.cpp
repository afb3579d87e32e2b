/*
 * Lists the links from one address to others and lets the user add, change or delete one in a
 * modal dialog. EditAdrLink builds the dialog, fills it for an existing link and runs its loop.
 * The two select fields hold the chosen IDs as values, from which SaveAdrLink reads its input, so
 * the dialog must still be open then. FillAdrLinkTab reads the table itself instead of
 * gAdrLinkList, so it shows a stored change as soon as it runs again.
 */
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "addresses/address_marks_links.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_address_links.h"
#include "core/numbers/gadgets_addresses.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/gui/gui_modal.h"
#include "users/master_types.h"
#include "widgets/select_gadget.h"

namespace {

constexpr const char* kSavepoint = "save_address_link";
constexpr const char* kNotSaved = "Der Eintrag konnte nicht gespeichert werden!";
constexpr const char* kNoTarget = "Adresse auswählen ...";
constexpr const char* kNoType = "Bitte auswählen ...";

// Rows 0, 1, 2 get colours 0, 1, 0. The row must not be negative, as -1 % 2 is -1 and would index
// before the array.
int64_t RowColour(int row) { return gRowColors[row % 2]; }

// The maps are keyed by the ID as decimal text, so 7 is looked up as "7"; an unknown ID gives an
// empty text.
std::string MapText(const std::map<std::string, std::string>& map, int64_t id) {
    const auto found = map.find(std::to_string(id));
    return found == map.end() ? "" : found->second;
}

void Hint(const std::string& text) { gui::MessageRequester("Hinweis", text, gui::MB_OK | gui::MB_ICONINFORMATION); }

bool Clicked(int gadget) { return gui::EventGadget() == gadget && gui::EventType() == gui::ET_LEFT_CLICK; }

// A link of the address window's tab, as the query returns it.
struct LinkRow {
    int64_t linkID = 0;
    int64_t target = 0;
    int64_t type = 0;
};

// Rolls the link back unless released; the messages say why.
int FailSave(const std::string& text, bool withDatabaseError) {
    // Rolled back before the message, so that the savepoint does not stay open while the user
    // reads it.
    DB_RollbackSavepoint(gDB, kSavepoint);
    if (withDatabaseError) DB_ShowError(text);
    else gui::MessageRequester("DB Fehler", text, gui::MB_OK | gui::MB_ICONERROR);
    return 0;
}

// Value and text are set together, because SaveAdrLink reads the value while the user sees the
// text. A type of 0 empties the field and brings back the prompt.
void SetTypeField(int64_t type) {
    SelectGadget_SetValue(GAD_ADRLINK_TYP, type);
    SelectGadget_SetText(GAD_ADRLINK_TYP, type > 0 ? MapText(gAdrLinkTypen, type) : kNoType);
}

void SetTargetField(int64_t target) {
    SelectGadget_SetValue(GAD_ADRLINK_ZIEL, target);
    SelectGadget_SetText(GAD_ADRLINK_ZIEL, target > 0 ? GetAdresseText(target, ADRESSE_TEXT_FULL) : kNoTarget);
}

void BuildLinkDialog() {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_ADRESSE_LINK, gui::IGNORE, gui::IGNORE, 470, 135, "Adresse verknüpfen mit ...",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, parent);
    gui::TextGadget(gui::ANY, 10, 12, 150, 15, "Verknüpft mit Adresse:");
    SelectGadget_Create(GAD_ADRLINK_ZIEL, 160, 10, 300, 20, kNoTarget);
    gui::TextGadget(gui::ANY, 10, 37, 150, 15, "Verknüpfungs-Typ:");
    SelectGadget_Create(GAD_ADRLINK_TYP, 160, 35, 300, 20, kNoType);
    gui::TextGadget(gui::ANY, 10, 62, 150, 15, "Zieladresse:");
    gui::CheckBoxGadget(GAD_ADRLINK_NUR_VERKNUEPFUNG, 160, 60, 300, 20, "explizit nur als Verknüpfung sichtbar");
    gui::ButtonGadget(GAD_ADRLINK_LOESCHEN, 10, 100, 100, 25, "Löschen");
    gui::HideGadget(GAD_ADRLINK_LOESCHEN, true);
    gui::ButtonGadget(GAD_ADRLINK_SPEICHERN, 255, 100, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_ADRLINK_ABBRECHEN, 360, 100, 100, 25, "Abbrechen");
}

void LoadLinkIntoDialog(int64_t linkID) {
    int64_t target = 0;
    int64_t type = 0;
    DbRows rows(gDB, "SELECT * FROM LinkTbl_AdrLink WHERE ID=?;", {linkID});
    if (rows.Next()) {
        target = rows.Int("childAdrID");
        type = rows.Int("adrLinkID");
    }
    // After a failed read both IDs go back to 0, so that the fields show their prompts and
    // SaveAdrLink refuses them until the user chooses again.
    if (rows.Failed()) {
        target = 0;
        type = 0;
        DB_ShowError("Die Verknüpfungsdaten konnten nicht geladen werden!");
    }
    SetTargetField(target);
    SetTypeField(type);
    // The box shows a property of the target address, not of the link: two links to address 42
    // show the same state. It comes from the loaded records, and an address missing there leaves
    // the box unticked.
    const AdresseData* address = target > 0 ? FindAdresse(target) : nullptr;
    gui::SetGadgetState(GAD_ADRLINK_NUR_VERKNUEPFUNG, address && address->isChildOnly == 1 ? 1 : 0);
    gui::HideGadget(GAD_ADRLINK_LOESCHEN, false);
}

}  // namespace

int64_t ChooseAdrLinkTyp(int64_t currentID, int parentWindow) {
    gui::OpenWindow(WIN_ADRESSE_CHOOSER, gui::IGNORE, gui::IGNORE, 310, 280, "Verknüpfungs-Typ auswählen",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL | gui::WF_SCREEN_CENTERED,
                    gui::IsWindow(parentWindow) ? parentWindow : DialogOwnerWindow());
    const int list = GAD_ADRLINK_TYP_CHOOSER_LIST;
    gui::ListIconGadget(list, 5, 5, 300, 240, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(list, 1, "Verknüpfungs-Typ", 250);
    gui::ButtonGadget(GAD_ADRLINK_TYP_CHOOSER_UEBERNEHMEN, 100, 250, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_ADRLINK_TYP_CHOOSER_ABBRECHEN, 205, 250, 100, 25, "Abbrechen");
    int row = 0;
    bool selected = false;
    for (const auto& [id, name] : TypeEntriesById(gAdrLinkTypen)) {
        const int item = gui::AddGadgetRow(list, -1, {"", name});
        gui::SetGadgetItemData(list, item, id);
        gui::SetGadgetItemColor(list, item, gui::COLOR_BACK, RowColour(row++));
        if (!selected && currentID > 0 && id == currentID) {
            gui::SetGadgetState(list, item);
            selected = true;
        }
    }

    const int64_t result = gui::RunListChooser({.window = WIN_ADRESSE_CHOOSER,
                                                .list = list,
                                                .takeButton = GAD_ADRLINK_TYP_CHOOSER_UEBERNEHMEN,
                                                .cancelButton = GAD_ADRLINK_TYP_CHOOSER_ABBRECHEN,
                                                .takeOnDoubleClick = false,
                                                .noRowHint = "Bitte wählen Sie einen Verknüpfungs-Typ aus!"},
                                               currentID);
    gui::CloseWindow(WIN_ADRESSE_CHOOSER);
    return result;
}

// Checks the dialog's fields before the savepoint begins, then writes two tables. 1 means that
// both writes were kept; after 0 the dialog stays open for another try.
int SaveAdrLink(int64_t parentAdrID, int64_t linkID) {
    if (parentAdrID < 1) return 0;
    const int64_t target = SelectGadget_GetValue(GAD_ADRLINK_ZIEL);
    const int64_t type = SelectGadget_GetValue(GAD_ADRLINK_TYP);
    const int64_t childOnly = gui::GetGadgetState(GAD_ADRLINK_NUR_VERKNUEPFUNG) == 1 ? 1 : 0;
    if (target < 1) {
        Hint("Bitte wählen Sie eine gültige Adresse aus!");
        return 0;
    }
    if (type < 1) {
        Hint("Bitte wählen Sie eine gültige Verknüpfung aus!");
        return 0;
    }
    // A link from 42 to 42 would make AddAdressListRows place the address as a child below itself.
    if (target == parentAdrID) {
        Hint("Bitte wählen Sie eine gültige Adresse aus!\rDiese darf nicht der ursprünglichen Adressen gleichen.");
        return 0;
    }

    // The link and its target's flag are stored together or not at all.
    if (!DB_BeginSavepoint(gDB, kSavepoint)) {
        DB_ShowError(kNotSaved);
        return 0;
    }
    // An existing link keeps its parent: the UPDATE writes the target and the type, and
    // parentAdrID is stored by the INSERT alone.
    const bool linked =
        linkID != 0 ? DB_Update(gDB, "UPDATE LinkTbl_AdrLink SET childAdrID=?, adrLinkID=? WHERE ID=?;", {target, type, linkID})
                    : DB_Update(gDB, "INSERT INTO LinkTbl_AdrLink (parentAdrID, childAdrID, adrLinkID) VALUES (?, ?, ?);",
                                {parentAdrID, target, type});
    if (!linked) return FailSave(kNotSaved, true);
    // An UPDATE that meets no row is no error, so the count has to show whether the link still
    // exists. It must be read before the next DB_Update. A new link needs no such test.
    if (linkID != 0 && DB_ChangedRows(gDB) == 0)
        return FailSave(std::string(kNotSaved) + "\rDie Verknüpfung ist nicht mehr vorhanden.", false);
    // The flag belongs to the address, so it affects every link to the target. With 1 loaded,
    // FillAdressList gives the address no own row when a parent with an own row links to it.
    if (!DB_Update(gDB, "UPDATE Kunden SET isChildOnly=? WHERE ID=?;", {childOnly, target}))
        return FailSave(kNotSaved, true);
    if (DB_ChangedRows(gDB) == 0)
        return FailSave(std::string(kNotSaved) + "\rDie Adresse [" + std::to_string(target) + "] ist nicht mehr vorhanden.",
                        false);
    if (!DB_ReleaseSavepoint(gDB, kSavepoint)) return FailSave(kNotSaved, true);
    return 1;
}

// No and Cancel both keep the link. A link that is already gone counts as deleted, since the
// number of removed rows is not tested.
int DeleteAdrLink(int64_t linkID) {
    if (linkID < 1) return 0;
    if (gui::MessageRequester("Löschen?", "Soll der Eintrag nedgültig gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    if (!DB_Update(gDB, "DELETE FROM LinkTbl_AdrLink WHERE ID=?;", {linkID})) {
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!");
        return 0;
    }
    return 1;
}

// Returns 1 after a save or a deletion, else 0, so a caller can tell whether to show the links
// anew.
int EditAdrLink(int64_t parentAdrID, int64_t linkID) {
    if (parentAdrID < 1) return 0;
    BuildLinkDialog();
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(WIN_ADRESSE_LINK);
    if (linkID > 0) LoadLinkIntoDialog(linkID);

    // Three states are needed: -1 keeps the loop running, 0 is a cancel and 1 a stored change. A
    // refused save or deletion leaves -1, so the dialog stays open.
    int result = -1;
    const CloseQuestion question{GAD_ADRLINK_SPEICHERN, "Die Verknüpfung", [&] {
        if (SaveAdrLink(parentAdrID, linkID) == 1) result = 1;
        return result == 1;
    }};
    RunEditWindow(WIN_ADRESSE_LINK, question, [&](int) {
        const int gadget = gui::EventGadget();
        const int type = gui::EventType();
        if (Clicked(GAD_ADRLINK_ABBRECHEN)) {
            result = 0;
        } else if (Clicked(GAD_ADRLINK_SPEICHERN)) {
            question.save();
        } else if (Clicked(GAD_ADRLINK_LOESCHEN)) {
            if (DeleteAdrLink(linkID) == 1) result = 1;
        } else if (gadget == GAD_ADRLINK_TYP && SelectGadget_IsButtonHit(gadget)) {
            // A left click opens the chooser at the present value; a right click empties the
            // field, and SaveAdrLink then refuses until a type is chosen.
            if (type == gui::ET_LEFT_CLICK)
                SetTypeField(ChooseAdrLinkTyp(SelectGadget_GetValue(gadget), WIN_ADRESSE_LINK));
            else if (type == gui::ET_RIGHT_CLICK)
                SetTypeField(0);
        } else if (gadget == GAD_ADRLINK_ZIEL && SelectGadget_IsButtonHit(gadget)) {
            if (type == gui::ET_LEFT_CLICK)
                SetTargetField(ChooseAdresse(SelectGadget_GetValue(gadget), WIN_ADRESSE_LINK));
            else if (type == gui::ET_RIGHT_CLICK)
                SetTargetField(0);
        }
        return result < 0;
    }, gui::MODAL_GADGETS);
    // Still -1 when the loop ended without a button of the dialog, such as by closing the window;
    // the caller gets this as a cancel.
    if (result < 0) result = 0;
    SelectGadget_Free(GAD_ADRLINK_ZIEL);
    SelectGadget_Free(GAD_ADRLINK_TYP);
    gui::CloseWindow(WIN_ADRESSE_LINK);
    return result;
}

// Empties the tab first, so that an invalid address or a failed query leaves no rows of the
// address shown before.
int FillAdrLinkTab(int64_t adrID) {
    const int list = GAD_ADRESSE_LINK_LIST;
    if (!gui::IsGadget(list)) return 0;
    gui::ClearGadgetItems(list);
    if (adrID < 1) return 0;

    // Collected before any row is added, so that a query failing halfway leaves the list empty
    // rather than partly filled.
    std::vector<LinkRow> links;
    DbRows rows(gDB, "SELECT * FROM LinkTbl_AdrLink WHERE parentAdrID=?;", {adrID});
    while (rows.Next()) links.push_back({rows.Int("ID"), rows.Int("childAdrID"), rows.Int("adrLinkID")});
    if (rows.Failed()) {
        DB_ShowError("Die Verknüpfungs-Daten konnten nicht geladen werden!");
        return 0;
    }
    for (const LinkRow& link : links) {
        const AdresseData* target = FindAdresse(link.target);
        // A target that is not loaded still gets its row, named by the not-found text.
        gui::ListCells cells = {"", MapText(gAdrLinkTypen, link.type),
                                GetAdresseText(link.target, ADRESSE_TEXT_NAME)};
        // A loaded target adds its address, type name and e-mail, so its row has six cells and one
        // without a record has three. The address cell reads like "Hauptstr. 1, 10115 Berlin".
        if (target)
            cells.insert(cells.end(),
                         {target->anschrift + ", " + target->plz + " " + target->ort,
                          target->kundentypID > 0 ? MapText(gAdressTypen, target->kundentypID) : std::string(),
                          target->email});
        const int item = gui::AddGadgetRow(list, -1, cells);
        // The row carries the link's ID, not the target's, because two links of different types
        // may name the same address.
        gui::SetGadgetItemData(list, item, link.linkID);
    }
    return 0;
}
