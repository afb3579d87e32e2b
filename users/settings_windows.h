// The windows of subsystem 4 behind the buttons of the settings page. Each runs modal and saves its
// own changes. Placeholders: each is filled in when its window lands.
#pragma once

#include "users/user_window.h"

inline int ShowAdressTypWindow() { return 0; }
inline int ShowAdrLinkTypWindow() { return 0; }
inline int ShowAufgabeStatusWindow() { return 0; }
inline int ShowMarkierungWindow() { return 0; }
inline int ShowVerlaufTypWindow() { return 0; }
inline int ShowDatenfeldDefWindow() { return 0; }
inline int ShowDokumentTypWindow() { return 0; }
inline int ShowProjektTypWindow() { return 0; }
