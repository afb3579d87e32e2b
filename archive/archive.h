// The document archive: document types, branches and the archive list of the main window.
#pragma once

#include <cstdint>

// Filled in when the archive module lands.
int LoadDokumentTypMap();
// Filled in when the archive module lands.
int LoadDokumentZweigList();
// Header sort callback of the archive list. Filled in when the archive module lands.
void SortDokumentList(int64_t gadget, int64_t column, int64_t direction);

// ---------------------------------------------------------------- calls of the main window's dispatch
// Placeholders: each is filled in when the archive module lands.
#include <string>

struct DokumentData {
    int64_t ID = 0;
    std::string datei_name;
};

inline int ApplyDokumentTreeSelection() { return 0; }
inline int UpdateDokumentZweigCommands() { return 0; }
inline int PreviewImage_ShowPopup(int64_t docID) { return 0; }
// The document in the archive page's list, nullptr when it is not there.
inline DokumentData* FindDokument(int64_t docID) { return nullptr; }
// Each 1 when something was changed.
inline int EditDokument(int64_t docID) { return 0; }
inline int EditDokumentZugriff(int64_t docID) { return 0; }
inline int DeleteDokument(int64_t docID) { return 0; }
inline int NewDokumentZweig() { return 0; }
inline int RenameDokumentZweig() { return 0; }
inline int DeleteDokumentZweig() { return 0; }
// text already in lower case; 1 when it was empty.
inline int FilterDokumentList(const std::string& text) { return 0; }

// ---------------------------------------------------------------- calls of the main loop, page switching and shutdown
// Placeholders: each is filled in when the archive module lands.
#include <vector>

// 1 when a top node of the archive tree is selected (all three 0); else 0 with the selected
// address, project or branch written and the others 0.
inline int GetDokumentTreeSelection(int64_t& kundenID, int64_t& projID, int64_t& subArchivID) {
    kundenID = projID = subArchivID = 0;
    return 0;
}
// 1 when documents were imported.
inline int OpenDokumentImportWindow(const std::vector<std::string>& files, int64_t kundenID, int64_t kundenAktenID,
                                    int64_t projID, int64_t projAktenID, int64_t subArchivID) { return 0; }
// The new document's ID, or 0.
inline int64_t ImportDokument(const std::string& file, int64_t kundenID, int64_t projID, int64_t projAktenID,
                              int64_t kundenAktenID, int64_t subArchivID, int64_t docTypID) { return 0; }
// Closes the preview popup "Vorschau".
inline int PreviewImage_ClosePopup() { return 0; }
// Asks the preview worker thread to end and joins it; nothing when it does not run.
inline int PreviewImage_StopThread() { return 0; }

// The archive operations that the process watch calls on a document whose editing has ended.
// Refills the archive page's in-memory document list; (0, 0, 0) = all documents. Filled in when the archive module lands.
inline int LoadDokumentList(int64_t kundenID, int64_t projID, int64_t subArchivID) { return 0; }
// 0 rebuilds the archive tree and list, 1 only the list. Filled in when the archive module lands.
inline int RefreshDokumentView(int listOnly) { return 0; }
// The document's file name, "" when there is none. Filled in when the archive module lands.
inline std::string GetDokumentName(int64_t docID) { return ""; }
// Opens the stored file with its associated program. Filled in when the archive module lands.
inline int OpenDokument(int64_t docID) { return 0; }
// Asks for a target file and copies the stored file there. Filled in when the archive module lands.
inline int SaveDokumentCopyAs(int64_t docID) { return 0; }
