// Gadget events of the main window: a click in the module bar, on a list or on a page's gadgets
// becomes one operation of the subsystem that owns the record, with the record's ID taken from the
// selected list row. The calls into other subsystems go through gGadgetDispatchHooks so that tests
// can see which operation runs with which arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TerminData;
struct DokumentData;
struct EingangsrechnungData;
struct MailAccountData;

struct GadgetDispatchHooks {
    std::function<int(int page)> ShowPage;
    // dashboard, appointments, tasks
    std::function<int(int noReload)> Dashboard_Redraw;
    std::function<int()> Dashboard_OnCanvasEvent;
    std::function<int()> OnTerminCanvasEvent;
    std::function<int(int canvas)> DrawTerminMonth;
    std::function<int(int64_t id, int64_t presetDate, std::vector<TerminData>& list)> EditTermin;
    std::function<int()> ShowTerminListView;
    std::function<int(int64_t id, int64_t adrID, int64_t projID)> EditAufgabe;
    // addresses, projects
    std::function<int(int64_t id)> EditAdresse;
    std::function<int(int64_t id)> EditProjekt;
    // archive
    std::function<int(int64_t kundenID, int64_t projID, int64_t subArchivID)> LoadDokumentList;
    std::function<int(int listOnly)> RefreshDokumentView;
    std::function<int()> ApplyDokumentTreeSelection;
    std::function<int()> UpdateDokumentZweigCommands;
    std::function<int(int64_t docID)> PreviewImage_ShowPopup;
    std::function<DokumentData*(int64_t docID)> FindDokument;
    std::function<int(int64_t docID)> OpenDokument;
    // invoicing
    std::function<int(int64_t id)> EditWare;
    std::function<int(int64_t id, int64_t adrID, int64_t projID)> EditRechnung;
    std::function<int(int64_t rechnungID, int64_t mahnstufeID, int64_t mahnungID)> EditMahnung;
    std::function<int()> LoadRechnungList;
    std::function<int()> FillRechnungList;
    std::function<int(int64_t id)> EditEingangsrechnung;
    std::function<int(EingangsrechnungData* record)> LoadEingangsrechnungen;
    std::function<int(int gadget, std::vector<EingangsrechnungData>& list)> FillEingangsrechnungList;
    std::function<int()> ToggleRechnungLists;
    std::function<int()> OpenEuerDialog;
    std::function<int(int64_t id)> EditAngebot;
    std::function<int()> LoadAngebotList;
    std::function<int(int gadget)> FillAngebotList;
    std::function<int(int64_t& from, int64_t& to)> SelectPeriodDialog;
    // mail
    std::function<int(int64_t accountID, int showAll, const std::string& folder)> OpenMailAccountView;
    std::function<int(int64_t accountID, int64_t uid)> ShowMailInView;
    std::function<int(int eventType)> HandleMailFolderEvent;
    std::function<MailAccountData*(int64_t accountID)> FindMailAccount;
    std::function<int(const std::string& extension)> GetExtensionImage;
    // help
    std::function<int(int index)> Help_OpenEntry;
    // settings page
    std::function<int()> ShowSettingsDialog;
    std::function<int()> ShowAdressTypWindow;
    std::function<int()> ShowAdrLinkTypWindow;
    std::function<int()> ShowAufgabeStatusWindow;
    std::function<int()> ShowMarkierungWindow;
    std::function<int()> ShowVerlaufTypWindow;
    std::function<int()> ShowNutzerWindow;
    std::function<int()> WordTable_OpenDesigner;
    std::function<int()> OpenZaehlerListWindow;
    std::function<int()> OpenMailSettingsWindow;
    std::function<int()> ShowDatenfeldDefWindow;
    std::function<int()> ShowDokumentTypWindow;
    std::function<int()> ShowProjektTypWindow;
    std::function<int()> OpenMahnstufenWindow;
    // opens a web or mailto address with the system's handler
    std::function<int64_t(const std::string& address)> OpenWithDesktop;
};

extern GadgetDispatchHooks gGadgetDispatchHooks;
// Points every hook at the real procedure again.
void ResetGadgetDispatchHooks();

inline constexpr const char* VENDOR_WEB_ADDRESS = "https://www.orvane.de";
inline constexpr const char* VENDOR_CONTACT_MAILTO = "mailto:info@orvane.de";

// Handles the current EVENT_GADGET of WIN_MAIN (gui::EventGadget, EventType).
void DispatchMainGadgetEvent();

// The selected row's item data, 0 when no row is selected.
int64_t SelectedRowID(int list);
// The item data of the chosen entry of GAD_MAIL_ACCOUNT, 0 when none is chosen.
int64_t ChosenMailAccount();
