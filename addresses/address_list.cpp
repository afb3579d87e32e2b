#include "addresses/address_list.h"

int FillAdressList() { return 0; }
void SortAdressList(int64_t, int64_t, int64_t) {}
int FilterAdressList(const std::string&) { return 0; }
void SortAdressRecords(std::vector<AdresseData>&, int, int) {}
int CopyListWhere(const std::vector<AdresseData>&, std::vector<AdresseData>&, int64_t AdresseData::*, const std::string&) {
    return 0;
}
