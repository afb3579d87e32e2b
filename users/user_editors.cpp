/*
 * Runs the edit windows for one user and for one user group and writes their changes to the
 * database. EditNutzer and EditNutzerGruppe open the window, fill it from the lists in memory and
 * handle events until a save or delete succeeds or the window is closed. The save functions read
 * their text straight from the gadgets, so the window must still be open when they run. The lists
 * in memory are not changed here; a result of 1 tells the caller that the tables now differ from
 * them.
 */
#include "core/edit_window.h"
#include "users/user_editors.h"

#include <algorithm>

#include "core/db.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"
#include "users/password_hash.h"
#include "users/rights.h"
#include "users/users.h"

namespace {

// Widths with the group panel hidden and shown: the group list starts at x 375, beyond the narrow
// 370, and ends at 605, within the wide 615.
constexpr int NUTZER_EDIT_WIDTH = 370;
constexpr int NUTZER_EDIT_WIDE = 615;

// The edit, save and delete functions ask this first, so saving and deleting keep to the rule even
// when called without their editor.
bool HasVollesRecht() {
    return CheckRecht(RECHT_BENUTZERVERWALTUNG, 1, 1) == RECHTSTUFE_VOLL;
}

void ShowDbFehler(const std::string& text, const std::string& databaseText) {
    gui::MessageRequester("DB Fehler", text + databaseText, gui::MB_ICONERROR);
}

// Rolls back and returns the failing statement's text, read before the rollback can replace it.
std::string RollbackWithError() {
    const std::string error = DB_ErrorText();
    DB_Rollback(gDB);
    return error;
}

// Two deletions for one id in one transaction; on failure nothing is deleted, the failure is shown
// and the result is false.
bool DeleteTogether(const std::string& first, const std::string& second, int64_t id, const std::string& failureText) {
    // A failed begin leaves no transaction to roll back, so its error text is read directly.
    bool ok = DB_Begin(gDB);
    std::string error = ok ? "" : DB_ErrorText();
    if (ok) {
        // The chain stops at the first failure, so the commit is reached only after both deletions
        // succeeded. A failing commit ends in the rollback too.
        ok = DB_Update(gDB, first, {id}) && DB_Update(gDB, second, {id}) && DB_Commit(gDB);
        if (!ok) error = RollbackWithError();
    }
    // The message comes after the commit or rollback, so no transaction stays open while the user
    // reads it.
    if (!ok) ShowDbFehler(failureText, error);
    return ok;
}

int EditorParent() {
    return DialogOwnerWindow();
}

std::string FieldText(int gadget) {
    return TrimSpaces(gui::GetGadgetText(gadget));
}

// The label does not follow the tick by itself, so this has to run after the state has changed:
// ShowNutzer calls it after setting the box, the event loop after an event of the box.
void SetAktivText() {
    gui::SetGadgetText(GAD_NUTZER_AKTIV,
                       gui::GetGadgetState(GAD_NUTZER_AKTIV) ? "Benutzer ist aktiv" : "Benutzer ist nicht aktiv");
}

// Builds the window empty, as a new user needs it; ShowNutzer fills it for an existing one. The
// group list is created outside the narrow width and stays out of view until ToggleGruppenPanel
// widens the window.
void OpenNutzerWindow() {
    gui::OpenWindow(WIN_NUTZER_EDIT, gui::IGNORE, gui::IGNORE, NUTZER_EDIT_WIDTH, 365, "Neuer Benutzer",
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_TOOL | gui::WF_SCREEN_CENTERED, EditorParent());
    struct Field {
        int y;
        const char* label;
        int gadget;
    };
    // The jump from y 10 to y 90 leaves room for the password field at 35 and the group button at
    // 60, which are created separately because they are not plain text fields.
    const Field fields[] = {{10, "Anmelde Name:", GAD_NUTZER_ANMELDE_NAME}, {90, "Anrede:", GAD_NUTZER_ANREDE},
                            {115, "Name:", GAD_NUTZER_NACHNAME},           {140, "Vorname:", GAD_NUTZER_VORNAME},
                            {165, "E-Mail:", GAD_NUTZER_EMAIL},            {190, "Telefon:", GAD_NUTZER_TELEFON},
                            {215, "Fax:", GAD_NUTZER_FAX},                 {240, "Geburtstag:", GAD_NUTZER_GEBURTSTAG},
                            {270, "Abteilung:", GAD_NUTZER_ABTEILUNG}};
    for (const Field& field : fields) {
        gui::TextGadget(gui::ANY, 10, field.y + 2, 150, 15, field.label);
        gui::StringGadget(field.gadget, 160, field.y, 200, 20, "");
    }
    gui::TextGadget(gui::ANY, 10, 37, 150, 15, "Anmelde Passwort:");
    gui::StringGadget(GAD_NUTZER_PASSWORT, 160, 35, 200, 20, "", gui::STR_PASSWORD);
    gui::TextGadget(gui::ANY, 10, 62, 150, 15, "Gruppenzuordnung:");
    gui::ButtonGadget(GAD_NUTZER_ZUWEISEN, 160, 60, 200, 20, "Zuweisen");
    gui::TextGadget(gui::ANY, 10, 302, 150, 15, "Aktiv:");
    // The box starts unticked, so its first text has to be the inactive one. A new user is stored
    // with aktiv 0 unless it gets ticked.
    gui::CheckBoxGadget(GAD_NUTZER_AKTIV, 160, 300, 200, 20, "Benutzer ist nicht aktiv");
    for (int y : {85, 265, 295, 325}) CreateSeparator(gui::ANY, 10, y, 350, 1, 0x000000);
    gui::ButtonGadget(GAD_NUTZER_LOESCHEN, 10, 335, 100, 25, "Löschen");
    gui::ButtonGadget(GAD_NUTZER_SPEICHERN, 150, 335, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_NUTZER_ABBRECHEN, 260, 335, 100, 25, "Abbrechen");
    gui::ListIconGadget(GAD_NUTZER_GRUPPEN_LIST, 375, 10, 230, 350, "", 26,
                        gui::LI_CHECKBOXES | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_NUTZER_GRUPPEN_LIST, 1, "Gruppe", 200);
}

void ShowNutzer(const NutzerData& nutzer) {
    gui::SetGadgetText(GAD_NUTZER_ANMELDE_NAME, nutzer.anmelde_name);
    // A hash cannot be turned back into the password, so the field gets a fixed placeholder.
    // SaveNutzer takes the untouched placeholder as the sign to leave the stored hash alone.
    gui::SetGadgetText(GAD_NUTZER_PASSWORT, NUTZER_PASSWORT_UNVERAENDERT);
    gui::SetGadgetText(GAD_NUTZER_ANREDE, nutzer.anrede);
    gui::SetGadgetText(GAD_NUTZER_NACHNAME, nutzer.nachname);
    gui::SetGadgetText(GAD_NUTZER_VORNAME, nutzer.vorname);
    gui::SetGadgetText(GAD_NUTZER_EMAIL, nutzer.email);
    gui::SetGadgetText(GAD_NUTZER_TELEFON, nutzer.telefon);
    gui::SetGadgetText(GAD_NUTZER_FAX, nutzer.fax);
    gui::SetGadgetText(GAD_NUTZER_GEBURTSTAG, nutzer.geburtstag);
    gui::SetGadgetText(GAD_NUTZER_ABTEILUNG, nutzer.abteilung);
    // Only a stored 1 counts as active; any other value shows as unticked and is written back as 0
    // by the next save.
    gui::SetGadgetState(GAD_NUTZER_AKTIV, nutzer.aktiv == 1 ? 1 : 0);
    SetAktivText();
}

// Reads the ticks at the moment of the call, in row order. The list exists even while the panel is
// out of view, so saving with the panel closed still returns the user's groups.
std::vector<int64_t> TickedGruppen() {
    std::vector<int64_t> ids;
    const int count = gui::CountGadgetItems(GAD_NUTZER_GRUPPEN_LIST);
    for (int row = 0; row < count; ++row)
        if (gui::GetGadgetItemState(GAD_NUTZER_GRUPPEN_LIST, row) & gui::ITEM_CHECKED)
            ids.push_back(gui::GetGadgetItemData(GAD_NUTZER_GRUPPEN_LIST, row));
    return ids;
}

// The button's gadget data records whether the panel is open. With 0 stored, a click widens the
// window from 370 to 615 and stores 1; with 1 stored, it does the reverse. Width, text and data
// must change together.
void ToggleGruppenPanel() {
    const bool open = gui::GetGadgetData(GAD_NUTZER_ZUWEISEN) != 0;
    gui::ResizeWindow(WIN_NUTZER_EDIT, gui::IGNORE, gui::IGNORE, open ? NUTZER_EDIT_WIDTH : NUTZER_EDIT_WIDE,
                      gui::IGNORE);
    gui::SetGadgetText(GAD_NUTZER_ZUWEISEN, open ? "Zuweisen" : "Zuweisung schließen");
    gui::SetGadgetData(GAD_NUTZER_ZUWEISEN, open ? 0 : 1);
}

void OpenGruppeWindow() {
    gui::OpenWindow(WIN_NUTZER_EDIT, gui::IGNORE, gui::IGNORE, 370, 425, "Neue Benutzergruppe",
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_TOOL | gui::WF_SCREEN_CENTERED, EditorParent());
    gui::TextGadget(gui::ANY, 10, 10, 250, 15, "Name der Gruppe:");
    gui::StringGadget(GAD_GRUPPE_NAME, 10, 25, 350, 20, "");
    gui::TextGadget(gui::ANY, 10, 55, 250, 15, "Berechtigungen:");
    gui::ListIconGadget(GAD_GRUPPE_RECHTE, 10, 70, 350, 280, "Recht", 200, gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES);
    // The column numbers carry meaning: ShowGruppenRolle writes to columns 1 and 2, and the double
    // click in EditNutzerGruppe turns them into full and read access.
    gui::AddGadgetColumn(GAD_GRUPPE_RECHTE, 1, "Voll", 50);
    gui::AddGadgetColumn(GAD_GRUPPE_RECHTE, 2, "Lesen", 50);
    // A double click sets the right of the cell under the mouse; Return names no cell and sets none.
    gui::PassListReturnToWindow(GAD_GRUPPE_RECHTE);
    gui::ButtonGadget(GAD_GRUPPE_HILFE, 10, 360, 350, 20, "Wie funktioniert die Rechtevergabe?");
    gui::ButtonGadget(GAD_GRUPPE_LOESCHEN, 10, 390, 100, 25, "Löschen");
    // Stays hidden for a new group, which has nothing to delete; EditNutzerGruppe shows it once it
    // has found the group in memory.
    gui::HideGadget(GAD_GRUPPE_LOESCHEN, true);
    gui::ButtonGadget(GAD_GRUPPE_SPEICHERN, 155, 390, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_GRUPPE_SCHLIESSEN, 260, 390, 100, 25, "Schließen");
}

void ShowRechteHilfe() {
    // One literal rather than a chain of string additions, which GCC 12 misreads as out of bounds.
    static const char* const text =
        "Vorgehen zur Rechtevergabe:\r\r"
        "In der Zeile mit dem gewünschten Zugriffsrecht klicken Sie mit der linken Maustaste doppelt in die "
        "entsprechende Spalte für 'Voll' bzw. 'Lesen', um den Zugriff auf diesen Bereich festzulegen.\r\r"
        "Ein 'x' symbolisert den gesetzten Zugriff.\r'Voll' bedeutet, dass Mitglieder der Benutzergruppe Daten "
        "lesen, neu anlegen, ändern und löschen können. 'Lesen' steht für den ausschließlichen Lesezugriff. Eine "
        "Änderung der Daten ist nicht möglich.\r\r"
        "Kein Zugriff / Bereich komplett ausblenden:\r"
        "Durch einen Doppelklick mit der linken Maustaste direkt auf das Zugriffsrecht (den Namen), erhalten "
        "Mitglieder der Benutzergruppe keinen Zugriff auf Daten des Bereiches.";
    gui::MessageRequester("Hinweis", text, gui::MB_OK);
}

}  // namespace

// Any gadget other than the rights list is only cleared and gives 0. Each row carries its module's
// position, the place of that right in the role string counted from 1, so the rows need not be in
// the order of the string.
int FillRechtList(int gadget) {
    gui::ClearGadgetItems(gadget);
    if (gadget != GAD_GRUPPE_RECHTE) return 0;
    for (const RechtModulData& modul : gRechtModulList) {
        const int row = gui::AddGadgetRow(gadget, -1, {modul.name, "", ""});
        gui::SetGadgetItemData(gadget, row, modul.position);
    }
    return 1;
}

// Shows a role string that holds one character per right: x for full, r for read, - for none. With
// "xr-", position 1 shows x and -, position 2 shows - and x, position 3 shows - in both columns.
// Position 4 lies past the end and shows no access as well.
int ShowGruppenRolle(int gadget, const std::string& role) {
    const int count = gui::CountGadgetItems(gadget);
    for (int row = 0; row < count; ++row) {
        const int64_t position = gui::GetGadgetItemData(gadget, row);
        // Positions count from 1. A 0 would pass the length test below, and substr would then
        // start at a wrapped-around index and throw.
        if (position <= 0) continue;
        const std::string character =
            static_cast<size_t>(position) <= role.size() ? role.substr(static_cast<size_t>(position) - 1, 1) : "";
        std::string voll, lesen;
        if (character == "x") {
            voll = "x", lesen = "-";
        } else if (character == "r") {
            voll = "-", lesen = "x";
        } else if (character == "-" || character.empty()) {
            voll = "-", lesen = "-";
        } else {
            // An unknown character leaves both cells of the row as they were.
            continue;
        }
        gui::SetGadgetItemText(gadget, row, voll, 1);
        gui::SetGadgetItemText(gadget, row, lesen, 2);
    }
    return 0;
}

// An id in groupIDs without a group in memory gets no row. TickedGruppen then cannot return it,
// and the next save drops that link.
int FillNutzerGruppenList(int gadget, const std::vector<int64_t>& groupIDs) {
    gui::ClearGadgetItems(gadget);
    for (const NutzerGruppeData& gruppe : gNutzerGruppeList) {
        const int row = gui::AddGadgetRow(gadget, -1, {"", gruppe.group_name});
        gui::SetGadgetItemData(gadget, row, gruppe.ID);
        if (std::find(groupIDs.begin(), groupIDs.end(), gruppe.ID) != groupIDs.end())
            gui::SetGadgetItemState(gadget, row, gui::ITEM_CHECKED);
    }
    return 0;
}

// An id of 0 opens an empty editor for a new user. The result is 1 after a successful save or
// delete, and 0 when the right is lacking, the record is gone or the window is closed without
// either.
int EditNutzer(int64_t userID) {
    if (!HasVollesRecht()) return 0;
    // Refuses before the window opens; SaveNutzer tests for the administrator's record again
    // before it writes.
    if (gNutzerID > NUTZER_ID_ADMIN && userID == NUTZER_ID_ADMIN) {
        gui::MessageRequester("Hinweis", "Nur der Administrator darf diesen Datensatz bearbeiten!", gui::MB_ICONERROR);
        return 0;
    }
    OpenNutzerWindow();
    // Modal from its first showing, which the message of a record gone meanwhile brings before its loop.
    const gui::ModalLoop modal(WIN_NUTZER_EDIT);
    // The administrator's group panel cannot be opened, which fits SaveNutzer accepting an empty
    // group list for this id alone.
    if (userID == NUTZER_ID_ADMIN) gui::DisableGadget(GAD_NUTZER_ZUWEISEN, true);
    std::vector<int64_t> groupIDs;
    if (userID > 0) {
        const NutzerData* nutzer = FindNutzer(userID);
        if (!nutzer) {
            gui::MessageRequester("Fehler", "Die Instanz des Benutzers konnte nicht initialisiert werden!",
                                  gui::MB_ICONERROR);
            gui::CloseWindow(WIN_NUTZER_EDIT);
            return 0;
        }
        ShowNutzer(*nutzer);
        for (const NutzerGruppeLinkData& link : gNutzerGruppeLinkList)
            if (link.userID == nutzer->ID) groupIDs.push_back(link.userGroupID);
    }
    FillNutzerGruppenList(GAD_NUTZER_GRUPPEN_LIST, groupIDs);

    int result = 0;
    // The "Speichern" button and RunEditWindow share this one save step. It works by reference, so
    // each attempt reads the current ticks, and result turns 1 only when the save went through.
    const CloseQuestion question{GAD_NUTZER_SPEICHERN, "Der Benutzer", [&] {
        if (SaveNutzer(userID, TickedGruppen()) == 1) result = 1;
        return result == 1;
    }};
    RunEditWindow(WIN_NUTZER_EDIT, question, [&](int) {
        const int gadget = gui::EventGadget();
        // Tested before the event type, so every event of the checkbox refreshes its label, not
        // just a left click.
        if (gadget == GAD_NUTZER_AKTIV) {
            SetAktivText();
        } else if (gui::EventType() != gui::ET_LEFT_CLICK) {
            return true;
        } else if (gadget == GAD_NUTZER_ABBRECHEN) {
            return false;
        } else if (gadget == GAD_NUTZER_SPEICHERN) {
            question.save();
        } else if (gadget == GAD_NUTZER_LOESCHEN) {
            // A new user has id 0 and no record, so the button does nothing for him.
            if (userID >= 1 && DeleteNutzer(userID) == 1) result = 1;
        } else if (gadget == GAD_NUTZER_ZUWEISEN) {
            ToggleGruppenPanel();
        }
        // After a refused or failed save or delete, result is still 0 and the editor stays open
        // with the input; a 1 ends the loop.
        return result == 0;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING);
    gui::CloseWindow(WIN_NUTZER_EDIT);
    return result;
}

// All checks of the input and the hashing come before the transaction begins, so none of their
// messages holds one open. The result is 1 only after the commit.
int SaveNutzer(int64_t userID, const std::vector<int64_t>& groupIDs) {
    if (!HasVollesRecht()) return 0;
    if (groupIDs.empty() && userID != NUTZER_ID_ADMIN) {
        gui::MessageRequester("Hinweis", "Jeder Benutzer muss mindestens einer Gruppe zugewiesen sein!",
                              gui::MB_ICONINFORMATION);
        return 0;
    }
    if (userID == NUTZER_ID_ADMIN && gNutzerID != NUTZER_ID_ADMIN) {
        gui::MessageRequester("Fehler", "Nur der Administrator darf seine eigenen Daten ändern!", gui::MB_ICONERROR);
        return 0;
    }
    const std::string login = FieldText(GAD_NUTZER_ANMELDE_NAME);
    // The password is hashed as typed, blanks included: the login compares exactly what is typed there.
    const std::string password = gui::GetGadgetText(GAD_NUTZER_PASSWORT);
    const int64_t aktiv = gui::GetGadgetState(GAD_NUTZER_AKTIV) ? 1 : 0;
    if (login.empty()) {
        gui::MessageRequester("Hinweis", "Bitte geben Sie einen Anmelde-Namen für den Benutzer ein!",
                              gui::MB_ICONINFORMATION);
        return 0;
    }
    // A password of blanks alone is refused; the trimmed copy serves this test only.
    if (TrimSpaces(password).empty()) {
        gui::MessageRequester("Hinweis", "Bitte geben Sie einen Anmelde-Passwort für den Benutzer ein!",
                              gui::MB_ICONINFORMATION);
        return 0;
    }
    const std::string fehler = "Der Eintrag konnte nicht gespeichert werden!\r";
    // For an existing user the untouched placeholder means that the password stays. A new user has
    // no stored hash to keep, so whatever the field holds is hashed.
    const bool keepHash = userID != 0 && password == NUTZER_PASSWORT_UNVERAENDERT;
    std::string hash;
    if (!keepHash) {
        hash = HashPasswort(password);
        if (hash.empty()) {   // no random salt to be had: store nothing rather than a weak hash
            ShowDbFehler(fehler, "Das Passwort konnte nicht verschlüsselt werden.");
            return 0;
        }
    }
    // The order must match the question marks of both statements below. These ten values come
    // first; the update then adds the hash, if there is a new one, and the id, while the insert
    // adds the hash.
    DbParams fields = {FieldText(GAD_NUTZER_ANREDE),   FieldText(GAD_NUTZER_VORNAME),
                       FieldText(GAD_NUTZER_NACHNAME), login,
                       FieldText(GAD_NUTZER_EMAIL),    FieldText(GAD_NUTZER_ABTEILUNG),
                       FieldText(GAD_NUTZER_TELEFON),  FieldText(GAD_NUTZER_FAX),
                       FieldText(GAD_NUTZER_GEBURTSTAG), aktiv};

    // The user row and his links change together or not at all.
    if (!DB_Begin(gDB)) {
        ShowDbFehler(fehler, DB_ErrorText());
        return 0;
    }
    // emplace_back, not push_back: GCC 12 misreads moving a temporary DbValue as uninitialised.
    bool ok;
    // An update replaces the links as a whole: the old ones are deleted here and the loop below
    // inserts the ticked ones. A user in groups 1 and 2, saved with 2 and 5 ticked, loses both old
    // rows and gets new ones for 2 and 5.
    if (userID != 0) {
        std::string sql = "UPDATE user_data SET anrede=?, vorname=?, nachname=?, anmelde_name=?, email=?, abteilung=?, "
                          "telefon=?, fax=?, geburtstag=?, aktiv=?";
        if (!keepHash) {
            // Column and value are added together, ahead of the id. With a new password the hash
            // is value 11 and the id value 12; without one the id is value 11.
            sql += ", anmelde_pass=?";
            fields.emplace_back(hash);
        }
        fields.emplace_back(userID);
        ok = DB_Update(gDB, sql + " WHERE ID=?;", fields) &&
             DB_Update(gDB, "DELETE FROM user_group_link WHERE userID=?;", {userID});
    } else {
        fields.emplace_back(hash);
        ok = DB_Update(gDB,
                       "INSERT INTO user_data (anrede, vorname, nachname, anmelde_name, email, abteilung, telefon, fax, "
                       "geburtstag, aktiv, anmelde_pass, kuerzel) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '');",
                       fields);
        // The links need the new user's id, and it has to be read before they are inserted,
        // because a later insert can replace the last id.
        if (ok) userID = DB_LastInsertID(gDB);
    }
    // The test of ok ends the loop at the first failed insert and skips it when the user row
    // failed. An empty list, possible for the administrator, inserts nothing.
    for (size_t i = 0; ok && i < groupIDs.size(); ++i)
        ok = DB_Update(gDB, "INSERT INTO user_group_link (userGroupID, userID) VALUES (?, ?);", {groupIDs[i], userID});
    if (ok) ok = DB_Commit(gDB);
    if (!ok) {
        // The rollback runs while the arguments are evaluated, so the transaction is over before
        // the message appears.
        ShowDbFehler(fehler, RollbackWithError());
        return 0;
    }
    return 1;
}

// Asks for confirmation only after the right and the administrator's record have been checked; any
// answer but Yes gives 0. The links go first, then the user row, in one transaction.
int DeleteNutzer(int64_t userID) {
    if (!HasVollesRecht()) return 0;
    if (userID == NUTZER_ID_ADMIN) {
        gui::MessageRequester("Hinweis", "Der Administrator kann nicht gelöscht werden!", gui::MB_ICONINFORMATION);
        return 0;
    }
    if (gui::MessageRequester("Löschen", "Soll der ausgewählte Benutzer gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    const bool deleted =
        DeleteTogether("DELETE FROM user_group_link WHERE userID=?;", "DELETE FROM user_data WHERE ID=?;", userID,
                       "Der gewählte Benutzer konnte nicht gelöscht werden!\r\r");
    return deleted ? 1 : 0;
}

// The double clicks change only the local role string and the list that shows it. The database is
// untouched until SaveNutzerGruppe gets the string, so closing without saving drops the changes.
int EditNutzerGruppe(int64_t groupID) {
    if (!HasVollesRecht()) return 0;
    OpenGruppeWindow();
    // The rows must exist before ShowGruppenRolle runs, since it finds each right through the
    // position stored in its row.
    FillRechtList(GAD_GRUPPE_RECHTE);
    std::string role;
    if (groupID < 1) {
        role = GetDefaultGruppenRolle();
    } else {
        for (const NutzerGruppeData& gruppe : gNutzerGruppeList) {
            if (gruppe.ID != groupID) continue;
            gui::SetWindowTitle(WIN_NUTZER_EDIT, "Benutzergruppe: " + gruppe.group_name);
            gui::SetGadgetText(GAD_GRUPPE_NAME, gruppe.group_name);
            gui::HideGadget(GAD_GRUPPE_LOESCHEN, false);
            role = gruppe.group_role;
            break;
        }
    }
    ShowGruppenRolle(GAD_GRUPPE_RECHTE, role);

    int result = 0;
    const CloseQuestion question{GAD_GRUPPE_SPEICHERN, "Die Benutzergruppe", [&] {
        if (SaveNutzerGruppe(groupID, role) == 1) result = 1;
        return result == 1;
    }};
    RunEditWindow(WIN_NUTZER_EDIT, question, [&](int) {
        const int gadget = gui::EventGadget();
        const int type = gui::EventType();
        if (gadget == GAD_GRUPPE_RECHTE && type == gui::ET_LEFT_DOUBLE_CLICK) {
            const int row = static_cast<int>(gui::GetGadgetState(GAD_GRUPPE_RECHTE));
            // A negative state means that no row is selected.
            if (row < 0) return true;
            PointData cell;
            GetListCellAtCursor(GAD_GRUPPE_RECHTE, cell);
            if (cell.y != row) return true;   // the click's row is no longer under the mouse
            // Column 1 gives full access and column 2 read access; any other, such as the name in
            // column 0, withdraws the right.
            const std::string character = cell.x == 1 ? "x" : cell.x == 2 ? "r" : "-";
            role = SetRolleChar(role, gui::GetGadgetItemData(GAD_GRUPPE_RECHTE, row), character);
            // The change sits in a variable and not in an input field, so the window has to be
            // told of it explicitly.
            gui::NoteUserChange(WIN_NUTZER_EDIT);
            // The list is redrawn from the role string, so it shows what a save would write.
            ShowGruppenRolle(GAD_GRUPPE_RECHTE, role);
        } else if (type != gui::ET_LEFT_CLICK) {
            return true;
        } else if (gadget == GAD_GRUPPE_SCHLIESSEN) {
            return false;
        } else if (gadget == GAD_GRUPPE_SPEICHERN) {
            question.save();
        } else if (gadget == GAD_GRUPPE_LOESCHEN) {
            if (groupID >= 1 && DeleteNutzerGruppe(groupID) == 1) result = 1;
        } else if (gadget == GAD_GRUPPE_HILFE) {
            ShowRechteHilfe();
        }
        return result == 0;
    }, gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING);
    gui::CloseWindow(WIN_NUTZER_EDIT);
    return result;
}

// Takes the name from the window and the rights from role, which is stored as passed. An id of 0
// inserts a new group, any other updates that row.
int SaveNutzerGruppe(int64_t groupID, const std::string& role) {
    if (!HasVollesRecht()) return 0;
    std::string name = gui::GetGadgetText(GAD_GRUPPE_NAME);
    // Apostrophes go before the trimming, so blanks they enclosed are removed as well: "' Team '"
    // becomes "Team". A name of nothing but apostrophes ends up empty and is refused.
    name.erase(std::remove(name.begin(), name.end(), '\''), name.end());
    name = TrimSpaces(name);
    if (name.empty()) {
        gui::MessageRequester("Hinweis", "Bitte geben Sie einen gültigen Gruppen-Namen ein!", gui::MB_ICONINFORMATION);
        gui::SetActiveGadget(GAD_GRUPPE_NAME);
        return 0;
    }
    // A single statement changes everything here, so no explicit transaction is needed, unlike in
    // SaveNutzer with its link rows.
    const bool ok =
        groupID != 0
            ? DB_Update(gDB, "UPDATE user_groups SET group_name=?, group_role=? WHERE ID=?;", {name, role, groupID})
            : DB_Update(gDB, "INSERT INTO user_groups (group_name, group_role) VALUES (?, ?);", {name, role});
    if (!ok) {   // the editor stays open with everything typed
        ShowDbFehler("Der Eintrag konnte nicht gespeichert werden!\r", DB_ErrorText());
        return 0;
    }
    return 1;
}

// The members' user rows stay. A member who had only this group is left without one, and
// SaveNutzer then refuses his record until another group is ticked, unless he is the
// administrator.
int DeleteNutzerGruppe(int64_t groupID) {
    if (!HasVollesRecht()) return 0;
    if (gui::MessageRequester("Löschen", "Soll die gewählte Benutzergruppe gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    // The group and its links go together: a failed deletion must not strip the members of a group that stays.
    const bool deleted = DeleteTogether("DELETE FROM user_groups WHERE ID=?;",
                                        "DELETE FROM user_group_link WHERE userGroupID=?;", groupID,
                                        "Die Benutzergruppe konnte nicht gelöscht werden!\r\r");
    return deleted ? 1 : 0;
}
