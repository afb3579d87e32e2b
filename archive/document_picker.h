// "Dokument auswählen": ticks documents of a set of addresses (ChooseDokumente and its list filler
// FillDokumentChooserList are archive operations, archive.h); and the handlers of the file-link
// windows, whose records nothing creates yet.
#pragma once

#include <cstdint>
#include <list>
#include <string>

// A file-link window: its number, a text, whether it is widened, its toggle button, a second gadget
// and its width when not widened.
struct ArchivFileLinkData {
    int window = 0;
    std::string text;
    int expanded = 0;
    int toggleGadget = 0;
    int secondGadget = 0;
    int baseWidth = 0;
};
extern std::list<ArchivFileLinkData> gArchivFileLinkList;

// Bound to the toggle button's left click: widens the window by 300 px or narrows it back.
void ArchivFileLink_ToggleWidth();
// Bound to the second gadget; has no effect.
void ArchivFileLink_OnGadgetEvent();
// Bound to the window's close event: unbinds the handlers, frees the toggle button and drops the record.
// The window itself stays for its owner to close.
void ArchivFileLink_OnClose();
