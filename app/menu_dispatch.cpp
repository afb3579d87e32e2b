/*
 * Turns a menu event of the main window into an operation call. DispatchMainMenuEvent searches the
 * popup tables in kMainPopups for the item, reads the record ID from the selected row of that
 * popup's list and runs the handler HandlerOf finds: the table's own, the mark handler or one
 * bound in kBindings. The handlers call out through gDispatch, and several reload and redraw their
 * view when the operation returns 1. Letter handlers first gather presets from the row.
 * PopupBindingFaults uses the same handler lookup without running anything, so its answer matches
 * what a real event would find.
 */
#include "app/menu_dispatch.h"

#include <iterator>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "activities/popups.h"
#include "addresses/addresses.h"
#include "addresses/popups.h"
#include "addresses/projects.h"
#include "app/app_operations.h"
#include "app/gadget_dispatch.h"
#include "app/popup_menus.h"
#include "archive/archive.h"
#include "archive/popups.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/popup_table.h"
#include "invoicing/invoicing.h"
#include "invoicing/popups.h"
#include "letters/letters.h"
#include "mail/mail.h"
#include "mail/popups.h"
#include "platform/gui/gui.h"
#include "windows/windows.h"

namespace {

// The state is a row index counted from 0, so the first row counts as selected and a negative
// state means that no row is.
bool HasSelectedRow(int list) { return gui::GetGadgetState(list) >= 0; }

// ---------------------------------------------------------------- letters

// A letter from a popup starts with just the records of its row: nothing of a letter prepared
// earlier is preselected.
void AskTemplateAndWrite(const LetterPresets& presets) {
    // The choice runs first, as an argument of the call. Its result is not tested here, so
    // WriteLetterWithPresets also receives whatever a cancelled choice yields.
    gDispatch.WriteLetterWithPresets(gDispatch.ChooseVorlage(), presets);
}

// The invoice list mixes two kinds of rows and tells them apart by sign: a positive value is a
// rechnungID, a negative one is a mahnungID negated. So 42 looks up invoice 42, while -7 loads
// reminder 7 and also takes the invoice it belongs to.
void LetterForRechnungRow(int64_t itemData) {
    // Zero is neither kind, so no template is asked for.
    if (itemData == 0) return;
    LetterPresets presets;
    if (itemData > 0) {
        presets.rechnungID = itemData;
        // When the lookup finds nothing, the letter still goes ahead with the rechnungID alone;
        // address and project keep their defaults.
        if (const RechnungData* rechnung = gDispatch.FindRechnung(itemData)) {
            presets.adresseID = rechnung->adrID;
            presets.projektID = rechnung->projID;
        }
    } else {
        presets.mahnungID = -itemData;
        // The loaded reminder is owned here and freed at the end of this block, so its IDs are
        // copied into the presets. A null result or an ID of 0 counts as not found and leaves just
        // mahnungID set.
        const std::unique_ptr<MahnungData> mahnung = gDispatch.LoadMahnung(-itemData);
        if (mahnung && mahnung->ID != 0) {
            presets.adresseID = mahnung->adrID;
            presets.projektID = mahnung->projID;
            presets.rechnungID = mahnung->reID;
        }
    }
    AskTemplateAndWrite(presets);
}

// ---------------------------------------------------------------- refreshes

void ReloadRechnungList() {
    gDispatch.LoadRechnungList();
    gDispatch.FillRechnungList();
}

// Month and week view share the second branch: the appointments are loaded before the calendar
// gadget is drawn from them. The list view has its own call and leaves that gadget alone.
void RefreshTerminView() {
    if (gCalendarView == CALENDAR_VIEW_LIST) {
        gDispatch.ShowTerminListView();
    } else {
        gDispatch.LoadTermine(-1);
        gDispatch.DrawTerminMonth(GAD_CALENDAR);
    }
}

// Serves month and week; the list view is entered through ShowTerminListView instead.
void ShowCalendarView(int view) {
    // The old view must be tested before gCalendarView is overwritten below. The gadgets are
    // swapped just when leaving the list; between month and week the calendar gadget is already
    // showing.
    if (gCalendarView == CALENDAR_VIEW_LIST) {
        gui::HideGadget(GAD_TERMIN_LIST, true);
        gui::HideGadget(GAD_CALENDAR, false);
        gui::DisableGadget(GAD_CALENDAR, false);
    }
    // DrawTerminMonth gets no view argument, so the new view has to be stored before the drawing.
    gCalendarView = view;
    gDispatch.DrawTerminMonth(GAD_CALENDAR);
}

// ---------------------------------------------------------------- marks

void MarkSelectedAdresse(int64_t markID) {
    gDispatch.MarkAdresse(SelectedRowID(GAD_ADRESSE_LIST), markID);
    gDispatch.FillAdressList();
}

// ---------------------------------------------------------------- handlers

// The handlers of the main window's popups, whose tables (the layers' below) leave them to the main
// window. Each gets the item data of its list's selected row; an item that acts on a row says so in
// its table, which greys it and keeps it from running while no row is selected.

void EditAdresseRow(int64_t row, int64_t) { gDispatch.EditAdresse(row); }
void DeleteAdresseRow(int64_t row, int64_t) { gDispatch.DeleteAdresse(row); }
void PinAdresseRow(int64_t row, int64_t) { gDispatch.Dashboard_PinAdresse(row); }
// Just the address is set; the other presets keep their defaults.
void LetterForAdresseRow(int64_t row, int64_t) { AskTemplateAndWrite(LetterPresets{.adresseID = row}); }
// A task ID of 0 with the address in second place starts a new task for that address.
// EditAufgabeRow passes its row in first place instead, which opens an existing task.
void AufgabeForAdresseRow(int64_t row, int64_t) { gDispatch.EditAufgabe(0, row, 0); }
// The second argument is the data of the menu item, here the mark's ID. The row is ignored because
// MarkSelectedAdresse reads it again.
void MarkAdresseRow(int64_t, int64_t markID) { MarkSelectedAdresse(markID); }

void EditProjektRow(int64_t row, int64_t) { gDispatch.EditProjekt(row); }
void PinProjektRow(int64_t row, int64_t) { gDispatch.Dashboard_PinProjekt(row); }
void DeleteProjektRow(int64_t row, int64_t) { gDispatch.DeleteProjekt(row); }
void LetterForProjektRow(int64_t row, int64_t) { AskTemplateAndWrite(LetterPresets{.projektID = row}); }

// The view is redrawn when the editor returns 1; any other result leaves it as it is.
void NewTermin(int64_t, int64_t) {
    if (gDispatch.EditTermin(0, 0, gTerminList) == 1) RefreshTerminView();
}

void EditAufgabeRow(int64_t row, int64_t) { gDispatch.EditAufgabe(row, 0, 0); }
void PinAufgabeRow(int64_t row, int64_t) { gDispatch.Dashboard_PinAufgabe(row); }
// A result other than 1, such as from a declined deletion, skips the reload. The list is loaded
// before it is filled, otherwise the gadget would show the old tasks again.
void DeleteAufgabeRow(int64_t row, int64_t) {
    if (gDispatch.DeleteAufgabe(row) == 1) {
        gDispatch.LoadAufgaben();
        gDispatch.FillAufgabenList();
    }
}

// Follows the sign rule of LetterForRechnungRow: 42 opens invoice 42, -7 opens reminder 7 as the
// third argument of EditMahnung. The reload here belongs to the reminder branch alone; 0 opens
// nothing.
void EditRechnungRow(int64_t row, int64_t) {
    if (row > 0) gDispatch.EditRechnung(row, 0, 0);
    else if (row < 0 && gDispatch.EditMahnung(0, 0, -row) == 1) ReloadRechnungList();
}
// The result of the deletion is not tested, so the list is reloaded in every case.
void DeleteRechnungRow(int64_t row, int64_t) {
    gDispatch.DeleteRechnung(row);
    ReloadRechnungList();
}
// A new reminder needs an invoice row and a chosen level above 0; rows that are reminders
// themselves are negative and end here. The last argument of 0 stands where EditRechnungRow passes
// an existing reminder's ID.
void DunRechnungRow(int64_t row, int64_t) {
    const int64_t level = gDispatch.ChooseMahnstufe(0);
    if (row > 0 && level > 0 && gDispatch.EditMahnung(row, level, 0) == 1) ReloadRechnungList();
}

void EditEingangsrechnungRow(int64_t row, int64_t) { gDispatch.EditEingangsrechnung(row); }
// DeleteEingangsrechnung takes what FindEingangsrechnung returns, not the bare ID, so the row is
// looked up first.
void DeleteEingangsrechnungRow(int64_t row, int64_t) {
    if (gDispatch.DeleteEingangsrechnung(gDispatch.FindEingangsrechnung(row)) == 1) {
        gDispatch.LoadEingangsrechnungen(nullptr);
        gDispatch.FillEingangsrechnungList(GAD_EINGANGSRECHNUNG_LIST, gEingangsrechnungList);
    }
}

void EditAngebotRow(int64_t row, int64_t) { gDispatch.EditAngebot(row); }
void PinAngebotRow(int64_t row, int64_t) { gDispatch.Dashboard_PinAngebot(row); }
void DeleteAngebotRow(int64_t row, int64_t) {
    if (gDispatch.DeleteAngebot(row) == 1) {
        gDispatch.LoadAngebotList();
        gDispatch.FillAngebotList(GAD_ANGEBOT_LIST);
    }
}
// The offer is looked up because the letter needs its address and project as well as its ID. If it
// is not found, nothing is opened.
void LetterForAngebot(int64_t row, int64_t) {
    if (const AngebotData* found = gDispatch.FindAngebot(row)) gDispatch.CreateAngebotSchreiben(found->ID, found->adrID, found->projID);
}

// After a change of the archive's folders or of one of its documents.
void RefreshFolders() {
    gDispatch.LoadDokumentZweigList();
    gDispatch.RefreshDokumentView(0);
}
// Used after an edit of a document or its access: the folder selection is applied again before the
// view is refreshed, and the folders themselves are not reloaded.
void RefreshSelection() {
    gDispatch.ApplyDokumentTreeSelection();
    gDispatch.RefreshDokumentView(1);
}
void RenameZweig(int64_t, int64_t) {
    if (gDispatch.RenameDokumentZweig() == 1) RefreshFolders();
}
void DeleteZweig(int64_t, int64_t) {
    if (gDispatch.DeleteDokumentZweig() == 1) RefreshFolders();
}
void EditDokumentRow(int64_t row, int64_t) {
    if (gDispatch.EditDokument(row) == 1) RefreshSelection();
}
void EditDokumentZugriffRow(int64_t row, int64_t) {
    if (gDispatch.EditDokumentZugriff(row) == 1) RefreshSelection();
}
// The order matters: the documents are loaded anew, the tree's selection is applied to them, and
// then the view is refreshed, so that the deleted document does not stay visible.
void DeleteDokumentRow(int64_t row, int64_t) {
    if (gDispatch.DeleteDokument(row) == 1) {
        gDispatch.LoadDokumentList(0, 0, 0);
        gDispatch.ApplyDokumentTreeSelection();
        gDispatch.RefreshDokumentView(0);
    }
}

void OpenDokumentRow(int64_t row, int64_t) { gDispatch.OpenDokument(row); }
void SaveDokumentRow(int64_t row, int64_t) { gDispatch.SaveDokumentCopyAs(row); }
void MailDokumentRow(int64_t row, int64_t) { gDispatch.ComposeMailWithDokument(row); }
// The document's ID changes its place with its kind: document 15 gives (0, 15) when it is a
// template already and (15, 0) when it is not.
void VorlageForDokumentRow(int64_t row, int64_t) {
    if (gDispatch.IsVorlage(row, 1)) gDispatch.OpenVorlagenWindow(0, row);
    else gDispatch.OpenVorlagenWindow(row, 0);
}
void LetterFromDokumentRow(int64_t row, int64_t) { gDispatch.OpenVorlageSchreiben(row); }
void PinDokumentRow(int64_t row, int64_t) { gDispatch.Dashboard_PinDokument(row); }
// A document that is no template is passed over without a message; the confirmation appears just
// after a pin call was made.
void PinVorlageRow(int64_t row, int64_t) {
    if (gDispatch.IsVorlage(row, 0) == 1) {
        gDispatch.Dashboard_PinVorlage(row);
        gui::MessageRequester("Erfolgreich", "Die Vorlage ist nun direkt auf dem Dashboard verfügbar.",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
    }
}
// A result of 0 or below counts as no new PDF and leaves the list untouched; a positive one
// reloads it so that the new document can appear.
void PdfOfDokumentRow(int64_t row, int64_t) {
    if (gDispatch.ConvertDokumentToPdf(row, 1) > 0) {
        gDispatch.LoadDokumentList(0, 0, 0);
        gDispatch.RefreshDokumentView(0);
    }
}

// Each entry names its table by function, so the table is fetched at lookup and not while this
// array is initialised. Entries for new records pass 0 as the ID. An item that has a handler in
// its own table needs no entry, since HandlerOf prefers that one.
const PopupBinding kBindings[] = {
    {ModuleBarPopup, MENU_MODULE_BAR_BEARBEITEN, [](int64_t, int64_t) { gDispatch.EditToolbarEntries(GAD_MODULE_BAR); }},
    {DashboardPopup, MENU_DASHBOARD_MODUL_HINZU, [](int64_t, int64_t) { gDispatch.Dashboard_ChooseModule(); }},
    {DashboardPopup, MENU_DASHBOARD_MODUL_ENTFERNEN, [](int64_t, int64_t) { gDispatch.Dashboard_RemoveModule(gDashboardMenuItem); }},

    {AdressListPopup, MENU_ADRESSE_NEU, [](int64_t, int64_t) { gDispatch.EditAdresse(0); }},
    {AdressListPopup, MENU_ADRESSE_BEARBEITEN, EditAdresseRow},
    {AdressListPopup, MENU_ADRESSE_SCHREIBEN, LetterForAdresseRow},
    {AdressListPopup, MENU_ADRESSE_AUFGABE, AufgabeForAdresseRow},
    {AdressListPopup, MENU_ADRESSE_DASHBOARD, PinAdresseRow},
    {AdressListPopup, MENU_MARKIERUNG_ENTFERNEN, MarkAdresseRow},   // its data: mark 0
    {AdressListPopup, MENU_ADRESSE_LOESCHEN, DeleteAdresseRow},

    {ProjektListPopup, MENU_PROJEKT_NEU, [](int64_t, int64_t) { gDispatch.EditProjekt(0); }},
    {ProjektListPopup, MENU_PROJEKT_BEARBEITEN, EditProjektRow},
    {ProjektListPopup, MENU_PROJEKT_DASHBOARD, PinProjektRow},
    {ProjektListPopup, MENU_PROJEKT_SCHREIBEN, LetterForProjektRow},
    {ProjektListPopup, MENU_PROJEKT_LOESCHEN, DeleteProjektRow},

    {TerminePopup, MENU_TERMIN_NEU, NewTermin},
    {TerminePopup, MENU_ANSICHT_MONAT, [](int64_t, int64_t) { ShowCalendarView(CALENDAR_VIEW_MONTH); }},
    {TerminePopup, MENU_ANSICHT_WOCHE, [](int64_t, int64_t) { ShowCalendarView(CALENDAR_VIEW_WEEK); }},
    {TerminePopup, MENU_ANSICHT_LISTE, [](int64_t, int64_t) { gDispatch.ShowTerminListView(); }},

    {AufgabeListPopup, MENU_AUFGABE_NEU, [](int64_t, int64_t) { gDispatch.EditAufgabe(0, 0, 0); }},
    {AufgabeListPopup, MENU_AUFGABE_BEARBEITEN, EditAufgabeRow},
    {AufgabeListPopup, MENU_AUFGABE_DASHBOARD, PinAufgabeRow},
    {AufgabeListPopup, MENU_AUFGABE_LOESCHEN, DeleteAufgabeRow},

    {WareListPopup, MENU_WARE_NEU, [](int64_t, int64_t) { gDispatch.EditWare(0); }},
    {WareListPopup, MENU_WARE_BEARBEITEN, [](int64_t row, int64_t) { gDispatch.EditWare(row); }},
    {WareListPopup, MENU_WARE_LOESCHEN, [](int64_t row, int64_t) { gDispatch.DeleteWare(row); }},

    {RechnungListPopup, MENU_RECHNUNG_NEU, [](int64_t, int64_t) { gDispatch.EditRechnung(0, 0, 0); }},
    {RechnungListPopup, MENU_RECHNUNG_BEARBEITEN, EditRechnungRow},
    {RechnungListPopup, MENU_RECHNUNG_SCHREIBEN, [](int64_t row, int64_t) { LetterForRechnungRow(row); }},
    {RechnungListPopup, MENU_RECHNUNG_MAHNEN, DunRechnungRow},
    {RechnungListPopup, MENU_MAHNSTUFEN_VERWALTEN, [](int64_t, int64_t) { gDispatch.OpenMahnstufenWindow(); }},
    {RechnungListPopup, MENU_RECHNUNG_LOESCHEN, DeleteRechnungRow},

    {EingangsrechnungListPopup, MENU_EINGANGSRECHNUNG_NEU, [](int64_t, int64_t) { gDispatch.EditEingangsrechnung(0); }},
    {EingangsrechnungListPopup, MENU_EINGANGSRECHNUNG_BEARBEITEN, EditEingangsrechnungRow},
    {EingangsrechnungListPopup, MENU_EINGANGSRECHNUNG_LOESCHEN, DeleteEingangsrechnungRow},

    {AngebotListPopup, MENU_ANGEBOT_NEU, [](int64_t, int64_t) { gDispatch.EditAngebot(0); }},
    {AngebotListPopup, MENU_ANGEBOT_BEARBEITEN, EditAngebotRow},
    {AngebotListPopup, MENU_ANGEBOT_SCHREIBEN, LetterForAngebot},
    {AngebotListPopup, MENU_ANGEBOT_DASHBOARD, PinAngebotRow},
    {AngebotListPopup, MENU_ANGEBOT_LOESCHEN, DeleteAngebotRow},

    {DmsTreePopup, MENU_DMS_ZWEIG_NEU, [](int64_t, int64_t) { gDispatch.NewDokumentZweig(); }},
    {DmsTreePopup, MENU_DMS_ZWEIG_BEARBEITEN, RenameZweig},
    {DmsTreePopup, MENU_DMS_ZWEIG_LOESCHEN, DeleteZweig},

    {DmsListPopup, MENU_DMS_OEFFNEN, OpenDokumentRow},
    {DmsListPopup, MENU_DMS_SPEICHERN_UNTER, SaveDokumentRow},
    {DmsListPopup, MENU_DMS_MAIL, MailDokumentRow},
    {DmsListPopup, MENU_DMS_DASHBOARD, PinDokumentRow},
    {DmsListPopup, MENU_DMS_VORLAGE, VorlageForDokumentRow},
    {DmsListPopup, MENU_DMS_SCHREIBEN, LetterFromDokumentRow},
    {DmsListPopup, MENU_DMS_VORLAGE_DASHBOARD, PinVorlageRow},
    {DmsListPopup, MENU_DMS_BEARBEITEN, EditDokumentRow},
    {DmsListPopup, MENU_DMS_ZUGRIFF, EditDokumentZugriffRow},
    {DmsListPopup, MENU_DMS_PDF, PdfOfDokumentRow},
    {DmsListPopup, MENU_DMS_LOESCHEN, DeleteDokumentRow},
};

// The main window's popups whose handlers are here, with the list whose selected row they act on
// (0: none).
struct MainPopup {
    const PopupTable& (*table)();
    int list;
};
// A popup bound in kBindings needs an entry here too, or DispatchMainMenuEvent never searches its
// table and its items do nothing. PopupBindingFaults does not check this list. The first table
// that contains the item wins, so item numbers must not repeat across these tables.
const MainPopup kMainPopups[] = {
    {ModuleBarPopup, 0},
    {DashboardPopup, 0},
    {AdressListPopup, GAD_ADRESSE_LIST},
    {ProjektListPopup, GAD_PROJEKT_LIST},
    {TerminePopup, 0},
    {AufgabeListPopup, GAD_AUFGABE_LIST},
    {WareListPopup, GAD_WARE_LIST},
    {RechnungListPopup, GAD_RECHNUNG_LIST},
    {EingangsrechnungListPopup, GAD_EINGANGSRECHNUNG_LIST},
    {AngebotListPopup, GAD_ANGEBOT_LIST},
    {DmsTreePopup, 0},
    {DmsListPopup, GAD_DMS_LIST},
};

// The handler of an item of one of the main window's popups: its table's own, else the one bound
// here.
PopupHandler HandlerOf(const PopupTable& table, const PopupAction& action, const std::vector<PopupBinding>& bindings) {
    // A handler in the table wins over the mark rule and over any binding.
    if (action.handler) return action.handler;
    // The mark items change with the mark types: each carries its mark's ID as its data.
    if (&table == &AdressListPopup() && action.data != 0) return MarkAdresseRow;
    // Tables are compared by address, so each table function must return the same object on every
    // call. For two bindings of one item the first one counts.
    for (const PopupBinding& binding : bindings)
        if (&binding.table() == &table && binding.item == action.item) return binding.handler;
    // An empty result means that the item is unbound; PopupBindingFaults reports it by exactly
    // this test.
    return nullptr;
}

}  // namespace

const std::vector<PopupBinding>& MainPopupBindings() {
    // Copied from kBindings on the first call and kept for the life of the program, so the
    // returned reference stays valid.
    static const std::vector<PopupBinding> bindings(std::begin(kBindings), std::end(kBindings));
    return bindings;
}

// Checks both directions: items without a handler come first in the result, then bindings without
// an item. Tables and bindings are parameters, so any set can be checked, not just the main
// window's.
std::vector<std::string> PopupBindingFaults(const std::vector<const PopupTable*>& tables,
                                            const std::vector<PopupBinding>& bindings) {
    std::vector<std::string> names;
    // Entries of another kind than ITEM are skipped, as they have nothing to run. Mark items pass
    // without a binding, because HandlerOf answers for them.
    for (const PopupTable* table : tables)
        for (const PopupAction& action : table->actions)
            if (action.kind == PopupAction::ITEM && !HandlerOf(*table, action, bindings))
                names.push_back(PopupItemName(*table, action));
    // A binding left behind by a removed item would hide that its handler is no longer reachable.
    for (const PopupBinding& binding : bindings)
        if (!FindPopupAction(binding.table(), binding.item))
            names.push_back("popup " + std::to_string(binding.table().popup) + " item " + std::to_string(binding.item) +
                            " (gebunden, aber nicht im Menü)");
    // An empty list means that tables and bindings agree.
    return names;
}

std::vector<std::string> PopupItemsWithoutHandler() { return PopupBindingFaults(AllPopupTables(), MainPopupBindings()); }

// Returns 1 when the item belongs to a popup handled here, even if a missing row kept it from
// running, and 0 when another loop has to take it.
int DispatchMainMenuEvent() {
    const int item = gui::EventMenu();
    for (const MainPopup& popup : kMainPopups) {
        const PopupTable& table = popup.table();
        if (const PopupAction* action = FindPopupAction(table, item)) {
            // Greyed without a row: a selection lost while the popup was open runs nothing either.
            const bool hasRow = popup.list == 0 || HasSelectedRow(popup.list);
            // The row's ID is read now, not when the popup opened. Popups without a list pass 0,
            // and items that need no row run whether or not one is selected.
            if (!action->needsRow || hasRow)
                CallPopupHandler(table, *action, HandlerOf(table, *action, MainPopupBindings()),
                                 popup.list != 0 ? SelectedRowID(popup.list) : 0);
            return 1;
        }
    }
    // The mail popups are not in kMainPopups because their items also need the chosen account. The
    // item number is handed on whole, and RunMailPopupItem picks the action; no row check is made
    // here.
    if (FindPopupAction(MailListPopup(), item) || FindPopupAction(MailAttachmentsPopup(), item)) {
        gDispatch.RunMailPopupItem(item, ChosenMailAccount(), SelectedRowID(GAD_MAIL_LIST));
        return 1;
    }
    // An item of an edit window's or dialog's popup: that window's own loop takes it.
    return 0;
}
