// Letters from templates: the presets of the letter window and the template operations that other
// parts call.
#pragma once

#include <cstdint>

#include "core/operations.h"

// Presets that OpenSchreibenWindow preselects when above 0.
extern int64_t gSchreibenAdresseID;
extern int64_t gSchreibenProjektID;
extern int64_t gSchreibenAngebotID;
extern int64_t gSchreibenRechnungID;
extern int64_t gSchreibenMahnungID;

// Everything is filled in when the letters module lands.
#define LETTERS_OPERATIONS(OP)                                                                       \
    /* The archive ID of the chosen template, 0 when cancelled. */                                   \
    OP(int64_t, ChooseVorlage, ())                                                                   \
    /* Does nothing for 0. */                                                                        \
    OP(int, OpenSchreibenWindow, (int64_t templateDocID))                                            \
    /* 1 when the document is a template; quiet 0 shows a hint when it is none. */                   \
    OP(int, IsVorlage, (int64_t docID, int quiet))                                                   \
    OP(int, OpenVorlagenWindow, (int64_t analyseDocID, int64_t templateDocID))                       \
    OP(int, OpenVorlageSchreiben, (int64_t docID))                                                   \
    OP(int, WordTable_OpenDesigner, ())                                                              \
    /* Stores the archive's Word document once more as a PDF with the same assignments; the new      \
       document's ID, 0 on failure. */                                                               \
    OP(int64_t, ConvertDokumentToPdf, (int64_t docID, int fromMainList))

ORVANE_DECLARE_OPERATIONS(LettersOperations, gLettersOps, kLettersOperations, LETTERS_OPERATIONS)
