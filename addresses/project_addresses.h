// The addresses assigned to a project (LinkTbl_ProjektAdressen) and their list in the project window.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "addresses/addresses.h"

// The addresses assigned to the project last loaded, in the order of the link rows.
extern std::vector<AdresseData> gProjektAdressList;

int LoadProjektAdressen(int64_t projID);
int FillProjektAdressTab();
// Lets the user tick the project's addresses and stores them; nothing for projID < 1.
int AssignProjektAdressen(int64_t projID);
// Replaces the project's links by ids, all or nothing; true when stored.
bool SaveProjektAdressen(int64_t projID, const std::list<int64_t>& ids);
