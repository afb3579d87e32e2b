// Custom data fields of the records: their kinds, definitions and values, and the list columns
// that show them.
#pragma once

#include <cstdint>

// Record kinds of custom fields.
constexpr int DFREF_ADRESSEN = 1;
constexpr int DFREF_PROJEKTE = 2;
constexpr int DFREF_TERMINE = 3;
constexpr int DFREF_AUFGABEN = 4;
constexpr int DFREF_WAREN = 5;
constexpr int DFREF_RECHNUNGEN = 6;

// Fills the list of the six record kinds. Filled in when the custom-field module lands.
int DefineDatenfeldRefs();
// mode 0: definitions and values, 1: definitions only, 2: values only. Filled in when the custom-field module lands.
int LoadDatenfelder(int mode);
// Appends the custom-field columns of that record kind to the list; 1 when none has a list position.
// Filled in when the custom-field module lands.
int AddDatenfeldColumns(int list, int kind);
