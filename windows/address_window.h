// The address window's own saving and loading, for the window and its tests. Other parts open the
// window through EditAdresse and delete through DeleteAdresse (windows/windows.h).
#pragma once

#include <cstdint>

// Saves the open address window's fields and remark (adrID 0: a new address) in one transaction,
// then fires the new or changed event. After a committed insert adrID holds the new ID. 1 when
// saved; 0 after a refusal or a failure, which leaves nothing written and the window as typed.
int SaveAdresse(int64_t& adrID);

// Puts the address's remark (its last row) into the gadget; "" when it has none.
int LoadAdresseBemerkung(int64_t adrID, int gadget);
