// The document archive: document types, branches, the archive page of the main window, and the
// operations that other parts call.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/operations.h"
#include "users/master_types.h"   // gDokumentTypMap, loaded here

// One document: the columns of its Dok_Archiv row and what the archive page adds for showing it.
struct DokumentData {
    int64_t ID = 0;
    std::string datei_name;     // the name shown everywhere
    std::string archiv_name;    // the stored file: 8 hex digits "." extension
    std::string datei_datum;    // "dd.mm.yyyy hh:ii:ss"
    std::string import_datum;   // same form; its year and month name the stored file's folder
    int64_t datei_size = 0;
    int64_t kundenID = 0, projID = 0, projAktenID = 0, kundenAktenID = 0, subArchivID = 0;
    int hidden = 0;             // hidden from the archive page by its search text
    std::string adresseName;
    std::string projektName;
    int privat = 0;             // 1 = the document has an owner
    int64_t docTypID = 0;
    std::string typName;
};

// The restriction of one document: an owner (0 = none) and the groups that may use it.
struct DokumentZugriffData {
    int64_t archiveID = 0;
    int64_t ownerUserID = 0;
    std::vector<int64_t> groups;
};

// A query of documents through the access filter: its SQL and its parameters in order.
struct DokumentQuery {
    std::string sql;
    DbParams params;
};

// The documents of the archive page and of the open address or project window.
extern std::vector<DokumentData> gDokumentList;
extern std::vector<DokumentData> gRecordDokumentList;

#define ARCHIVE_OPERATIONS(OP, FN)                                                                    \
    OP(int, LoadDokumentZweigList, ())                                                                \
    /* The branch's name, "DMS-Zweig auswählen ..." for 0 and unknown IDs. */                         \
    OP(std::string, GetDokumentZweigName, (int64_t zweigID))                                          \
    /* The chosen branch; the argument when cancelled, 0 without any branch right. */                 \
    OP(int64_t, ChooseDokumentZweig, (int64_t currentID))                                             \
    /* Header sort callback of the archive list. */                                                   \
    FN(void, SortDokumentList, (int64_t gadget, int64_t column, int64_t direction))                   \
    /* Loads and shows the documents of the selected tree node; with none selected, all documents,  \
       as the page opens. */                                                                          \
    OP(int, ApplyDokumentTreeSelection, ())                                                           \
    /* Once the archive page was opened: its tree and the documents of its node again, as stored.   \
       Nothing before (the start loads no documents for a page not seen). */                          \
    FN(int, ReloadDokumentView, ())                                                                   \
    OP(int, UpdateDokumentZweigCommands, ())                                                          \
    OP(int, PreviewImage_ShowPopup, (int64_t docID))                                                  \
    /* The document in the archive page's list, nullptr when it is not there. */                      \
    OP(DokumentData*, FindDokument, (int64_t docID))                                                  \
    /* Each 1 when something was changed. */                                                          \
    OP(int, EditDokument, (int64_t docID))                                                            \
    /* Writes what the open edit window shows; 1 saved, 0 not (after a message). */                   \
    FN(int, SaveDokument, (int64_t docID))                                                            \
    OP(int, EditDokumentZugriff, (int64_t docID))                                                     \
    OP(int, DeleteDokument, (int64_t docID))                                                          \
    OP(int, NewDokumentZweig, ())                                                                     \
    OP(int, RenameDokumentZweig, ())                                                                  \
    OP(int, DeleteDokumentZweig, ())                                                                  \
    /* text already in lower case; 1 when it was empty. */                                            \
    FN(int, FilterDokumentList, (const std::string& text))                                            \
    /* 1 when a top node of the archive tree is selected (all three 0); else 0 with the selected      \
       address, project or branch written and the others 0. */                                        \
    OP(int, GetDokumentTreeSelection, (int64_t& kundenID, int64_t& projID, int64_t& subArchivID))     \
    /* 1 when documents were imported. */                                                             \
    /* "Datei in DMS importieren" with the files and the presets of the archive tree (0 = none);       \
       1 when the files were imported. */                                                             \
    OP(int, OpenDokumentImportWindow, (const std::vector<std::string>& files, int64_t kundenID,       \
                                       int64_t projID, int64_t subArchivID))                          \
    /* Imports every file with the assignments of the open import window (type 0); 0 when refused    \
       (no files, or none of address, project and branch chosen). */                                  \
    FN(int, ImportDokumentFiles, (const std::vector<std::string>& files))                             \
    /* The new document's ID, or 0. */                                                                \
    OP(int64_t, ImportDokument, (const std::string& file, int64_t kundenID, int64_t projID,           \
                                 int64_t projAktenID, int64_t kundenAktenID, int64_t subArchivID,     \
                                 int64_t docTypID))                                                   \
    /* At the start: removes what imports that were ended before their commit left in the archive    \
       folder, and the temporary names of committed ones. Only while no other workplace writes. */   \
    FN(void, RecoverInterruptedImports, ())                                                           \
    /* Closes the preview popup "Vorschau". */                                                        \
    FN(int, PreviewImage_ClosePopup, ())                                                              \
    /* Asks the preview worker thread to end and joins it; nothing when it does not run. */           \
    FN(int, PreviewImage_StopThread, ())                                                              \
    /* Refills the archive page's in-memory document list; (0, 0, 0) = all documents. */              \
    OP(int, LoadDokumentList, (int64_t kundenID, int64_t projID, int64_t subArchivID))                \
    /* The same documents into a list of the caller's; false when the query failed (no message). */   \
    OP(bool, QueryArchivDokumente, (int64_t kundenID, int64_t projID, int64_t subArchivID,           \
                                    std::vector<DokumentData>& documents))                            \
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
    FN(DokumentData*, FindRecordDokument, (int64_t docID))                                            \
    /* The number of documents in that address folder (of any address); -1 when the query failed. */  \
    OP(int64_t, CountAdressAkteDokumente, (int64_t kundenAktenID))                                    \
    /* "SELECT * FROM Dok_Archiv LEFT JOIN user_archive_link ..." limited to the documents the        \
       current user may see, then " AND " + condition; the condition's "?" take conditionParams. A     \
       document comes back once per matching access row.                                              \
    */                                                                                                \
    FN(DokumentQuery, BuildDokumentZugriffQuery, (const std::string& condition,                       \
                                                  const DbParams& conditionParams))                  \
    /* Runs that query (condition ordered by Dok_Archiv.ID) and replaces documents by its documents,  \
       each once. false when it failed (documents then empty; no message). */                         \
    FN(bool, QueryDokumente, (const std::string& condition, const DbParams& conditionParams,          \
                              std::vector<DokumentData>& documents))                                  \
    /* The same, and each document's privat 1 when one of the rows that let the user see it is an     \
       owner row (user_archive_link.userID > 0), else 0. */                                           \
    FN(bool, QueryDokumenteMitPrivat, (const std::string& condition, const DbParams& conditionParams, \
                                       std::vector<DokumentData>& documents))                         \
    /* The stored file of a document the user may see (mode 1), or of the archive page's record     \
       (other modes); "" after a message, or silently for a row without stored name. */               \
    OP(std::string, GetDokumentPath, (int64_t docID, int mode))                                       \
    /* 1 written, 0 not; the stored file keeps its name. */                                           \
    OP(int, RenameDokument, (int64_t docID, const std::string& name))                                 \
    /* Deletes every row of that name; 0 for an empty name. */                                        \
    FN(int, DeleteDokumentByName, (const std::string& dateiName))                                     \
    OP(int64_t, GetDokumentSize, (int64_t docID))                                                     \
    /* subArchivID, -1 when none. */                                                                  \
    FN(int64_t, GetDokumentZweigID, (int64_t docID))                                                  \
    /* 1 when the current user may use the document. */                                               \
    FN(int, CheckDokumentZugriff, (int64_t docID))                                                    \
    /* 1 loaded into access, 0 not (after a message). */                                              \
    FN(int, LoadDokumentZugriff, (int64_t docID, DokumentZugriffData& access))                        \
    /* The groups into the list, those of access checked; 1 filled, 0 after a "DB Fehler" box. */    \
    FN(int, FillZugriffGruppenList, (int gadget, const DokumentZugriffData& access))                  \
    /* Replaces the restriction by what the open access window shows; 1 saved, 0 not (old kept). */   \
    FN(int, SaveDokumentZugriff, (const DokumentZugriffData& access))                                 \
    /* "keine Auswahl" (0) and the types by name into the caller's document-type combo. */           \
    FN(void, FillDokumentTypCombo, (int gadget))                                                      \
    /* "Dokument auswählen": ticks documents of these addresses into selected. 1 when taken with at    \
       least one document; 0 when closed, selected then as before. */                                  \
    FN(int, ChooseDokumente, (const std::list<int64_t>& addresses, std::list<int64_t>& selected))     \
    /* The documents of the address the user may see, by name, with their icons; those in selected    \
       ticked. A failed query is shown under "DB Fehler". */                                            \
    FN(void, FillDokumentChooserList, (int gadget, int64_t adrID, const std::list<int64_t>& selected))

ORVANE_DECLARE_FUNCTIONS(ARCHIVE_OPERATIONS)
