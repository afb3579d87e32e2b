// Services around outgoing invoices that the invoice window, the quote conversion and the letters use:
// the unique number test, stock booking by goods item, the checked reading of typed amounts and
// quantities, the invoice caption and chooser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A quantity of one goods item held by a position (wareID below 1: free text, ignored by the booking).
struct WarenMenge {
    int64_t wareID = 0;
    double menge = 0;
};

// 1 when no other invoice than ownID (0 for a new one) carries the trimmed number, compared in lower
// case (umlauts too); 0 when one does and when the query fails, so that a failure never lets a
// duplicate through.
int IsRechnungNrFree(const std::string& renr, int64_t ownID);
// The same with the failure told apart: 1 free, 0 taken, -1 the query failed.
int RechnungNrState(const std::string& renr, int64_t ownID);

// Goods that keep stock and have fewer units than a change of positions takes.
struct WarenMangel {
    int64_t wareID = 0;
    std::string bezeichnung;
    int64_t verfuegbar = 0;   // the stored stock
};
// Whether the stock can give what a change of positions from `before` (as stored) to `now` takes, per
// goods item the whole units (each position's quantity truncated toward zero) held now minus those
// held before: 1 it can, 0 it cannot (`mangel` names the first goods item short), -1 the query failed
// (error text set, no message). A sale is only booked when the stock has it, so that what a reversal
// gives back is what the sale took.
int CheckWarenBestand(const std::vector<WarenMenge>& now, const std::vector<WarenMenge>& before, WarenMangel& mangel);
// The refusal of a sale that the stock cannot give, as the position dialog words its warning.
std::string WarenMangelText(const WarenMangel& mangel);
// Books the goods' stock for a change of positions from `before` (as stored) to `now`, by the whole
// units of CheckWarenBestand: what is held now beyond before is taken from the stock, a negative
// difference is given back. Only goods that keep stock (stock 0 or more) change, relative to the stored
// value and never below 0. False on a failed statement (error text set, no message); `booked` tells
// whether any stock row changed. Run it inside the caller's transaction, after CheckWarenBestand, so
// that the stock moves with the rows.
bool BookWarenBestand(const std::vector<WarenMenge>& now, const std::vector<WarenMenge>& before, bool& booked);
// The goods quantities of an invoice's stored positions; false (error text set) when the query failed.
bool LoadRechnungWarenMengen(int64_t rechnungID, std::vector<WarenMenge>& list);
// The whole units of a quantity (toward zero): what the stock counts.
int64_t WholeUnits(double menge);

// The box "Fehlerhafte Eingabe" with the text, then the focus on the gadget.
void RefuseInput(const char* text, int gadget);
// Decimals that a stored quantity keeps: invoice positions two, quote positions three.
constexpr int RECHNUNG_MENGE_STELLEN = 2;
constexpr int ANGEBOT_ANZAHL_STELLEN = 3;
// A typed quantity: blanks around, an optional "-", digits and up to `decimals` decimals after "," or
// ".". False for anything else, also for "", so that no quantity holds more than is stored.
bool ParseMengeChecked(const std::string& text, double& menge, int decimals);
// The gadget's text read as money (ParseMoneyChecked, within the stored 32-bit range), as an invoice
// quantity (two decimals at most), or as a VAT rate (a whole number 0 to 100); on bad input they refuse
// it with "Bitte geben Sie einen gültigen Betrag ein!", "Bitte geben Sie eine gültige Menge mit
// höchstens zwei Nachkommastellen ein!" or "Bitte geben Sie einen MwSt-Satz von 0 bis 100 ein!" and
// give false.
bool ReadBetragGadget(int gadget, int64_t& cents);
bool ReadMengeGadget(int gadget, double& menge);
bool ReadMwstGadget(int gadget, int64_t& rate);

// Cell kinds of the invoice and dunning-letter pick lists (the user value of FormatChooserCell).
constexpr int64_t CELL_FORMAT_ADRESSE = 1;          // an address ID: its name text
constexpr int64_t CELL_FORMAT_DATUM = 2;            // yyyymmdd: dd.mm.yyyy
constexpr int64_t CELL_FORMAT_BETRAG = 3;           // cents: money text with " €"
constexpr int64_t CELL_FORMAT_RECHNUNG_STATUS = 4;  // "offen", "bezahlt", "gemahnt", else the text
// The display text of a raw cell, taken as the integer it starts with; none for an empty cell or
// an unknown kind. Registered with Db2List_AddFormatter.
std::optional<std::string> FormatChooserCell(const std::string& text, int64_t kind);
