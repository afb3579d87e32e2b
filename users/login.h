// The login window at start (and as the administrator's proof before switching user management on).
#pragma once

#include "core/numbers/gadgets_users.h"


// Modal; one attempt. 1 when a user logged in (gNutzerID and his rights are set), 0 when the
// comparison failed or the window was closed or cancelled. A failed attempt shows no message.
int ShowLoginDialog();

// Compares name and password of the open login window with the active users; 1 on success. A
// stored hash of the older form is replaced by the current form right after a successful login.
int CheckLogin();
