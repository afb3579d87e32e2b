// "Eigene Felder definieren" and its definition editor.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/edit_window.h"
#include "core/help.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_datenfelder.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"
#include "users/datenfelder.h"
#include "users/rights.h"
#include "users/settings_windows.h"

namespace {

// Lists the definitions of user-defined fields in one modal window and edits a single definition
// in a second one. A double click in the list passes the row's ID, or 0 for a new definition, to
// EditDatenfeldDef, which builds the editor, fills it from the loaded gDatenfeldDefList and runs
// it until it is saved, deleted or closed. Saving reads the values back from the gadgets, so it
// needs the editor window open. Both saving and deleting check the database itself for stored
// values, not the loaded list. A result of 1 makes the list window reload the definitions and fill
// its rows again.
const char* const kOperators[] = {"==", "!=", ">=", "<=", ">>", "<<"};
// The order follows the type numbers, which start at 1: type 2 reads index 1, "Zahl".
const char* const kTypNamen[] = {"Text", "Zahl", "Datum"};
constexpr int64_t WEISS = gui::RGB(255, 255, 255);

int ParentWindow() {
    return DialogOwnerWindow();
}

// Events queued before a window's own loop starts are handled by their bound handlers and dropped.
void DrainEvents() {
    gui::FlushWindowEvents();
}

// A type outside 1 to 3 gives an empty name instead of reading past the array.
std::string TypName(int64_t typ) {
    return typ >= 1 && typ <= 3 ? kTypNamen[typ - 1] : "";
}

// The error text comes in as a parameter, so a caller can fetch it before a rollback and show it
// afterwards.
void ShowDbFehler(const std::string& text, const std::string& error) {
    gui::MessageRequester("DB Fehler", text + "\r\r" + error, gui::MB_ICONERROR);
}

// A colour button shows an image filled with its colour, which it keeps as its data. The image
// numbers of both buttons are freed when the editor closes.
std::vector<int> gColourImages;

// Also serves to change a colour: called again with the same gadget number, it creates the button
// anew with a new image. The earlier image stays in gColourImages until the editor closes. Callers
// set the enabled state again afterwards, since it belongs to the button that was replaced.
void SetColourButton(int gadget, int x, int y, int64_t colour) {
    const int image = gui::CreateImage(gui::ANY, 130, 20, 24, colour);
    gColourImages.push_back(image);
    // New gadgets go into the current gadget list, so the editor's list is selected before the
    // button is created.
    gui::UseGadgetList(WIN_DATENFELD_DEF_EDIT);
    gui::ButtonImageGadget(gadget, x, y, 130, 20, image);
    gui::SetGadgetData(gadget, colour);
}

// Switches only the four inputs of the condition; the check box itself stays usable. Disabled
// inputs keep their contents, but saving ignores them while the box is not ticked.
void EnableBedingung(bool on) {
    for (int gadget : {GAD_DATENFELD_OPERATOR, GAD_DATENFELD_VERGLEICHSWERT, GAD_DATENFELD_TEXTFARBE,
                       GAD_DATENFELD_HINTERGRUND})
        gui::DisableGadget(gadget, !on);
}

void ChooseColour(int gadget) {
    const int64_t colour = gui::ColorRequester(gui::GetGadgetData(gadget));
    // A negative result means no colour was chosen; the button and the window's change state stay
    // as they were.
    if (colour < 0) return;
    gui::NoteUserChange(WIN_DATENFELD_DEF_EDIT);
    // The position is read from the existing button before the call replaces it, so the new one
    // lands in the same place.
    SetColourButton(gadget, gui::GadgetX(gadget), gui::GadgetY(gadget), colour);
    EnableBedingung(gui::GetGadgetState(GAD_DATENFELD_BEDINGUNG) != 0);
}

// Creates the gadgets with their defaults only; defID decides nothing but the title. The reference
// combo is still empty afterwards and the condition inputs are still enabled, so the caller has to
// fill the one and set the other before the editor runs.
void OpenEditor(int64_t defID) {
    gui::OpenWindow(WIN_DATENFELD_DEF_EDIT, gui::IGNORE, gui::IGNORE, 320, 285,
                    defID != 0 ? "Feld-Definition bearbeiten" : "Neue Feld-Definition",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_TOOL | gui::WF_WINDOW_CENTERED, ParentWindow());
    gui::TextGadget(gui::ANY, 10, 12, 100, 15, "Bezeichnung:");
    gui::StringGadget(GAD_DATENFELD_NAME, 160, 10, 150, 20, "");
    gui::TextGadget(gui::ANY, 10, 42, 100, 15, "Referenztyp:");
    gui::ComboBoxGadget(GAD_DATENFELD_REF, 160, 40, 150, 20);
    gui::TextGadget(gui::ANY, 10, 72, 100, 15, "Datentyp:");
    gui::ComboBoxGadget(GAD_DATENFELD_TYP, 160, 70, 150, 20);
    for (int64_t typ = DFTYP_TEXT; typ <= DFTYP_DATUM; ++typ) {
        const int item = gui::AddGadgetItem(GAD_DATENFELD_TYP, -1, TypName(typ));
        // The type number travels as item data, so saving does not depend on the item's position:
        // item 1, "Zahl", holds 2.
        gui::SetGadgetItemData(GAD_DATENFELD_TYP, item, typ);
    }
    gui::SetGadgetState(GAD_DATENFELD_TYP, 0);
    gui::TextGadget(gui::ANY, 10, 102, 150, 15, "Anzeigepos. in Listen:");
    gui::SpinGadget(GAD_DATENFELD_RANK, 160, 100, 150, 20, 0, 50, gui::SPIN_NUMERIC);
    gui::SetGadgetState(GAD_DATENFELD_RANK, 0);
    CreateSeparator(gui::ANY, 10, 130, 300, 1, 0x000000);
    gui::CheckBoxGadget(GAD_DATENFELD_BEDINGUNG, 10, 140, 300, 15, "Bedingte Formatierung");
    gui::TextGadget(gui::ANY, 10, 162, 100, 15, "Wenn FeldWert");
    gui::ComboBoxGadget(GAD_DATENFELD_OPERATOR, 110, 160, 60, 20);
    // The operators carry no item data. Their text is what gets stored and what ShowDefinition
    // looks for, so changing a text here would no longer match stored conditions.
    for (const char* op : kOperators) gui::AddGadgetItem(GAD_DATENFELD_OPERATOR, -1, op);
    gui::SetGadgetState(GAD_DATENFELD_OPERATOR, 0);
    gui::StringGadget(GAD_DATENFELD_VERGLEICHSWERT, 180, 160, 130, 20, "");
    gui::TextGadget(gui::ANY, 10, 187, 160, 15, "Textfarbe:", gui::TXT_RIGHT);
    gui::TextGadget(gui::ANY, 10, 212, 160, 15, "Hintergrundfarbe:", gui::TXT_RIGHT);
    // A condition ticked for the first time starts with black text on a white background.
    SetColourButton(GAD_DATENFELD_TEXTFARBE, 180, 185, 0);
    SetColourButton(GAD_DATENFELD_HINTERGRUND, 180, 210, WEISS);
    CreateSeparator(gui::ANY, 10, 240, 300, 1, 0x000000);
    gui::ButtonGadget(GAD_DATENFELD_LOESCHEN, 10, 250, 80, 25, "Löschen");
    gui::ButtonGadget(GAD_DATENFELD_SPEICHERN, 100, 250, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_DATENFELD_SCHLIESSEN, 210, 250, 100, 25, "Schließen");
    Help_MarkWindow(WIN_DATENFELD_DEF_EDIT);
}

// Fills the opened editor from the loaded list without a query. An ID the list does not hold
// leaves the defaults in place, with no reference chosen and the condition switched off.
void ShowDefinition(int64_t defID) {
    // Points into gDatenfeldDefList, so it holds only as long as that list is not reloaded.
    const DatenfeldDefData* def = nullptr;
    for (const DatenfeldDefData& candidate : gDatenfeldDefList)
        if (candidate.ID == defID) def = &candidate;
    if (!def) {
        FillDatenfeldRefCombo(GAD_DATENFELD_REF, 0);
        EnableBedingung(false);
        return;
    }
    gui::SetGadgetText(GAD_DATENFELD_NAME, def->dfName);
    SelectItemByData(GAD_DATENFELD_TYP, def->dfTyp);
    FillDatenfeldRefCombo(GAD_DATENFELD_REF, def->dfRef);
    gui::SetGadgetState(GAD_DATENFELD_RANK, def->rankInList);
    // An empty condition means no conditional formatting; the check box keeps its unticked
    // default.
    if (def->bedingung.empty()) {
        EnableBedingung(false);
        return;
    }
    std::vector<std::string> fields;
    // The parts are operator, comparison value, text colour and background: ">=|10|255|16777215"
    // gives ">=", "10", red text and white behind it.
    SplitString(def->bedingung, fields, "|");
    // Guarantees that indexes 0 to 3 exist even when the stored text has fewer parts; the added
    // ones are empty.
    fields.resize(std::max<size_t>(fields.size(), 4));
    gui::SetGadgetState(GAD_DATENFELD_BEDINGUNG, 1);
    // An operator that is not among the items leaves the first one, "==", selected.
    for (int item = 0; item < gui::CountGadgetItems(GAD_DATENFELD_OPERATOR); ++item)
        if (gui::GetGadgetItemText(GAD_DATENFELD_OPERATOR, item) == fields[0]) {
            gui::SetGadgetState(GAD_DATENFELD_OPERATOR, item);
            break;
        }
    gui::SetGadgetText(GAD_DATENFELD_VERGLEICHSWERT, fields[1]);
    SetColourButton(GAD_DATENFELD_TEXTFARBE, 180, 185, TextToInt(fields[2]));
    SetColourButton(GAD_DATENFELD_HINTERGRUND, 180, 210, TextToInt(fields[3]));
    // Has to follow the two colour buttons, which were just created anew.
    EnableBedingung(true);
}

// Returns 0 when nothing is selected. The placeholder of the reference combo also holds 0, so one
// check in SaveDatenfeldDef covers both cases.
int64_t SelectedItemData(int gadget) {
    const int item = static_cast<int>(gui::GetGadgetState(gadget));
    return item < 0 ? 0 : gui::GetGadgetItemData(gadget, item);
}

// The rows an untouched field may hold: empty, or "0" for a number or a date, which a panel wrote for
// every field on each save.
constexpr const char* kDefaultRow = "(IFNULL(dfValue, '') = '' OR (? IN (2, 3) AND dfValue = '0'))";

// 1 when values a user entered for the definition (of type typ) are stored, 0 when none, -1 when the
// check failed.
int HasValues(int64_t defID, int64_t typ) {
    // kDefaultRow contains a placeholder of its own, so the ID is bound first and the type second.
    // A row holding "0" is a default for type 2 or 3 but a real value for type 1, which is why
    // callers pass the stored type.
    if (!DB_Query(gDB, std::string("SELECT ID FROM datenfelder_data WHERE dfID=? AND NOT ") + kDefaultRow + " LIMIT 1;",
                  {defID, typ}))
        return -1;
    int result = DB_NextRow(gDB) ? 1 : 0;
    // A query that fails while fetching also yields no row; without this check it would pass for
    // "no values" and allow a change or deletion. It is asked before DB_Finish ends the query.
    if (DB_QueryFailed(gDB)) result = -1;
    DB_Finish(gDB);
    return result;
}

// The stored kind and type of a definition; false when they cannot be read.
bool StoredKindAndTyp(int64_t defID, int64_t& kind, int64_t& typ) {
    // A definition that no longer exists is not a failure: the method then returns true and both
    // numbers stay 0.
    kind = typ = 0;
    if (!DB_Query(gDB, "SELECT dfRef, dfTyp FROM datenfelder_def WHERE ID=?;", {defID})) return false;
    if (DB_NextRow(gDB)) {
        kind = DB_GetInt(gDB, 0);
        typ = DB_GetInt(gDB, 1);
    }
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    return !failed;
}

// Asked when saving and when deleting, not when the editor opens, so definitions can be viewed
// without this right.
bool HasVollesRecht() {
    return CheckRecht(RECHT_EINSTELLUNGEN, 1, 1) == RECHTSTUFE_VOLL;
}

// Returns 1 once a save or delete has reported 1, otherwise 0. Both lambdas share result by
// reference, and the event handler ends the loop by returning false.
int RunEditor(int64_t defID) {
    int result = 0;
    // One save action serves both the button and the question on closing. It reports success only
    // when SaveDatenfeldDef stored the definition.
    const CloseQuestion question{GAD_DATENFELD_SPEICHERN, "Das Datenfeld", [&] {
        if (SaveDatenfeldDef(defID) == 1) result = 1;
        return result == 1;
    }};
    RunEditWindow(WIN_DATENFELD_DEF_EDIT, question, [&](int) {
        const int gadget = gui::EventGadget();
        const int type = gui::EventType();
        // Stands before the click filter, so the inputs follow the check box whatever type its
        // event has.
        if (gadget == GAD_DATENFELD_BEDINGUNG) {
            EnableBedingung(gui::GetGadgetState(GAD_DATENFELD_BEDINGUNG) != 0);
            return true;
        }
        if (type != gui::ET_LEFT_CLICK) return true;
        if (gadget == GAD_DATENFELD_SCHLIESSEN) return false;
        if (gadget == GAD_DATENFELD_SPEICHERN) question.save();
        else if (gadget == GAD_DATENFELD_LOESCHEN && defID >= 1 && DeleteDatenfeldDef(defID) == 1) result = 1;
        else if (gadget == GAD_DATENFELD_TEXTFARBE || gadget == GAD_DATENFELD_HINTERGRUND) ChooseColour(gadget);
        // A refused or failed save leaves result at 0, so the editor stays open with the entries
        // intact.
        return result == 0;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING, [](int event) {
        Help_CheckF1(event);
        return true;
    });
    return result;
}

}  // namespace

int FillDatenfeldRefCombo(int gadget, int64_t kind) {
    gui::ClearGadgetItems(gadget);
    if (gadget != GAD_DATENFELD_REF) return 0;
    gui::AddGadgetItem(gadget, -1, "Bitte auswählen ...");
    // Data 0 marks the placeholder as no choice, which SaveDatenfeldDef rejects.
    gui::SetGadgetItemData(gadget, 0, 0);
    int selected = 0;
    for (const DatenfeldRefData& ref : gDatenfeldRefList) {
        const int item = gui::AddGadgetItem(gadget, -1, ref.name);
        gui::SetGadgetItemData(gadget, item, ref.kind);
        // The value 0 doubles as "not found yet", because item 0 is the placeholder and real
        // references start at 1. The first match wins, and an unknown kind leaves the placeholder
        // selected.
        if (kind > 0 && ref.kind == kind && selected == 0) selected = item;
    }
    gui::SetGadgetState(gadget, selected);
    return 0;
}

int FillDatenfeldDefList(int gadget) {
    gui::ClearGadgetItems(gadget);
    if (gadget != GAD_DATENFELD_DEF_LIST) return 0;
    int row = 0;
    for (const DatenfeldDefData& def : gDatenfeldDefList) {
        // The first cell is empty because column 0 has no title; the named columns start at 1.
        const int item = gui::AddGadgetRow(
            gadget, -1, {"", def.dfName, GetDatenfeldRefName(def.dfRef), TypName(def.dfTyp)});
        // The double click handler reads the definition's ID from here, so rows need no fixed
        // relation to list positions.
        gui::SetGadgetItemData(gadget, item, def.ID);
        gui::SetGadgetItemColor(gadget, item, gui::COLOR_BACK, gRowColors[row % 2]);
        ++row;
    }
    return 0;
}

int ShowDatenfeldDefWindow() {
    gui::OpenWindow(WIN_DATENFELD_DEFS, gui::IGNORE, gui::IGNORE, 640, 480, "Eigene Felder definieren",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_WINDOW_CENTERED, ParentWindow());
    gui::ListIconGadget(GAD_DATENFELD_DEF_LIST, 5, 5, 630, 440, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_DATENFELD_DEF_LIST, 1, "Bezeichnung", 200);
    gui::AddGadgetColumn(GAD_DATENFELD_DEF_LIST, 2, "Referenz", 200);
    gui::AddGadgetColumn(GAD_DATENFELD_DEF_LIST, 3, "Typ", 140);
    gui::ButtonGadget(GAD_DATENFELD_DEFS_SCHLIESSEN, 535, 450, 100, 25, "Schließen");
    DrainEvents();
    FillDatenfeldDefList(GAD_DATENFELD_DEF_LIST);
    gui::RunModalWindow(WIN_DATENFELD_DEFS, [](int) {
        const int gadget = gui::EventGadget();
        const int type = gui::EventType();
        if (gadget == GAD_DATENFELD_DEFS_SCHLIESSEN && type == gui::ET_LEFT_CLICK) return false;
        if (gadget == GAD_DATENFELD_DEF_LIST && type == gui::ET_LEFT_DOUBLE_CLICK) {
            const int row = static_cast<int>(gui::GetGadgetState(GAD_DATENFELD_DEF_LIST));
            // With no row selected the ID is 0 and the editor opens for a new definition; this
            // window has no separate button for that.
            const int64_t defID = row < 0 ? 0 : gui::GetGadgetItemData(GAD_DATENFELD_DEF_LIST, row);
            if (EditDatenfeldDef(defID) == 1) {
                // The reload has to come first, since the rows are filled from the loaded list.
                LoadDatenfelder(1);
                FillDatenfeldDefList(GAD_DATENFELD_DEF_LIST);
            }
        }
        return true;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING);
    gui::CloseWindow(WIN_DATENFELD_DEFS);
    return 0;
}

// Runs the whole life of the editor: build, fill, run, close, free the images. IDs below 1 get an
// empty form without the delete function. The result is 1 when the caller should reload.
int EditDatenfeldDef(int64_t defID) {
    OpenEditor(defID);
    DrainEvents();
    if (defID < 1) {
        FillDatenfeldRefCombo(GAD_DATENFELD_REF, 0);
        gui::DisableGadget(GAD_DATENFELD_LOESCHEN, true);
        EnableBedingung(false);
    } else {
        ShowDefinition(defID);
    }
    const int result = RunEditor(defID);
    gui::CloseWindow(WIN_DATENFELD_DEF_EDIT);
    // The images are freed only after the window is closed, because its buttons show them until
    // then.
    for (int image : gColourImages)
        if (gui::IsImage(image)) gui::FreeImage(image);
    // Image numbers left in the list would be freed again when the next editor closes.
    gColourImages.clear();
    return result;
}

// Returns 1 only when the definition is stored. The input checks all run before the savepoint
// opens, so their early returns have nothing to undo.
int SaveDatenfeldDef(int64_t defID) {
    if (!HasVollesRecht()) return 0;
    const std::string name = TrimSpaces(gui::GetGadgetText(GAD_DATENFELD_NAME));
    const int64_t kind = SelectedItemData(GAD_DATENFELD_REF);
    const int64_t typ = SelectedItemData(GAD_DATENFELD_TYP);
    const int64_t rank = gui::GetGadgetState(GAD_DATENFELD_RANK);
    if (name.empty()) {
        gui::MessageRequester("Hinweis", "Bitte geben Sie eine Bezeichnung ein!", gui::MB_ICONINFORMATION);
        gui::SetActiveGadget(GAD_DATENFELD_NAME);
        return 0;
    }
    if (kind <= 0) {
        gui::MessageRequester("Hinweis", "Bitte wählen Sie eine Referenz aus!", gui::MB_ICONINFORMATION);
        return 0;
    }
    // Stays empty when the box is not ticked, which ShowDefinition reads back as no condition.
    std::string bedingung;
    if (gui::GetGadgetState(GAD_DATENFELD_BEDINGUNG) != 0) {
        const std::string wert = TrimSpaces(gui::GetGadgetText(GAD_DATENFELD_VERGLEICHSWERT));
        // The bar separates the stored fields; one in the value would shift the colours.
        if (wert.find('|') != std::string::npos) {
            gui::MessageRequester("Hinweis", "Der Vergleichswert darf das Zeichen | nicht enthalten!",
                                  gui::MB_ICONWARNING);
            gui::SetActiveGadget(GAD_DATENFELD_VERGLEICHSWERT);
            return 0;
        }
        // Writes the parts in the order ShowDefinition reads them: "==" with the value 5 and the
        // default colours gives "==|5|0|16777215".
        bedingung = gui::GetGadgetText(GAD_DATENFELD_OPERATOR) + "|" + wert + "|" +
                    std::to_string(gui::GetGadgetData(GAD_DATENFELD_TEXTFARBE)) + "|" +
                    std::to_string(gui::GetGadgetData(GAD_DATENFELD_HINTERGRUND));
    }
    // Clearing the empty rows and changing the definition go together.
    if (!DB_BeginSavepoint(gDB, "datenfeld_def_speichern")) {
        ShowDbFehler("Der Eintrag konnte nicht gespeichert werden!", DB_ErrorText());
        return 0;
    }
    if (defID != 0) {
        // Stored values belong to records of the old kind and are written in the old type's form: under
        // a new kind they would show elsewhere, under a new type they would be read as something else.
        int64_t storedKind = 0, storedTyp = 0;
        // Reads the definition inside the savepoint from the database, since the loaded list may
        // be older.
        if (!StoredKindAndTyp(defID, storedKind, storedTyp)) {
            ShowDbFehler("Der Eintrag konnte nicht gespeichert werden!", DB_ErrorText());
            DB_RollbackSavepoint(gDB, "datenfeld_def_speichern");
            return 0;
        }
        // Changing only the name, rank or condition leaves stored values alone; the checks below
        // matter only for a new kind or type.
        const bool changed = storedKind != kind || storedTyp != typ;
        const int values = changed ? HasValues(defID, storedTyp) : 0;
        if (values < 0) {
            ShowDbFehler("Der Eintrag konnte nicht gespeichert werden!", DB_ErrorText());
            DB_RollbackSavepoint(gDB, "datenfeld_def_speichern");
            return 0;
        }
        if (values == 1) {
            // Ends the savepoint before the message, so it does not stay open while the user
            // reads.
            DB_RollbackSavepoint(gDB, "datenfeld_def_speichern");
            gui::MessageRequester("Hinweis",
                                  "Für diese Datenfeld-Definition sind verknüpfte Daten vorhanden!\r\rReferenztyp und "
                                  "Datentyp können nur geändert werden, solange keine Daten hinterlegt sind.",
                                  gui::MB_ICONWARNING);
            return 0;
        }
        // The empty rows would read as values of the new kind or type.
        if (changed && !DB_Update(gDB, std::string("DELETE FROM datenfelder_data WHERE dfID=? AND ") + kDefaultRow + ";",
                                  {defID, storedTyp})) {
            ShowDbFehler("Der Eintrag konnte nicht gespeichert werden!", DB_ErrorText());
            DB_RollbackSavepoint(gDB, "datenfeld_def_speichern");
            return 0;
        }
    }
    // Both statements bind the first five values in the same order; the update adds the ID last.
    const bool ok =
        defID != 0
            ? DB_Update(gDB, "UPDATE datenfelder_def SET dfName=?, dfRef=?, dfTyp=?, rankInList=?, bedingung=? WHERE ID=?;",
                        {name, kind, typ, rank, bedingung, defID})
            : DB_Update(gDB,
                        "INSERT INTO datenfelder_def (dfName, dfRef, dfTyp, rankInList, bedingung) VALUES (?, ?, ?, ?, ?);",
                        {name, kind, typ, rank, bedingung});
    if (!ok || !DB_ReleaseSavepoint(gDB, "datenfeld_def_speichern")) {
        // Copied before the rollback, which could replace the error text.
        const std::string error = DB_ErrorText();
        DB_RollbackSavepoint(gDB, "datenfeld_def_speichern");
        ShowDbFehler("Der Eintrag konnte nicht gespeichert werden!", error);
        return 0;
    }
    return 1;
}

// Returns 0 when the deletion is refused, cancelled or cannot be checked, which keeps the editor
// open. After an attempt it returns 1, even when the database reported an error.
int DeleteDatenfeldDef(int64_t defID) {
    if (defID < 1) return 0;
    if (!HasVollesRecht()) return 0;
    if (gui::MessageRequester("Datenfeld-Definition löschen?", "Soll diese Datenfeld-Definition gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    int64_t storedKind = 0, storedTyp = 0;
    // An unreadable definition counts like a failed check, so nothing is deleted while it is
    // unclear whether values exist.
    const int values = StoredKindAndTyp(defID, storedKind, storedTyp) ? HasValues(defID, storedTyp) : -1;
    if (values < 0) {
        ShowDbFehler("Die verknüpften Daten der Datenfeld-Definition konnten nicht geprüft werden!", DB_ErrorText());
        return 0;
    }
    // The second question appears only for values a user entered; default rows are deleted without
    // mention.
    if (values == 1 &&
        gui::MessageRequester("Verknüpfte Daten vorhanden",
                              "Für diese Datenfeld-Definition sind verknüpfte Daten vorhanden! Mit dem Löschen der "
                              "Definition, gehen auch alle hinterlegten Daten verloren!\r\rSoll die "
                              "Datenfeld-Definition endgültig mit allen Daten gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    bool ok = DB_Begin(gDB);
    std::string error = ok ? "" : DB_ErrorText();
    if (ok) {
        // The first failing step skips the rest, the commit included, and the rollback then
        // restores both the definition and its values.
        ok = DB_Update(gDB, "DELETE FROM datenfelder_def WHERE ID=?;", {defID}) &&
             DB_Update(gDB, "DELETE FROM datenfelder_data WHERE dfID=?;", {defID}) && DB_Commit(gDB);
        if (!ok) {
            error = DB_ErrorText();
            DB_Rollback(gDB);
        }
    }
    if (!ok) ShowDbFehler("Der Datensatz konnte nicht gelöscht werden!", error);
    // The window reloads what the database holds either way.
    return 1;
}
