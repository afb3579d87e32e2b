// The popups of the mail windows, one table each (core/popup_table.h). Start-up builds them once;
// the windows show them.
#pragma once

#include <string>
#include <vector>

#include "core/popup_table.h"

// Both the main window's mail page and the mail window show it; RunMailPopupItem runs its items.
const PopupTable& MailListPopup();   // POPUP_MAIL_LIST
// The compose window's (compose_window.cpp): its handler takes the selected row's position.
const PopupTable& ComposeAttachmentsPopup();   // POPUP_COMPOSE_ATTACHMENTS

// One attachment of the shown mail.
struct AttachmentMenuItem {
    std::string name;
    int image = 0;       // the file-type image of its extension; 0: none
};
// Frees POPUP_MAIL_ATTACHMENTS and builds it anew with item MENU_ANHANG_BASE + position per
// attachment. An empty list leaves no popup: returns false.
bool BuildMailAttachmentsPopupMenu(const std::vector<AttachmentMenuItem>& attachments);
// The table POPUP_MAIL_ATTACHMENTS was last built from.
const PopupTable& MailAttachmentsPopup();
