// The rights modules and the rights check every module asks before it shows, saves or deletes
// anything. Rights are granted only through user groups; a user's rights are the strongest grant
// of all his groups, merged once per login.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int64_t RECHT_ADRESSEN = 1;
constexpr int64_t RECHT_PROJEKTE = 2;
constexpr int64_t RECHT_PROJEKT_AKTEN = 3;
constexpr int64_t RECHT_TERMINE = 4;
constexpr int64_t RECHT_AUFGABEN = 5;
constexpr int64_t RECHT_WAREN = 6;
constexpr int64_t RECHT_RECHNUNGEN = 7;
constexpr int64_t RECHT_ARCHIV = 8;
constexpr int64_t RECHT_ARCHIV_ZWEIGE = 9;
constexpr int64_t RECHT_ARCHIV_ADRESSEN = 10;
constexpr int64_t RECHT_ARCHIV_PROJEKTE = 11;
constexpr int64_t RECHT_BENUTZERVERWALTUNG = 12;
constexpr int64_t RECHT_EINSTELLUNGEN = 13;
constexpr int64_t RECHT_VORLAGEN_BEARBEITEN = 14;
constexpr int64_t RECHT_ARCHIV_ZUGRIFF = 15;
constexpr int64_t RECHT_AKTIVITAETEN_VERKNUEPFEN = 16;
constexpr int64_t RECHT_MAIL_ACCOUNTS = 17;
constexpr int64_t RECHT_ANGEBOTE = 18;
constexpr int64_t RECHT_MAILS = 19;

constexpr int64_t RECHTSTUFE_VOLL = 1;
constexpr int64_t RECHTSTUFE_LESEN = -1;   // non-zero: callers asking only "any access?" treat it as access
constexpr int64_t RECHTSTUFE_KEINE = 0;

constexpr int64_t NUTZER_ID_ADMIN = 1;

struct RechtModulData {
    std::string name;
    std::string defaultRecht;   // "x" or "-"
    int64_t position = 0;       // module number and character position in every rights string
};

// Sorted by name (UTF-16 code units, case-sensitive) after DefineRechtModule.
extern std::vector<RechtModulData> gRechtModulList;

extern int64_t gNutzerID;             // 0 = nobody logged in, 1 = administrator
extern std::string gNutzerRechte;     // merged rights string of the logged-in user
extern std::string gNutzerGruppen;    // his group ids joined by ", "; "0" without user management
extern int gNutzerverwaltungAktiv;    // 1 = login required at start

// Fills gRechtModulList anew with the 19 modules, sorted by name.
int DefineRechtModule();

// 1 full, -1 read only, 0 none; shows the refusal message when asked to.
int64_t CheckRecht(int64_t module, int msgIfNone, int msgIfReadOnly);

// role with the character at position (from 1) replaced; a shorter role is first padded with "-".
std::string SetRolleChar(const std::string& role, int64_t position, const std::string& character);

// The default right of every module in module-number order.
std::string GetDefaultGruppenRolle();

// Merges one group's rights string into rights: per module the stronger of the two (x over r over -).
std::string MergeGruppenRolle(const std::string& rights, const std::string& groupRole, size_t moduleCount);

// Builds gNutzerRechte and gNutzerGruppen for gNutzerID from the main database.
int ComputeNutzerRechte();
