// The address choosers "Eine Adresse auswählen" and "Adresse auswählen". The operations other parts
// call (ChooseAdresse, ChooseAdressen) are in addresses/addresses.h.
#pragma once

#include <cstdint>
#include <list>
#include <string>

// The single chooser's list while it is open, else -1; SortAdressList sorts gAdressPickList for it.
extern int gAdressPickListGadget;

// Fills the single chooser's list from gAdressPickList: rows matching the search text (any case),
// selecting the row of selectID when shown.
int FillAdressPickList(const std::string& search, int64_t selectID);
// Refills the open single chooser after a sort, with its search text ("Suchen ..." counts as empty)
// and the ID it was opened with.
void RefillAdressPickList();
