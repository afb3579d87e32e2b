/*
 * Gathers the popup tables of all subsystems and builds the menus from them at start-up. Two
 * popups are told apart by number: the address list has a builder of its own, and the mail
 * attachments wait for a mail.
 */
#include "app/popup_menus.h"

#include <vector>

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
    // Static, because AllPopupTables hands out its address, which has to stay valid after this
    // function returns.
    static const PopupTable table{POPUP_MODULE_BAR, {PopupItem(MENU_MODULE_BAR_BEARBEITEN, "Bearbeiten", nullptr)}};
    return table;
}

std::vector<const PopupTable*> AllPopupTables() {
    return {&DashboardPopup(),   &RecordDmsPopup(),          &AdressAktePopup(),         &LizenzListPopup(),
            &ProjektAktePopup(), &AdressListPopup(),         &TerminePopup(),            &DmsTreePopup(),
            &DmsListPopup(),     &ProjektListPopup(),        &AufgabeListPopup(),        &WareListPopup(),
            &RechnungListPopup(), &EingangsrechnungListPopup(), &NutzerListPopup(),      &WordVorlagenPopup(),
            &ModuleBarPopup(),   &VerlaufPopup(),            &VerlaufLinksPopup(),       &MailListPopup(),
            &MailAttachmentsPopup(), &ComposeAttachmentsPopup(), &AngebotListPopup(),    &TablePlaceholdersPopup(),
            &TableFramesPopup(), &ZaehlerPlaceholdersPopup(), &ZaehlerZuordnungPopup()};
}

void BuildPopupMenus() {
    for (const PopupTable* table : AllPopupTables()) {
        // Starts with an empty argument; RebuildAdressListPopup, handed to the mark loader, builds
        // this popup again with the marks' items.
        if (table->popup == POPUP_ADRESSE_LIST) BuildAdressListPopupMenu({});
        else if (table->popup != POPUP_MAIL_ATTACHMENTS) BuildPopup(*table);   // built when shown
    }
}
