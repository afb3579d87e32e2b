// The windows of users, rights and master data behind the buttons of the settings page. Each runs
// modal and saves its own changes. All but ShowNutzerWindow are filled in when their windows land.
#pragma once

#include "core/operations.h"

#define USERS_OPERATIONS(OP, FN)             \
    /* "Benutzer & Benutzergruppen"; returns 0. */ \
    OP(int, ShowNutzerWindow, ())            \
    OP(int, ShowAdressTypWindow, ())         \
    OP(int, ShowAdrLinkTypWindow, ())        \
    OP(int, ShowAufgabeStatusWindow, ())     \
    OP(int, ShowMarkierungWindow, ())        \
    OP(int, ShowVerlaufTypWindow, ())        \
    OP(int, ShowDatenfeldDefWindow, ())      \
    OP(int, ShowDokumentTypWindow, ())       \
    OP(int, ShowProjektTypWindow, ())

ORVANE_DECLARE_FUNCTIONS(USERS_OPERATIONS)
