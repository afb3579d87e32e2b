#include "letters/letters.h"
#include "letters/table_designer.h"

int64_t gSchreibenAdresseID = 0;
int64_t gSchreibenProjektID = 0;
int64_t gSchreibenAngebotID = 0;
int64_t gSchreibenRechnungID = 0;
int64_t gSchreibenMahnungID = 0;
SchreibenAblageData gSchreibenAblage;

std::vector<PlatzhalterData> gPlatzhalterList;


ORVANE_DEFINE_OPERATIONS(LettersOperations, gLettersOps, kLettersOperations, LETTERS_OPERATIONS)
