// Number counters: a pattern with tokens for the running value and today's date, from which invoices,
// quotes and letters take their numbers. The operations other subsystems call are in invoicing.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "invoicing/invoicing.h"

// Document kind a counter is assigned to (isFor).
constexpr int ZAEHLER_FREI = 0;
constexpr int ZAEHLER_RECHNUNG = 1;
constexpr int ZAEHLER_ANGEBOT = 2;

// One row of Counter_data, columns in table order.
struct ZaehlerData {
    int64_t ID = 0;
    std::string bezeichnung;
    std::string placeholder;   // pattern: %Z% %DD% %MM% %YY% %YYYY%
    int64_t valueInt = 0;      // the value the next number carries
    int64_t preZeros = 0;      // width the value is padded to with "0"; 0 = unpadded
    int64_t isFor = ZAEHLER_FREI;
};

// All counters ordered by name; refilled by LoadZaehlerList, read by the counter list window.
extern std::vector<ZaehlerData> gZaehlerList;

// One row; the record's ID stays 0 when there is no such row (a failed query shows "DB Fehler").
std::unique_ptr<ZaehlerData> LoadZaehler(int64_t zaehlerID);
// The stored current value; 0 for an ID below 1 and, after a warning, for a missing counter.
int64_t GetZaehlerWert(int64_t zaehlerID);
// Refills gZaehlerList; false (after "DB Fehler", list unchanged) when the query failed.
bool LoadZaehlerList();
// IncrementZaehler without messages, for saves that run it inside their transaction: false (error
// text set) when the statement failed.
bool AdvanceZaehler(int64_t zaehlerID);
