// The check for a newer program version after start: the main loop starts CheckForUpdate as a thread
// on timer 1 and calls OfferUpdate on timer 2, ten seconds later.
#pragma once

#include "core/core.h"   // CheckForUpdate, OfferUpdate: filled in when the update check lands
