// The document edit window "Ablage Datei bearbeiten", what it shares with the other windows of one
// document, and the assignment fields it shares with the import window (same gadget numbers in
// WIN_DOKUMENT_EDIT): address, address folder, project, project folder and branch, each a select field
// whose value is the record ID (0 = none). EditDokument and SaveDokument are in the table of
// archive/archive.h.
#pragma once

#include <cstdint>
#include <functional>

struct DokumentData;

// 1 when the current user may use the document; otherwise the "Fehlende Berechtigung" box and false.
bool MayUseDokument(int64_t docID);

// Where a document's window opened now belongs: its owner is the active window (the main window when
// none is), and its record comes from the archive page's list when opened from the main window or
// from no window, else from the list of the open address or project window.
struct DokumentWindowOrigin {
    int owner;
    bool fromArchivePage;
};
DokumentWindowOrigin CurrentDokumentWindowOrigin();
const DokumentData* FindDokumentOf(const DokumentWindowOrigin& origin, int64_t docID);   // nullptr: not there

// Labels, the five fields, the two separators and the buttons "Übernehmen" / "Abbrechen"; the address
// field at y, the rest below it at the distances both windows use.
void CreateDokumentAssignmentFields(int y);

// Each sets the value and shows its text (the placeholder for 0).
void SetDokumentAdresseField(int64_t adrID);
void SetDokumentAdressAkteField(int64_t folderID);
void SetDokumentProjektField(int64_t projID);   // also loads that project's folders
void SetDokumentProjektAkteField(int64_t folderID);
void SetDokumentZweigField(int64_t zweigID);

// A click on the button part of one of the five fields: a left click opens its chooser, a right click
// clears it. false when the event is not such a click.
bool HandleDokumentAssignmentClick(int gadget, int type);

void FreeDokumentAssignmentFields();

// Runs WIN_DOKUMENT_EDIT modally until "Abbrechen", the close box or an "Übernehmen" whose take gives
// 1; the field buttons work meanwhile. 1 when taken, else 0.
int RunDokumentAssignmentWindow(const std::function<int()>& take);
