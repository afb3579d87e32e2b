// A modal pick list of all users; the caller's list of user ids is replaced on "Übernehmen".
#pragma once

#include "core/numbers/gadgets_users.h"

#include <cstdint>
#include <vector>


// Ticks the users in userIDs; on "Übernehmen" userIDs holds the ticked users' ids in row order,
// otherwise it stays as it was. Returns 0.
int ChooseNutzer(std::vector<int64_t>& userIDs);
