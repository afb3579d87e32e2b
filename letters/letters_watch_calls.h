// The letter operation that the process watch calls on a Word document whose editing has ended.
#pragma once

#include <cstdint>

// Stores the archive's Word document once more as a PDF with the same assignments; the new
// document's ID, 0 on failure. Filled in when the letters module lands.
inline int64_t ConvertDokumentToPdf(int64_t docID, int fromMainList) { return 0; }
