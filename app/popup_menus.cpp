#include "app/popup_menus.h"

#include "activities/popups.h"
#include "addresses/popups.h"
#include "archive/popups.h"
#include "core/numbers/menus.h"
#include "core/popup_table.h"
#include "invoicing/popups.h"
#include "letters/popups.h"
#include "mail/popups.h"
#include "users/user_window.h"
#include "windows/popups.h"

const PopupTable& ModuleBarPopup() {
    static const PopupTable table{POPUP_MODULE_BAR, {PopupItem(MENU_MODULE_BAR_BEARBEITEN, "Bearbeiten", nullptr)}};
    return table;
}

void BuildPopupMenus() {
    BuildPopup(DashboardPopup());
    BuildPopup(RecordDmsPopup());
    BuildPopup(AdressAktePopup());
    BuildPopup(LizenzListPopup());
    BuildPopup(ProjektAktePopup());
    BuildAdressListPopupMenu({});
    BuildPopup(TerminePopup());
    BuildPopup(DmsTreePopup());
    BuildPopup(DmsListPopup());
    BuildPopup(ProjektListPopup());
    BuildPopup(AufgabeListPopup());
    BuildPopup(WareListPopup());
    BuildPopup(RechnungListPopup());
    BuildPopup(EingangsrechnungListPopup());
    BuildPopup(NutzerListPopup());
    BuildPopup(WordVorlagenPopup());
    BuildPopup(ModuleBarPopup());
    BuildPopup(VerlaufPopup());
    BuildPopup(VerlaufLinksPopup());
    BuildPopup(MailListPopup());
    BuildPopup(ComposeAttachmentsPopup());
    BuildPopup(AngebotListPopup());
    BuildPopup(TablePlaceholdersPopup());
    BuildPopup(TableFramesPopup());
    BuildPopup(ZaehlerPlaceholdersPopup());
    BuildPopup(ZaehlerZuordnungPopup());
}
