// Menu events of the main window: an item of a list's popup becomes one operation of the subsystem
// that owns the record, with the record's ID taken from the selected row of that list; letters,
// replies and forwards get their presets here. The calls into other subsystems go through
// gMenuDispatchHooks so that tests can see which operation runs with which arguments.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TerminData;
struct EingangsrechnungData;
struct RechnungData;
struct MahnungData;
struct AngebotData;
struct MailAccountData;

struct MenuDispatchHooks {
    std::function<int(int toolbar)> EditToolbarEntries;
    // dashboard
    std::function<int()> Dashboard_ChooseModule;
    std::function<int(const std::string& tile)> Dashboard_RemoveModule;
    std::function<int(int64_t id)> Dashboard_PinAdresse;
    std::function<int(int64_t id)> Dashboard_PinProjekt;
    std::function<int(int64_t id)> Dashboard_PinAufgabe;
    std::function<int(int64_t id)> Dashboard_PinDokument;
    std::function<int(int64_t id)> Dashboard_PinVorlage;
    std::function<int(int64_t id)> Dashboard_PinAngebot;
    // addresses, projects
    std::function<int(int64_t id)> EditAdresse;
    std::function<int(int64_t id)> DeleteAdresse;
    std::function<int(int64_t adrID, int64_t markID)> MarkAdresse;
    std::function<int()> FillAdressList;
    std::function<int(int64_t id)> EditProjekt;
    std::function<int(int64_t id)> DeleteProjekt;
    // appointments, tasks
    std::function<int(int64_t id, int64_t presetDate, std::vector<TerminData>& list)> EditTermin;
    std::function<int()> ShowTerminListView;
    std::function<int(int64_t date)> LoadTermine;
    std::function<int(int canvas)> DrawTerminMonth;
    std::function<int(int64_t id, int64_t adrID, int64_t projID)> EditAufgabe;
    std::function<int(int64_t id)> DeleteAufgabe;
    std::function<int()> LoadAufgaben;
    std::function<int()> FillAufgabenList;
    // invoicing
    std::function<int(int64_t id)> EditWare;
    std::function<int(int64_t id)> DeleteWare;
    std::function<int(int64_t id, int64_t adrID, int64_t projID)> EditRechnung;
    std::function<int(int64_t id)> DeleteRechnung;
    std::function<RechnungData*(int64_t id)> FindRechnung;
    std::function<int()> LoadRechnungList;
    std::function<int()> FillRechnungList;
    std::function<int(int64_t rechnungID, int64_t mahnstufeID, int64_t mahnungID)> EditMahnung;
    std::function<std::unique_ptr<MahnungData>(int64_t mahnungID)> LoadMahnung;
    std::function<int64_t(int64_t preselectedID)> ChooseMahnstufe;
    std::function<int()> OpenMahnstufenWindow;
    std::function<int(int64_t id)> EditEingangsrechnung;
    std::function<int(EingangsrechnungData* record)> DeleteEingangsrechnung;
    std::function<int(EingangsrechnungData* record)> LoadEingangsrechnungen;
    std::function<int(int gadget, std::vector<EingangsrechnungData>& list)> FillEingangsrechnungList;
    std::function<int(int64_t id)> EditAngebot;
    std::function<int(int64_t id)> DeleteAngebot;
    std::function<AngebotData*(int64_t id)> FindAngebot;
    std::function<int()> LoadAngebotList;
    std::function<int(int gadget)> FillAngebotList;
    std::function<int(int64_t angebotID, int64_t adrID, int64_t projID)> CreateAngebotSchreiben;
    // archive
    std::function<int(int64_t kundenID, int64_t projID, int64_t subArchivID)> LoadDokumentList;
    std::function<int(int listOnly)> RefreshDokumentView;
    std::function<int()> ApplyDokumentTreeSelection;
    std::function<int(int64_t docID)> OpenDokument;
    std::function<int(int64_t docID)> SaveDokumentCopyAs;
    std::function<int(int64_t docID)> EditDokument;
    std::function<int(int64_t docID)> EditDokumentZugriff;
    std::function<int(int64_t docID)> DeleteDokument;
    std::function<int()> NewDokumentZweig;
    std::function<int()> RenameDokumentZweig;
    std::function<int()> DeleteDokumentZweig;
    std::function<int()> LoadDokumentZweigList;
    // letters
    std::function<int64_t()> ChooseVorlage;
    std::function<int(int64_t templateDocID)> OpenSchreibenWindow;
    std::function<int(int64_t docID, int quiet)> IsVorlage;
    std::function<int(int64_t analyseDocID, int64_t templateDocID)> OpenVorlagenWindow;
    std::function<int(int64_t docID)> OpenVorlageSchreiben;
    std::function<int64_t(int64_t docID, int fromMainList)> ConvertDokumentToPdf;
    // mail
    std::function<MailAccountData*(int64_t accountID)> FindMailAccount;
    std::function<int(int64_t accountID, int64_t uid, const std::string& fileName, int open)> OpenMailAttachment;
    std::function<int(int64_t uid, int64_t accountID, int64_t adrID)> ArchiveMail;
    std::function<int(int64_t uid, int64_t accountID)> MarkMailSeen;
    std::function<int(int64_t uid, int64_t accountID)> DeleteCachedMail;
    std::function<int(int64_t accountID)> OpenMailComposeWindow;
    std::function<int(int64_t docID)> AddMailAttachmentDokument;
};

extern MenuDispatchHooks gMenuDispatchHooks;
// Points every hook at the real procedure again.
void ResetMenuDispatchHooks();

// Handles the current EVENT_MENU (gui::EventMenu).
void DispatchMainMenuEvent();
