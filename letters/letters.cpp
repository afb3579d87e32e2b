#include "letters/letters.h"

int64_t gSchreibenAdresseID = 0;
int64_t gSchreibenProjektID = 0;
int64_t gSchreibenAngebotID = 0;
int64_t gSchreibenRechnungID = 0;
int64_t gSchreibenMahnungID = 0;
SchreibenAblageData gSchreibenAblage;

std::vector<PlatzhalterData> gPlatzhalterList;

// The table layout designer comes with its own window.
int WordTable_OpenDesigner() { return 0; }

ORVANE_DEFINE_OPERATIONS(LettersOperations, gLettersOps, kLettersOperations, LETTERS_OPERATIONS)
