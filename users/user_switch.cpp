#include "users/user_switch.h"

#include "core/db.h"
#include "core/helpers.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "users/login.h"
#include "users/password_hash.h"
#include "users/rights.h"
#include "users/users.h"

namespace {

void EnableUserLists() {
    gui::DisableGadget(GAD_NUTZER_GRUPPEN_TREE, false);
    gui::DisableGadget(GAD_NUTZER_LIST, false);
}

void SwitchOn() {
    const int hasNutzer = HasNutzer();
    if (hasNutzer < 0) {
        DB_ShowError("Die Nutzerdaten konnten nicht gelesen werden!");
        gui::SetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV, 0);
        return;
    }
    if (hasNutzer == 1) {
        gui::MessageRequester("Hinweis",
                              "Die Nutzerverwaltung kann nur durch den Administrator aktiviert werden!\r\r"
                              "Bitte geben Sie im nächsten Schritt die Administrator-Zugangsdaten ein, um die "
                              "Nutzerverwaltung zu aktivieren!",
                              gui::MB_ICONINFORMATION);
        if (ShowLoginDialog() != 1 || gNutzerID != NUTZER_ID_ADMIN) {
            gui::MessageRequester("Ungültiger Zugriff", "Die Nutzerverwaltung kann nur durch den Administrator erfolgen!",
                                  gui::MB_ICONERROR);
            gui::SetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV, 0);
            return;
        }
        if (SaveNutzerverwaltungAktiv(1) != 1) {
            gui::SetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV, 0);
            return;
        }
        EnableUserLists();
        return;
    }
    if (gNutzerID != 0) return;
    // When the state cannot be stored the switch stays off; the administrator just created stays
    // too, so the next attempt asks for his login.
    if (CreateAdminNutzer() == 1 && SaveNutzerverwaltungAktiv(1) == 1) {
        gNutzerID = NUTZER_ID_ADMIN;
        EnableUserLists();
    } else {
        gui::SetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV, 0);
    }
}

void SwitchOff() {
    if (gNutzerID != NUTZER_ID_ADMIN) {
        gui::MessageRequester("Fehlende Berechtigung!", "Nur der Administrator darf die Benutzerverwaltung deaktivieren!",
                              gui::MB_ICONERROR);
        gui::SetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV, 1);
        return;
    }
    if (SaveNutzerverwaltungAktiv(0) != 1) gui::SetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV, 1);
}

}  // namespace

int LoadNutzerverwaltungAktiv() {
    gNutzerverwaltungAktiv = 0;
    // Failing closed: without knowing the switch the program must not start with every right.
    bool read = DB_Query(gDB, "SELECT set_value FROM Settings WHERE set_name='USERS_ACTIVATE';");
    if (read) {
        while (DB_NextRow(gDB))
            if (TrimSpaces(DB_GetText(gDB, 0)) == "1") gNutzerverwaltungAktiv = 1;
        read = !DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    if (!read) {
        DB_ShowError("Der Status der Benutzerverwaltung konnte nicht gelesen werden!");
        return -1;
    }
    return 0;
}

int SaveNutzerverwaltungAktiv(int value) {
    const std::string text = std::to_string(value);
    bool exists = false;
    bool ok = DB_Query(gDB, "SELECT ID FROM Settings WHERE set_name='USERS_ACTIVATE';");
    if (ok) {
        exists = DB_NextRow(gDB);
        ok = !DB_QueryFailed(gDB);   // a read error is no missing row: it must not add a second one
        DB_Finish(gDB);
    }
    if (ok)
        ok = exists ? DB_Update(gDB, "UPDATE Settings SET set_value=? WHERE set_name='USERS_ACTIVATE';", {text})
                    : DB_Update(gDB, "INSERT INTO Settings (set_name, set_value) VALUES ('USERS_ACTIVATE', ?);", {text});
    // Only a stored state counts: a switch shown on while the next start asks for no login would
    // leave the program open to anyone.
    if (!ok) {
        DB_ShowError("Der Status konnte nicht gespeichert werden!");
        return 0;
    }
    gNutzerverwaltungAktiv = value;
    return 1;
}

int CreateAdminNutzer() {
    gui::MessageRequester("Nutzerverwaltung aktivieren",
                          "Die Nutzerverwaltung wird zum ersten Mal aktiviert. Aus diesem Grund muss für den Nutzer "
                          "'Admin' ein Passwort angelegt werden!\r\rBitte geben Sie im nachfolgendem Dialog ein "
                          "Passwort für den Nutzer 'Admin' ein!",
                          gui::MB_ICONINFORMATION);
    // Taken as typed: the login compares what is typed, blanks included.
    const std::string first =
        gui::InputRequester("Passwort eingeben", "Bitte geben Sie ein Passwort für den Nutzer 'Admin' ein:", "", true);
    const std::string second =
        gui::InputRequester("Passwort bestätigen", "Bitte geben Sie zur Bestätigung das Passwort nochmal ein", "", true);
    if (first != second) {
        gui::MessageRequester("Fehler", "Das Passwort stimmt nicht mit der Bestätigung überein!", gui::MB_ICONERROR);
        return 0;
    }
    if (TrimSpaces(first).empty()) {
        gui::MessageRequester("Fehler", "Das eigegeben Passwort ist ungültig!", gui::MB_ICONERROR);
        return 0;
    }
    const std::string hash = HashPasswort(first);
    // The administrator is user 1 by definition; an explicit ID keeps it so even when the table
    // once had rows and its sequence moved on.
    bool ok = !hash.empty() &&
              DB_Update(gDB,
                        "INSERT INTO user_data (ID, anrede, vorname, nachname, anmelde_name, anmelde_pass, email, "
                        "kuerzel, abteilung, telefon, fax, geburtstag, aktiv) VALUES (?, '', '', 'Administrator', "
                        "'Admin', ?, '', '', 'IT', '', '', '01.01.2000', 1);",
                        {NUTZER_ID_ADMIN, hash});
    if (!ok) {
        DB_ShowError("Der Administrator konnte nicht angelegt werden!");
        return 0;
    }
    gui::MessageRequester("Erfolgreich",
                          "Der Administrator wurde erfolgreich angelegt. Bitte verwaren Sie die Zugangsdaten sicher "
                          "auf!\r\rLogin-Name: Admin\rPasswort: Das von Ihnen eingegebene",
                          gui::MB_ICONINFORMATION);
    return 1;
}

int ToggleNutzerverwaltung() {
    if (gui::GetGadgetState(GAD_NUTZERVERWALTUNG_AKTIV) != 0)
        SwitchOn();
    else
        SwitchOff();
    return 0;
}
