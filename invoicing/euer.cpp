/*
 * Builds the income-surplus report as a PDF and runs the dialog that starts it. The dialog gathers
 * its filters in one EuerAuswahl, which CreateEuerPdf combines with a file name and the period of
 * the invoice page. BuildEuerDocument reads both sides for that period, expands recurring incoming
 * invoices into dated entries, merges them and prints day by day while adding up the totals. The
 * filters work during printing, not in the queries, so a skipped record reaches neither the page
 * nor the sums. A failed read shows its message where it happens and travels up as false or
 * nullptr, so callers add no second one.
 */
#include "invoicing/euer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "addresses/addresses.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/int_date.h"
#include "core/money.h"
#include "core/numbers/gadgets_dunning.h"
#include "core/numbers/windows.h"
#include "invoicing/eingangsrechnungen.h"
#include "invoicing/invoice_period.h"
#include "invoicing/invoicing.h"
#include "invoicing/kostenstellen.h"
#include "invoicing/mahnstufen.h"
#include "invoicing/name_cache.h"
#include "platform/gui/gui.h"
#include "widgets/select_gadget.h"

namespace {

// A4 in points, although the document itself is created with millimetres as its unit and the
// positions below are in millimetres.
const char* const kPageSize = "595.28,841.89";
const char* const kAlleAdressen = "Alle Adressen";
const char* const kAlleProjekte = "Alle Projekte";
const char* const kAlleKostenstellen = "Alle Kostenstellen";

// One outgoing invoice as the report needs it. The gross amount is not held: it is worked out from
// netto and mwst while printing.
struct EuerAusgang {
    int64_t ID = 0;
    std::string renr;
    int64_t re_datum = 0;
    int64_t adrID = 0;
    int64_t netto = 0;
    int64_t mwst = 0;
    int64_t projID = 0;
    int64_t status = 0;
    std::string kst;
    std::vector<MahnungData> mahnungen;   // by ID
};

// Running sums in cents. saldo is kept equal to ustEin minus vorsteuer, because each tax amount is
// booked to its own field and to saldo in the same step; Footer relies on that for the net line.
struct Totals {
    int64_t einnahmen = 0, ausgaben = 0, ustEin = 0, vorsteuer = 0, saldo = 0;
};

// Clears the text first because AppendMoney adds to what is there; the string's memory can then
// serve line after line.
void EuroInto(int64_t cents, std::string& text) {
    text.clear();
    AppendMoney(text, cents);
    text += " €";
}

std::string Euro(int64_t cents) {
    std::string text;
    EuroInto(cents, text);
    return text;
}

void IndexesForTheReport() {
    // Only speed depends on it; a read-only file still gives the report.
    DB_Update(gDB, "CREATE INDEX IF NOT EXISTS rechnungen_in_datumISO ON Rechnungen_In (datumISO);");
}

// Loads the outgoing invoices of start..last, both days included, then a second query fetches
// their dunning letters and hangs them on the records in memory. This takes two queries for the
// whole period instead of one for each invoice.
bool ReadAusgaenge(int64_t start, int64_t last, std::vector<EuerAusgang>& list) {
    // Counted first over the date index: regrowing the list moves every record read so far.
    {
        DbRows count(gDB, "SELECT COUNT(*) AS n FROM Rechnungen WHERE re_datum>=? AND re_datum<=?;", {start, last});
        // A failed count costs only the reservation; the query that follows reports the error.
        if (count.Next()) list.reserve(list.size() + static_cast<size_t>(std::max<int64_t>(0, count.Int("n"))));
    }
    DbRows rows(gDB,
                "SELECT ID, renr, re_datum, adrID, netto_cent, mwst, projID, status, kst FROM Rechnungen "
                "WHERE re_datum>=? AND re_datum<=? ORDER BY re_datum ASC, ID ASC;",
                {start, last});
    while (rows.Next()) {
        // The reference is good only until the next emplace_back, which may move the records.
        EuerAusgang& r = list.emplace_back();
        r.ID = rows.Int("ID");
        rows.TextInto("renr", r.renr);
        r.re_datum = rows.Int("re_datum");
        r.adrID = rows.Int("adrID");
        r.netto = rows.Int("netto_cent");
        r.mwst = rows.Int("mwst");
        r.projID = rows.Int("projID");
        r.status = rows.Int("status");
        rows.TextInto("kst", r.kst);
    }
    if (rows.Failed()) {
        DB_ShowError("Die Rechnungsdaten konnten nicht geladen werden!");
        return false;
    }
    // The invoices by ID, for their letters: numbers mostly grow with the date, so the sort has
    // little to do.
    std::vector<std::pair<int64_t, size_t>> byID;
    byID.reserve(list.size());
    // Pairs of ID and position leave the list itself in date order, which the day loop of
    // BuildEuerDocument depends on.
    for (size_t i = 0; i < list.size(); ++i) byID.emplace_back(list[i].ID, i);
    if (!std::is_sorted(byID.begin(), byID.end())) std::sort(byID.begin(), byID.end());
    DbRows letters(gDB,
                   "SELECT mahnungen.ID, mahnungen.reID, mahnungen.bezeichnung, mahnungen.mahnBetrag, "
                   "mahnungen.createDateISO FROM mahnungen JOIN Rechnungen ON Rechnungen.ID = mahnungen.reID "
                   "WHERE Rechnungen.re_datum>=? AND Rechnungen.re_datum<=? ORDER BY mahnungen.ID ASC;",
                   {start, last});
    while (letters.Next()) {
        const int64_t reID = letters.Int("mahnungen.reID");
        // Position 0 is the smallest possible second value, so the search lands on the pair with
        // this ID if there is one. With pairs (7,0) and (9,1), a letter for 9 finds (9,1), while
        // one for 8 also lands there and is dropped by the ID check below.
        const auto found = std::lower_bound(byID.begin(), byID.end(), std::pair<int64_t, size_t>{reID, 0});
        if (found == byID.end() || found->first != reID) continue;
        MahnungData m;
        m.ID = letters.Int("mahnungen.ID");
        m.reID = reID;
        m.bezeichnung = letters.Text("mahnungen.bezeichnung");
        m.mahnBetrag = letters.Int("mahnungen.mahnBetrag");
        m.createDateISO = letters.Int("mahnungen.createDateISO");
        m.betragText = m.mahnBetrag > 0 ? FormatMoney(m.mahnBetrag) : "";
        m.datumText = mIntDate_ToText(m.createDateISO);
        // The letters arrive ordered by their own ID, so appending keeps each invoice's letters in
        // that order without a sort.
        list[found->second].mahnungen.push_back(std::move(m));
    }
    if (letters.Failed()) {
        DB_ShowError("Die Rechnungsdaten konnten nicht geladen werden!");
        return false;
    }
    return true;
}


// Shared by both queries on incoming invoices so that ReadEingangsrechnungRow finds the same
// column names in each. The alias keeps the name drEndDatumISO on the IFNULL expression, which
// also turns a missing end date into 0, meaning no end. The trailing space lets a WHERE follow
// directly.
const char* const kEingangColumns =
    "SELECT ID, renr, datumISO, adrID, bezeichnung, netto, mwst, brutto, projID, archivID, drIntervallMonat, "
    "IFNULL(drEndDatumISO, 0) AS drEndDatumISO, kst, adrNoID FROM Rechnungen_In ";

// Loads the invoices stored with a date in start..last. Recurring ones dated earlier are not found
// here; LoadDauerrechnungen adds those to the same list afterwards.
bool ReadEingaenge(int64_t start, int64_t last, std::vector<EuerEingangData>& list) {
    // Counted first over the date index: the records are large, and regrowing the list moves them all.
    {
        DbRows count(gDB, "SELECT COUNT(*) AS n FROM Rechnungen_In WHERE datumISO>=? AND datumISO<=?;", {start, last});
        if (count.Next()) list.reserve(list.size() + static_cast<size_t>(std::max<int64_t>(0, count.Int("n"))));
    }
    DbRows rows(gDB, std::string(kEingangColumns) + "WHERE datumISO>=? AND datumISO<=? ORDER BY datumISO, ID;",
                {start, last});
    while (rows.Next()) ReadEingangsrechnungRow(rows, list.emplace_back());
    if (rows.Failed()) DB_ShowError("Die Eingangsrechnungen konnten nicht geladen werden!\r");
    return !rows.Failed();
}

// A dated entry of the incoming side: a stored invoice or an occurrence of a series, pointing at its
// record, so that thousands of occurrences cost no copies.
struct EingangEintrag {
    int64_t datum = 0;
    bool wiederholung = false;
    int64_t ID = 0;
    // An index into the list of records, not a pointer. The list must not be reordered or
    // shortened while entries refer to it.
    size_t record = 0;
};

// Every occurrence of the series up to the last day, each month step taken from the one before, as
// the series' own dates run (31.01., 28.02., 28.03.).
void AddOccurrences(const EuerEingangData& e, size_t record, int64_t from, int64_t last,
                    std::vector<EingangEintrag>& out) {
    if (e.drIntervallMonat <= 0) return;
    int64_t date = from;
    for (;;) {
        const int64_t next = mIntDate_Add(date, INTDATE_UNIT_MONTH, e.drIntervallMonat);
        // A date that does not move on (no valid date stored) ends the series.
        if (next <= date || next > last || (e.drEndDatumISO != 0 && next > e.drEndDatumISO)) return;
        out.push_back({next, true, e.ID, record});
        date = next;
    }
}

// An empty selection lets everything pass, so a record with ID 0 is dropped as soon as something
// is selected, unless 0 is in the selection.
template <typename T>
bool Holds(const std::list<T>& selection, const T& value) {
    return selection.empty() || std::find(selection.begin(), selection.end(), value) != selection.end();
}

bool KstShown(const EuerAuswahl& a, const std::string& kst) {
    return a.kostenstellen.empty() ||
           std::find(a.kostenstellen.begin(), a.kostenstellen.end(), kst) != a.kostenstellen.end();
}

// The supplier typed into an incoming invoice, "name|surname|first name|street|postcode|town|...", as
// "name, first name surname, street, postcode town"; written into text.
void LieferantText(std::string_view adrNoID, std::string& text) {
    std::array<std::string_view, 6> f{};
    size_t field = 0, begin = 0;
    for (; field < f.size(); ++field) {
        const size_t bar = adrNoID.find('|', begin);
        f[field] = adrNoID.substr(begin, bar == std::string_view::npos ? std::string_view::npos : bar - begin);
        if (bar == std::string_view::npos) break;
        begin = bar + 1;
    }
    text.assign(f[0]);
    text += ", ";
    text += f[2];
    text += ' ';
    text += f[1];
    text += ", ";
    text += f[3];
    text += ", ";
    text += f[4];
    text += ' ';
    text += f[5];
}

// "first second" without leading and trailing spaces, written into text.
void TrimmedJoin(const std::string& first, const std::string& second, std::string& text) {
    text.assign(first);
    text += ' ';
    text += second;
    const size_t begin = text.find_first_not_of(' ');
    if (begin == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, begin);
}

// The date texts of the entries: the report runs day by day, so each day's text is made once.
class DatumTexte {
public:
    const std::string& Of(int64_t date) {
        // The test for an empty text covers the first call, when the date asked for could equal
        // the initial 0.
        if (date != date_ || text_.empty()) {
            date_ = date;
            text_ = mIntDate_ToText(date);
        }
        return text_;
    }

private:
    int64_t date_ = 0;
    std::string text_;
};

// Address texts of one run: each ID once, found through an index of the loaded addresses, as a report
// may name thousands of them.
void Row(pdf::Document& d, double x, double firstWidth, std::string_view first, std::string_view einnahme,
         std::string_view ausgabe, std::string_view last) {
    pdf::PdfSetCursorX(d, x);
    pdf::PdfWriteCell(d, firstWidth, 4, first, 0, 0, "L");
    pdf::PdfWriteCell(d, 40, 4, einnahme, 0, 0, "R");
    pdf::PdfWriteCell(d, 40, 4, ausgabe, 0, 0, "R");
    pdf::PdfWriteCell(d, 35, 4, last, 0, 1, "R");
}

// The entries' lines switch between the body font and the grey detail font only where one follows
// the other.
struct Look {
    // Tells which font the document has now. It starts as false because Heading leaves the body
    // font set; code that changes the font between entries must keep this flag in step.
    bool detail = false;
    std::string line;     // the detail line's text, reused
    std::string first;    // the first column's text, when it is made
    std::string amount;   // the amount's text
};

// Call before each body line. It does nothing unless a detail line came last, so runs of plain
// entries cause no font changes.
void BodyLook(pdf::Document& d, Look& look) {
    if (!look.detail) return;
    pdf::PdfSetTextColor(d, 0);
    pdf::PdfSetFont(d, "Curier", "", 8);
    look.detail = false;
}

void DetailLine(pdf::Document& d, Look& look, const std::string& text) {
    if (!look.detail) {
        pdf::PdfSetFont(d, "Helvetica", "I", 7);
        pdf::PdfSetTextColor(d, 100);
        look.detail = true;
    }
    pdf::PdfSetCursorX(d, 10);
    look.line.assign(" - ");
    look.line += text;
    pdf::PdfWriteCell(d, 65, 4, look.line, 0, 1, "L");
}

// Adds the first page and the column titles. It ends by setting the body font, the state a fresh
// Look assumes.
void Heading(pdf::Document& d, int64_t start, int64_t end) {
    pdf::PdfSetFont(d, "Helvetica", "B", 24);
    pdf::PdfSetMargins(d, 0, 0, 0);
    pdf::PdfAddPage(d, "P", kPageSize);
    pdf::PdfNewLine(d, 4);
    pdf::PdfSetCursorX(d, 10);
    pdf::PdfWriteCell(d, 200, 10, "EÜR", 0, 1, "L");
    pdf::PdfNewLine(d, 4);
    pdf::PdfSetFont(d, "Helvetica", "", 8);
    pdf::PdfSetCursorX(d, 10);
    pdf::PdfWriteCell(d, 200, 4, "Zeitraum: " + mIntDate_ToText(start) + " - " + mIntDate_ToText(end), 0, 1, "L");
    pdf::PdfNewLine(d, 4);
    pdf::PdfSetFont(d, "Helvetica", "B", 8);
    Row(d, 10, 65, "Rechnung", "Einnahmen", "Ausgaben", "Datum");
    pdf::PdfDrawLine(d, 10, pdf::PdfGetCursorY(d), 200, pdf::PdfGetCursorY(d));
    pdf::PdfNewLine(d, 1);
    pdf::PdfSetFont(d, "Curier", "", 8);
}

// Sets its own fonts but no text colour, so the caller has to leave the detail look first;
// otherwise the totals would be printed in grey.
void Footer(pdf::Document& d, const Totals& t) {
    pdf::PdfNewLine(d, 4);
    pdf::PdfDrawLine(d, 10, pdf::PdfGetCursorY(d), 200, pdf::PdfGetCursorY(d));
    pdf::PdfNewLine(d, 4);
    pdf::PdfSetFont(d, "Helvetica", "B", 8);
    Row(d, 10, 65, "", "Einnahmen", "Ausgaben", "Summe");
    pdf::PdfDrawLine(d, 10, pdf::PdfGetCursorY(d), 200, pdf::PdfGetCursorY(d));
    pdf::PdfNewLine(d, 1);
    pdf::PdfSetFont(d, "Curier", "", 8);
    Row(d, 10, 65, "Gesamt brutto:", Euro(t.einnahmen), Euro(t.ausgaben), Euro(t.einnahmen - t.ausgaben));
    pdf::PdfNewLine(d, 4);
    Row(d, 10, 65, "Steuer gesamt:", Euro(t.ustEin), "- " + Euro(t.vorsteuer), Euro(t.saldo));
    pdf::PdfNewLine(d, 4);
    // Net is the gross difference less the tax balance. With income of 11900 containing 1900 tax
    // and expenses of 5950 containing 950, saldo is 950 and the line shows 11900 - 5950 - 950 =
    // 5000 cents, which equals 10000 - 5000. Dunning fees add to income without adding tax, so
    // they count in full.
    Row(d, 10, 65, "Gesamt netto:", "", "", Euro(t.einnahmen - t.ausgaben - t.saldo));
}

// Each inner MIN yields one row even for an empty table, then with NULL, which the outer MIN
// skips. One empty table therefore does not hide the other's date. Dates of 0 are left out so that
// an undated invoice cannot become the start.
bool EarliestStoredDate(int64_t& earliest) {
    bool failed = !DB_Query(gDB,
                            "SELECT MIN(d) FROM (SELECT MIN(re_datum) AS d FROM Rechnungen WHERE re_datum>0 "
                            "UNION ALL SELECT MIN(datumISO) FROM Rechnungen_In WHERE datumISO>0);");
    if (!failed) {
        earliest = DB_NextRow(gDB) ? DB_GetInt(gDB, 0) : 0;
        failed = DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    if (failed) DB_ShowError("Die Rechnungsdaten konnten nicht geladen werden!");
    return !failed;
}

bool EndsWithPdf(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    // The cast is needed because tolower is undefined for negative values, and char may be signed
    // for bytes of umlauts.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".pdf";
}

// A count of 0 shows the "all" text, matching the rule that an empty selection filters nothing.
void ShowSelectionCount(int gadget, size_t count, const char* all) {
    SelectGadget_SetText(gadget, count == 0 ? std::string(all) : std::to_string(count) + " ausgewählt");
}

}  // namespace

bool GetEuerZeitraum(int64_t periodEntry, int64_t today, int64_t& start, int64_t& end) {
    // The relative periods have no upper bound on the invoice page; the report closes them with
    // today. Only the custom period replaces this value.
    end = today;
    switch (periodEntry) {
    case PERIOD_ALLE: {
        int64_t earliest = 0;
        if (!EarliestStoredDate(earliest)) return false;
        // With no dated invoice, or none before today, the report covers just today.
        start = earliest > 0 && earliest < today ? earliest : today;
        return true;
    }
    case PERIOD_BENUTZERDEFINIERT:
        start = gPeriodFrom;
        end = gPeriodTo;
        return true;
    default: start = InvoicePeriodFor(periodEntry, today, gPeriodFrom, gPeriodTo).from; return true;
    }
}

// Steps each earlier series forward until it reaches start. A series dated 20240115 with an
// interval of 3 and a start of 20240601 goes to 20240415, then 20240715, and is appended with that
// date. There is no upper limit here, so a result may lie after the report's last day;
// BuildEuerDocument drops those.
bool LoadDauerrechnungen(std::vector<EuerEingangData>& list, int64_t start) {
    std::vector<EuerEingangData> series;
    DbRows rows(gDB,
                std::string(kEingangColumns) +
                    "WHERE drIntervallMonat>0 AND (IFNULL(drEndDatumISO, 0)=0 OR drEndDatumISO>?) "
                    "AND datumISO<? ORDER BY datumISO DESC, ID ASC;",
                {start, start});
    while (rows.Next()) ReadEingangsrechnungRow(rows, series.emplace_back());
    if (rows.Failed()) {
        DB_ShowError("Die zusätzlichen Eingangsrechnungen konnten nicht abgerufen werden!\r");
        return false;
    }
    for (EuerEingangData& e : series) {
        int64_t date = e.datumISO;
        bool moves = true;
        // At least one step is always right, because the query returns only series dated before
        // start.
        do {
            const int64_t next = mIntDate_Add(date, INTDATE_UNIT_MONTH, e.drIntervallMonat);
            // A date that does not grow would keep the loop running forever; such a series is left
            // out.
            moves = next > date;
            date = next;
        } while (moves && date < start);
        if (!moves || (e.drEndDatumISO != 0 && date > e.drEndDatumISO)) continue;
        e.datumISO = date;
        e.wiederholung = true;
        // The record is moved out, so its entry in series must not be read afterwards.
        list.push_back(std::move(e));
    }
    return true;
}

// Works in three stages: read the records, turn them into sorted entries, print them. No document
// is created until all reads have succeeded.
pdf::DocumentPtr BuildEuerDocument(const EuerAuswahl& a, int64_t start, int64_t end) {
    // The start day is reported even when it lies after the end.
    const int64_t last = std::max(start, end);
    IndexesForTheReport();
    std::vector<EuerAusgang> ausgaenge;
    std::vector<EuerEingangData> eingaenge;
    if (!ReadAusgaenge(start, last, ausgaenge) || !ReadEingaenge(start, last, eingaenge)) return nullptr;
    // Must run before the entries are built, so that earlier series get their further occurrences
    // in the loop below just like the period's own invoices.
    if (!LoadDauerrechnungen(eingaenge, start)) return nullptr;
    // Series continue from every dated entry: from the period's own ones and from the earlier series'
    // first occurrence alike. The stored entries come in date order already: only the occurrences are
    // sorted, then both are merged.
    std::vector<EingangEintrag> gespeichert, wiederholungen;
    gespeichert.reserve(eingaenge.size());
    for (size_t i = 0; i < eingaenge.size(); ++i) {
        const EuerEingangData& e = eingaenge[i];
        if (e.datumISO > last) continue;
        gespeichert.push_back({e.datumISO, e.wiederholung, e.ID, i});
        AddOccurrences(e, i, e.datumISO, last, wiederholungen);
    }
    // On the same day stored invoices come before repeats, then the lower ID. The record index
    // settles the rest, so the order is the same in every run.
    const auto before = [](const EingangEintrag& x, const EingangEintrag& y) {
        if (x.datum != y.datum) return x.datum < y.datum;
        if (x.wiederholung != y.wiederholung) return !x.wiederholung;
        if (x.ID != y.ID) return x.ID < y.ID;
        return x.record < y.record;
    };
    // Earlier series were appended after the period's own invoices, so the list is often out of
    // date order once there are any.
    if (!std::is_sorted(gespeichert.begin(), gespeichert.end(), before))
        std::sort(gespeichert.begin(), gespeichert.end(), before);
    std::sort(wiederholungen.begin(), wiederholungen.end(), before);
    std::vector<EingangEintrag> eintraege(gespeichert.size() + wiederholungen.size());
    std::merge(gespeichert.begin(), gespeichert.end(), wiederholungen.begin(), wiederholungen.end(), eintraege.begin(),
               before);

    pdf::DocumentPtr doc = pdf::PdfCreateDocument("P", "mm", kPageSize);
    if (!doc) return nullptr;
    pdf::Document& d = *doc;
    Heading(d, start, end);
    Totals t;
    NameCache adressen;
    std::string adresse;
    DatumTexte daten;
    Look look;
    std::string lieferant;
    size_t nextAus = 0, nextEin = 0;
    // Day by day: both sides are sorted by date, so each day takes its outgoing entries, then its
    // incoming ones; days without entries cost nothing.
    while (nextAus < ausgaenge.size() || nextEin < eintraege.size()) {
        int64_t day = nextAus < ausgaenge.size() ? ausgaenge[nextAus].re_datum : eintraege[nextEin].datum;
        // The day is the earlier of the two next dates. With outgoing invoices on the 5th and 10th
        // and incoming ones on the 5th and 7th, the rounds are 5, 7 and 10. Each round takes at
        // least the entry that set the day, so the loop ends.
        if (nextEin < eintraege.size()) day = std::min(day, eintraege[nextEin].datum);
        for (; nextAus < ausgaenge.size() && ausgaenge[nextAus].re_datum <= day; ++nextAus) {
            const EuerAusgang& r = ausgaenge[nextAus];
            // The paid-only choice concerns outgoing invoices alone. A skipped invoice takes its
            // dunning fees with it.
            if (!Holds(a.adressen, r.adrID) || !Holds(a.projekte, r.projID) || !KstShown(a, r.kst) ||
                (a.nurBezahlte && r.status != RECHNUNG_BEZAHLT))
                continue;
            const int64_t brutto = GrossFromNet(r.netto, r.mwst);
            BodyLook(d, look);
            EuroInto(brutto, look.amount);
            Row(d, 10, 65, r.renr, look.amount, "", daten.Of(r.re_datum));
            if (a.details) {
                adressen.AdresseInto(r.adrID, adresse);
                DetailLine(d, look, adresse);
            }
            for (const MahnungData& m : r.mahnungen) {
                if (m.mahnBetrag <= 0) continue;
                BodyLook(d, look);
                Row(d, 15, 60, "Mahnung: " + m.bezeichnung, m.betragText + " €", "", m.datumText);
                t.einnahmen += m.mahnBetrag;
            }
            t.einnahmen += brutto;
            const int64_t tax = VatFromNet(r.netto, r.mwst);
            t.ustEin += tax;
            t.saldo += tax;
        }
        for (; nextEin < eintraege.size() && eintraege[nextEin].datum <= day; ++nextEin) {
            // The record supplies amounts and texts, but the date must come from the entry: all
            // occurrences of a series share one record.
            const EuerEingangData& e = eingaenge[eintraege[nextEin].record];
            if (!Holds(a.adressen, e.adrID) || !Holds(a.projekte, e.projID) || !KstShown(a, e.kst)) continue;
            BodyLook(d, look);
            EuroInto(e.brutto, look.amount);
            if (a.details) TrimmedJoin(e.renr, e.bezeichnung, look.first);
            Row(d, 10, 65, a.details ? look.first : e.renr, "", look.amount, daten.Of(eintraege[nextEin].datum));
            // A linked address wins over a typed supplier text; with neither, no detail line is
            // printed.
            if (a.details && e.adrID != 0) {
                adressen.AdresseInto(e.adrID, adresse);
                DetailLine(d, look, adresse);
            } else if (a.details && !e.adrNoID.empty()) {
                LieferantText(e.adrNoID, lieferant);
                DetailLine(d, look, lieferant);
            }
            // Gross is taken as stored, while the tax below is worked out from net and rate. Each
            // occurrence of a series adds its full amount.
            t.ausgaben += e.brutto;
            const int64_t tax = VatFromNet(e.netto, e.mwst);
            t.vorsteuer += tax;
            t.saldo -= tax;
        }
    }
    BodyLook(d, look);
    Footer(d, t);
    return doc;
}

// Returns 0 on every path, so the result tells nothing about success. The period is read only
// after the file has been chosen, and the report is built before anything is written, so a failed
// read leaves an existing file untouched.
int CreateEuerPdf(const EuerAuswahl& auswahl) {
    std::string file = TrimSpaces(gui::SaveFileRequester("EÜR speichern", "", "PDF Dateien (*.pdf)|*.pdf"));
    if (file.empty()) return 0;
    // The ending is added before the check for an existing file, so the question concerns the name
    // that is really written. A file of 0 bytes is replaced without asking.
    if (!EndsWithPdf(file)) file += ".pdf";
    struct stat existing {};
    if (stat(file.c_str(), &existing) == 0 && existing.st_size > 0 &&
        gui::MessageRequester("Datei überschrieben?",
                              "Die ausgewählte Datei existiert bereits. Soll diese überschrieben werden?",
                              gui::MB_YESNO | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    int64_t start = 0, end = 0;
    if (!GetEuerZeitraum(SelectedInvoicePeriodEntry(), TodayIntDate(), start, end)) return 0;
    pdf::DocumentPtr doc = BuildEuerDocument(auswahl, start, end);
    if (!doc) return 0;
    std::string reason;
    if (!pdf::PdfSaveToFile(*doc, file, reason)) {
        gui::MessageRequester("Fehler", "Die EÜR konnte nicht gespeichert werden!\r\r" + reason,
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    OpenWithDesktopOrSay(file, "Die EÜR wurde gespeichert, konnte aber nicht angezeigt werden");
    return 0;
}

int OpenEuerDialog() {
    const int window = WIN_EUER;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 420, 245, "EÜR Daten erfassen",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, DunningDialogParent()))
        return 0;
    auto label = [](int y, const char* text) { gui::TextGadget(gui::ANY, 10, y + 2, 150, 15, text); };
    label(10, "Zeitraum:");
    gui::StringGadget(GAD_EUER_ZEITRAUM, 160, 10, 250, 20, "Entspricht der aktuellen Anzeige", gui::STR_READONLY);
    label(40, "Adresse(n):");
    SelectGadget_Create(GAD_EUER_ADRESSEN, 160, 40, 250, 20, kAlleAdressen);
    label(70, "Projekt(e):");
    SelectGadget_Create(GAD_EUER_PROJEKTE, 160, 70, 250, 20, kAlleProjekte);
    label(100, "Kostelle(n):");
    SelectGadget_Create(GAD_EUER_KST, 160, 100, 250, 20, kAlleKostenstellen);
    label(130, "Ausgangsrechnungen:");
    gui::ComboBoxGadget(GAD_EUER_RECHNUNGEN, 160, 130, 250, 20);
    gui::AddGadgetItem(GAD_EUER_RECHNUNGEN, -1, "Alle Rechnungen");
    gui::AddGadgetItem(GAD_EUER_RECHNUNGEN, -1, "Nur bezahlte Rechnungen");
    gui::SetGadgetState(GAD_EUER_RECHNUNGEN, 0);
    CreateSeparator(gui::ANY, 10, 160, 400, 1, 0);
    gui::CheckBoxGadget(GAD_EUER_DETAILS, 10, 170, 400, 20, "Detaillierte Rechunngsangaben");
    CreateSeparator(gui::ANY, 10, 200, 400, 1, 0);
    gui::ButtonGadget(GAD_EUER_CREATE, 200, 210, 100, 25, "EÜR erstellen");
    gui::ButtonGadget(GAD_EUER_CLOSE, 310, 210, 100, 25, "Schließen");

    // Lives as long as the window, so several reports can be made in a row with the same
    // selection.
    EuerAuswahl auswahl;
    {
        bool close = false;
        gui::RunModalWindow(window, [&](int) {
            const int gadget = gui::EventGadget();
            const int type = gui::EventType();
            if (gadget == GAD_EUER_CLOSE) {
                close = true;
            } else if (gadget == GAD_EUER_CREATE) {
                // Entry 1 is "Nur bezahlte Rechnungen" by the order of the AddGadgetItem calls
                // above; reordering them changes the meaning of this test.
                auswahl.nurBezahlte = gui::GetGadgetState(GAD_EUER_RECHNUNGEN) == 1;
                auswahl.details = gui::GetGadgetState(GAD_EUER_DETAILS) != 0;
                CreateEuerPdf(auswahl);
            } else if ((gadget == GAD_EUER_ADRESSEN || gadget == GAD_EUER_PROJEKTE || gadget == GAD_EUER_KST) &&
                       SelectGadget_IsButtonHit(gadget)) {
                // A left click opens the chooser and updates the text only when it returns 1. A
                // right click empties the selection, which means all again.
                if (type == gui::ET_LEFT_CLICK) {
                    if (gadget == GAD_EUER_ADRESSEN && ChooseAdressen(auswahl.adressen, WIN_EUER) == 1)
                        ShowSelectionCount(gadget, auswahl.adressen.size(), kAlleAdressen);
                    if (gadget == GAD_EUER_PROJEKTE && ChooseProjekte(auswahl.projekte) == 1)
                        ShowSelectionCount(gadget, auswahl.projekte.size(), kAlleProjekte);
                    if (gadget == GAD_EUER_KST && ChooseKostenstellen(auswahl.kostenstellen) == 1)
                        ShowSelectionCount(gadget, auswahl.kostenstellen.size(), kAlleKostenstellen);
                } else if (type == gui::ET_RIGHT_CLICK) {
                    if (gadget == GAD_EUER_ADRESSEN) auswahl.adressen.clear();
                    if (gadget == GAD_EUER_PROJEKTE) auswahl.projekte.clear();
                    if (gadget == GAD_EUER_KST) auswahl.kostenstellen.clear();
                    ShowSelectionCount(gadget, 0,
                                       gadget == GAD_EUER_ADRESSEN   ? kAlleAdressen
                                       : gadget == GAD_EUER_PROJEKTE ? kAlleProjekte
                                                                     : kAlleKostenstellen);
                }
            }
            return !close;
        });
    }
    // The select gadgets are released while their window still exists; the window may already be
    // gone afterwards, hence the check.
    for (int gadget : {GAD_EUER_ADRESSEN, GAD_EUER_PROJEKTE, GAD_EUER_KST}) SelectGadget_Free(gadget);
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    return 0;
}
