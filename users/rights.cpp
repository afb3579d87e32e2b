/*
 * Holds the rights of the current user and answers the question whether he may use a module.
 * DefineRechtModule must run first, because the number of modules sets the length of the rights
 * string. ComputeNutzerRechte then reads the groups of gNutzerID and merges their role strings
 * into gNutzerRechte, which CheckRecht looks up by module number. In these strings x means full
 * access, r read only, and other characters no access.
 */
#include "users/rights.h"

#include <algorithm>
#include <iterator>

#include "core/db.h"
#include "core/helpers.h"
#include "platform/gui/gui_requester.h"

std::vector<RechtModulData> gRechtModulList;
int64_t gNutzerID = 0;
std::string gNutzerRechte;
std::string gNutzerGruppen;
int gNutzerverwaltungAktiv = 0;

// After sorting, the index in the list says nothing about the module number; only the position
// field links an entry to its character in a rights string.
int DefineRechtModule() {
    static const RechtModulData modules[] = {
        {"Adressen", "x", RECHT_ADRESSEN},
        {"Projekte", "x", RECHT_PROJEKTE},
        {"Projekt-Akten", "x", RECHT_PROJEKT_AKTEN},
        {"Termine", "x", RECHT_TERMINE},
        {"Aufgaben", "x", RECHT_AUFGABEN},
        {"Waren", "x", RECHT_WAREN},
        {"Rechnungen", "x", RECHT_RECHNUNGEN},
        {"Archiv", "x", RECHT_ARCHIV},
        {"Archiv - Zweige", "x", RECHT_ARCHIV_ZWEIGE},
        {"Archiv - Adressen", "x", RECHT_ARCHIV_ADRESSEN},
        {"Archiv - Projekte", "x", RECHT_ARCHIV_PROJEKTE},
        {"Benutzerverwaltung", "-", RECHT_BENUTZERVERWALTUNG},
        {"Einstellungen", "-", RECHT_EINSTELLUNGEN},
        {"Vorlagen bearbeiten", "-", RECHT_VORLAGEN_BEARBEITEN},
        {"Archiv - Zugriffsberechtigungen", "-", RECHT_ARCHIV_ZUGRIFF},
        {"Aktivitäten verknüpfen", "-", RECHT_AKTIVITAETEN_VERKNUEPFEN},
        {"E-Mail Accounts bearbeiten", "-", RECHT_MAIL_ACCOUNTS},
        {"Angebote", "x", RECHT_ANGEBOTE},
        {"E-Mails", "x", RECHT_MAILS},
    };
    // A second definition in the same process (a later InitApp) must not list every module twice.
    gRechtModulList.assign(std::begin(modules), std::end(modules));
    // Byte order of UTF-8 equals the order of the UTF-16 code units for these names.
    std::stable_sort(gRechtModulList.begin(), gRechtModulList.end(),
                     [](const RechtModulData& a, const RechtModulData& b) { return a.name < b.name; });
    return 0;
}

// Positions count from 1. Outside the string the answer is a null character, so a role saved when
// there were fewer modules grants nothing for the newer ones.
static char RightAt(const std::string& rights, int64_t position) {
    if (position < 1 || position > static_cast<int64_t>(rights.size())) return '\0';
    return rights[static_cast<size_t>(position - 1)];
}

int64_t CheckRecht(int64_t module, int msgIfNone, int msgIfReadOnly) {
    // These two IDs never reach the rights string, so it may be empty or outdated for them.
    if (gNutzerID == 0 || gNutzerID == NUTZER_ID_ADMIN) return RECHTSTUFE_VOLL;
    int64_t result = RECHTSTUFE_KEINE;
    char right = RightAt(gNutzerRechte, module);
    if (right == 'x') result = RECHTSTUFE_VOLL;
    else if (right == 'r') result = RECHTSTUFE_LESEN;
    if (result == RECHTSTUFE_KEINE && msgIfNone == 1)
        gui::MessageRequester("Fehlende Berechtigung", "Sie haben kein Berechtigung, dieses Modul zu nutzen!",
                              gui::MB_ICONERROR);
    if (result == RECHTSTUFE_LESEN && msgIfReadOnly == 1)
        gui::MessageRequester("Fehlende Berechtigung",
                              "Sie haben nicht die entsprechende Berechtigung, um Einträg anzulegen oder zu bearbeiten!",
                              gui::MB_ICONERROR);
    return result;
}

// The character text should be exactly one character long, or the later positions shift. Role x
// with position 4 and character r becomes x--r.
std::string SetRolleChar(const std::string& role, int64_t position, const std::string& character) {
    if (position < 1) return role;
    std::string result = role;
    if (static_cast<int64_t>(result.size()) < position) result.resize(static_cast<size_t>(position), '-');
    result.replace(static_cast<size_t>(position - 1), 1, character);
    return result;
}

std::string GetDefaultGruppenRolle() {
    std::vector<RechtModulData> byNumber = gRechtModulList;   // a copy: the list keeps its name order
    std::sort(byNumber.begin(), byNumber.end(),
              [](const RechtModulData& a, const RechtModulData& b) { return a.position < b.position; });
    std::string role;
    // Character p belongs to module p only while the module numbers run from 1 without gaps. The
    // present table yields eleven x, six - and two x.
    for (const RechtModulData& module : byNumber) role += module.defaultRecht;
    return role;
}

// Rights r-x merged with group role xr- over three modules give xrx: the group raises the first
// two, and its - cannot take away the x at the third.
std::string MergeGruppenRolle(const std::string& rights, const std::string& groupRole, size_t moduleCount) {
    std::string merged = rights;
    for (size_t p = 1; p <= moduleCount; ++p) {
        char granted = RightAt(groupRole, static_cast<int64_t>(p));
        char current = RightAt(merged, static_cast<int64_t>(p));
        // A position beyond the end of rights starts as -, so the result covers at least
        // moduleCount characters.
        std::string next(1, current ? current : '-');
        if (granted == 'x') next = "x";
        else if (granted == 'r') next = current == 'x' ? "x" : "r";
        merged = SetRolleChar(merged, static_cast<int64_t>(p), next);
    }
    return merged;
}


int ComputeNutzerRechte() {
    // Starting with no rights means that a failed query of the group links leaves the user without
    // any, not with those of an earlier user.
    gNutzerRechte = std::string(gRechtModulList.size(), '-');
    gNutzerGruppen.clear();
    std::vector<int64_t> groupIds;
    DbRows links(gDB, "SELECT * FROM user_group_link WHERE userID=?;", {gNutzerID});
    while (links.Next()) {
        int64_t groupId = links.Int("userGroupID");
        groupIds.push_back(groupId);
        if (!gNutzerGruppen.empty()) gNutzerGruppen += ", ";
        gNutzerGruppen += std::to_string(groupId);
    }
    if (links.Failed()) {
        gNutzerGruppen.clear();
        gui::MessageRequester("DB Fehler",
                              "Die Gruppenverknüpfungen für diesen Benutzer konnten nicht ermittelt werden!",
                              gui::MB_ICONERROR);
        return 0;
    }
    // A group that cannot be read is reported and adds nothing, while the grants of the other
    // groups stay in force. A link to a group that no longer exists adds nothing either, without a
    // message.
    for (int64_t groupId : groupIds) {
        DbRows group(gDB, "SELECT * FROM user_groups WHERE ID=?;", {groupId});
        while (group.Next())
            gNutzerRechte = MergeGruppenRolle(gNutzerRechte, TrimSpaces(group.Text("group_role")), gRechtModulList.size());
        if (group.Failed())
            gui::MessageRequester("DB Fehler",
                                  "Die Gruppenrechte für diesen Benutzer konnten nicht richtig ermittelt werden!",
                                  gui::MB_ICONERROR);
    }
    return 0;
}
