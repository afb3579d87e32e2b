// The window "Datei in DMS importieren": files dropped on the archive list, all imported with the same
// assignments.
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/document_window.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_archive_windows.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "widgets/select_gadget.h"

namespace {

// Uses the window number of the edit window because RunDokumentAssignmentWindow runs that one, so
// the two windows cannot be open side by side. The block starts at 100 and its buttons end at 280
// of 290.
void OpenImportWindow(const std::vector<std::string>& files) {
    gui::OpenWindow(WIN_DOKUMENT_EDIT, gui::IGNORE, gui::IGNORE, 470, 290, "Datei in DMS importieren",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED, DialogOwnerWindow());
    gui::TextGadget(gui::ANY, 10, 12, 150, 15, "Dateien:");
    gui::ListViewGadget(GAD_DOKUMENT_DATEIEN, 160, 10, 300, 70);
    for (const std::string& file : files) gui::AddGadgetItem(GAD_DOKUMENT_DATEIEN, -1, file);
    CreateSeparator(gui::ANY, 10, 90, 450, 1, 0);
    CreateDokumentAssignmentFields(100);
}

}  // namespace

// Runs as the take of the import window and reads the fields while it is open.
int ImportDokumentFiles(const std::vector<std::string>& files) {
    if (files.empty()) return 0;
    const int64_t adrID = SelectGadget_GetValue(GAD_DOKUMENT_ADRESSE);
    const int64_t adrAkteID = SelectGadget_GetValue(GAD_DOKUMENT_ADRESS_AKTE);
    const int64_t projID = SelectGadget_GetValue(GAD_DOKUMENT_PROJEKT);
    const int64_t projAkteID = SelectGadget_GetValue(GAD_DOKUMENT_PROJEKT_AKTE);
    const int64_t zweigID = SelectGadget_GetValue(GAD_DOKUMENT_ZWEIG);
    // A folder alone is not enough: with only an address folder or project folder set, the import
    // is refused and the window stays open.
    if (adrID <= 0 && projID <= 0 && zweigID <= 0) {
        gui::MessageRequester("Fehler", "Bitte geben Sie mindestens eine Zuordnung an für die Datei(en) an!",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    // A file that fails is reported by the import itself; the others still go in.
    for (const std::string& file : files) ImportDokument(file, adrID, projID, projAkteID, adrAkteID, zweigID, 0);
    // Gives 1 even when single files failed. The window then closes, and a second click cannot
    // import the successful files again.
    return 1;
}

int OpenDokumentImportWindow(const std::vector<std::string>& files, int64_t kundenID, int64_t projID,
                             int64_t subArchivID) {
    if (files.empty()) {
        gui::MessageRequester("Hinweis", "Es wurden keine Dateien übergeben, die dem DMS zugeordnet werden können.",
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    OpenImportWindow(files);
    // Only given IDs are set; the other fields keep the placeholder they were created with.
    // Folders are never preset.
    if (kundenID > 0) SetDokumentAdresseField(kundenID);
    if (projID > 0) SetDokumentProjektField(projID);
    if (subArchivID > 0) SetDokumentZweigField(subArchivID);

    // The files are captured by reference, which holds because the loop ends before this function
    // returns.
    const int result = RunDokumentAssignmentWindow([&files] { return ImportDokumentFiles(files); });
    FreeDokumentAssignmentFields();
    gui::CloseWindow(WIN_DOKUMENT_EDIT);
    return result;
}
