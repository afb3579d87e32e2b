// Writing the letter: the template's placeholders replaced in a copy, saved as Word and/or PDF into
// the flow's own folder and filed in the archive with the letter window's choices.
#pragma once

#include <cstdint>

// 1 when the letter was written (and, when wanted, filed) completely; 0 after a message, with nothing
// imported. A preview (1) only opens a temporary PDF. A letter filed nowhere is shown as a PDF only:
// when no viewer starts for it (or for a preview) the result is 0 as well.
int CreateVorlageDokument(int64_t vorlageID, int preview);
