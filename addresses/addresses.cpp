#include "addresses/addresses.h"

std::vector<AdresseData> gAdressList;
int gAdresseSortColumn = 0;

int LoadAdressTypen() { return 0; }
int LoadMarkierungen() { return 0; }
int LoadAdrLinkTypen() { return 0; }
int LoadAdressAkten() { return 0; }
int LoadAdressen() { return 0; }
int FillAdressList() { return 0; }
void SortAdressList(int64_t, int64_t, int64_t) {}
