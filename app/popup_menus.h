// The popup menus of the main window and the edit windows. They are built once at start-up and kept;
// windows only enable or disable items and show them. The address list's popup is rebuilt whenever the
// mark types are loaded, the mail attachment popup each time it is shown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds every popup menu in start-up order (14, 1, 2, 15, 3 to 11, 23, 12, 13, 16 to 19, 21, 22,
// 24 to 27); the address list's popup without mark items. Needs the embedded images loaded first.
void BuildPopupMenus();

// One mark type in the submenu "Markierungen" of the address list's popup.
struct MarkMenuItem {
    int item = 0;        // from AssignMarkierungMenuItems
    std::string name;
    int image = 0;       // the mark's icon; 0 or a missing image: none
};
// Item numbers for mark types in list order: MENU_MARKIERUNG_ENTFERNEN + ID for IDs 1 to 1999, the
// lowest number of MENU_MARKIERUNG_FIRST..MENU_MARKIERUNG_LAST that is not taken for any other ID.
// 0 for a mark that finds no free number (it cannot be listed).
std::vector<int> AssignMarkierungMenuItems(const std::vector<int64_t>& markIds);
bool IsMarkierungMenuItem(int item);
// (Re)builds POPUP_ADRESSE_LIST with one item per mark (items numbered 0 are left out), in order.
void BuildAdressListPopupMenu(const std::vector<MarkMenuItem>& marks);

// One attachment of the shown mail.
struct AttachmentMenuItem {
    std::string name;
    int image = 0;       // the file-type image of its extension; 0: none
};
// Frees POPUP_MAIL_ATTACHMENTS and builds it anew with item MENU_ANHANG_BASE + position per
// attachment. An empty list leaves no popup: returns false.
bool BuildMailAttachmentsPopupMenu(const std::vector<AttachmentMenuItem>& attachments);
// The attachment position an item stands for, -1 for any other item.
int AttachmentIndexOfMenuItem(int item);
