#include "app/menu_dispatch.h"

#include <utility>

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

bool HasSelectedRow(int list) { return gui::GetGadgetState(list) >= 0; }

// ---------------------------------------------------------------- letters

// A letter from a popup starts with just the records of its row: nothing of a letter prepared
// earlier is preselected.
void AskTemplateAndWrite(const LetterPresets& presets) {
    gDispatch.WriteLetterWithPresets(gDispatch.ChooseVorlage(), presets);
}

void LetterForRechnungRow(int64_t itemData) {
    if (itemData == 0) return;
    LetterPresets presets;
    if (itemData > 0) {
        presets.rechnungID = itemData;
        if (const RechnungData* rechnung = gDispatch.FindRechnung(itemData)) {
            presets.adresseID = rechnung->adrID;
            presets.projektID = rechnung->projID;
        }
    } else {
        presets.mahnungID = -itemData;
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

void RefreshTerminView() {
    if (gCalendarView == CALENDAR_VIEW_LIST) {
        gDispatch.ShowTerminListView();
    } else {
        gDispatch.LoadTermine(-1);
        gDispatch.DrawTerminMonth(GAD_CALENDAR);
    }
}

void ShowCalendarView(int view) {
    if (gCalendarView == CALENDAR_VIEW_LIST) {
        gui::HideGadget(GAD_TERMIN_LIST, true);
        gui::HideGadget(GAD_CALENDAR, false);
        gui::DisableGadget(GAD_CALENDAR, false);
    }
    gCalendarView = view;
    gDispatch.DrawTerminMonth(GAD_CALENDAR);
}

// ---------------------------------------------------------------- mail

const MailData* FindMail(const MailAccountData& account, int64_t accountID, int64_t uid) {
    for (const MailData& mail : account.mails)
        if (mail.accountID == accountID && mail.UID == uid) return &mail;
    return nullptr;
}

void ReplyOrForward(bool reply) {
    const int64_t accountID = ChosenMailAccount();
    const MailAccountData* account = gDispatch.FindMailAccount(accountID);
    if (!account) return;
    const int64_t uid = SelectedRowID(GAD_MAIL_LIST);
    if (const MailData* mail = FindMail(*account, accountID, uid)) {
        gMailComposeQuote = mail->bodyPLAIN;
        if (reply) {
            gMailComposeTo = mail->from_email;
            gMailComposeSubject = "Re: " + mail->subject;
            gMailComposeReplyUID = uid;
            gMailComposeReplyFolder = mail->accountFolder;
        } else {
            gMailComposeTo = "";
            gMailComposeSubject = "Fw: " + mail->subject;
        }
    }
    gDispatch.OpenMailComposeWindow(accountID);
}

void ArchiveMailForItsAddress() {
    const int64_t accountID = ChosenMailAccount();
    const MailAccountData* account = gDispatch.FindMailAccount(accountID);
    if (!account) return;
    const int64_t uid = SelectedRowID(GAD_MAIL_LIST);
    int64_t adrID = 0;
    if (const MailData* mail = FindMail(*account, accountID, uid)) adrID = mail->adrID > 0 ? mail->adrID : 0;
    gDispatch.ArchiveMail(uid, accountID, adrID);
}

void OpenAttachment(int index) {
    const int64_t accountID = ChosenMailAccount();
    const MailAccountData* account = gDispatch.FindMailAccount(accountID);
    if (!account) return;
    const int64_t uid = SelectedRowID(GAD_MAIL_LIST);
    for (const MailData& mail : account->mails) {
        if (mail.accountID != accountID || mail.UID != uid || mail.numAttachements < 1) continue;
        if (index < (int)mail.attachements.size())
            gDispatch.OpenMailAttachment(accountID, uid, mail.attachements[index].name, 1);
        return;
    }
}

// ---------------------------------------------------------------- marks

// The mark whose popup item this is, 0 when none.
int64_t MarkOfMenuItem(int item) {
    for (const auto& [key, mark] : gMarkierungen)
        if (mark.menuItem == item) return mark.ID;
    return 0;
}

void MarkSelectedAdresse(int64_t markID) {
    if (!HasSelectedRow(GAD_ADRESSE_LIST)) return;
    gDispatch.MarkAdresse(SelectedRowID(GAD_ADRESSE_LIST), markID);
    gDispatch.FillAdressList();
}

// ---------------------------------------------------------------- items

void DispatchAdresseOrProjekt(int item) {
    const int64_t adr = SelectedRowID(GAD_ADRESSE_LIST);
    const int64_t proj = SelectedRowID(GAD_PROJEKT_LIST);
    switch (item) {
    case MENU_ADRESSE_NEU: gDispatch.EditAdresse(0); break;
    case MENU_ADRESSE_BEARBEITEN: gDispatch.EditAdresse(adr); break;
    case MENU_ADRESSE_LOESCHEN: gDispatch.DeleteAdresse(adr); break;
    case MENU_ADRESSE_DASHBOARD:
        if (HasSelectedRow(GAD_ADRESSE_LIST)) gDispatch.Dashboard_PinAdresse(adr);
        break;
    case MENU_ADRESSE_SCHREIBEN:
        AskTemplateAndWrite(LetterPresets{.adresseID = adr});
        break;
    case MENU_ADRESSE_AUFGABE: gDispatch.EditAufgabe(0, adr, 0); break;
    case MENU_PROJEKT_NEU: gDispatch.EditProjekt(0); break;
    case MENU_PROJEKT_BEARBEITEN: gDispatch.EditProjekt(proj); break;
    case MENU_PROJEKT_DASHBOARD:
        if (HasSelectedRow(GAD_PROJEKT_LIST)) gDispatch.Dashboard_PinProjekt(proj);
        break;
    case MENU_PROJEKT_LOESCHEN: gDispatch.DeleteProjekt(proj); break;
    case MENU_PROJEKT_SCHREIBEN:
        AskTemplateAndWrite(LetterPresets{.projektID = proj});
        break;
    default: break;
    }
}

void DispatchTerminOrAufgabe(int item) {
    const int64_t task = SelectedRowID(GAD_AUFGABE_LIST);
    switch (item) {
    case MENU_TERMIN_NEU:
        if (gDispatch.EditTermin(0, 0, gTerminList) == 1) RefreshTerminView();
        break;
    case MENU_ANSICHT_MONAT: ShowCalendarView(CALENDAR_VIEW_MONTH); break;
    case MENU_ANSICHT_WOCHE: ShowCalendarView(CALENDAR_VIEW_WEEK); break;
    case MENU_ANSICHT_LISTE: gDispatch.ShowTerminListView(); break;
    case MENU_AUFGABE_NEU: gDispatch.EditAufgabe(0, 0, 0); break;
    case MENU_AUFGABE_BEARBEITEN: gDispatch.EditAufgabe(task, 0, 0); break;
    case MENU_AUFGABE_DASHBOARD:
        if (HasSelectedRow(GAD_AUFGABE_LIST)) gDispatch.Dashboard_PinAufgabe(task);
        break;
    case MENU_AUFGABE_LOESCHEN:
        if (gDispatch.DeleteAufgabe(task) == 1) {
            gDispatch.LoadAufgaben();
            gDispatch.FillAufgabenList();
        }
        break;
    default: break;
    }
}

void DispatchInvoicing(int item) {
    const int64_t ware = SelectedRowID(GAD_WARE_LIST);
    const int64_t rechnung = SelectedRowID(GAD_RECHNUNG_LIST);
    const int64_t eingang = SelectedRowID(GAD_EINGANGSRECHNUNG_LIST);
    const int64_t angebot = SelectedRowID(GAD_ANGEBOT_LIST);
    switch (item) {
    case MENU_WARE_NEU: gDispatch.EditWare(0); break;
    case MENU_WARE_BEARBEITEN: gDispatch.EditWare(ware); break;
    case MENU_WARE_LOESCHEN: gDispatch.DeleteWare(ware); break;
    case MENU_RECHNUNG_NEU: gDispatch.EditRechnung(0, 0, 0); break;
    case MENU_RECHNUNG_BEARBEITEN:
        if (rechnung > 0) gDispatch.EditRechnung(rechnung, 0, 0);
        else if (rechnung < 0 && gDispatch.EditMahnung(0, 0, -rechnung) == 1) ReloadRechnungList();
        break;
    case MENU_RECHNUNG_SCHREIBEN: LetterForRechnungRow(rechnung); break;
    case MENU_RECHNUNG_LOESCHEN:
        gDispatch.DeleteRechnung(rechnung);
        ReloadRechnungList();
        break;
    case MENU_RECHNUNG_MAHNEN: {
        if (!HasSelectedRow(GAD_RECHNUNG_LIST)) break;
        const int64_t level = gDispatch.ChooseMahnstufe(0);
        if (rechnung > 0 && level > 0 && gDispatch.EditMahnung(rechnung, level, 0) == 1) ReloadRechnungList();
        break;
    }
    case MENU_MAHNSTUFEN_VERWALTEN: gDispatch.OpenMahnstufenWindow(); break;
    case MENU_EINGANGSRECHNUNG_NEU: gDispatch.EditEingangsrechnung(0); break;
    case MENU_EINGANGSRECHNUNG_BEARBEITEN:
        if (HasSelectedRow(GAD_EINGANGSRECHNUNG_LIST)) gDispatch.EditEingangsrechnung(eingang);
        break;
    case MENU_EINGANGSRECHNUNG_LOESCHEN:
        if (HasSelectedRow(GAD_EINGANGSRECHNUNG_LIST) && gDispatch.DeleteEingangsrechnung(gDispatch.FindEingangsrechnung(eingang)) == 1) {
            gDispatch.LoadEingangsrechnungen(nullptr);
            gDispatch.FillEingangsrechnungList(GAD_EINGANGSRECHNUNG_LIST, gEingangsrechnungList);
        }
        break;
    case MENU_ANGEBOT_NEU: gDispatch.EditAngebot(0); break;
    default:
        if (!HasSelectedRow(GAD_ANGEBOT_LIST)) break;
        switch (item) {
        case MENU_ANGEBOT_BEARBEITEN: gDispatch.EditAngebot(angebot); break;
        case MENU_ANGEBOT_LOESCHEN:
            if (gDispatch.DeleteAngebot(angebot) == 1) {
                gDispatch.LoadAngebotList();
                gDispatch.FillAngebotList(GAD_ANGEBOT_LIST);
            }
            break;
        case MENU_ANGEBOT_SCHREIBEN:
            if (const AngebotData* found = gDispatch.FindAngebot(angebot)) {
                gDispatch.CreateAngebotSchreiben(found->ID, found->adrID, found->projID);
            }
            break;
        case MENU_ANGEBOT_DASHBOARD: gDispatch.Dashboard_PinAngebot(angebot); break;
        default: break;
        }
        break;
    }
}

void DispatchArchive(int item) {
    const int64_t doc = SelectedRowID(GAD_DMS_LIST);
    const bool hasRow = HasSelectedRow(GAD_DMS_LIST);
    switch (item) {
    case MENU_DMS_ZWEIG_NEU: gDispatch.NewDokumentZweig(); return;
    case MENU_DMS_ZWEIG_BEARBEITEN:
        if (gDispatch.RenameDokumentZweig() == 1) {
            gDispatch.LoadDokumentZweigList();
            gDispatch.RefreshDokumentView(0);
        }
        return;
    case MENU_DMS_ZWEIG_LOESCHEN:
        if (gDispatch.DeleteDokumentZweig() == 1) {
            gDispatch.LoadDokumentZweigList();
            gDispatch.RefreshDokumentView(0);
        }
        return;
    case MENU_DMS_BEARBEITEN:
        if (gDispatch.EditDokument(doc) == 1) {
            gDispatch.ApplyDokumentTreeSelection();
            gDispatch.RefreshDokumentView(1);
        }
        return;
    case MENU_DMS_ZUGRIFF:
        if (gDispatch.EditDokumentZugriff(doc) == 1) {
            gDispatch.ApplyDokumentTreeSelection();
            gDispatch.RefreshDokumentView(1);
        }
        return;
    case MENU_DMS_LOESCHEN:
        if (gDispatch.DeleteDokument(doc) == 1) {
            gDispatch.LoadDokumentList(0, 0, 0);
            gDispatch.ApplyDokumentTreeSelection();
            gDispatch.RefreshDokumentView(0);
        }
        return;
    default: break;
    }
    if (!hasRow) return;
    switch (item) {
    case MENU_DMS_OEFFNEN: gDispatch.OpenDokument(doc); break;
    case MENU_DMS_SPEICHERN_UNTER: gDispatch.SaveDokumentCopyAs(doc); break;
    case MENU_DMS_MAIL:
        // Only a compose window that is open now takes the document; otherwise it would wait in the
        // attachment list and ride along with some later, unrelated mail.
        if (gDispatch.OpenMailComposeWindow(0) == 1) gDispatch.AddMailAttachmentDokument(doc);
        break;
    case MENU_DMS_VORLAGE:
        if (gDispatch.IsVorlage(doc, 1)) gDispatch.OpenVorlagenWindow(0, doc);
        else gDispatch.OpenVorlagenWindow(doc, 0);
        break;
    case MENU_DMS_SCHREIBEN:
        gDispatch.OpenVorlageSchreiben(doc);
        break;
    case MENU_DMS_DASHBOARD: gDispatch.Dashboard_PinDokument(doc); break;
    case MENU_DMS_VORLAGE_DASHBOARD:
        if (gDispatch.IsVorlage(doc, 0) == 1) {
            gDispatch.Dashboard_PinVorlage(doc);
            gui::MessageRequester("Erfolgreich", "Die Vorlage ist nun direkt auf dem Dashboard verfügbar.",
                                  gui::MB_OK | gui::MB_ICONINFORMATION);
        }
        break;
    case MENU_DMS_PDF:
        if (gDispatch.ConvertDokumentToPdf(doc, 1) > 0) {
            gDispatch.LoadDokumentList(0, 0, 0);
            gDispatch.RefreshDokumentView(0);
        }
        break;
    default: break;
    }
}

void DispatchMail(int item) {
    const int64_t accountID = ChosenMailAccount();
    const int64_t uid = SelectedRowID(GAD_MAIL_LIST);
    if (item == MENU_MAIL_GELESEN) {
        gDispatch.MarkMailSeen(uid, accountID);
        return;
    }
    if (!HasSelectedRow(GAD_MAIL_LIST)) return;
    switch (item) {
    case MENU_MAIL_ANTWORTEN: ReplyOrForward(true); break;
    case MENU_MAIL_WEITERLEITEN: ReplyOrForward(false); break;
    case MENU_MAIL_ARCHIV_ADRESSE: ArchiveMailForItsAddress(); break;
    case MENU_MAIL_ARCHIV_ANDERE: gDispatch.ArchiveMail(uid, accountID, 0); break;
    case MENU_MAIL_LOESCHEN: gDispatch.DeleteCachedMail(uid, accountID); break;
    default: break;
    }
}

bool ItemOf(const PopupTable& popup, int item) { return FindPopupAction(popup, item) != nullptr; }

}  // namespace

int DispatchMainMenuEvent() {
    const int item = gui::EventMenu();
    if (ItemOf(ModuleBarPopup(), item)) {
        gDispatch.EditToolbarEntries(GAD_MODULE_BAR);
        return 1;
    }
    if (ItemOf(DashboardPopup(), item)) {
        if (item == MENU_DASHBOARD_MODUL_HINZU) gDispatch.Dashboard_ChooseModule();
        else gDispatch.Dashboard_RemoveModule(gDashboardMenuItem);
        return 1;
    }
    if (item == MENU_MARKIERUNG_ENTFERNEN) {
        MarkSelectedAdresse(0);
        return 1;
    }
    if (IsMarkierungMenuItem(item)) {
        if (const int64_t mark = MarkOfMenuItem(item); mark != 0) MarkSelectedAdresse(mark);
        return 1;
    }
    // Each popup's items go to its one handler; an item added to a table reaches it without a case list.
    const std::pair<const PopupTable*, void (*)(int)> handlers[] = {
        {&AdressListPopup(), DispatchAdresseOrProjekt},  {&ProjektListPopup(), DispatchAdresseOrProjekt},
        {&TerminePopup(), DispatchTerminOrAufgabe},      {&AufgabeListPopup(), DispatchTerminOrAufgabe},
        {&WareListPopup(), DispatchInvoicing},           {&RechnungListPopup(), DispatchInvoicing},
        {&EingangsrechnungListPopup(), DispatchInvoicing}, {&AngebotListPopup(), DispatchInvoicing},
        {&DmsTreePopup(), DispatchArchive},              {&DmsListPopup(), DispatchArchive},
        {&MailListPopup(), DispatchMail},
    };
    for (const auto& [popup, handler] : handlers)
        if (ItemOf(*popup, item)) {
            handler(item);
            return 1;
        }
    if (const int index = AttachmentIndexOfMenuItem(item); index >= 0) {
        OpenAttachment(index);
        return 1;
    }
    // An item of an edit window's or dialog's popup: that window's own loop takes it.
    return 0;
}
