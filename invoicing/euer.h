// The income-surplus report ("EÜR"): the dialog "EÜR Daten erfassen" and the A4 PDF that lists, day by
// day, the outgoing invoices with their dunning fees as income and the incoming invoices with the
// occurrences of recurring ones as expenses, then the totals. The report reads its period from the
// database itself and leaves the page's lists alone. OpenEuerDialog is in invoicing/invoicing.h.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "invoicing/invoicing.h"
#include "platform/pdf/pdf.h"

// What the dialog narrows the report to; empty selections filter nothing.
struct EuerAuswahl {
    std::list<int64_t> adressen;
    std::list<int64_t> projekte;
    std::vector<std::string> kostenstellen;   // compared exactly
    bool nurBezahlte = false;
    bool details = false;
};

// One incoming invoice of a report run, or an occurrence of a recurring one.
struct EuerEingangData : EingangsrechnungRow {
    bool wiederholung = false;   // an occurrence made from a series, listed after a day's originals
};

// Start and end (yyyymmdd) of the report for a period entry of the invoice page; "Alle" starts at the
// earliest stored invoice date (today at the latest). false after "DB Fehler".
bool GetEuerZeitraum(int64_t periodEntry, int64_t today, int64_t& start, int64_t& end);
// Appends the first occurrence on or after start of every series that began before start. false
// after "DB Fehler".
bool LoadDauerrechnungen(std::vector<EuerEingangData>& list, int64_t start);
// Writes the report of start..end into a new document; nullptr after a failed read ("DB Fehler").
pdf::DocumentPtr BuildEuerDocument(const EuerAuswahl& auswahl, int64_t start, int64_t end);
// Asks for the file, writes the report and opens it; the period comes from the invoice page.
int CreateEuerPdf(const EuerAuswahl& auswahl);
