#include "invoicing/rechnung_services.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/db.h"
#include "core/helpers.h"
#include "core/money.h"
#include "platform/gui/gui.h"

int IsRechnungNrFree(const std::string& renr, int64_t ownID) {
    const std::string wanted = LowerText(TrimSpaces(renr));
    // SQLite's LOWER folds only A to Z, so the numbers are compared here.
    if (!DB_Query(gDB, "SELECT renr FROM Rechnungen WHERE ID<>?;", {ownID})) return 0;
    bool taken = false;
    while (!taken && DB_NextRow(gDB)) taken = LowerText(DB_GetText(gDB, 0)) == wanted;
    const bool failed = DB_QueryFailed(gDB);
    DB_Finish(gDB);
    return failed || taken ? 0 : 1;
}

bool BookWarenBestand(const std::vector<WarenMenge>& now, const std::vector<WarenMenge>& before, bool& booked) {
    booked = false;
    std::map<int64_t, int64_t> taken;   // goods ID -> whole units to take (negative: give back)
    for (const WarenMenge& w : now)
        if (w.wareID > 0) taken[w.wareID] += static_cast<int64_t>(std::trunc(w.menge));
    for (const WarenMenge& w : before)
        if (w.wareID > 0) taken[w.wareID] -= static_cast<int64_t>(std::trunc(w.menge));
    for (const auto& [wareID, units] : taken) {
        if (units == 0) continue;
        // Relative to the stored stock; a stock below 0 means none is kept and must not appear by
        // taking more than is there.
        if (!DB_Update(gDB, "UPDATE Waren SET menge=MAX(menge-?, 0) WHERE ID=? AND menge>=0;", {units, wareID}))
            return false;
        if (DB_ChangedRows(gDB) > 0) booked = true;
    }
    return true;
}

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

bool ParseMengeChecked(const std::string& text, double& menge) {
    static const std::regex kMenge(R"(-?\d{1,9}([.,]\d{1,6})?)");
    std::string trimmed = TrimSpaces(text);
    if (!std::regex_match(trimmed, kMenge)) return false;
    for (char& c : trimmed)
        if (c == ',') c = '.';
    // from_chars ignores the locale, which may want a comma.
    return std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), menge).ec == std::errc();
}

bool ReadBetragGadget(int gadget, int64_t& cents) {
    if (ParseMoneyChecked(gui::GetGadgetText(gadget), cents) && cents >= INT32_MIN && cents <= INT32_MAX) return true;
    RefuseInput("Bitte geben Sie einen gültigen Betrag ein!", gadget);
    return false;
}

bool ReadMengeGadget(int gadget, double& menge) {
    if (ParseMengeChecked(gui::GetGadgetText(gadget), menge)) return true;
    RefuseInput("Bitte geben Sie eine gültige Menge ein!", gadget);
    return false;
}

bool ReadMwstGadget(int gadget, int64_t& rate) {
    static const std::regex kRate(R"(\d{1,3})");
    const std::string text = TrimSpaces(gui::GetGadgetText(gadget));
    if (std::regex_match(text, kRate)) {
        rate = std::stoll(text);
        if (rate <= 100) return true;
    }
    RefuseInput("Bitte geben Sie einen MwSt-Satz von 0 bis 100 ein!", gadget);
    return false;
}
