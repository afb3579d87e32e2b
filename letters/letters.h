// Letters from templates: the presets of the letter window and the template operations that other
// parts call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/operations.h"
#include "core/record_kinds.h"

// Click action of the dashboard tile "Schreiben verfassen": the chosen template's letter window.
void Dashboard_OnSchreibenClick(int64_t extra);

// The filing record of the letter being written; the resolution sets adrID and projID.
struct SchreibenAblageData {
    std::string pdfDatei;      // temporary copies, "" = not wanted
    std::string wordDatei;
    int64_t imDms = 0;         // 1 when a copy is filed
    int64_t zweigID = 0;       // archive branch, 0 = none
    int64_t adrID = 0;
    int64_t projID = 0;
    int64_t adrAkteID = 0;
    int64_t projAkteID = 0;
    int64_t pdfDokID = 0;      // archive IDs of the filed copies, 0 = none
    int64_t wordDokID = 0;
    int64_t dokTypID = 0;
};
extern SchreibenAblageData gSchreibenAblage;

// Kinds of placeholders.
constexpr int64_t PLATZHALTER_EINGABE = 0;
constexpr int64_t PLATZHALTER_DATUM = 1;
constexpr int64_t PLATZHALTER_ADRESSE = 2;
constexpr int64_t PLATZHALTER_PROJEKT = 3;
constexpr int64_t PLATZHALTER_FREITEXT = 4;
constexpr int64_t PLATZHALTER_ANGEBOT = 5;
constexpr int64_t PLATZHALTER_TABELLE = 6;
constexpr int64_t PLATZHALTER_RECHNUNG = 7;
constexpr int64_t PLATZHALTER_ZAEHLER = 8;
constexpr int64_t PLATZHALTER_MAHNUNG = 9;

// One placeholder of the template that is open.
struct PlatzhalterData {
    int64_t ID = 0;             // row in vorlagen_platzhalter, 0 when just found
    std::string platzhalter;    // with its braces
    std::string wert;           // resolved value
    int64_t art = 0;            // PLATZHALTER_...
    int64_t recordID = 0;       // record chosen for its kind, 0 = none
    int labelGadget = 0;
    int inputGadget = 0;
    std::string label;
    std::string refName;        // layout ID or counter name of kinds 6 and 8
};
extern std::vector<PlatzhalterData> gPlatzhalterList;

// A table layout: header, data and footer rows of equally many cells. Field order is the order of
// the stored XML.
struct WordTableRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct WordTableCellBorder {   // Word line styles: 0 none, 1 single, 7 double
    int64_t left = 0, top = 0, right = 0, bottom = 0;
};
struct WordTableCellDef {
    std::string text;
    int64_t cellSpan = 0;       // further columns merged into this one
    int64_t textAlign = 0;      // 0 left, 1 centred, 2 right
    int64_t textFormat = 0;     // 1 bold, 2 italic, 3 both
    WordTableRect Cell;
    int64_t widthProzent = 0;
    int64_t widthPixel = 0;
    int64_t wordCellWidth = 0;
    int64_t bgColor = 0;        // RGB, red in the low byte; below 0 none
    WordTableCellBorder BorderData;
};
struct WordTableClickBorder {
    WordTableRect LEFT, TOP, RIGHT, BOTTOM;
    int64_t currentSelection = 0;
    WordTableCellBorder BorderData;
};
struct WordTableStructure {
    int64_t XMLDataID = 0;
    std::string XMLDBData;
    std::string name;
    std::vector<WordTableCellDef> Header;
    std::vector<WordTableCellDef> Daten;
    std::vector<WordTableCellDef> Footer;
    WordTableRect BtnColAdd;
    WordTableClickBorder CellClicked;
};
extern WordTableStructure gWordTable;

// The texts of a table's rows for one quote or invoice: per position the data cells with the
// position's values, and the footer cells with the record's.
struct WordTableRowTexts {
    std::vector<std::vector<std::string>> daten;
    std::vector<std::string> footer;
};

// Everything else is filled in when the letters module lands.
#define LETTERS_OPERATIONS(OP, FN)                                                                   \
    /* The archive ID of the chosen template, 0 when cancelled. */                                   \
    OP(int64_t, ChooseVorlage, ())                                                                   \
    /* The letter window for the template, its records preselected where above 0 (the registry's    \
       letter); does nothing for 0. */                                                               \
    OP(int, WriteLetterWithPresets, (int64_t templateDocID, const LetterPresets& presets))           \
    /* The letter window for the template with no record preselected. */                             \
    FN(int, OpenSchreibenWindow, (int64_t templateDocID))                                            \
    /* 1 when the document is a template; quiet 0 shows a hint when it is none. */                   \
    OP(int, IsVorlage, (int64_t docID, int quiet))                                                   \
    OP(int, OpenVorlagenWindow, (int64_t analyseDocID, int64_t templateDocID))                       \
    OP(int, OpenVorlageSchreiben, (int64_t docID))                                                   \
    OP(int, WordTable_OpenDesigner, ())                                                              \
    /* Stores the archive's Word document once more as a PDF with the same assignments; the new      \
       document's ID, 0 on failure. */                                                               \
    OP(int64_t, ConvertDokumentToPdf, (int64_t docID, int fromMainList))                           \
    /* Puts the table of gWordTable in place of the paragraph of an open Word document, filled   \
       from the chosen quote (source 5) or invoice (7); 1 when a table was written. */                \
    FN(int, WordTable_Write, (int64_t wordDocument, int64_t paragraph, int source))                  \
    /* The table from a layout and row texts; writes the header cells' Word and set widths. */       \
    FN(int, WordTable_WriteRows, (int64_t wordDocument, int64_t paragraph, WordTableStructure& layout, \
                                  const WordTableRowTexts& rows))                                    \
    /* Loads the record of the source and makes its row texts; 0 when it does not load. */           \
    OP(int, WordTable_LoadRowTexts, (int source, int64_t recordID, const WordTableStructure& layout,   \
                                     WordTableRowTexts& rows))

ORVANE_DECLARE_FUNCTIONS(LETTERS_OPERATIONS)
