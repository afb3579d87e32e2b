// The address choosers "Eine Adresse auswählen" and "Adresse auswählen". The operations other parts
// call (ChooseAdresse, ChooseAdressen) are in addresses/addresses.h.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "core/numbers/gadgets_address_choosers.h"

// The single chooser's list while it is open, else -1; SortAdressList sorts gAdressPickList for it.
extern int gAdressPickListGadget;

// Fills the single chooser's list from gAdressPickList: rows matching the search text (any case),
// selecting the row of selectID when shown.
int FillAdressPickList(const std::string& search, int64_t selectID);
// Refills the open single chooser after a sort, with its search text ("Suchen ..." counts as empty)
// and the ID it was opened with.
void RefillAdressPickList();

// The multi chooser's search: sets hidden on gAdressMultiPickList by the trimmed text (any case, the
// customer number included) and refills the chooser's list, ticking the rows whose ID is in ids.
int FilterAdressMultiPick(const std::string& search, const std::list<int64_t>& ids);
// Refills the list with the records of gAdressMultiPickList that are not hidden, in list order.
int FillAdressMultiPickList(int list, const std::list<int64_t>& ids);
