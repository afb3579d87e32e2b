// The loaders of the seven type maps. The type windows run them after every change of their table.
#include <string>

#include "core/db.h"
#include "core/numbers/menus.h"
#include "core/record_kinds.h"
#include "platform/gui/gui_draw.h"
#include "users/master_types.h"

namespace {

// Leaves the freed numbers in the marks, so the map has to be cleared right afterwards.
void FreeMarkierungIcons() {
    for (auto& [key, mark] : gMarkierungen)
        if (mark.image && gui::IsImage(mark.image)) gui::FreeImage(mark.image);
}

}  // namespace

int LoadAdressTypen() {
    // LoadTypeMap shows nothing itself, hence the message here. A table name missing from
    // TypeTables would end in the same message as a failed query.
    if (!LoadTypeMap("Kunden_Typ", "keine Auswahl", gAdressTypen))
        DB_ShowError("Die Adress-Typen konnten nicht geladen werden.");
    return 0;
}

int LoadMarkierungen() {
    // The icons must go before the map is cleared, since the map holds the only record of their
    // numbers.
    FreeMarkierungIcons();
    gMarkierungen.clear();
    bool failed = !DB_Query(gDB, "SELECT * FROM Kunden_Tags ORDER BY bezeichnung ASC;");
    if (!failed) {
        while (DB_NextRow(gDB)) {
            MarkierungData mark;
            // Columns are read by position: ID, name, icon file. A changed column order in the
            // table would mix them up.
            mark.ID = DB_GetInt(gDB, 0);
            mark.name = DB_GetText(gDB, 1);
            mark.tag_file = DB_GetText(gDB, 2);
            // The menu number is the base plus the ID, so mark 3 gets the base number plus 3.
            mark.menuItem = MENU_MARKIERUNG_ENTFERNEN + static_cast<int>(mark.ID);
            gMarkierungen[std::to_string(mark.ID)] = mark;
        }
        failed = DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    if (failed) {
        gMarkierungen.clear();
        DB_ShowError("Die Adress-Tags konnten nicht geladen werden.");
        return 0;
    }
    for (auto& [key, mark] : gMarkierungen) mark.image = LoadTagIcon(mark.tag_file);
    // Comes last, so that the marks and their icons are complete when they are passed on.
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
    // DeleteTyp sets tasks of a deleted state to 0, which this entry then names.
    if (!LoadTypeMap("Aufgaben_Status", "offen", gAufgabeStatus))
        DB_ShowError("Die Aufgaben-Status-Daten konnten nicht geladen werden.");
    return 0;
}

int LoadVerlaufTypen() {
    for (const VerlaufTypData& typ : gVerlaufTypen)
        if (typ.image && gui::IsImage(typ.image)) gui::FreeImage(typ.image);
    // A vector keeps the order of the query, so the list window needs no sorting of its own.
    gVerlaufTypen.clear();
    bool failed = !DB_Query(gDB, "SELECT * FROM verlauf_typs ORDER BY bezeichnung ASC;");
    if (!failed) {
        while (DB_NextRow(gDB)) gVerlaufTypen.push_back({DB_GetInt(gDB, 0), DB_GetText(gDB, 1), DB_GetText(gDB, 2), 0});
        failed = DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    if (failed) {
        gVerlaufTypen.clear();
        DB_ShowError("Der Verlaufs-Typen konnten nicht geladen werden!\r");
        return 0;
    }
    // Icons are loaded only after the query has been finished and found complete, so a failed load
    // leaves no images behind.
    for (VerlaufTypData& typ : gVerlaufTypen) typ.image = LoadTagIcon(typ.iconFile);
    return 0;
}
