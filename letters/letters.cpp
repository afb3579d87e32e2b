/*
 * Defines the filing record and placeholder list that letter writing shares.
 */
#include "letters/letters.h"
#include "letters/table_designer.h"

SchreibenAblageData gSchreibenAblage;

std::vector<PlatzhalterData> gPlatzhalterList;


