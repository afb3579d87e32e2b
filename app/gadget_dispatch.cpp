/*
 * Turns each gadget event of the main window into one operation of another subsystem, called
 * through gDispatch. An event is offered in turn to the module bar, the double-click and
 * right-click handlers of the lists, and last to the gadgets of the pages; a handler that returns
 * true ends the search, even if it chose to do nothing. Records are named by the item data of the
 * selected row. On the invoice page gRechnungListMode decides which of two lists is reloaded, so
 * it has to be set before the reload.
 */
#include "app/gadget_dispatch.h"

#include <algorithm>
#include <cctype>

#include "activities/activities.h"
#include "activities/dashboard.h"
#include "activities/popups.h"
#include "addresses/addresses.h"
#include "addresses/popups.h"
#include "addresses/projects.h"
#include "app/app_operations.h"
#include "app/globals.h"
#include "app/page_switching.h"
#include "app/popup_menus.h"
#include "archive/archive.h"
#include "core/core.h"
#include "core/helpers.h"
#include "core/int_date.h"
#include "core/numbers/main_window.h"
#include "core/numbers/menus.h"
#include "core/numbers/windows.h"
#include "core/popup_table.h"
#include "core/settings.h"
#include "invoicing/invoicing.h"
#include "invoicing/popups.h"
#include "letters/letters.h"
#include "mail/mail.h"
#include "mail/popups.h"
#include "platform/gui/gui.h"
#include "users/settings_windows.h"
#include "widgets/canvas_checkbox.h"
#include "windows/windows.h"

namespace {



// Needed beside SelectedRowID, which gives 0 both for no row and for a row whose item data is 0.
bool HasSelectedRow(int list) { return gui::GetGadgetState(list) >= 0; }

std::string Lower(std::string text) {
    // The parameter is unsigned because std::tolower is undefined for negative values, which the
    // bytes of an umlaut can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    return text;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The length is checked first, since the subtraction would wrap around for a text shorter than
    // the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Enables the items tied to a row when one is selected, disables them otherwise, and shows the popup.
void ShowListPopup(int list, const PopupTable& popup) {
    EnablePopupActions(popup, HasSelectedRow(list));
    gui::DisplayPopupMenu(popup.popup, WIN_MAIN);
}

// ---------------------------------------------------------------- module bar

struct BarEntry {
    int entry;
    int page;
};
// Maps a bar entry to the page it shows. An entry missing here falls through to the plugins; one
// that needs fresh data on showing also needs a case in HandleModuleBar.
constexpr BarEntry kBarEntries[] = {
    {BAR_DASHBOARD, GAD_DASHBOARD},        {BAR_ADRESSEN, GAD_PAGE_ADRESSEN},
    {BAR_PROJEKTE, GAD_PAGE_PROJEKTE},     {BAR_TERMINE, GAD_PAGE_TERMINE},
    {BAR_AUFGABEN, GAD_PAGE_AUFGABEN},     {BAR_WAREN, GAD_PAGE_WAREN},
    {BAR_RECHNUNGEN, GAD_PAGE_RECHNUNGEN}, {BAR_ARCHIV, GAD_PAGE_DMS},
    {BAR_ANGEBOTE, GAD_PAGE_ANGEBOTE},     {BAR_EINSTELLUNGEN, GAD_PAGE_EINSTELLUNGEN},
    {BAR_HILFE, GAD_PAGE_HILFE},           {BAR_MAILS, GAD_PAGE_MAIL},
};

// Events of the bar itself are all consumed, though only a right click does something. A built-in
// entry shows its page first and then refreshes the content of the pages listed in the switch; the
// others appear as they were last filled.
bool HandleModuleBar(int gadget, int type) {
    if (gadget == GAD_MODULE_BAR) {
        if (type == gui::ET_RIGHT_CLICK) gui::DisplayPopupMenu(POPUP_MODULE_BAR, WIN_MAIN);
        return true;
    }
    for (const BarEntry& bar : kBarEntries) {
        if (bar.entry != gadget) continue;
        gDispatch.ShowPage(bar.page);
        switch (bar.entry) {
        case BAR_DASHBOARD: gDispatch.Dashboard_Redraw(0); break;
        case BAR_TERMINE: gDispatch.DrawTerminMonth(GAD_CALENDAR); break;
        case BAR_ARCHIV:
            gDispatch.LoadDokumentList(0, 0, 0);
            gDispatch.RefreshDokumentView(0);
            break;
        case BAR_ANGEBOTE:
            gDispatch.LoadAngebotList();
            gDispatch.FillAngebotList(GAD_ANGEBOT_LIST);
            break;
        default: break;
        }
        return true;
    }
    // Plugin entries react to a left click alone. Other events return false and go on to the list
    // and page handlers.
    if (type != gui::ET_LEFT_CLICK) return false;
    for (PluginData& plugin : gPluginList) {
        // A plugin without a positive bar position is passed over, even if its entry ID matches.
        // Its showProcedure is optional and runs after its page is on view.
        if (plugin.barPosition <= 0 || plugin.barEntryId != gadget) continue;
        gDispatch.ShowPage(plugin.pageContainer);
        if (plugin.showProcedure) plugin.showProcedure();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- lists

void ReloadRechnungList() {
    // Loading comes before filling, because the list gadget is filled from what was loaded.
    gDispatch.LoadRechnungList();
    gDispatch.FillRechnungList();
}

void ReloadEingangsrechnungList() {
    gDispatch.LoadEingangsrechnungen(nullptr);
    gDispatch.FillEingangsrechnungList(GAD_EINGANGSRECHNUNG_LIST, gEingangsrechnungList);
}

// The sign of the item data tells two kinds of row apart: 12 opens EditRechnung with 12, while -7
// opens EditMahnung with 7. The list is reloaded here only when EditMahnung returns 1.
void OpenRechnungRow(int64_t itemData) {
    if (itemData > 0) {
        gDispatch.EditRechnung(itemData, 0, 0);
    } else if (itemData < 0) {
        if (gDispatch.EditMahnung(0, 0, -itemData) == 1) ReloadRechnungList();
    }
}

bool HandleListDoubleClick(int gadget) {
    // Read for the lists alone: a canvas double-clicked (the calendar, the dashboard) has no rows.
    const auto id = [gadget] { return SelectedRowID(gadget); };
    // Most lists pass the ID on even when no row is selected, and the edit call then gets 0. The
    // document and help lists insist on a row.
    switch (gadget) {
    case GAD_ADRESSE_LIST: gDispatch.EditAdresse(id()); return true;
    case GAD_PROJEKT_LIST: gDispatch.EditProjekt(id()); return true;
    case GAD_TERMIN_LIST:
        // In the other calendar views the double click is still consumed, but nothing is opened.
        if (gCalendarView == CALENDAR_VIEW_LIST && gDispatch.EditTermin(id(), 0, gTerminList) == 1) gDispatch.ShowTerminListView();
        return true;
    case GAD_AUFGABE_LIST: gDispatch.EditAufgabe(id(), 0, 0); return true;
    case GAD_WARE_LIST: gDispatch.EditWare(id()); return true;
    case GAD_RECHNUNG_LIST:
        // An empty spot and a group row both give the ID 0, so the selection has to be asked
        // first: only the empty spot calls EditRechnung with 0.
        if (!HasSelectedRow(gadget)) gDispatch.EditRechnung(0, 0, 0);
        else OpenRechnungRow(id());   // a group row (0) opens nothing
        return true;
    case GAD_EINGANGSRECHNUNG_LIST: gDispatch.EditEingangsrechnung(id()); return true;
    case GAD_ANGEBOT_LIST: gDispatch.EditAngebot(id()); return true;
    case GAD_DMS_LIST:
        if (HasSelectedRow(gadget)) gDispatch.OpenDokument(id());
        return true;
    case GAD_HELP_LIST:
        // The help list passes the row number, not the row's item data.
        if (HasSelectedRow(gadget)) gDispatch.Help_OpenEntry((int)gui::GetGadgetState(gadget));
        return true;
    default: return false;
    }
}

void ShowDokumentPopup() {
    if (!HasSelectedRow(GAD_DMS_LIST)) return;
    // If the document is not found, the menu items keep the state of the last popup and the menu
    // is shown all the same.
    if (const DokumentData* doc = gDispatch.FindDokument(SelectedRowID(GAD_DMS_LIST))) {
        const std::string name = Lower(doc->datei_name);
        // Both endings have to be tested: the last four characters of "brief.docx" are "docx",
        // which is not ".doc". The name is in lower case by now, so "BRIEF.DOCX" counts too.
        const bool word = EndsWith(name, ".doc") || EndsWith(name, ".docx");
        // Set on each opening, in both directions, because the menu keeps its item states from one
        // popup to the next.
        for (int item : {MENU_DMS_PDF, MENU_DMS_VORLAGE, MENU_DMS_SCHREIBEN, MENU_DMS_VORLAGE_DASHBOARD})
            gui::DisableMenuItem(POPUP_DMS_LIST, item, !word);
    }
    gui::DisplayPopupMenu(POPUP_DMS_LIST, WIN_MAIN);
}

// True means the gadget is one of the lists here, not that a menu came up: without a row the
// document and mail lists show none, and the appointment list has one only in its list view.
bool HandleListRightClick(int gadget) {
    switch (gadget) {
    case GAD_ADRESSE_LIST:
        ShowListPopup(gadget, AdressListPopup());
        return true;
    case GAD_PROJEKT_LIST:
        ShowListPopup(gadget, ProjektListPopup());
        return true;
    case GAD_TERMIN_LIST:
        if (gCalendarView == CALENDAR_VIEW_LIST) gui::DisplayPopupMenu(POPUP_TERMINE, WIN_MAIN);
        return true;
    case GAD_AUFGABE_LIST:
        ShowListPopup(gadget, AufgabeListPopup());
        return true;
    case GAD_WARE_LIST:
        ShowListPopup(gadget, WareListPopup());
        return true;
    case GAD_RECHNUNG_LIST:
        ShowListPopup(gadget, RechnungListPopup());
        return true;
    case GAD_EINGANGSRECHNUNG_LIST:
        ShowListPopup(gadget, EingangsrechnungListPopup());
        return true;
    case GAD_ANGEBOT_LIST:
        ShowListPopup(gadget, AngebotListPopup());
        return true;
    case GAD_DMS_LIST: ShowDokumentPopup(); return true;
    case GAD_MAIL_LIST:
        if (HasSelectedRow(gadget)) gui::DisplayPopupMenu(POPUP_MAIL_LIST, WIN_MAIN);
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- invoice page

void ApplyRechnungMode() {
    // Only the one checkbox is read, so the caller must have set the pair to opposite states
    // before. The mode is stored before the reload and before ToggleRechnungLists.
    if (CanvasCheckbox_GetState(GAD_RECHNUNG_AUSGANG) == 1) {
        gRechnungListMode = 0;
        ReloadRechnungList();
    } else {
        gRechnungListMode = 1;
        ReloadEingangsrechnungList();
    }
    gDispatch.ToggleRechnungLists();
}

void OnPeriodChange() {
    const int64_t chosen = gui::GetGadgetState(GAD_RECHNUNG_PERIOD);
    // Item data -1 marks the entry with the range of the user's own. The check for a chosen row
    // comes first, as -1 is no valid row to ask for item data.
    if (chosen >= 0 && gui::GetGadgetItemData(GAD_RECHNUNG_PERIOD, (int)chosen) == -1) {
        gDispatch.SelectPeriodDialog(gPeriodFrom, gPeriodTo);
        // The entry's text is rebuilt from the two dates after the dialog, so the closed list
        // shows the range in force. The list is then reloaded whichever entry was chosen.
        gui::SetGadgetItemText(GAD_RECHNUNG_PERIOD, (int)chosen,
                               "Benutzerdefiniert [" + mIntDate_ToText(gPeriodFrom) + "-" +
                                   mIntDate_ToText(gPeriodTo) + "]");
    }
    if (gRechnungListMode == 0) ReloadRechnungList();
    else ReloadEingangsrechnungList();
}

// ---------------------------------------------------------------- mail page

void ShowAttachmentPopup() {
    const int64_t accountID = ChosenMailAccount();
    const MailAccountData* account = gDispatch.FindMailAccount(accountID);
    if (!account) return;
    const int64_t uid = SelectedRowID(GAD_MAIL_LIST);
    for (const MailData& mail : account->mails) {
        // The UID is compared together with the account, and the first match ends the search, with
        // or without a menu.
        if (mail.accountID != accountID || mail.UID != uid) continue;
        if (mail.numAttachements < 1 || mail.attachements.empty()) return;
        std::vector<AttachmentMenuItem> items;
        for (const MailAttachementData& attachment : mail.attachements) {
            // The extension starts after the last dot: "scan.tar.gz" gives "gz". A name without a
            // dot gives an empty extension and still gets its menu item.
            const size_t dot = attachment.name.rfind('.');
            const std::string extension = dot == std::string::npos ? "" : attachment.name.substr(dot + 1);
            items.push_back({attachment.name, gDispatch.GetExtensionImage(extension)});
        }
        if (BuildMailAttachmentsPopupMenu(items)) gui::DisplayPopupMenu(POPUP_MAIL_ATTACHMENTS, gui::GetActiveWindow());
        return;
    }
}

// The borders belong to the area: (300, 20) and (460, 40) are hits, (461, 40) is not. If the
// attachment mark in the mail header is moved, these numbers must follow.
bool InAttachmentArea(int x, int y) { return x >= 300 && x <= 460 && y >= 20 && y <= 40; }

// ---------------------------------------------------------------- settings page

bool HandleSettingsPage(int gadget) {
    // Does not look at the event type; HandlePageGadget calls it for left clicks only. A new
    // button on the settings page needs a case here and nothing in the dispatcher.
    switch (gadget) {
    case GAD_BTN_EINSTELLUNGEN: gDispatch.ShowSettingsDialog(); return true;
    case GAD_BTN_ADRESS_TYPEN: gDispatch.ShowAdressTypWindow(); return true;
    case GAD_BTN_ADRLINK_TYPEN: gDispatch.ShowAdrLinkTypWindow(); return true;
    case GAD_BTN_AUFGABEN_STATUS: gDispatch.ShowAufgabeStatusWindow(); return true;
    case GAD_BTN_MARKIERUNGEN: gDispatch.ShowMarkierungWindow(); return true;
    case GAD_BTN_VERLAUF_TYPEN: gDispatch.ShowVerlaufTypWindow(); return true;
    case GAD_BTN_NUTZER: gDispatch.ShowNutzerWindow(); return true;
    case GAD_BTN_TABELLEN_VORLAGEN: gDispatch.WordTable_OpenDesigner(); return true;
    case GAD_BTN_ZAEHLER: gDispatch.OpenZaehlerListWindow(); return true;
    case GAD_BTN_AKTIONEN: gDispatch.ActionAssignment_ShowWindow(); return true;
    case GAD_BTN_MAIL_ACCOUNTS: gDispatch.OpenMailSettingsWindow(); return true;
    case GAD_BTN_DATENFELDER: gDispatch.ShowDatenfeldDefWindow(); return true;
    case GAD_BTN_DOKUMENT_TYPEN: gDispatch.ShowDokumentTypWindow(); return true;
    case GAD_BTN_PROJEKT_TYPEN: gDispatch.ShowProjektTypWindow(); return true;
    case GAD_BTN_MAHNSTUFEN: gDispatch.OpenMahnstufenWindow(); return true;
    case GAD_LINK_WEB: OpenWithDesktopOrSay(VENDOR_WEB_ADDRESS, "Die Internetseite konnte nicht geöffnet werden"); return true;
    case GAD_LINK_KONTAKT:
        OpenWithDesktopOrSay(VENDOR_CONTACT_MAILTO, "Das E-Mail-Programm konnte nicht gestartet werden");
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- page gadgets

void HandlePageGadget(int gadget, int type) {
    // Each case checks the event type for itself, except those that hand the whole event on to
    // their subsystem and the splitter, which adjusts the mail body on whatever event it sends.
    switch (gadget) {
    case GAD_DASHBOARD: gDispatch.Dashboard_OnCanvasEvent(); return;
    case GAD_CALENDAR: gDispatch.OnTerminCanvasEvent(); return;
    case GAD_DMS_LIST:
        if (type == gui::ET_LEFT_CLICK && gThumbnailPreview == 1 && HasSelectedRow(gadget))
            gDispatch.PreviewImage_ShowPopup(SelectedRowID(gadget));
        return;
    case GAD_DMS_TREE:
        if (type == gui::ET_LEFT_CLICK) gDispatch.ApplyDokumentTreeSelection();
        else if (type == gui::ET_RIGHT_CLICK) gDispatch.UpdateDokumentZweigCommands();
        return;
    case GAD_MAIL_LIST:
        // A row the keys select shows its mail as a click on it does: the mail on view is the row seen.
        if ((type == gui::ET_LEFT_CLICK || type == gui::ET_CHANGE) && HasSelectedRow(gadget)) {
            // Rows without a positive UID show nothing. The focus is set on the list after the
            // mail is shown, so that the arrow keys go on moving through the rows.
            const int64_t uid = SelectedRowID(gadget);
            if (uid > 0) {
                gDispatch.ShowMailInView(ChosenMailAccount(), uid);
                gui::SetActiveGadget(GAD_MAIL_LIST);
            }
        }
        return;
    case GAD_MAIL_ACCOUNT:
    case GAD_MAIL_FILTER:
    case GAD_MAIL_REFRESH: {
        // The button reports a click, the two choosers report a change. All three open the view
        // anew from the current account and filter, so neither choice is lost when the other
        // changes.
        const int wanted = gadget == GAD_MAIL_REFRESH ? gui::ET_LEFT_CLICK : gui::ET_CHANGE;
        if (type == wanted)
            gDispatch.OpenMailAccountView(ChosenMailAccount(), (int)gui::GetGadgetState(GAD_MAIL_FILTER), "");
        return;
    }
    case GAD_MAIL_SPLITTER:
        // Position is kept and only the size follows: a preview 400 pixels high gives a body of
        // 355.
        gui::ResizeGadget(GAD_MAIL_BODY, gui::IGNORE, gui::IGNORE, gui::GadgetWidth(GAD_MAIL_PREVIEW),
                          gui::GadgetHeight(GAD_MAIL_PREVIEW) - 45);
        return;
    case GAD_MAIL_FOLDERS: gDispatch.HandleMailFolderEvent(type); return;
    case GAD_MAIL_BODY:
        if (type == gui::ET_CHANGE) gDispatch.OpenMailBodyLink(gadget);
        return;
    case GAD_MAIL_HEADER:
        if (type == gui::ET_LEFT_CLICK && InAttachmentArea(gui::CurrentEvent().mouseX, gui::CurrentEvent().mouseY))
            ShowAttachmentPopup();
        return;
    case GAD_RECHNUNG_AUSGANG:
    case GAD_RECHNUNG_EINGANG:
        if (type == gui::ET_LEFT_CLICK) {
            // The two checkboxes act as a pair: the other one always gets the opposite of the
            // clicked one, so clicking the active one off turns the other on. This must happen
            // before ApplyRechnungMode, which reads only GAD_RECHNUNG_AUSGANG.
            const int other = gadget == GAD_RECHNUNG_AUSGANG ? GAD_RECHNUNG_EINGANG : GAD_RECHNUNG_AUSGANG;
            CanvasCheckbox_SetState(other, CanvasCheckbox_GetState(gadget) == 1 ? 0 : 1);
            ApplyRechnungMode();
        }
        return;
    case GAD_RECHNUNG_PERIOD:
        if (type == gui::ET_CHANGE) OnPeriodChange();
        return;
    case GAD_EUER_BUTTON:
        if (type == gui::ET_LEFT_CLICK) gDispatch.OpenEuerDialog();
        return;
    default:
        // The settings buttons have IDs of their own, so they need no case above; an unknown
        // gadget ends here without effect.
        if (type == gui::ET_LEFT_CLICK) HandleSettingsPage(gadget);
        return;
    }
}

}  // namespace



int64_t SelectedRowID(int list) {
    const int64_t row = gui::GetGadgetState(list);
    // The row is tested before the item data is read, so -1 is never used as a row index.
    return row < 0 ? 0 : gui::GetGadgetItemData(list, (int)row);
}

int64_t ChosenMailAccount() { return SelectedRowID(GAD_MAIL_ACCOUNT); }

void DispatchMainGadgetEvent() {
    const int gadget = gui::EventGadget();
    const int type = gui::EventType();
    // The bar comes first and sees each event. A list handler that does not know the gadget
    // returns false and the event moves on: a right click on GAD_DMS_TREE gets past
    // HandleListRightClick and is answered in HandlePageGadget.
    if (HandleModuleBar(gadget, type)) return;
    if (type == gui::ET_LEFT_DOUBLE_CLICK && HandleListDoubleClick(gadget)) return;
    if (type == gui::ET_RIGHT_CLICK && HandleListRightClick(gadget)) return;
    HandlePageGadget(gadget, type);
}
