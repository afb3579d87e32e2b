// The window "Zugriffsrecht für DMS-Datei": restricts one document to its owner and/or user groups.
#include <cstdint>
#include <string>

#include "archive/archive.h"
#include "archive/document_window.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_archive_access.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"
#include "users/rights.h"

namespace {

// Tests the event being handled, so it is meaningful only inside the window's event callback.
bool Clicked(int gadget) { return gui::EventGadget() == gadget && gui::EventType() == gui::ET_LEFT_CLICK; }

void ShowError(const std::string& text) { gui::MessageRequester("Fehler", text, gui::MB_OK | gui::MB_ICONERROR); }

void OpenZugriffWindow(int owner) {
    gui::OpenWindow(WIN_DOKUMENT_ZUGRIFF, gui::IGNORE, gui::IGNORE, 470, 385, "Zugriffsrecht für DMS-Datei",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, owner);
    gui::TextGadget(gui::ANY, 10, 12, 150, 15, "Datei:");
    gui::StringGadget(GAD_DOKUMENT_ZUGRIFF_DATEI, 160, 10, 300, 20, "");
    gui::TextGadget(gui::ANY, 10, 37, 150, 15, "Privat:");
    gui::CheckBoxGadget(GAD_DOKUMENT_ZUGRIFF_PRIVAT, 160, 35, 300, 20, "Nur ich habe Zugriff auf diese Datei");
    CreateSeparator(gui::ANY, 10, 60, 450, 1, 0);
    gui::TextGadget(gui::ANY, 10, 72, 150, 15, "Zugriff für Gruppen:");
    // The untitled first column, 26 wide, holds just the tick; FillZugriffGruppenList puts an
    // empty text there and the group name in column 1.
    gui::ListIconGadget(GAD_DOKUMENT_ZUGRIFF_GRUPPEN, 160, 70, 300, 260, "", 26,
                        gui::LI_CHECKBOXES | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_DOKUMENT_ZUGRIFF_GRUPPEN, 1, "Gruppe", 230);
    CreateSeparator(gui::ANY, 10, 340, 450, 1, 0);
    gui::ButtonGadget(GAD_DOKUMENT_ZUGRIFF_UEBERNEHMEN, 255, 350, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_DOKUMENT_ZUGRIFF_ABBRECHEN, 360, 350, 100, 25, "Abbrechen");
}

// Fills the window for the document; false when it must close without saving (message shown).
bool FillZugriffWindow(int64_t docID, const DokumentData* document, DokumentZugriffData& access) {
    if (LoadDokumentZugriff(docID, access) == 0) return false;
    // Group membership alone is not enough here: saving deletes all rows of the document and can
    // enter only gNutzerID as owner. With owner 7 and user 3 the window is refused; owner 0 or 3
    // goes on.
    if (access.ownerUserID != 0 && access.ownerUserID != gNutzerID) {
        ShowError("Sie haben nicht die Berechtigung, die private Datei eines anderen Nutzers zu bearbeiten!");
        return false;
    }
    if (!document) {
        ShowError("Die Instanz des Objektes konnte nicht ermittelt werden. Ein Zugriff auf diese Funktion ist "
                  "daher nicht möglich!");
        return false;
    }
    gui::SetGadgetText(GAD_DOKUMENT_ZUGRIFF_DATEI, document->datei_name);
    gui::SetGadgetState(GAD_DOKUMENT_ZUGRIFF_PRIVAT, access.ownerUserID == gNutzerID ? 1 : 0);
    // SaveDokumentZugriff later reads the ticks from this list, so a failed group query must end
    // the window as well.
    return FillZugriffGruppenList(GAD_DOKUMENT_ZUGRIFF_GRUPPEN, access) == 1;
}

}  // namespace

// Returns 1 only after a successful save; refusal, cancelling and a failed fill give 0. The checks
// run before the window is opened, those needing the loaded restriction afterwards in
// FillZugriffWindow.
int EditDokumentZugriff(int64_t docID) {
    if (gNutzerverwaltungAktiv == 0) {
        gui::MessageRequester("Hinweis",
                              "Die Rechtevergabe für DMS-Dateien kann nur mit eingeschalteter Benutzerverwaltung "
                              "erfolgen!",
                              gui::MB_OK | gui::MB_ICONINFORMATION);
        return 0;
    }
    if (docID <= 0) return 0;
    if (CheckRecht(RECHT_ARCHIV_ZUGRIFF, 1, 1) != RECHTSTUFE_VOLL) return 0;
    if (CheckRecht(RECHT_ARCHIV, 1, 0) == RECHTSTUFE_KEINE) return 0;
    if (!MayUseDokument(docID)) return 0;

    // Taken before the new window opens, as it supplies both the owner window and the place where
    // the document is looked up.
    const DokumentWindowOrigin origin = CurrentDokumentWindowOrigin();
    OpenZugriffWindow(origin.owner);
    // Modal from its first showing, which a refusal or a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(WIN_DOKUMENT_ZUGRIFF);
    // May be null; FillZugriffWindow tests it before using the file name.
    const DokumentData* document = FindDokumentOf(origin, docID);
    DokumentZugriffData access;
    int result = 0;
    if (FillZugriffWindow(docID, document, access)) {
        // Shared by the button and the closing question. Of access, the save uses only archiveID;
        // the tick for private and the groups come from the gadgets, so the window must still be
        // open. A failed save leaves result at 0.
        const CloseQuestion question{GAD_DOKUMENT_ZUGRIFF_UEBERNEHMEN, "Der Zugriff", [&] {
            if (SaveDokumentZugriff(access) == 1) result = 1;
            return result == 1;
        }};
        // The callback returns false to finish: on Abbrechen, or once result is 1. After a failed
        // save it returns true, so the ticks stay for another try.
        RunEditWindow(WIN_DOKUMENT_ZUGRIFF, question, [&](int) {
            if (Clicked(GAD_DOKUMENT_ZUGRIFF_ABBRECHEN)) return false;
            if (Clicked(GAD_DOKUMENT_ZUGRIFF_UEBERNEHMEN)) question.save();
            return result == 0;
        }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS);
    }
    // Reached after a failed fill too, so the window opened above does not stay behind.
    gui::CloseWindow(WIN_DOKUMENT_ZUGRIFF);
    return result;
}
