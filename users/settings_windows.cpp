#include "users/settings_windows.h"

int ShowAdressTypWindow() { return 0; }
int ShowAdrLinkTypWindow() { return 0; }
int ShowAufgabeStatusWindow() { return 0; }
int ShowMarkierungWindow() { return 0; }
int ShowVerlaufTypWindow() { return 0; }
int ShowDokumentTypWindow() { return 0; }
int ShowProjektTypWindow() { return 0; }

ORVANE_DEFINE_OPERATIONS(UsersOperations, gUsersOps, kUsersOperations, USERS_OPERATIONS)
