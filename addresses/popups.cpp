/*
 * Holds the popup menus of the project list and the address list as tables. The project table is
 * fixed and made on first use, while the address table is replaced at run time because it carries
 * one item per mark type. Mark IDs go through AssignMarkierungMenuItems to become item numbers,
 * which arrive in MarkMenuItem records at BuildAdressListPopupMenu. That function swaps the stored
 * table before building the menu, so AdressListPopup describes the menu built last.
 */
#include "addresses/popups.h"

#include <set>
#include <utility>

#include "core/numbers/menus.h"
#include "core/numbers/resources.h"

const PopupTable& ProjektListPopup() {
    static const PopupTable table{POPUP_PROJEKT_LIST,
                                  {
                                      PopupItem(MENU_PROJEKT_NEU, "Neues Projekt", nullptr),
                                      PopupItem(MENU_PROJEKT_BEARBEITEN, "Projekt bearbeiten", nullptr, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_PROJEKT_DASHBOARD, "Auf dem Dashboard ablegen", nullptr, true),
                                      PopupSeparator(),
                                      PopupItem(MENU_PROJEKT_SCHREIBEN, "Schreiben erstellen", nullptr, false, IMG_LETTER),
                                      PopupSeparator(),
                                      PopupItem(MENU_PROJEKT_LOESCHEN, "Projekt löschen", nullptr, true),
                                  }};
    return table;
}

// Works in two passes: the first reserves the numbers of the IDs in the direct range, the second
// fills the result. For {1, 3000, 2} the number belonging to 2 is already reserved when 3000 looks
// for a free one, so 3000 cannot take it although it comes earlier. The result has one entry per
// input, at the same index.
std::vector<int> AssignMarkierungMenuItems(const std::vector<int64_t>& markIds) {
    const int64_t directLimit = MENU_MARKIERUNG_LAST - MENU_MARKIERUNG_ENTFERNEN;   // IDs 1..1999
    std::set<int> taken;
    for (int64_t id : markIds)
        if (id >= 1 && id <= directLimit)
            taken.insert(MENU_MARKIERUNG_ENTFERNEN + (int)id);
    std::vector<int> items;
    items.reserve(markIds.size());
    int nextFree = MENU_MARKIERUNG_FIRST;
    for (int64_t id : markIds) {
        if (id >= 1 && id <= directLimit) {
            items.push_back(MENU_MARKIERUNG_ENTFERNEN + (int)id);
            continue;
        }
        // nextFree only moves forward, because a number it has passed stays taken for the rest of
        // the call.
        while (nextFree <= MENU_MARKIERUNG_LAST && taken.count(nextFree))
            ++nextFree;
        if (nextFree > MENU_MARKIERUNG_LAST) {
            // The 0 holds the place, so that later entries still line up with markIds.
            items.push_back(0);
            continue;
        }
        taken.insert(nextFree);
        items.push_back(nextFree);
    }
    return items;
}

bool IsMarkierungMenuItem(int item) { return item >= MENU_MARKIERUNG_FIRST && item <= MENU_MARKIERUNG_LAST; }

namespace {

PopupTable AdressListTable(const std::vector<MarkMenuItem>& marks) {
    PopupTable table{POPUP_ADRESSE_LIST,
                     {
                         PopupItem(MENU_ADRESSE_NEU, "Neue Adresse", nullptr),
                         PopupItem(MENU_ADRESSE_BEARBEITEN, "Adresse bearbeiten", nullptr, true),
                         PopupSeparator(),
                         PopupItem(MENU_ADRESSE_SCHREIBEN, "Schreiben erstellen", nullptr, false, IMG_LETTER),
                         PopupItem(MENU_ADRESSE_AUFGABE, "Aufgabe erstellen", nullptr, false, IMG_TASK),
                         PopupSeparator(),
                         PopupItem(MENU_ADRESSE_DASHBOARD, "Auf dem Dashboard ablegen", nullptr, true),
                         PopupSeparator(),
                         PopupSubMenu("Markierungen"),
                         PopupItem(MENU_MARKIERUNG_ENTFERNEN, "Markierung entfernen", nullptr, true),
                         PopupSeparator(),
                     }};
    // The range test drops marks that were given 0. The mark's ID travels as item data because the
    // number alone does not reveal it for IDs outside the direct range.
    for (const MarkMenuItem& mark : marks)
        if (IsMarkierungMenuItem(mark.item)) table.actions.push_back(PopupItem(mark.item, mark.name, nullptr, true, mark.image, mark.markID));
    for (PopupAction action : {PopupSubMenuEnd(), PopupSeparator(), PopupItem(MENU_ADRESSE_LOESCHEN, "Adresse löschen", nullptr, true)})
        table.actions.push_back(std::move(action));
    return table;
}

// The one stored table, without marks until the first build. Later builds assign into the same
// object, so a reference from AdressListPopup then shows the new contents.
PopupTable& CurrentAdressListTable() {
    static PopupTable table = AdressListTable({});
    return table;
}

}  // namespace

const PopupTable& AdressListPopup() { return CurrentAdressListTable(); }

void BuildAdressListPopupMenu(const std::vector<MarkMenuItem>& marks) {
    CurrentAdressListTable() = AdressListTable(marks);
    BuildPopup(CurrentAdressListTable());
}
