// The mail operations that the process watch calls to send a finished document.
#pragma once

#include <cstdint>

// Adds the archive document to the attachments of the compose window. Filled in when the mail module lands.
inline int AddMailAttachmentDokument(int64_t docID) { return 0; }
// Opens the compose window; accountID 0 lets the user choose. 1 when it is open. Filled in when the mail module lands.
inline int OpenMailComposeWindow(int64_t accountID) { return 0; }
