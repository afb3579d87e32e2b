#include "addresses/addresses.h"

#include "core/db.h"
#include "core/numbers/menus.h"
#include "platform/gui/gui_draw.h"

std::vector<AdresseData> gAdressList;
int gAdresseSortColumn = 0;

namespace {

MarkierungPopupBuilder gMarkierungPopupBuilder = nullptr;

void FreeMarkierungIcons() {
    for (auto& [key, mark] : gMarkierungen)
        if (mark.image && gui::IsImage(mark.image)) gui::FreeImage(mark.image);
}

}  // namespace

void SetMarkierungPopupBuilder(MarkierungPopupBuilder build) { gMarkierungPopupBuilder = build; }

int LoadAdressTypen() {
    if (!LoadTypeMap("Kunden_Typ", "keine Auswahl", gAdressTypen))
        DB_ShowError("Die Adress-Typen konnten nicht geladen werden.");
    return 0;
}

int LoadMarkierungen() {
    FreeMarkierungIcons();
    gMarkierungen.clear();
    bool failed = !DB_Query(gDB, "SELECT * FROM Kunden_Tags ORDER BY bezeichnung ASC;");
    if (!failed) {
        while (DB_NextRow(gDB)) {
            MarkierungData mark;
            mark.ID = DB_GetInt(gDB, 0);
            mark.name = DB_GetText(gDB, 1);
            mark.tag_file = DB_GetText(gDB, 2);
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
    if (gMarkierungPopupBuilder) gMarkierungPopupBuilder();
    return 0;
}

int LoadAdrLinkTypen() {
    if (!LoadTypeMap("AdrLink_Typ", "keine Auswahl", gAdrLinkTypen))
        DB_ShowError("Die Adress-Verknüpfungs - Typen konnten nicht geladen werden.");
    return 0;
}
int LoadAdressAkten() { return 0; }
int LoadAdressen() { return 0; }
int FillAdressList() { return 0; }
void SortAdressList(int64_t, int64_t, int64_t) {}
int EditAdresse(int64_t) { return 0; }
int DeleteAdresse(int64_t) { return 0; }
int MarkAdresse(int64_t, int64_t) { return 0; }
int FilterAdressList(const std::string&) { return 0; }

ORVANE_DEFINE_OPERATIONS(AddressesOperations, gAddressesOps, kAddressesOperations, ADDRESSES_OPERATIONS)
