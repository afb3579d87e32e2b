/*
 * Ties seven settings buttons to one shared window: the functions differ only in the kind they
 * pass, so a change in ShowTypeWindow reaches all of them.
 */
#include "users/settings_windows.h"

#include "users/type_windows.h"

int ShowAdressTypWindow() { return ShowTypeWindow(TYPE_ADRESS_TYP); }
int ShowAdrLinkTypWindow() { return ShowTypeWindow(TYPE_ADRLINK_TYP); }
int ShowAufgabeStatusWindow() { return ShowTypeWindow(TYPE_AUFGABE_STATUS); }
int ShowMarkierungWindow() { return ShowTypeWindow(TYPE_MARKIERUNG); }
int ShowVerlaufTypWindow() { return ShowTypeWindow(TYPE_VERLAUF_TYP); }
int ShowDokumentTypWindow() { return ShowTypeWindow(TYPE_DOKUMENT_TYP); }
int ShowProjektTypWindow() { return ShowTypeWindow(TYPE_PROJEKT_TYP); }

