/*
 * Runs the modal user management window: a tree of groups with their members, a list of users and
 * the switch for user management. Rows carry database IDs as item data, and double-clicks and
 * popup entries hand these to the editors in user_editors. An editor result of 1 reloads the
 * snapshots of users.h and rebuilds both views from them, so the views never edit the lists
 * themselves. The right held on opening decides whether the window appears at all and whether its
 * controls can be used.
 */
#include "users/user_window.h"

#include "core/helpers.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/menus.h"
#include "core/numbers/resources.h"
#include "core/numbers/windows.h"
#include "core/popup_table.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_menu.h"
#include "platform/gui/gui_modal.h"
#include "users/rights.h"
#include "users/user_editors.h"
#include "users/user_switch.h"
#include "users/users.h"

namespace {

// Images are loaded at start-up; without them (tests) the rows go without an icon.
int ImageIfLoaded(int image) {
    return gui::IsImage(image) ? image : 0;
}

// Both loaders run before the fills, because the tree combines groups, users and links; LoadNutzer
// also brings the links.
void Reload() {
    LoadNutzerGruppen();
    LoadNutzer();
    FillGruppenTree();
    FillNutzerList();
}

void OpenWindow() {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_SETTINGS_DIALOG, gui::IGNORE, gui::IGNORE, 920, 485, "Benutzer & Benutzergruppen",
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_TOOL | gui::WF_SCREEN_CENTERED, parent);
    gui::CheckBoxGadget(GAD_NUTZERVERWALTUNG_AKTIV, 5, 5, 200, 15, "Benutzerverwaltung aktivieren");
    CreateSeparator(gui::ANY, 5, 25, 910, 1, 0x000000);
    gui::TextGadget(gui::ANY, 5, 30, 150, 15, "Benutzergruppen:");
    gui::TreeGadget(GAD_NUTZER_GRUPPEN_TREE, 5, 45, 260, 400, gui::TREE_ALWAYS_SHOW_SELECTION);
    gui::TextGadget(gui::ANY, 280, 30, 150, 15, "Benutzer:");
    // The first column, 26 wide and untitled, holds the status icon; the cells built in
    // FillNutzerList follow the order of the columns added here.
    gui::ListIconGadget(GAD_NUTZER_LIST, 280, 45, 635, 400, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_NUTZER_LIST, 1, "Name", 180);
    gui::AddGadgetColumn(GAD_NUTZER_LIST, 2, "Anmeldung", 120);
    gui::AddGadgetColumn(GAD_NUTZER_LIST, 3, "Abteilung", 120);
    gui::AddGadgetColumn(GAD_NUTZER_LIST, 4, "E-Mail", 120);
    gui::AddGadgetColumn(GAD_NUTZER_LIST, 5, "Kürzel", 60);
    gui::ButtonGadget(GAD_NUTZER_SCHLIESSEN, 815, 455, 100, 25, "Schließen");
}

// Returns the user ID stored with the selected row, not the row number, or -1 without a selection.
int64_t SelectedNutzer() {
    const int row = static_cast<int>(gui::GetGadgetState(GAD_NUTZER_LIST));
    return row < 0 ? -1 : gui::GetGadgetItemData(GAD_NUTZER_LIST, row);
}

// The editors and DeleteNutzer return 1 after a save or deletion; with any other result the views
// and their selection stay as they are.
void ReloadOn(int result) {
    if (result == 1) Reload();
}

void OnGadget(int gadget, int type, bool& close) {
    if (gadget == GAD_NUTZER_SCHLIESSEN && type == gui::ET_LEFT_CLICK) {
        close = true;
    } else if (gadget == GAD_NUTZERVERWALTUNG_AKTIV) {
        // The handler reads the box's new state itself and sets it back when the change is
        // refused, so nothing is left to do here.
        ToggleNutzerverwaltung();
    } else if (gadget == GAD_NUTZER_GRUPPEN_TREE && type == gui::ET_LEFT_DOUBLE_CLICK) {
        const int node = static_cast<int>(gui::GetGadgetState(GAD_NUTZER_GRUPPEN_TREE));
        if (node < 0) return;
        // Item data tells the nodes apart: 1 or more is a group ID, -1 the entry for a new group,
        // and 0 a member, for which a double-click does nothing.
        const int64_t data = gui::GetGadgetItemData(GAD_NUTZER_GRUPPEN_TREE, node);
        if (data >= 1) ReloadOn(EditNutzerGruppe(data));
        else if (data == -1) ReloadOn(EditNutzerGruppe(0));
    } else if (gadget == GAD_NUTZER_LIST && type == gui::ET_LEFT_DOUBLE_CLICK) {
        const int64_t selected = SelectedNutzer();
        // A double-click with no row selected opens the editor for a new user, which ID 0 stands
        // for.
        ReloadOn(EditNutzer(selected < 0 ? 0 : selected));
    } else if (gadget == GAD_NUTZER_LIST && type == gui::ET_RIGHT_CLICK) {
        EnablePopupActions(NutzerListPopup(), SelectedNutzer() >= 0);
        gui::DisplayPopupMenu(POPUP_NUTZER_LIST, WIN_SETTINGS_DIALOG);
    }
}

}  // namespace

// Built on the first call and kept, so building, enabling and running the popup share one table.
// The handlers' parameter row is a user ID, since the event loop passes SelectedNutzer().
const PopupTable& NutzerListPopup() {
    static const PopupTable table{
        POPUP_NUTZER_LIST,
        {
            PopupItem(MENU_NUTZER_NEU, "Neuer Benutzer", [](int64_t, int64_t) { ReloadOn(EditNutzer(0)); }),
            PopupItem(MENU_NUTZER_BEARBEITEN, "Benutzer bearbeiten", [](int64_t row, int64_t) { ReloadOn(EditNutzer(row)); }, true),
            PopupSeparator(),
            PopupItem(MENU_NUTZER_LOESCHEN, "Benutzer löschen", [](int64_t row, int64_t) { ReloadOn(DeleteNutzer(row)); }, true),
        }};
    return table;
}

// Relies on the order of adding: members are appended at level 1 directly behind their group at
// level 0. Group 3 with users 5 and 7 gives nodes with data 3, 0, 0, and the closing entry gets
// -1. A group without members still gets its node.
int FillGruppenTree() {
    gui::ClearGadgetItems(GAD_NUTZER_GRUPPEN_TREE);
    for (const NutzerGruppeData& gruppe : gNutzerGruppeList) {
        int node = gui::AddGadgetItem(GAD_NUTZER_GRUPPEN_TREE, -1, gruppe.group_name, ImageIfLoaded(IMG_GROUP), 0);
        gui::SetGadgetItemData(GAD_NUTZER_GRUPPEN_TREE, node, gruppe.ID);
        for (const NutzerData& nutzer : gNutzerList)
            for (const NutzerGruppeLinkData& link : gNutzerGruppeLinkList) {
                // Members appear in the order of gNutzerList, not of the links. A link to a user
                // who is not loaded adds no node, while a duplicate link shows the member twice.
                if (link.userGroupID != gruppe.ID || link.userID != nutzer.ID) continue;
                node = gui::AddGadgetItem(GAD_NUTZER_GRUPPEN_TREE, -1, nutzer.vorname + " " + nutzer.nachname,
                                          ImageIfLoaded(IMG_NODE_ADRESSEN), 1);
                gui::SetGadgetItemData(GAD_NUTZER_GRUPPEN_TREE, node, 0);
            }
    }
    const int node = gui::AddGadgetItem(GAD_NUTZER_GRUPPEN_TREE, -1, "Neue Gruppe anlegen", ImageIfLoaded(IMG_ADD), 0);
    gui::SetGadgetItemData(GAD_NUTZER_GRUPPEN_TREE, node, -1);
    return 0;
}

int FillNutzerList() {
    gui::ClearGadgetItems(GAD_NUTZER_LIST);
    int row = 0;
    for (const NutzerData& nutzer : gNutzerList) {
        const int image = ImageIfLoaded(nutzer.aktiv == 1 ? IMG_ACTIVE : IMG_INACTIVE);
        const gui::ListCells cells = {"", nutzer.nachname + ", " + nutzer.vorname, nutzer.anmelde_name,
                                      nutzer.abteilung, nutzer.email, nutzer.kuerzel};
        const int item = gui::AddGadgetRow(GAD_NUTZER_LIST, -1, cells, image);
        gui::SetGadgetItemData(GAD_NUTZER_LIST, item, nutzer.ID);
        // The row count's parity picks the background, so rows 0, 2 and 4 share one colour and
        // rows 1 and 3 the other.
        gui::SetGadgetItemColor(GAD_NUTZER_LIST, item, gui::COLOR_BACK,
                                gRowColors[row % 2]);
        ++row;
    }
    return 0;
}

// Without any right it returns before a window exists; otherwise it comes back once the window is
// closed.
int ShowNutzerWindow() {
    const int64_t recht = CheckRecht(RECHT_BENUTZERVERWALTUNG, 1, 0);
    if (recht == RECHTSTUFE_KEINE) return 0;
    OpenWindow();
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(WIN_SETTINGS_DIALOG);
    // Built at start-up; here too when the start-up has not run (tests).
    if (!gui::IsMenu(POPUP_NUTZER_LIST)) BuildPopup(NutzerListPopup());
    Reload();
    // The box is set from the stored switch. While that is off both lists start disabled, and a
    // successful SwitchOn enables them.
    if (gNutzerverwaltungAktiv == 1) {
        gui::SetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV, 1);
    } else {
        gui::DisableGadget(GAD_NUTZER_GRUPPEN_TREE, true);
        gui::DisableGadget(GAD_NUTZER_LIST, true);
    }
    // Comes after the switch's state has been applied, so that a reader's controls stay disabled
    // even when user management is on; the close button remains usable.
    if (recht == RECHTSTUFE_LESEN)
        for (int gadget : {GAD_NUTZERVERWALTUNG_AKTIV, GAD_NUTZER_GRUPPEN_TREE, GAD_NUTZER_LIST})
            gui::DisableGadget(gadget, true);
    {
        bool close = false;
        // OnGadget sets close through its reference, and the callback's false result then ends the
        // loop.
        gui::RunModalWindow(WIN_SETTINGS_DIALOG, [&](int event) {
            if (event == gui::EVENT_MENU) RunPopupAction(NutzerListPopup(), gui::EventMenu(), SelectedNutzer());
            else if (event == gui::EVENT_GADGET) OnGadget(gui::EventGadget(), gui::EventType(), close);
            return !close;
        }, gui::MODAL_GADGETS | gui::MODAL_OTHER_EVENTS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING);
    }
    gui::CloseWindow(WIN_SETTINGS_DIALOG);
    return 0;
}
