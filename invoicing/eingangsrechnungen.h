// Incoming invoices: the list of the invoice page, the window "Eingangsrechnung" with its dialog
// "Adresse eingeben", and the save. The operations the main window calls are in invoicing.h.
#pragma once

#include <string>

#include "core/db.h"
#include "invoicing/invoicing.h"

// The current row of a query of Rechnungen_In's columns, by their names.
void ReadEingangsrechnungRow(DbRows& rows, EingangsrechnungRow& row);

// The seven fields of a free supplier address in the order Firma, Name, Vorname, Anschrift, PLZ,
// Ort, Land; each trimmed and joined by "|", "" when all are empty.
std::string JoinLieferantFelder(const std::string (&fields)[7]);
// The fields of a stored text; a missing field is "".
void SplitLieferantAdresse(const std::string& adrNoID, std::string (&fields)[7]);
// The list text of a free supplier: "Firma, Vorname Name, Anschrift, PLZ Ort".
std::string LieferantListText(const std::string& adrNoID);

// The dialog "Adresse eingeben" for the text; true and text replaced on "Übernehmen".
bool EditLieferantAdresse(std::string& adrNoID);
// The fields of the open dialog joined.
std::string JoinLieferantAdresse();
// Saves the open window's values into the record: 1 saved, 0 not (after a message).
int SaveEingangsrechnung(EingangsrechnungData& record);
