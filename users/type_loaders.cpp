// The loaders of the seven type maps. The type windows run them after every change of their table.
#include <string>

#include "core/db.h"
#include "core/numbers/menus.h"
#include "core/record_kinds.h"
#include "platform/gui/gui_draw.h"
#include "users/master_types.h"

namespace {

void FreeMarkierungIcons() {
    for (auto& [key, mark] : gMarkierungen)
        if (mark.image && gui::IsImage(mark.image)) gui::FreeImage(mark.image);
}

}  // namespace

int LoadAdressTypen() {
    if (!LoadTypeMap("Kunden_Typ", "keine Auswahl", gAdressTypen))
        DB_ShowError("Die Adress-Typen konnten nicht geladen werden.");
    return 0;
}

int LoadMarkierungen() {
    FreeMarkierungIcons();
    gMarkierungen.clear();
    DbRows rows(gDB, "SELECT * FROM Kunden_Tags ORDER BY bezeichnung ASC;");
    while (rows.Next()) {
        MarkierungData mark;
        mark.ID = rows.Int("ID");
        mark.name = rows.Text("bezeichnung");
        mark.tag_file = rows.Text("tag_file");
        mark.menuItem = MENU_MARKIERUNG_ENTFERNEN + static_cast<int>(mark.ID);
        gMarkierungen[std::to_string(mark.ID)] = mark;
    }
    if (rows.Failed()) {
        gMarkierungen.clear();
        DB_ShowError("Die Adress-Tags konnten nicht geladen werden.");
        return 0;
    }
    for (auto& [key, mark] : gMarkierungen) mark.image = LoadTagIcon(mark.tag_file);
    HandOnMarkierungenLoaded();
    return 0;
}

int LoadAdrLinkTypen() {
    if (!LoadTypeMap("AdrLink_Typ", "keine Auswahl", gAdrLinkTypen))
        DB_ShowError("Die Adress-Verknüpfungs - Typen konnten nicht geladen werden.");
    return 0;
}

int LoadProjektTypen() {
    if (!LoadTypeMap("Projekt_Typ", "keine Auswahl", gProjektTypen))
        DB_ShowError("Die Projekt-Typen konnten nicht geladen werden.");
    return 0;
}

int LoadDokumentTypMap() {
    if (!LoadTypeMap("Dok_Archiv_Types", "keine Auswahl", gDokumentTypMap))
        DB_ShowError("Die Dokument-Typen konnten nicht geladen werden.");
    return 0;
}

int LoadAufgabeStatus() {
    if (!LoadTypeMap("Aufgaben_Status", "offen", gAufgabeStatus))
        DB_ShowError("Die Aufgaben-Status-Daten konnten nicht geladen werden.");
    return 0;
}

int LoadVerlaufTypen() {
    for (const VerlaufTypData& typ : gVerlaufTypen)
        if (typ.image && gui::IsImage(typ.image)) gui::FreeImage(typ.image);
    gVerlaufTypen.clear();
    DbRows rows(gDB, "SELECT * FROM verlauf_typs ORDER BY bezeichnung ASC;");
    while (rows.Next()) gVerlaufTypen.push_back({rows.Int("ID"), rows.Text("bezeichnung"), rows.Text("iconFile"), 0});
    if (rows.Failed()) {
        gVerlaufTypen.clear();
        DB_ShowError("Der Verlaufs-Typen konnten nicht geladen werden!\r");
        return 0;
    }
    for (VerlaufTypData& typ : gVerlaufTypen) typ.image = LoadTagIcon(typ.iconFile);
    return 0;
}
