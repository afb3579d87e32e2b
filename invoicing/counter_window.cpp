/*
 * Shows the number counters in a modal list and lets the user edit, delete or assign them to a
 * document kind. Data goes from Counter_data through gZaehlerList into the list gadget, while
 * changes go from the dialog's fields straight to the database, after which the list is loaded and
 * filled again. SaveZaehler, UpdateZaehlerVorschau and the placeholder menu read the dialog's
 * gadgets directly, so they need the dialog of EditZaehler to be open. Each change checks the
 * right itself, whatever the buttons allow.
 */
#include "core/edit_window.h"
#include "invoicing/counter_window.h"

#include <memory>
#include <string>

#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_invoicing.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "invoicing/counters.h"
#include "invoicing/invoicing.h"
#include "invoicing/popups.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_menu.h"
#include "users/rights.h"

namespace {

// The closing \r starts a new line for text that follows, such as the sentence SaveZaehler
// appends.
const char* const kSaveFailed = "Der Eintrag konnte nicht gespeichert werden!\r";

// Callers pass 1 when the user has asked for a change and 0 when they only decide which buttons or
// menu items to enable. A result other than 1 counts as no right.
bool MayChangeCounters(int withMessages) {
    return CheckRecht(RECHT_EINSTELLUNGEN, withMessages, withMessages) == 1;
}

int ParentWindow() {
    return DialogOwnerWindow();
}

// An image that is not loaded becomes 0, the value FillZaehlerList also uses for a counter without
// an icon, so a missing picture does not keep the row from being added.
int ImageOrNone(int image) { return gui::IsImage(image) ? image : 0; }

// Returns 0 when no row is selected. EditZaehler takes 0 as a new counter, while the assignment
// menu requires an ID above 0.
int SelectedCounterID() {
    const int row = static_cast<int>(gui::GetGadgetState(GAD_ZAEHLER_LIST));
    return row < 0 ? 0 : static_cast<int>(gui::GetGadgetItemData(GAD_ZAEHLER_LIST, row));
}

// The order matters, because filling reads only gZaehlerList. If loading fails, the earlier list
// is still there and is shown again.
void ReloadCounterList() {
    LoadZaehlerList();
    FillZaehlerList(GAD_ZAEHLER_LIST);
}

// The token goes to the end of the pattern, not to the cursor. The focus then returns to the
// field, so that the user can type on after the menu.
void AppendToken(const char* token) {
    gui::SetGadgetText(GAD_ZAEHLER_PLATZHALTER, gui::GetGadgetText(GAD_ZAEHLER_PLATZHALTER) + token);
    UpdateZaehlerVorschau();
    gui::SetActiveGadget(GAD_ZAEHLER_PLATZHALTER);
}

}  // namespace

int FillZaehlerList(int gadget) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    if (gadget != GAD_ZAEHLER_LIST) return 0;
    // Switches between 0 and 1 to pick the background, so neighbouring rows take different entries
    // of gRowColors.
    int colour = 0;
    for (const ZaehlerData& z : gZaehlerList) {
        int icon = 0;
        if (z.isFor == ZAEHLER_RECHNUNG) icon = ImageOrNone(IMG_LETTER_R);
        if (z.isFor == ZAEHLER_ANGEBOT) icon = ImageOrNone(IMG_LETTER_A);
        const int row = gui::AddGadgetRow(
            gadget, -1, {"", z.bezeichnung, z.placeholder, std::to_string(z.valueInt)}, icon);
        // SelectedCounterID reads this back to learn which counter a row stands for.
        gui::SetGadgetItemData(gadget, row, z.ID);
        gui::SetGadgetItemColor(gadget, row, gui::COLOR_BACK, gRowColors[colour]);
        colour = 1 - colour;
    }
    return 0;
}

// An isFor of 0 or less frees the counter and skips the check for another holder, as any number of
// counters may be free. Every way out after the savepoint has begun must release it or roll it
// back.
int SetZaehlerZuordnung(int64_t zaehlerID, int64_t isFor) {
    if (zaehlerID < 1 || !MayChangeCounters(1)) return 0;
    // Check and write together, so that two users cannot give one kind two counters.
    if (!DB_BeginSavepoint(gDB, "zaehler_zuordnung")) {
        DB_ShowError(kSaveFailed);
        return 0;
    }
    if (isFor > 0) {
        bool taken = false;
        // The counter itself is excluded, so giving it the kind it already has is not refused.
        bool failed = !DB_Query(gDB, "SELECT ID FROM Counter_data WHERE isFor=? AND ID<>?;", {isFor, zaehlerID});
        if (!failed) {
            taken = DB_NextRow(gDB);
            // DB_NextRow alone cannot tell "no other counter" from a broken read, so the failure
            // is asked for separately, and before the query is closed.
            failed = DB_QueryFailed(gDB);
            DB_Finish(gDB);
        }
        // If the check could not be made, nothing is written: an unknown holder is treated as an
        // error and not as a free kind.
        if (failed) {
            DB_RollbackSavepoint(gDB, "zaehler_zuordnung");
            DB_ShowError(kSaveFailed);
            return 0;
        }
        if (taken) {
            // The savepoint ends before the message opens, so it is not held for as long as the
            // user takes to answer.
            DB_RollbackSavepoint(gDB, "zaehler_zuordnung");
            gui::MessageRequester("Hinweis",
                                  "Es ist bereits ein anderer Zähler mit diesem Typ definiert. Bitte lösen Sie erst "
                                  "diese Zuweisung, und versuchen Sie es danach erneut!",
                                  gui::MB_OK | gui::MB_ICONWARNING);
            return 0;
        }
    }
    // A failed release counts like a failed update: the change is rolled back and reported, and
    // the result is 0.
    if (!DB_Update(gDB, "UPDATE Counter_data SET isFor=? WHERE ID=?;", {isFor, zaehlerID}) ||
        !DB_ReleaseSavepoint(gDB, "zaehler_zuordnung")) {
        DB_RollbackSavepoint(gDB, "zaehler_zuordnung");
        DB_ShowError(kSaveFailed);
        return 0;
    }
    return 1;
}

// Works on the fields as they stand, without checking them. The pattern is trimmed as in
// SaveZaehler, so the preview uses the pattern that would be stored: "R-%Z%" with value 7 and
// width 4 shows "R-0007".
void UpdateZaehlerVorschau() {
    gui::SetGadgetText(GAD_ZAEHLER_VORSCHAU,
                       FormatZaehler(TrimSpaces(gui::GetGadgetText(GAD_ZAEHLER_PLATZHALTER)),
                                     gui::GetGadgetText(GAD_ZAEHLER_WERT), gui::GetGadgetState(GAD_ZAEHLER_NULLEN)));
}

// ID 0 inserts a counter, another ID updates that row. The update leaves isFor alone; only
// SetZaehlerZuordnung changes it. The right is checked here too, because the save can be reached
// through the dialog's close question as well as through the button.
int SaveZaehler(int64_t zaehlerID) {
    if (!MayChangeCounters(1)) return 0;
    const std::string name = TrimSpaces(gui::GetGadgetText(GAD_ZAEHLER_BEZEICHNUNG));
    const std::string pattern = TrimSpaces(gui::GetGadgetText(GAD_ZAEHLER_PLATZHALTER));
    const std::string valueText = TrimSpaces(gui::GetGadgetText(GAD_ZAEHLER_WERT));
    const int64_t width = gui::GetGadgetState(GAD_ZAEHLER_NULLEN);
    // Returns 0 after the message, so that each check below can report and leave in one statement.
    auto refuse = [](const char* text) {
        gui::MessageRequester("Fehler", text, gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    };
    if (name.empty()) return refuse("Bitte geben Sie eine Bezeichnung ein!");
    if (pattern.empty()) return refuse("Bitte definieren Sie den Platzhalter für diese Rechnung!");
    // The value must be above 0 because AdvanceZaehler raises only such values: a counter stored
    // with 0 would stay there and give the same number again and again.
    const int64_t value = TextToInt(valueText);
    if (value <= 0) return refuse("Bitte geben Sie einen aktuellen Wert ein, der größer als Null ist!");
    // A new counter starts with isFor 0, so it is not assigned to any document kind until the user
    // does so from the list.
    const bool written =
        zaehlerID == 0
            ? DB_Update(gDB, "INSERT INTO Counter_data (bezeichnung, placeholder, valueInt, preZeros, isFor) "
                             "VALUES (?, ?, ?, ?, 0);",
                        {name, pattern, value, width})
            : DB_Update(gDB, "UPDATE Counter_data SET bezeichnung=?, placeholder=?, valueInt=?, preZeros=? WHERE ID=?;",
                        {name, pattern, value, width, zaehlerID});
    if (!written) {
        DB_ShowError(kSaveFailed);
        return 0;
    }
    // An UPDATE that finds no row is not an error to the database. Without this test, a counter
    // that someone else deleted while the dialog was open would seem to be saved. The count
    // belongs to the last statement, so no other may come between.
    if (zaehlerID != 0 && DB_ChangedRows(gDB) == 0) {
        gui::MessageRequester("DB Fehler", std::string(kSaveFailed) + "Der Datensatz ist nicht mehr vorhanden.",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    return 1;
}

// The result says that the user confirmed, not that the row is gone: after a failed DELETE the
// error is shown and 1 is still returned. EditZaehler then closes the dialog and loads the list
// again, which shows what is really stored.
int DeleteZaehler(int64_t zaehlerID) {
    if (zaehlerID <= 0 || !MayChangeCounters(1)) return 0;
    if (gui::MessageRequester("Zähler löschen?", "Soll dieser Zähler endgültig gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    if (!DB_Update(gDB, "DELETE FROM Counter_data WHERE ID=?;", {zaehlerID}))
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!\r");
    return 1;
}

// Built at the first call and kept. The handlers ignore their arguments, since AppendToken works
// on the open dialog. The tokens must be spelled as FormatZaehler replaces them; a different one
// would stay in the number as plain text.
const PopupTable& ZaehlerPlaceholdersPopup() {
    static const PopupTable table{
        POPUP_ZAEHLER_PLACEHOLDERS,
        {
            PopupItem(MENU_ZAEHLER_PH_ZAEHLWERT, "Zähler (der eigentliche Zählwert)", [](int64_t, int64_t) { AppendToken("%Z%"); }),
            PopupSeparator(),
            PopupItem(MENU_ZAEHLER_PH_TAG, "Tag", [](int64_t, int64_t) { AppendToken("%DD%"); }),
            PopupItem(MENU_ZAEHLER_PH_MONAT, "Monat", [](int64_t, int64_t) { AppendToken("%MM%"); }),
            PopupItem(MENU_ZAEHLER_PH_JAHR2, "Jahr (2-stellig)", [](int64_t, int64_t) { AppendToken("%YY%"); }),
            PopupItem(MENU_ZAEHLER_PH_JAHR4, "Jahr (4-stellig)", [](int64_t, int64_t) { AppendToken("%YYYY%"); }),
        }};
    return table;
}

const PopupTable& ZaehlerZuordnungPopup() {
    // The data of an item: what the selected counter is then for.
    const PopupHandler assign = [](int64_t zaehlerID, int64_t isFor) {
        // Reloads only after a successful write, so that the row shows the icon of its new kind; a
        // refused assignment leaves the list and its selection as they are.
        if (SetZaehlerZuordnung(zaehlerID, isFor) == 1) ReloadCounterList();
    };
    static const PopupTable table{POPUP_ZAEHLER_ZUORDNUNG,
                                  {
                                      PopupItem(MENU_ZAEHLER_FUER_KEINE, "keine spezielle Zuordnung", assign, true, 0, ZAEHLER_FREI),
                                      PopupSeparator(),
                                      PopupItem(MENU_ZAEHLER_FUER_RECHNUNGEN, "für Rechnungen", assign, true, 0, ZAEHLER_RECHNUNG),
                                      PopupItem(MENU_ZAEHLER_FUER_ANGEBOTE, "für Angebote", assign, true, 0, ZAEHLER_ANGEBOT),
                                  }};
    return table;
}

// Builds the dialog with the values of a new counter (pattern "%Z%", value 1, no leading zeros),
// then overwrites them if an existing one is loaded. The result is 0 in every case, so a caller
// that shows the counters has to refill its list afterwards.
int EditZaehler(int64_t zaehlerID) {
    const int window = WIN_SETTINGS_DIALOG;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 370, 205, "Neuer Zähler",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, ParentWindow()))
        return 0;
    const char* labels[] = {"Bezeichnung:", "Platzhalter:", "Aktueller Wert:", "Nullen voranstellen:", "Vorschau:"};
    // Labels follow the 30-pixel spacing of the fields and sit 2 pixels lower: the third, row 2,
    // is at 72 beside the field at 70. A further field needs its label at the matching place in
    // the array.
    for (int row = 0; row < 5; ++row) gui::TextGadget(gui::ANY, 10, 10 + 30 * row + 2, 150, 15, labels[row]);
    gui::StringGadget(GAD_ZAEHLER_BEZEICHNUNG, 160, 10, 200, 20, "");
    gui::StringGadget(GAD_ZAEHLER_PLATZHALTER, 160, 40, 200, 20, "%Z%");
    gui::ButtonGadget(GAD_ZAEHLER_PLATZHALTER_P, 135, 40, 20, 20, "P");
    gui::GadgetToolTip(GAD_ZAEHLER_PLATZHALTER_P, "Platzhalter einfügen");
    gui::StringGadget(GAD_ZAEHLER_WERT, 160, 70, 200, 20, "1", gui::STR_NUMERIC);
    gui::SpinGadget(GAD_ZAEHLER_NULLEN, 160, 100, 200, 20, 0, 10, gui::SPIN_NUMERIC);
    gui::SetGadgetState(GAD_ZAEHLER_NULLEN, 0);
    gui::StringGadget(GAD_ZAEHLER_VORSCHAU, 160, 130, 200, 20, "", gui::STR_READONLY);
    CreateSeparator(gui::ANY, 10, 160, 350, 1, 0);
    gui::ButtonGadget(GAD_ZAEHLER_LOESCHEN, 10, 170, 100, 25, "Löschen");
    gui::ButtonGadget(GAD_ZAEHLER_UEBERNEHMEN, 150, 170, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_ZAEHLER_ABBRECHEN, 260, 170, 100, 25, "Abbrechen");
    // Modal from its first showing: the message of a counter that is gone comes before its loop.
    const gui::ModalLoop modal(window);

    if (zaehlerID == 0) {
        gui::DisableGadget(GAD_ZAEHLER_LOESCHEN, true);
        gui::SetActiveGadget(GAD_ZAEHLER_BEZEICHNUNG);
    } else {
        // LoadZaehler does not return null; ID 0 marks a counter that is missing or could not be
        // read.
        std::unique_ptr<ZaehlerData> record = LoadZaehler(zaehlerID);
        if (record->ID == 0) {
            gui::MessageRequester("Fehler",
                                  "Der Zähler konnte nicht geladen werden. Von einer weiteren Verwendung dieses "
                                  "Moduls wird abgeraten!",
                                  gui::MB_OK | gui::MB_ICONWARNING);
            // Removes the defaults of a new counter, which would otherwise look like the stored
            // data of the one that was not found.
            for (int gadget : {GAD_ZAEHLER_PLATZHALTER, GAD_ZAEHLER_WERT}) gui::SetGadgetText(gadget, "");
        } else {
            gui::SetWindowTitle(window, "Zähler: " + record->bezeichnung);
            gui::SetGadgetText(GAD_ZAEHLER_BEZEICHNUNG, record->bezeichnung);
            gui::SetGadgetText(GAD_ZAEHLER_PLATZHALTER, record->placeholder);
            gui::SetGadgetText(GAD_ZAEHLER_WERT, std::to_string(record->valueInt));
            gui::SetGadgetState(GAD_ZAEHLER_NULLEN, record->preZeros);
        }
    }
    // Comes after the fields are filled and only ever disables, so it cannot switch on the delete
    // button that a new counter has disabled.
    if (!MayChangeCounters(0)) {
        gui::DisableGadget(GAD_ZAEHLER_UEBERNEHMEN, true);
        gui::DisableGadget(GAD_ZAEHLER_LOESCHEN, true);
    }
    // Has to wait until the fields have their final start values.
    UpdateZaehlerVorschau();

    bool changed = false;
    {
        bool close = false;
        // Both the "Übernehmen" button and the close question use this save. The comparison is
        // evaluated first, so changed becomes true only when SaveZaehler returned 1. After a
        // refused save it stays false and the dialog keeps its entries.
        const CloseQuestion question{GAD_ZAEHLER_UEBERNEHMEN, "Der Zähler",
                                     [&] { return changed = SaveZaehler(zaehlerID) == 1; }};
        // The handler returns true to keep the dialog open. Once close is set, it returns false
        // and the loop ends.
        RunEditWindow(window, question, [&](int event) {
            if (event == gui::EVENT_MENU) {
                RunPopupAction(ZaehlerPlaceholdersPopup(), gui::EventMenu(), 0);
                return true;
            }
            if (event != gui::EVENT_GADGET) return true;
            switch (gui::EventGadget()) {
            case GAD_ZAEHLER_PLATZHALTER:
            case GAD_ZAEHLER_WERT:
            case GAD_ZAEHLER_NULLEN:
                if (gui::EventType() == gui::ET_CHANGE) UpdateZaehlerVorschau();
                break;
            case GAD_ZAEHLER_PLATZHALTER_P: gui::DisplayPopupMenu(POPUP_ZAEHLER_PLACEHOLDERS, window); break;
            // A failed save leaves close false, so the user can correct the fields and try again.
            case GAD_ZAEHLER_UEBERNEHMEN: close = question.save(); break;
            case GAD_ZAEHLER_LOESCHEN:
                if (zaehlerID > 0 && DeleteZaehler(zaehlerID) == 1) close = changed = true;
                break;
            case GAD_ZAEHLER_ABBRECHEN: close = true; break;
            default: break;
            }
            return !close;
        }, gui::MODAL_GADGETS | gui::MODAL_OTHER_EVENTS | gui::MODAL_HOT_KEYS);
    }
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    // Brings gZaehlerList up to date but not the gadget; OpenZaehlerListWindow refills that after
    // EditZaehler returns.
    if (changed) LoadZaehlerList();
    return 0;
}

// Fills the list once, then reacts to a double click by opening the dialog and to a right click by
// offering the assignment menu.
int OpenZaehlerListWindow() {
    const int window = WIN_CHOOSER;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 450, 300, "Zählerliste",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, ParentWindow()))
        return 0;
    const int list = GAD_ZAEHLER_LIST;
    gui::ListIconGadget(list, 5, 5, 440, 290, "", 26, gui::LI_FULL_ROW_SELECT);
    gui::AddGadgetColumn(list, 1, "Bezeichnung", 130);
    gui::AddGadgetColumn(list, 2, "Platzhalter", 160);
    gui::AddGadgetColumn(list, 3, "Wert", 80);
    gui::SetColumnAlign(list, 3, 2);
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(window);
    ReloadCounterList();
    // Read once at opening; the menu items follow this value while the window is open, and
    // SetZaehlerZuordnung checks the right again before it writes.
    const bool mayChange = MayChangeCounters(0);
    {
        gui::RunModalWindow(window, [&](int event) {
            if (event == gui::EVENT_MENU) {
                // The menu event does not name the counter, so it is taken from the row selected
                // at that moment.
                const int zaehlerID = SelectedCounterID();
                RunPopupAction(ZaehlerZuordnungPopup(), gui::EventMenu(), zaehlerID, zaehlerID > 0);
                return true;
            }
            if (event != gui::EVENT_GADGET || gui::EventGadget() != list) return true;
            if (gui::EventType() == gui::ET_LEFT_DOUBLE_CLICK) {
                // With no row selected this passes 0 and so opens the dialog for a new counter.
                // EditZaehler has already reloaded gZaehlerList if something changed, so filling
                // the gadget is enough afterwards.
                EditZaehler(SelectedCounterID());
                FillZaehlerList(list);
            } else if (gui::EventType() == gui::ET_RIGHT_CLICK && SelectedCounterID() > 0) {
                // Separators are skipped, as only entries of kind ITEM are to be switched. This
                // runs before the menu is displayed, so it opens in the right state.
                for (const PopupAction& action : ZaehlerZuordnungPopup().actions)
                    if (action.kind == PopupAction::ITEM) gui::DisableMenuItem(POPUP_ZAEHLER_ZUORDNUNG, action.item, !mayChange);
                gui::DisplayPopupMenu(POPUP_ZAEHLER_ZUORDNUNG, window);
            }
            return true;
        }, gui::MODAL_GADGETS | gui::MODAL_OTHER_EVENTS);
    }
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    return 0;
}
