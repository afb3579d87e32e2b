#include "addresses/address_choosers.h"

#include "addresses/addresses.h"

int gAdressPickListGadget = -1;

int64_t ChooseAdresse(int64_t currentID, int) { return currentID; }
int ChooseAdressen(std::list<int64_t>&, int) { return 0; }
int FillAdressPickList(const std::string&, int64_t) { return 0; }
void RefillAdressPickList() {}
