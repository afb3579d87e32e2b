#include "mail/popups.h"

#include <climits>

#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "platform/gui/gui_menu.h"

const PopupTable& MailListPopup() {
    static const PopupTable table{POPUP_MAIL_LIST,
                                  {
                                      PopupItem(MENU_MAIL_ANTWORTEN, "Antworten", nullptr),
                                      PopupItem(MENU_MAIL_WEITERLEITEN, "Weiterleiten", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_MAIL_ARCHIV_ADRESSE, "Zu Adresse ins Archiv speichern", nullptr),
                                      PopupItem(MENU_MAIL_ARCHIV_ANDERE, "Im Archiv einer anderen Adresse speichern", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_MAIL_GELESEN, "Als gelesen markieren", nullptr),
                                      PopupSeparator(),
                                      PopupItem(MENU_MAIL_LOESCHEN, "Aus der ORVANE Datenbank löschen", nullptr),
                                  }};
    return table;
}

const PopupTable& ComposeAttachmentsPopup() {
    static const PopupTable table{POPUP_COMPOSE_ATTACHMENTS,
                                  {
                                      PopupItem(MENU_ANHANG_LOESCHEN, "Löschen", nullptr),
                                  }};
    return table;
}

bool BuildMailAttachmentsPopupMenu(const std::vector<AttachmentMenuItem>& attachments) {
    if (gui::IsMenu(POPUP_MAIL_ATTACHMENTS))
        gui::FreeMenu(POPUP_MAIL_ATTACHMENTS);
    if (attachments.empty())
        return false;
    PopupTable table{POPUP_MAIL_ATTACHMENTS, {}};
    // The item numbers have no upper end but must stay positive ints.
    const size_t most = (size_t)(INT_MAX - MENU_ANHANG_BASE) + 1;
    for (size_t i = 0; i < attachments.size() && i < most; ++i)
        table.actions.push_back(PopupItem(MENU_ANHANG_BASE + (int)i, attachments[i].name, nullptr, false, attachments[i].image));
    BuildPopup(table);
    return true;
}

int AttachmentIndexOfMenuItem(int item) { return item >= MENU_ANHANG_BASE ? item - MENU_ANHANG_BASE : -1; }
