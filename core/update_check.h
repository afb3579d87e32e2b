// The check for a newer program version after start: the main loop starts CheckForUpdate as a thread
// on timer 1 and calls OfferUpdate on timer 2, ten seconds later.
#pragma once

// Thread body of the check; the argument is not used. Filled in when the update check lands.
void CheckForUpdate(int unused);
// Offers the version the check found, on the interface thread. Filled in when the update check lands.
void OfferUpdate();
