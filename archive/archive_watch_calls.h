// The archive operations that the process watch calls on a document whose editing has ended.
#pragma once

#include <cstdint>
#include <string>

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
