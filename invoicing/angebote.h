// Quotes: the quote list of the quote page, the quote window with its position dialog, the save, the
// invoice made from a quote and the quote placeholders. The operations other parts call are in
// invoicing.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "invoicing/invoicing.h"

// Every quote, newest ID first.
extern std::vector<AngebotData> gAngebotList;
// The positions of the quote that the quote window shows, in their order; the position dialog
// addresses them by index.
extern std::vector<AngebotPosData> gAngebotPosList;
// Stored positions that the window took out; the next save deletes their rows.
extern std::vector<int64_t> gAngebotPosDeleted;

// "Angebot", "Angebot bestätigt", "Angebot abgelehnt"; "" for any other value.
std::string AngebotStatusText(int64_t status);
// Fills the quote chooser's list with the quotes, the preselected one selected.
int FillAngebotChooserList(int gadget, const std::vector<AngebotData>& list, int64_t preselectedID);

// The line totals of one position: net = unit × quantity (half to even), VAT on the net by the one
// VAT rule, gross = net + VAT.
void CalcAngebotPosition(AngebotPosData& position);
// A quote's totals over its priced positions (title rows left out). As on an invoice, the VAT is taken
// on the net total, not added up from the lines: per rate, the net of that rate's lines × rate by the one
// VAT rule. Gross = net + VAT.
struct AngebotSummen {
    int64_t netto = 0, mwst = 0, brutto = 0;
    int64_t positionen = 0;
};
AngebotSummen SumAngebotPositions(const std::vector<AngebotPosData>& list, int64_t angebotID);
// The quote window's positions list and its three total fields from gAngebotPosList.
int FillAngebotPosList(int gadget, int64_t angebotID);
// The dialog "Angebotsposition" for the row index (-1 = new): 1 when the window's positions changed.
int EditAngebotPos(int row, int64_t angebotID);
// The dialog's derived price fields.
int UpdateAngebotPosPreise();
// Copies the dialog's fields into gAngebotPosList: 1 taken over, 0 refused (after a message).
int ApplyAngebotPos(int row, int64_t angebotID);
// Writes the window's quote and positions in one transaction: the quote's ID, 0 when nothing was
// saved (after a message). zaehlerID and the proposal only for a new quote.
int64_t SaveAngebot(int64_t angebotID, int64_t zaehlerID, const std::string& vorschlag);
