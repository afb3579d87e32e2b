// Letters from templates: the presets of the letter window and the template operations.
#pragma once

#include <cstdint>

// Presets that OpenSchreibenWindow preselects when above 0.
inline int64_t gSchreibenAdresseID = 0;
inline int64_t gSchreibenProjektID = 0;
inline int64_t gSchreibenAngebotID = 0;
inline int64_t gSchreibenRechnungID = 0;
inline int64_t gSchreibenMahnungID = 0;

// Placeholders: each is filled in when the letters module lands.
// The archive ID of the chosen template, 0 when cancelled.
inline int64_t ChooseVorlage() { return 0; }
// Does nothing for 0.
inline int OpenSchreibenWindow(int64_t templateDocID) { return 0; }
// 1 when the document is a template; quiet 0 shows a hint when it is none.
inline int IsVorlage(int64_t docID, int quiet) { return 0; }
inline int OpenVorlagenWindow(int64_t analyseDocID, int64_t templateDocID) { return 0; }
inline int OpenVorlageSchreiben(int64_t docID) { return 0; }
inline int WordTable_OpenDesigner() { return 0; }

// The letter operation that the process watch calls on a Word document whose editing has ended.
// Stores the archive's Word document once more as a PDF with the same assignments; the new
// document's ID, 0 on failure. Filled in when the letters module lands.
inline int64_t ConvertDokumentToPdf(int64_t docID, int fromMainList) { return 0; }
