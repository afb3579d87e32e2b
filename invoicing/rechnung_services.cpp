/*
 * Gives the invoice windows their shared rules: the number check, the stock arithmetic, checked
 * input and the dialog for choosing an invoice. The stock functions take the quantities now and
 * before and reduce them to one net change per goods ID through TakenUnits. CheckWarenBestand has
 * to run before BookWarenBestand, since only the check refuses a shortage. Neither opens a
 * transaction; SaveRechnung calls both inside its own. The gadget readers show their own message
 * on bad input, so a caller only has to stop.
 */
#include "invoicing/rechnung_services.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/int_date.h"
#include "core/money.h"
#include "core/numbers/gadgets_rechnung.h"
#include "core/numbers/gadgets_users.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "invoicing/invoicing.h"
#include "platform/gui/gui.h"
#include "widgets/db2list.h"

// Returns 1 if the number is free, 0 if it is taken and -1 if the query failed. Case does not
// count, so "re-1" collides with "RE-1"; spaces around the wanted number are dropped.
int RechnungNrState(const std::string& renr, int64_t ownID) {
    const std::string wanted = LowerText(TrimSpaces(renr));
    // SQLite's LOWER folds only A to Z, so the numbers are compared here.
    if (!DB_Query(gDB, "SELECT renr FROM Rechnungen WHERE ID<>?;", {ownID})) return -1;
    bool taken = false;
    while (!taken && DB_NextRow(gDB)) taken = LowerText(DB_GetText(gDB, 0)) == wanted;
    const bool failed = DB_QueryFailed(gDB);
    // The loop stops at the first match, so the query may still have rows and must be ended here.
    DB_Finish(gDB);
    return failed ? -1 : taken ? 0 : 1;
}

// A failed check counts as not free.
int IsRechnungNrFree(const std::string& renr, int64_t ownID) { return RechnungNrState(renr, ownID) == 1 ? 1 : 0; }

// Cuts towards zero: 2.75 gives 2, -2.75 gives -2 and 0.5 gives 0. Values that are not finite or
// lie beyond 1e15 give 0, since converting them could leave the range of the integer.
int64_t WholeUnits(double menge) {
    const double whole = std::trunc(menge);
    if (!std::isfinite(whole) || std::fabs(whole) > 1e15) return 0;
    return static_cast<int64_t>(whole);
}

namespace {

// Goods ID -> whole units that the change takes from the stock (negative: gives back).
std::map<int64_t, int64_t> TakenUnits(const std::vector<WarenMenge>& now, const std::vector<WarenMenge>& before) {
    // Several positions of the same goods add up, each cut to whole units first: 1.5 and 1.5 take
    // 2, not 3. Positions without goods are left out.
    std::map<int64_t, int64_t> taken;
    for (const WarenMenge& w : now)
        if (w.wareID > 0) taken[w.wareID] += WholeUnits(w.menge);
    for (const WarenMenge& w : before)
        if (w.wareID > 0) taken[w.wareID] -= WholeUnits(w.menge);
    return taken;
}

}  // namespace

// Returns 1 if the stock suffices, 0 for the first shortage, which alone is described in mangel,
// and -1 if a query failed.
int CheckWarenBestand(const std::vector<WarenMenge>& now, const std::vector<WarenMenge>& before, WarenMangel& mangel) {
    for (const auto& [wareID, units] : TakenUnits(now, before)) {
        // Goods that are given back or unchanged cannot run short.
        if (units <= 0) continue;
        if (!DB_Query(gDB, "SELECT menge, bezeichnung FROM Waren WHERE ID=?;", {wareID})) return -1;
        int64_t stock = -1;
        std::string name;
        while (DB_NextRow(gDB)) {
            stock = DB_GetInt(gDB, 0);
            name = DB_GetText(gDB, 1);
        }
        const bool failed = DB_QueryFailed(gDB);
        DB_Finish(gDB);
        if (failed) return -1;
        // Below 0 no stock is kept, and goods that are gone keep none either.
        if (stock >= 0 && stock < units) {
            // The number reported is the stock on hand, without what this invoice already holds.
            // With 1 in stock, 3 stored and 5 wanted, 2 more are needed and 1 is reported.
            mangel = {wareID, name, stock};
            return 0;
        }
    }
    return 1;
}

std::string WarenMangelText(const WarenMangel& mangel) {
    return "Für die Ware [" + mangel.bezeichnung + "] sind nicht mehr genügend Einheiten vorhanden!\r\r"
           "Aktuell noch verfügbar: " + std::to_string(mangel.verfuegbar);
}

// Stops at the first failed update and leaves earlier ones in place, so the caller has to roll
// back.
bool BookWarenBestand(const std::vector<WarenMenge>& now, const std::vector<WarenMenge>& before, bool& booked) {
    booked = false;
    for (const auto& [wareID, units] : TakenUnits(now, before)) {
        if (units == 0) continue;
        // Relative to the stored stock; a stock below 0 means none is kept and must not appear by
        // taking more than is there (the check before makes this a guard).
        if (!DB_Update(gDB, "UPDATE Waren SET menge=MAX(menge-?, 0) WHERE ID=? AND menge>=0;", {units, wareID}))
            return false;
        // Goods without a kept stock match no row, so booked stays false if only such goods were
        // concerned.
        if (DB_ChangedRows(gDB) > 0) booked = true;
    }
    return true;
}

// Positions without goods are left out. On false the list may be incomplete and must not be booked
// from.
bool LoadRechnungWarenMengen(int64_t rechnungID, std::vector<WarenMenge>& list) {
    list.clear();
    if (!DB_Query(gDB, "SELECT warenID, menge FROM Rechnung_Pos WHERE reID=? AND warenID>0;", {rechnungID}))
        return false;
    while (DB_NextRow(gDB)) list.push_back({DB_GetInt(gDB, 0), DB_GetDouble(gDB, 1)});
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    return !failed;
}

void RefuseInput(const char* text, int gadget) {
    gui::MessageRequester("Fehlerhafte Eingabe", text, gui::MB_OK | gui::MB_ICONWARNING);
    if (gui::IsGadget(gadget)) gui::SetActiveGadget(gadget);
}

// Takes up to nine digits before the comma or point: "-1,5" gives -1.5, while ",5" and "1." are
// refused. The decimals are counted as typed, so "1,500" fails at a limit of two. A refused text
// leaves menge as it was.
bool ParseMengeChecked(const std::string& text, double& menge, int decimals) {
    static const std::regex kMenge(R"(-?\d{1,9}(?:[.,](\d+))?)");
    std::string trimmed = TrimSpaces(text);
    std::smatch match;
    if (!std::regex_match(trimmed, match, kMenge)) return false;
    if (match[1].matched && match[1].length() > decimals) return false;
    for (char& c : trimmed)
        if (c == ',') c = '.';
    // from_chars ignores the locale, which may want a comma.
    return std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), menge).ec == std::errc();
}

// The amount must fit a signed 32-bit number of cents. On false, cents may already hold a value
// out of range and must not be used.
bool ReadBetragGadget(int gadget, int64_t& cents) {
    if (ParseMoneyChecked(gui::GetGadgetText(gadget), cents) && cents >= INT32_MIN && cents <= INT32_MAX) return true;
    RefuseInput("Bitte geben Sie einen gültigen Betrag ein!", gadget);
    return false;
}

bool ReadMengeGadget(int gadget, double& menge) {
    if (ParseMengeChecked(gui::GetGadgetText(gadget), menge, RECHNUNG_MENGE_STELLEN)) return true;
    RefuseInput("Bitte geben Sie eine gültige Menge mit höchstens zwei Nachkommastellen ein!", gadget);
    return false;
}

bool ReadMwstGadget(int gadget, int64_t& rate) {
    static const std::regex kRate(R"(\d{1,3})");
    const std::string text = TrimSpaces(gui::GetGadgetText(gadget));
    if (std::regex_match(text, kRate)) {
        // The pattern allows one to three digits, so this conversion cannot throw. "101" gets this
        // far and is refused below, with rate already set.
        rate = std::stoll(text);
        if (rate <= 100) return true;
    }
    RefuseInput("Bitte geben Sie einen MwSt-Satz von 0 bis 100 ein!", gadget);
    return false;
}

// No value means that there is no formatted text, for an empty cell or an unknown kind. That
// differs from the empty string, which is the finished text for a missing address. An unknown
// status number is shown as it is.
std::optional<std::string> FormatChooserCell(const std::string& text, int64_t kind) {
    if (text.empty()) return std::nullopt;
    const int64_t value = TextToInt(text);
    switch (kind) {
    // An invoice without an address shows an empty cell, as the invoice list does.
    case CELL_FORMAT_ADRESSE: return value < 1 ? std::string() : GetAdresseText(value, ADRESSE_TEXT_ANREDE_NAME);
    case CELL_FORMAT_DATUM: return mIntDate_ToText(value);
    case CELL_FORMAT_BETRAG: return FormatMoney(value) + " €";
    case CELL_FORMAT_RECHNUNG_STATUS:
        if (value == RECHNUNG_OFFEN) return std::string("offen");
        if (value == RECHNUNG_BEZAHLT) return std::string("bezahlt");
        if (value == RECHNUNG_GEMAHNT) return std::string("gemahnt");
        return text;
    default: return std::nullopt;
    }
}

// Mode 1 adds the gross between date and name; modes other than 0 and 1 give an empty text.
// Through FindRechnung this may load an invoice outside the period.
std::string GetRechnungCaption(int64_t rechnungID, int mode) {
    const RechnungData* r = FindRechnung(rechnungID);
    if (r == nullptr || r->ID == 0) return mode == 0 || mode == 1 ? "Datensatz nicht gefunden!" : "";
    if (mode != 0 && mode != 1) return "";
    return r->renr + " | " + r->datumText + (mode == 1 ? " | " + r->bruttoText : "") + " | " + r->adresseName;
}

namespace {

constexpr int64_t kChooserBinding = 1;
// The gross as the invoice list computes it: VAT in whole cents, halves away from zero, none below 1 %.
const char* const kChooserQuery =
    "SELECT ID, renr, re_datum, adrID, netto_cent, mwst, netto_cent + CASE WHEN mwst<1 THEN 0 "
    "WHEN netto_cent*mwst<0 THEN (netto_cent*mwst-50)/100 ELSE (netto_cent*mwst+50)/100 END AS brutto, status "
    "FROM Rechnungen ORDER BY re_datum DESC, ID DESC;";

int ChooserParent() {
    return DialogOwnerWindow();
}

}  // namespace

// If the window cannot be opened, the preselected ID comes back, so the caller's choice stays
// unchanged.
int64_t ChooseRechnung(int64_t preselectedID) {
    const int window = WIN_CHOOSER;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 800, 600, "Rechnung auswählen",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, ChooserParent()))
        return preselectedID;
    const int list = GAD_CHOOSER_NUTZER_LIST;
    const int search = GAD_RECHNUNG_CHOOSER_SUCHE;
    gui::ListIconGadget(list, 5, 5, 790, 550, "ReNr", 100,
                        gui::LI_GRID_LINES | gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION);
    // Column 0, the number, was made together with the list, so the added ones start at 1.
    int column = 1;
    for (const auto& [title, width] : {std::pair{"Datum", 110}, {"Adresse", 200}, {"Netto", 90}, {"MwSt %", 60},
                                       {"Brutto", 90}, {"Status", 90}})
        gui::AddGadgetColumn(list, column++, title, width);
    gui::StringGadget(search, 5, 565, 200, 20, "");
    SetCueBanner(search, "Suchen ...");
    gui::ButtonGadget(GAD_CHOOSER_UEBERNEHMEN, 590, 565, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_CHOOSER_ABBRECHEN, 695, 565, 100, 25, "Abbrechen");

    // The formatters and the chooser refer to this binding by its number, so it has to be
    // registered first.
    Db2List_Register(kChooserBinding, kChooserQuery, list);
    // These numbers count the query's columns, with the ID as 0, and so lie one above the list's:
    // the gross is 6 in the query but 5 in the list.
    for (const auto& [queryColumn, kind] : {std::pair{2, CELL_FORMAT_DATUM}, {3, CELL_FORMAT_ADRESSE},
                                            {4, CELL_FORMAT_BETRAG}, {6, CELL_FORMAT_BETRAG},
                                            {7, CELL_FORMAT_RECHNUNG_STATUS}})
        Db2List_AddFormatter(kChooserBinding, queryColumn, FormatChooserCell, kind);
    const int64_t result = Db2List_RunChooser(kChooserBinding, gDB, window, list, search, preselectedID, true);
    // The window may already be gone when the chooser returns, hence the test before closing it.
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    return result;
}
