// The input rows of the letter window: one per placeholder of gPlatzhalterList, with one shared record
// selector per record kind, built into the window's scroll area.
#pragma once

#include <cstdint>
#include <vector>

// The record of the open form; gadget numbers, 0 = the template has no placeholder of that kind.
struct PlatzhalterFormData {
    int adresseSelect = 0;
    int projektSelect = 0;
    int angebotSelect = 0;
    int rechnungSelect = 0;
    int mahnungSelect = 0;
    std::vector<int> tabelleCombos;   // source combo box of every table placeholder
};
extern PlatzhalterFormData gPlatzhalterForm;

// The form's selector field of a record kind (address, project, quote, invoice, dunning letter);
// nullptr for the other kinds.
int* PlatzhalterFormSelector(int64_t art);

// Item data of a table's source combo box.
constexpr int TABELLE_QUELLE_KEINE = 0;
constexpr int TABELLE_QUELLE_ANGEBOT = 1;
constexpr int TABELLE_QUELLE_RECHNUNG = 2;

// Width of the scroll area's inner area and the least height the letter window gives it.
constexpr int PLATZHALTER_FORM_WIDTH = 380;
constexpr int PLATZHALTER_FORM_MIN_HEIGHT = 495;

// Builds the rows into the scroll area (its inner height grows with them); 0.
int BuildPlatzhalterForm(int scrollArea);
// Frees the rows and the selectors; 0.
int FreePlatzhalterForm(int scrollArea);
