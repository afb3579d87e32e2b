// The windows of the seven master-data type tables, the icon chooser of marks and history types,
// and the fillers of the mark pickers. Each window lists its table and edits it through the
// row-edit dialog; a change reloads the table's map (master_types.h), a delete of a type that records
// refer to reloads all data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// In the order of TypeTables().
enum TypeKind : int {
    TYPE_ADRESS_TYP = 0,    // Kunden_Typ
    TYPE_MARKIERUNG,        // Kunden_Tags
    TYPE_DOKUMENT_TYP,      // Dok_Archiv_Types
    TYPE_PROJEKT_TYP,       // Projekt_Typ
    TYPE_ADRLINK_TYP,       // AdrLink_Typ
    TYPE_AUFGABE_STATUS,    // Aufgaben_Status
    TYPE_VERLAUF_TYP,       // verlauf_typs
    TYPE_KIND_COUNT
};

// Runs the kind's window until it is closed; returns 0.
int ShowTypeWindow(int kind);
// Refills the kind's list from memory; returns 0.
int FillTypeList(int kind);
// The row-edit dialog's callbacks: 1 lets the dialog close. id 0 = a new entry.
int SaveTyp(int kind, int64_t id);
int DeleteTyp(int kind, int64_t id);

// "Grafikdatei auswählen": the chosen file name in the tag folder, none when nothing was chosen.
std::optional<std::string> ChooseTagIcon(const std::string& caption);

// Fills the marks window's list or the mark chooser's list (withNone: a first row "keine Auswahl");
// any other gadget is only cleared. Returns 0.
int FillMarkierungList(int gadget, int withNone);
// Fills an image combo box with "keine Auswahl" and the marks. Returns 0.
int FillMarkierungCombo(int gadget);
