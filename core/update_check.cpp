#include "core/update_check.h"

void CheckForUpdate(int) {}

void OfferUpdate() {}
