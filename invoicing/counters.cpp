/*
 * Reads counters from Counter_data, turns their pattern and value into a document number and moves
 * the value on. GetZaehlerNextText only reads, so a caller that uses its number must then call
 * AdvanceZaehler or IncrementZaehler. Both raise the stored value inside the database and leave
 * gZaehlerList as it was until LoadZaehlerList runs.
 */
#include "invoicing/counters.h"

#include <string>

#include "core/db.h"
#include "core/helpers.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_requester.h"

// In order of bezeichnung. A successful load replaces the whole vector, so pointers and references
// into it do not survive one.
std::vector<ZaehlerData> gZaehlerList;

namespace {

constexpr const char* kLoadFailed = "Die Zähler-Daten konnten nicht geladen werden!\r";
constexpr const char* kMissing =
    "Der Zähler konnte nicht geladen werden. Von einer weiteren Verwendung dieses Moduls wird abgeraten!";

// The search goes on behind the inserted value, so a value that contains the token cannot cause an
// endless loop. The token must not be empty.
void ReplaceAll(std::string& text, const std::string& token, const std::string& value) {
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
        text.replace(at, token.size(), value);
}

ZaehlerData ReadZaehlerRow(DbRows& rows) {
    ZaehlerData record;
    record.ID = rows.Int("ID");
    record.bezeichnung = rows.Text("bezeichnung");
    record.placeholder = rows.Text("placeholder");
    record.valueInt = rows.Int("valueInt");
    record.preZeros = rows.Int("preZeros");
    record.isFor = rows.Int("isFor");
    return record;
}

// The ID of the last row the query returns; 0 when none or when the query fails (no message).
int64_t LastIdOf(const std::string& sql, const DbParams& params) {
    DbRows rows(gDB, sql, params);
    int64_t id = 0;
    while (rows.Next()) id = rows.Int("ID");
    return rows.Failed() ? 0 : id;
}

}  // namespace

// "R-%Z%" with "7" and a width of 4 gives "R-0007"; with "12345" it gives "R-12345". The date
// tokens take the current day, so the same counter can give another text tomorrow.
std::string FormatZaehler(const std::string& pattern, const std::string& valueText, int64_t preZeros) {
    std::string result = pattern;
    // A value wider than the width shows whole: cutting it would repeat numbers.
    std::string value = preZeros > 0 ? PadLeft(valueText, static_cast<size_t>(preZeros), '0') : valueText;
    ReplaceAll(result, "%Z%", value);
    const int64_t today = clk::Now();
    ReplaceAll(result, "%DD%", PadLeft(std::to_string(clk::Day(today)), 2, '0'));
    ReplaceAll(result, "%MM%", PadLeft(std::to_string(clk::Month(today)), 2, '0'));
    ReplaceAll(result, "%YY%", PadLeft(std::to_string(clk::Year(today) % 100), 2, '0'));
    ReplaceAll(result, "%YYYY%", PadLeft(std::to_string(clk::Year(today)), 4, '0'));
    return result;
}

// Never null: a missing row or a failed read gives a record with ID 0, and only the failed read
// shows a message.
std::unique_ptr<ZaehlerData> LoadZaehler(int64_t zaehlerID) {
    auto record = std::make_unique<ZaehlerData>();
    DbRows rows(gDB, "SELECT * FROM Counter_data WHERE ID=?;", {zaehlerID});
    while (rows.Next()) *record = ReadZaehlerRow(rows);
    if (rows.Failed()) {
        *record = ZaehlerData{};
        DB_ShowError(kLoadFailed);
    }
    return record;
}

bool LoadZaehlerList() {
    std::vector<ZaehlerData> list;
    DbRows rows(gDB, "SELECT * FROM Counter_data ORDER BY bezeichnung ASC;");
    while (rows.Next()) list.push_back(ReadZaehlerRow(rows));
    if (rows.Failed()) {
        DB_ShowError(kLoadFailed);
        return false;
    }
    // Replaced only after all rows were read, so a failed load leaves the earlier list in use.
    gZaehlerList = std::move(list);
    return true;
}

int64_t GetZaehlerWert(int64_t zaehlerID) {
    if (zaehlerID < 1) return 0;
    std::unique_ptr<ZaehlerData> record = LoadZaehler(zaehlerID);
    if (record->ID == 0) {
        gui::MessageRequester("Fehler", kMissing, gui::MB_OK | gui::MB_ICONWARNING);
        return 0;
    }
    return record->valueInt;
}

// Unlike GetZaehlerWert, this stays silent about a missing counter and returns "". The same number
// comes back until the counter is advanced.
std::string GetZaehlerNextText(int64_t zaehlerID) {
    if (zaehlerID <= 0) return "";
    std::unique_ptr<ZaehlerData> record = LoadZaehler(zaehlerID);
    if (record->ID == 0) return "";
    return FormatZaehler(record->placeholder, std::to_string(record->valueInt), record->preZeros);
}

// An ID below 1 means no counter and counts as success. True also comes back when no row matched,
// so IncrementZaehler looks at the number of changed rows.
bool AdvanceZaehler(int64_t zaehlerID) {
    // Read and write in one statement, so two users never advance from the same value.
    return zaehlerID < 1 || DB_Update(gDB, "UPDATE Counter_data SET valueInt=valueInt+1 WHERE ID=? AND valueInt>0;",
                                      {zaehlerID});
}

void IncrementZaehler(int64_t zaehlerID) {
    if (zaehlerID < 1) return;
    if (!AdvanceZaehler(zaehlerID)) {
        DB_ShowError("Der Wert des Zählers konnte nicht automatisch erhöht werden!\r");
        return;
    }
    // Must directly follow the update, before another statement changes the count.
    if (DB_ChangedRows(gDB) > 0) return;
    // Nothing advanced: a value of 0 or less stays silently, a missing counter is told.
    if (LastIdOf("SELECT ID FROM Counter_data WHERE ID=?;", {zaehlerID}) == 0)
        gui::MessageRequester("Fehler", kMissing, gui::MB_OK | gui::MB_ICONWARNING);
}

// Free counters share a kind below 1, so asking for one has no single answer and gives 0.
int64_t FindZaehlerFor(int64_t isFor) {
    if (isFor < 1) return 0;
    return LastIdOf("SELECT ID FROM Counter_data WHERE isFor=?;", {isFor});
}

// SaveZaehler stores names trimmed, so the name is trimmed here too: " Rechnung " finds
// "Rechnung".
int64_t FindZaehlerByName(const std::string& name) {
    const std::string trimmed = TrimSpaces(name);
    if (trimmed.empty()) return 0;
    return LastIdOf("SELECT ID FROM Counter_data WHERE bezeichnung=?;", {trimmed});
}
