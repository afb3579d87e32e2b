// The template window "Vorlagen": analyses a Word document of the archive or shows a template with its
// pages, placeholders and presets. Also the preview display that the letter window shares and the rows
// of the template chooser.
#pragma once

#include <cstdint>
#include <string>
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

// Every stored placeholder row of every template, for the second list filler.
struct AllePlatzhalterRow {
    int64_t ID = 0;
    int64_t vorlagenID = 0;
    std::string platzhalter;
    std::string new_label;
};
extern std::vector<AllePlatzhalterRow> gAllePlatzhalter;
// Refills gAllePlatzhalter from the table; a failed query leaves it empty, without a message. 0.
int LoadAllPlatzhalter();
// Refills list 320 from gPlatzhalterList as FillPlatzhalterList does, but each row's label and item
// data come from the last row of gAllePlatzhalter of that template and placeholder ("" and 0 without
// one). 0.
int FillPlatzhalterListCached(int64_t vorlageID);
int EditPlatzhalterLabel(int64_t rowID, int64_t vorlageID);
// Asks, then removes the pack row (and its file) and the placeholder rows in one transaction; 1 when
// deleted, 0 when refused or failed (after a message).
int DeleteVorlageDaten(int64_t vorlageID);
int ClearVorlagenWindow();
// Fills the chooser list 343; other gadgets are left alone.
int FillVorlageList(int gadget, const std::vector<VorlageListItem>& list);
