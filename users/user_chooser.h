// A modal pick list of all users; the caller's list of user ids is replaced on "Übernehmen".
#pragma once

#include <cstdint>
#include <vector>

constexpr int GAD_CHOOSER_NUTZER_LIST = 574;
constexpr int GAD_CHOOSER_UEBERNEHMEN = 576;
constexpr int GAD_CHOOSER_ABBRECHEN = 577;

// Ticks the users in userIDs; on "Übernehmen" userIDs holds the ticked users' ids in row order,
// otherwise it stays as it was. Returns 0.
int ChooseNutzer(std::vector<int64_t>& userIDs);
