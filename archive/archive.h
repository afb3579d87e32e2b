// The document archive: document types, branches, the archive page of the main window, and the
// operations that other parts call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/operations.h"
#include "users/master_types.h"   // gDokumentTypMap, loaded here

// One row of Dok_Archiv, columns 0 to 11.
struct DokumentData {
    int64_t ID = 0;
    std::string datei_name;
    std::string archiv_name;
    std::string datei_datum;    // "dd.mm.yyyy hh:ii:ss"
    std::string import_datum;
    int64_t datei_size = 0;
    int64_t kundenID = 0, projID = 0, projAktenID = 0, kundenAktenID = 0, subArchivID = 0, docTypID = 0;
};

// The documents shown in the address and project windows.
extern std::vector<DokumentData> gRecordDokumentList;

// Everything is filled in when the archive module lands.
#define ARCHIVE_OPERATIONS(OP)                                                                        \
    /* Refills gDokumentTypMap ("0" = "keine Auswahl"). */                                            \
    OP(int, LoadDokumentTypMap, ())                                                                   \
    OP(int, LoadDokumentZweigList, ())                                                                \
    /* The branch's name, "DMS-Zweig auswählen ..." for 0 and unknown IDs. */                         \
    OP(std::string, GetDokumentZweigName, (int64_t zweigID))                                          \
    /* The chosen branch; the argument when cancelled, 0 without any branch right. */                 \
    OP(int64_t, ChooseDokumentZweig, (int64_t currentID))                                             \
    /* Header sort callback of the archive list. */                                                   \
    OP(void, SortDokumentList, (int64_t gadget, int64_t column, int64_t direction))                   \
    OP(int, ApplyDokumentTreeSelection, ())                                                           \
    OP(int, UpdateDokumentZweigCommands, ())                                                          \
    OP(int, PreviewImage_ShowPopup, (int64_t docID))                                                  \
    /* The document in the archive page's list, nullptr when it is not there. */                      \
    OP(DokumentData*, FindDokument, (int64_t docID))                                                  \
    /* Each 1 when something was changed. */                                                          \
    OP(int, EditDokument, (int64_t docID))                                                            \
    OP(int, EditDokumentZugriff, (int64_t docID))                                                     \
    OP(int, DeleteDokument, (int64_t docID))                                                          \
    OP(int, NewDokumentZweig, ())                                                                     \
    OP(int, RenameDokumentZweig, ())                                                                  \
    OP(int, DeleteDokumentZweig, ())                                                                  \
    /* text already in lower case; 1 when it was empty. */                                            \
    OP(int, FilterDokumentList, (const std::string& text))                                            \
    /* 1 when a top node of the archive tree is selected (all three 0); else 0 with the selected      \
       address, project or branch written and the others 0. */                                        \
    OP(int, GetDokumentTreeSelection, (int64_t& kundenID, int64_t& projID, int64_t& subArchivID))     \
    /* 1 when documents were imported. */                                                             \
    OP(int, OpenDokumentImportWindow, (const std::vector<std::string>& files, int64_t kundenID,       \
                                       int64_t kundenAktenID, int64_t projID, int64_t projAktenID,    \
                                       int64_t subArchivID))                                          \
    /* The new document's ID, or 0. */                                                                \
    OP(int64_t, ImportDokument, (const std::string& file, int64_t kundenID, int64_t projID,           \
                                 int64_t projAktenID, int64_t kundenAktenID, int64_t subArchivID,     \
                                 int64_t docTypID))                                                   \
    /* Closes the preview popup "Vorschau". */                                                        \
    OP(int, PreviewImage_ClosePopup, ())                                                              \
    /* Asks the preview worker thread to end and joins it; nothing when it does not run. */           \
    OP(int, PreviewImage_StopThread, ())                                                              \
    /* Refills the archive page's in-memory document list; (0, 0, 0) = all documents. */              \
    OP(int, LoadDokumentList, (int64_t kundenID, int64_t projID, int64_t subArchivID))                \
    /* 0 rebuilds the archive tree and list, 1 only the list. */                                      \
    OP(int, RefreshDokumentView, (int listOnly))                                                      \
    /* The document's file name, "" when there is none. */                                            \
    OP(std::string, GetDokumentName, (int64_t docID))                                                 \
    /* Opens the stored file with its associated program. */                                          \
    OP(int, OpenDokument, (int64_t docID))                                                            \
    /* Asks for a target file and copies the stored file there. */                                    \
    OP(int, SaveDokumentCopyAs, (int64_t docID))                                                      \
    /* Refill gRecordDokumentList with the documents of the address / project the user may see. */    \
    OP(int, LoadAdresseDokumente, (int64_t adrID))                                                    \
    OP(int, LoadProjektDokumente, (int64_t projID))                                                   \
    /* The document in gRecordDokumentList, nullptr when it is not there. */                          \
    OP(DokumentData*, FindRecordDokument, (int64_t docID))                                            \
    /* The number of documents in that address folder (of any address); -1 when the query failed. */  \
    OP(int64_t, CountAdressAkteDokumente, (int64_t kundenAktenID))

ORVANE_DECLARE_OPERATIONS(ArchiveOperations, gArchiveOps, kArchiveOperations, ARCHIVE_OPERATIONS)
