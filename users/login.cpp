/*
 * Shows the modal login dialog and checks the entered name and password against the active users
 * in the database. The button and the Return key both lead to CheckLogin, which reads the dialog's
 * fields, so the window has to be open when it runs. A success sets the global gNutzerID, renews
 * an outdated password hash and computes the user's rights. One attempt ends the dialog whatever
 * its outcome, so trying again is up to the caller.
 */
#include "users/login.h"

#include "core/numbers/gadgets_users.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "users/password_hash.h"
#include "users/rights.h"

namespace {

struct ActiveUserRow {
    int64_t id = 0;
    std::string storedHash;
};

void OpenLoginWindow() {
    const int parent = DialogOwnerWindow();
    gui::OpenWindow(WIN_LOGIN, gui::IGNORE, gui::IGNORE, 220, 145, "OrVaNe - Anmelden",
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_SCREEN_CENTERED, parent);
    gui::TextGadget(gui::ANY, 10, 10, 150, 15, "Name:");
    gui::StringGadget(GAD_LOGIN_NAME, 10, 25, 200, 20, "");
    gui::TextGadget(gui::ANY, 10, 55, 150, 15, "Passwort:");
    gui::StringGadget(GAD_LOGIN_PASSWORD, 10, 70, 200, 20, "", gui::STR_PASSWORD);
    CreateSeparator(gui::ANY, 10, 100, 200, 1, 0x000000);
    gui::ButtonGadget(GAD_LOGIN_ANMELDEN, 10, 110, 100, 25, "Anmelden");
    gui::ButtonGadget(GAD_LOGIN_ABBRECHEN, 110, 110, 100, 25, "Abbrechen");
    gui::SetActiveGadget(GAD_LOGIN_NAME);
}

// Return in one of the two fields logs in.
bool ReturnPressedInField(int event) {
    if (!gui::IsKeyPress(event, WIN_LOGIN, gui::VK_RETURN)) return false;
    const int focus = gui::EventGadget();
    return focus == GAD_LOGIN_NAME || focus == GAD_LOGIN_PASSWORD;
}

// Needs the plain password, so it can run only during a login, and only after VerifyPasswort has
// accepted that password for this user.
void StoreCurrentHash(int64_t userId, const std::string& password) {
    std::string hash = HashPasswort(password);
    if (hash.empty()) return;   // no random salt to be had: keep the old hash rather than store none
    DB_Update(gDB, "UPDATE user_data SET anmelde_pass=? WHERE ID=?;", {hash, userId});
}

}  // namespace

int CheckLogin() {
    const std::string name = gui::GetGadgetText(GAD_LOGIN_NAME);
    const std::string password = gui::GetGadgetText(GAD_LOGIN_PASSWORD);
    // Cleared before any check, so every failed attempt leaves no user logged in.
    gNutzerID = 0;
    // The name is matched in SQL (exact, case-sensitive: '=' on TEXT uses BINARY); the password is
    // checked against that very row only.
    std::vector<ActiveUserRow> rows;
    bool read = DB_Query(gDB, "SELECT ID, anmelde_pass FROM user_data WHERE aktiv=1 AND anmelde_name=? ORDER BY ID;",
                         {name});
    if (read) {
        while (DB_NextRow(gDB)) rows.push_back({DB_GetInt(gDB, 0), DB_GetText(gDB, 1)});
        // DB_NextRow ends the loop at the last row and on an error alike; asking before DB_Finish
        // tells the two apart.
        read = !DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    if (!read) {
        DB_ShowError("Die Anmeldendaten konnten nicht abgeglichen werden!");
        return 0;
    }

    const ActiveUserRow* match = nullptr;
    // Rows come in ascending ID order, so if users 3 and 8 share name and password, 8 is logged
    // in.
    for (const ActiveUserRow& row : rows)
        if (VerifyPasswort(password, row.storedHash)) match = &row;   // the last match wins
    if (!match) return 0;

    gNutzerID = match->id;
    if (PasswortBrauchtNeuenHash(match->storedHash)) StoreCurrentHash(match->id, password);
    if (gNutzerID > 0) ComputeNutzerRechte();
    return 1;
}

int ShowLoginDialog() {
    OpenLoginWindow();
    // Stays 0 when the dialog ends without a login attempt, so cancelling and a failed login look
    // the same to the caller.
    int result = 0;
    gui::RunModalWindow(WIN_LOGIN, [&](int) {
        // Returning true keeps the dialog open; false ends it.
        if (gui::EventType() != gui::ET_LEFT_CLICK) return true;
        if (gui::EventGadget() == GAD_LOGIN_ABBRECHEN) return false;
        if (gui::EventGadget() != GAD_LOGIN_ANMELDEN) return true;
        result = CheckLogin();
        return false;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING, [&](int event) {
        if (!ReturnPressedInField(event)) return true;
        result = CheckLogin();
        return false;
    });
    gui::CloseWindow(WIN_LOGIN);
    return result;
}
