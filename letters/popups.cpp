/*
 * Supplies a popup table with three template commands and a separator, whose commands all share
 * one handler that does nothing.
 */
#include "letters/popups.h"

#include "core/numbers/menus.h"

namespace {

// The template popup is built at start-up but no window shows it.
void NeverShown(int64_t, int64_t) {}

}  // namespace

const PopupTable& WordVorlagenPopup() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const PopupTable table{POPUP_WORD_VORLAGEN,
                                  {
                                      PopupItem(MENU_VORLAGE_EINRICHTEN, "WORD Datei als Vorlage einrichten", NeverShown),
                                      PopupItem(MENU_VORLAGE_WORD_OEFFNEN, "in WORD zum Bearbeiten öffnen", NeverShown),
                                      PopupSeparator(),
                                      PopupItem(MENU_VORLAGE_LOESCHEN, "WORD Vorlage löschen", NeverShown),
                                  }};
    return table;
}
