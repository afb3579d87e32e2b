// Dunning letters: the table `mahnungen`, the window "Mahnung erstellen" / "Mahnung bearbeiten", the
// proposed amount from a level's fee rule, the chooser "Mahnung auswählen", the caption and the
// placeholders "{{Mahnung.…}}". EditMahnung, LoadMahnung, ChooseMahnung, GetMahnungCaption and
// ReplaceMahnungPlatzhalter are in the table of invoicing/invoicing.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/db.h"
#include "invoicing/invoicing.h"

// The letter in the current row of a query of mahnungen's columns, also joined to another table.
MahnungData ReadMahnungRow(DbRows& rows);

// The amount that a new letter proposes for a fee rule ("", "5,00 €", "10 %", ...) and an invoice,
// as money text without currency; "0,00" when there is nothing to propose.
std::string GetMahnungDefaultBetrag(const std::string& gebuehr, int64_t rechnungID);
// Reads the letter window. The ID of the saved letter; 0 when refused or failed.
int64_t SaveMahnung(int64_t mahnungID, int64_t rechnungID, int64_t mahnstufeID);
// 1 when confirmed and deleted; 0 when refused, declined or failed.
int DeleteMahnung(int64_t mahnungID);
