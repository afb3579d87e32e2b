// The template window "Vorlagen": analyses a Word document of the archive or shows a template with its
// pages, placeholders and presets. Also the preview display that the letter window shares and the rows
// of the template chooser.
#pragma once

#include <cstdint>
#include <vector>

#include "core/numbers/gadgets_letters.h"
#include "letters/template_analysis.h"

// Draws that page of gVorschauImages on canvas 319 (nothing for a page out of range).
int DrawVorschauPage(int page);
// Handler of canvas 319 in both windows: left clicks on the arrows page forward and back.
void VorschauCanvas_OnClick();
int FreeVorschauImages();
// Refills the placeholder list (when the gadget exists) from gPlatzhalterList.
int FillPlatzhalterList(int gadget);
// The "Information" text of a placeholder kind.
const char* PlatzhalterArtText(int64_t art);
int EditPlatzhalterLabel(int64_t rowID, int64_t vorlageID);
// Asks, then removes the pack row (and its file) and the placeholder rows in one transaction; 1 when
// deleted, 0 when refused or failed (after a message).
int DeleteVorlageDaten(int64_t vorlageID);
int ClearVorlagenWindow();
// Fills the chooser list 343; other gadgets are left alone.
int FillVorlageList(int gadget, const std::vector<VorlageListItem>& list);
