#include "addresses/addresses.h"

std::vector<AdresseData> gAdressList;
int gAdresseSortColumn = 0;
std::map<std::string, MarkierungData> gMarkierungen;

int LoadAdressTypen() { return 0; }
int LoadMarkierungen() { return 0; }
int LoadAdrLinkTypen() { return 0; }
int LoadAdressAkten() { return 0; }
int LoadAdressen() { return 0; }
int FillAdressList() { return 0; }
void SortAdressList(int64_t, int64_t, int64_t) {}
int EditAdresse(int64_t) { return 0; }
int DeleteAdresse(int64_t) { return 0; }
int MarkAdresse(int64_t, int64_t) { return 0; }
int FilterAdressList(const std::string&) { return 0; }

ORVANE_DEFINE_OPERATIONS(AddressesOperations, gAddressesOps, kAddressesOperations, ADDRESSES_OPERATIONS)
