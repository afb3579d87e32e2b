#include "letters/letters.h"
#include "letters/table_designer.h"

int64_t gSchreibenAdresseID = 0;
int64_t gSchreibenProjektID = 0;
int64_t gSchreibenAngebotID = 0;
int64_t gSchreibenRechnungID = 0;
int64_t gSchreibenMahnungID = 0;
SchreibenAblageData gSchreibenAblage;

std::vector<PlatzhalterData> gPlatzhalterList;

int64_t ChooseVorlage() { return 0; }
int OpenSchreibenWindow(int64_t) { return 0; }
int IsVorlage(int64_t, int) { return 0; }
int OpenVorlagenWindow(int64_t, int64_t) { return 0; }
int OpenVorlageSchreiben(int64_t) { return 0; }
int64_t ConvertDokumentToPdf(int64_t, int) { return 0; }

ORVANE_DEFINE_OPERATIONS(LettersOperations, gLettersOps, kLettersOperations, LETTERS_OPERATIONS)
