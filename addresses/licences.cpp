// Customer licence records: the licences of the open address in memory and in the address window's
// list, the licence dialog with its code generator on F4, deleting and moving a licence.
#include <sys/random.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "addresses/licences.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/iso_date.h"
#include "core/numbers/gadgets_address_panes.h"
#include "core/numbers/gadgets_address_window.h"
#include "core/numbers/windows.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_changes.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_modal.h"
#include "platform/gui/gui_requester.h"
#include "users/rights.h"

// Holds the licences of the address last passed to LoadKundenLizenzen. Each load empties and
// refills it, so pointers and references into it do not outlive the next load.
std::vector<KundenLizenzData> gKundenLizenzList;

namespace {

// No "0", so that a code read aloud or typed cannot mix it up with "O".
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz123456789";
// The subtraction leaves out the string's terminating zero: 26 + 26 + 9 = 61 characters.
constexpr unsigned kAlphabetSize = sizeof(kAlphabet) - 1;

// A uniform index below kAlphabetSize from the kernel's random source; draws above the largest
// multiple of the size are dropped so that no character is favoured.
unsigned RandomIndex() {
    // With 61 characters 256 % 61 is 12, so the limit is 244 = 4 * 61. Bytes 0 to 243 hit each
    // index four times; 244 to 255 would give the first twelve characters a fifth chance and are
    // drawn again.
    constexpr unsigned kLimit = 256 - 256 % kAlphabetSize;
    for (;;) {
        unsigned char byte = 0;
        if (getrandom(&byte, 1, 0) != 1) continue;   // interrupted; try again
        if (byte < kLimit) return byte % kAlphabetSize;
    }
}

// Draws each character independently, so characters may repeat. Whether the code is already in use
// is checked by MakeKundenLizenzCode.
std::string DrawCode(int length) {
    std::string code;
    for (int i = 0; i < length; ++i) code += kAlphabet[RandomIndex()];
    return code;
}

// Tests the event type as well, because a gadget can raise events other than a left click.
bool Clicked(int gadget) { return gui::EventGadget() == gadget && gui::EventType() == gui::ET_LEFT_CLICK; }

// What the list shows in "gültig bis": a valid yyyymmdd as a date, anything else as it was stored.
std::string ExpiryText(int64_t yyyymmdd) {
    const int64_t year = yyyymmdd / 10000, month = yyyymmdd / 100 % 100, day = yyyymmdd % 100;
    // The month is tested before mISODate_DaysInMonth is called with it, so that call sees only 1
    // to 12. 20240230 fails on the day (30 > 29) and is shown as "20240230"; 20240229 passes and
    // becomes 29.02.2024.
    if (yyyymmdd < 10000101 || month < 1 || month > 12 || day < 1 || day > mISODate_DaysInMonth(month, year))
        return std::to_string(yyyymmdd);
    return clk::FormatDate("%dd.%mm.%yyyy", clk::MakeDate(static_cast<int>(year), static_cast<int>(month),
                                                          static_cast<int>(day)));
}

// Packs a date into the form stored in expire_date: 5 March 2024 gives 20240000 + 300 + 5 =
// 20240305. The time of day is dropped.
int64_t ToYmd(int64_t date) { return clk::Year(date) * 10000LL + clk::Month(date) * 100LL + clk::Day(date); }

// Reverse of ToYmd: 20240305 splits into 2024, 3 and 5.
int64_t FromYmd(int64_t ymd) {
    return clk::MakeDate(static_cast<int>(ymd / 10000), static_cast<int>(ymd / 100 % 100), static_cast<int>(ymd % 100));
}

// Opens the dialog in its state for a new licence: empty texts, unticked boxes and an expiry one
// month from today. EditKundenLizenz overwrites title and values when it finds an existing record.
// Without an open address window the parent is -1.
void BuildDialog() {
    const int parent = gui::IsWindow(WIN_ADRESSE) ? WIN_ADRESSE : -1;
    gui::OpenWindow(WIN_LIZENZ, gui::IGNORE, gui::IGNORE, 330, 255, "Neue Lizenz",
                    gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU | gui::WF_SCREEN_CENTERED | gui::WF_TOOL, parent);
    gui::TextGadget(gui::ANY, 10, 12, 100, 15, "Produkt:");
    gui::StringGadget(GAD_LIZENZ_PRODUKT, 150, 10, 160, 20, "");
    gui::TextGadget(gui::ANY, 10, 37, 100, 15, "Lizenz:");
    gui::StringGadget(GAD_LIZENZ_CODE, 150, 35, 160, 20, "");
    gui::TextGadget(gui::ANY, 10, 62, 100, 15, "Gültig bis:");
    gui::DateGadget(GAD_LIZENZ_DATUM, 150, 60, 160, 20, "%dd.%mm.%yyyy", FromYmd(OneMonthLater(ToYmd(clk::Now()))));
    gui::TextGadget(gui::ANY, 10, 87, 100, 15, "Testlizenz:");
    gui::CheckBoxGadget(GAD_LIZENZ_TEST, 150, 85, 160, 20, "");
    gui::TextGadget(gui::ANY, 10, 112, 100, 15, "Aktiv:");
    gui::CheckBoxGadget(GAD_LIZENZ_AKTIV, 150, 110, 160, 20, "");
    gui::TextGadget(gui::ANY, 10, 137, 100, 15, "Bemerkung:");
    gui::EditorGadget(GAD_LIZENZ_BEMERKUNG, 10, 155, 310, 60, gui::ED_WORDWRAP);
    gui::ButtonGadget(GAD_LIZENZ_SPEICHERN, 115, 220, 100, 25, "Speichern");
    gui::ButtonGadget(GAD_LIZENZ_ABBRECHEN, 220, 220, 100, 25, "Abbrechen");
}

// Shared gate of deleting and moving; the read level is not enough.
bool MayWrite() { return CheckRecht(RECHT_ADRESSEN, 1, 1) == RECHTSTUFE_VOLL; }

}  // namespace

// Same day in the next month, cut to that month's length: 20240131 gives 20240229. December wraps
// into January of the next year: 20241215 gives 20250115.
int64_t OneMonthLater(int64_t yyyymmdd) {
    int64_t year = yyyymmdd / 10000, month = yyyymmdd / 100 % 100 + 1;
    if (month > 12) {
        month = 1;
        ++year;
    }
    const int64_t day = std::min(yyyymmdd % 100, mISODate_DaysInMonth(month, year));
    return year * 10000 + month * 100 + day;
}

// The result is gKundenLizenzList, not the return value, which is 0 in every case. An adrID of 0
// or below just empties the list. The window's list stays as it was until FillKundenLizenzList
// runs.
int LoadKundenLizenzen(int64_t adrID) {
    gKundenLizenzList.clear();
    if (adrID <= 0) return 0;
    DbRows rows(gDB, "SELECT * FROM Lizenzen WHERE kundenID=?;", {adrID});
    while (rows.Next()) {
        KundenLizenzData licence;
        licence.ID = rows.Int("ID");
        licence.kundenID = rows.Int("kundenID");
        licence.produkt = rows.Text("produkt");
        licence.liz_code = rows.Text("liz_code");
        licence.expire_date = rows.Int("expire_date");
        licence.isActive = rows.Int("isActive");
        licence.isTestlizenz = rows.Int("isTestlizenz");
        licence.bemerkung = rows.Text("bemerkung");
        gKundenLizenzList.push_back(licence);
    }
    // A query can fail after some rows were read; these are dropped so that a partial list is not
    // taken for the whole.
    if (rows.Failed()) {
        gKundenLizenzList.clear();
        DB_ShowError("Die Lizenzdaten konnten nicht geladen werden!");
    }
    return 0;
}

// Shows what is in memory without querying, so LoadKundenLizenzen has to run first.
int FillKundenLizenzList() {
    gui::ClearGadgetItems(GAD_ADRESSE_LIZENZ_LIST);
    for (const KundenLizenzData& licence : gKundenLizenzList) {
        std::string remark = licence.bemerkung;
        // Line breaks become spaces in a copy, which keeps the remark on one line of the row; the
        // record itself is unchanged.
        for (char& c : remark)
            if (c == '\n') c = ' ';
        const int row = gui::AddGadgetRow(GAD_ADRESSE_LIZENZ_LIST, -1,
                                           {"", licence.produkt, licence.liz_code, ExpiryText(licence.expire_date),
                                            (licence.isTestlizenz != 0 ? "ja" : "-"), remark});
        // Ties the row to its licence by ID, independent of the row's position.
        gui::SetGadgetItemData(GAD_ADRESSE_LIZENZ_LIST, row, licence.ID);
    }
    return 0;
}

// The pointer leads into gKundenLizenzList and is valid until the next load; nullptr when the
// loaded address has no such licence.
KundenLizenzData* FindKundenLizenz(int64_t licID) {
    for (KundenLizenzData& licence : gKundenLizenzList)
        if (licence.ID == licID) return &licence;
    return nullptr;
}

// Looks through the licences of all customers, not just the loaded ones. After a failed query it
// shows the error and returns 1, which lets MakeKundenLizenzCode finish instead of drawing and
// reporting again without end.
int IsKundenLizenzCodeFree(const std::string& code) {
    bool taken = false;
    bool failed = !DB_Query(gDB, "SELECT ID FROM Lizenzen WHERE liz_code=? LIMIT 1;", {code});
    if (!failed) {
        taken = DB_NextRow(gDB);
        // Asked after fetching the row, since a failed fetch would otherwise look like "no row",
        // and before the query is finished.
        failed = DB_QueryFailed(gDB);
        DB_Finish(gDB);
    }
    if (failed) {
        DB_ShowError("Beim Prüfen der Lizenz auf Einmaligkeit ist ein Fehler aufgetreten!");
        return 1;
    }
    return taken ? 0 : 1;
}

std::string MakeKundenLizenzCode(int length) {
    // Without this, every round would draw the same empty string, and the loop could not end if a
    // row held an empty code.
    if (length < 1) return "";
    for (;;) {
        std::string code = DrawCode(length);
        if (IsKundenLizenzCodeFree(code) == 1) return code;
    }
}

// Checks the right and the input, then writes the dialog's gadgets to the table. It returns 1 only
// after a successful write; each 0 leaves the dialog open with the user's input. The window must
// exist when this is called.
int SaveKundenLizenz(int64_t licID, int64_t adrID) {
    if (CheckRecht(RECHT_ADRESSEN, 0, 0) != RECHTSTUFE_VOLL) return 0;
    if (gui::RefuseTypedDate(GAD_LIZENZ_DATUM, "Gültig bis")) return 0;
    const std::string produkt = TrimSpaces(gui::GetGadgetText(GAD_LIZENZ_PRODUKT));
    const std::string code = TrimSpaces(gui::GetGadgetText(GAD_LIZENZ_CODE));
    const std::string remark = TrimSpaces(gui::GetGadgetText(GAD_LIZENZ_BEMERKUNG));
    const int64_t date = ToYmd(gui::GetGadgetState(GAD_LIZENZ_DATUM));
    const int64_t test = gui::GetGadgetState(GAD_LIZENZ_TEST) == 1 ? 1 : 0;
    const int64_t active = gui::GetGadgetState(GAD_LIZENZ_AKTIV) == 1 ? 1 : 0;
    if (produkt.empty()) {
        gui::MessageRequester("Hinweis", "Bitte geben Sie ein Produkt ein!", gui::MB_ICONINFORMATION);
        gui::SetActiveGadget(GAD_LIZENZ_PRODUKT);
        return 0;
    }
    if (code.empty()) {
        gui::MessageRequester("Hinweis", "Bitte geben Sie ein Lizenzcode ein!", gui::MB_ICONINFORMATION);
        gui::SetActiveGadget(GAD_LIZENZ_CODE);
        return 0;
    }
    // licID 0 inserts a licence for adrID, any other value updates that row. The update leaves
    // kundenID alone; changing the owner is the job of MoveKundenLizenz.
    const bool ok =
        licID != 0
            ? DB_Update(gDB,
                        "UPDATE Lizenzen SET produkt=?, liz_code=?, expire_date=?, isActive=?, isTestlizenz=?, "
                        "bemerkung=? WHERE ID=?;",
                        {produkt, code, date, active, test, remark, licID})
            : DB_Update(gDB,
                        "INSERT INTO Lizenzen (kundenID, produkt, liz_code, expire_date, isActive, isTestlizenz, "
                        "bemerkung) VALUES (?, ?, ?, ?, ?, ?, ?);",
                        {adrID, produkt, code, date, active, test, remark});
    if (!ok) {
        DB_ShowError("Fehler beim Speichern der Lizenzdaten.");
        return 0;
    }
    return 1;
}

// Runs the dialog from opening to closing. licID 0 means a new licence for adrID; for an existing
// one the record comes from gKundenLizenzList, so its address must be loaded.
int EditKundenLizenz(int64_t licID, int64_t adrID) {
    BuildDialog();
    if (const KundenLizenzData* licence = licID > 0 ? FindKundenLizenz(licID) : nullptr) {
        gui::SetWindowTitle(WIN_LIZENZ, "Lizenz: " + licence->liz_code + " [" + licence->produkt + "]");
        gui::SetGadgetText(GAD_LIZENZ_PRODUKT, licence->produkt);
        gui::SetGadgetText(GAD_LIZENZ_CODE, licence->liz_code);
        gui::SetGadgetState(GAD_LIZENZ_DATUM, FromYmd(licence->expire_date));
        gui::SetGadgetState(GAD_LIZENZ_TEST, licence->isTestlizenz != 0 ? 1 : 0);
        gui::SetGadgetState(GAD_LIZENZ_AKTIV, licence->isActive != 0 ? 1 : 0);
        gui::SetGadgetText(GAD_LIZENZ_BEMERKUNG, licence->bemerkung);
    }
    // Users with the read level can still open and view a licence. SaveKundenLizenz checks the
    // right again by itself.
    if (CheckRecht(RECHT_ADRESSEN, 0, 0) == RECHTSTUFE_LESEN) gui::DisableGadget(GAD_LIZENZ_SPEICHERN, true);
    gui::FlushWindowEvents();

    bool saved = false;
    // The save button and the close question share this one function, so both leave their outcome
    // in saved, which the loop callbacks read.
    const CloseQuestion question{GAD_LIZENZ_SPEICHERN, "Die Lizenz",
                                 [&] { return saved = SaveKundenLizenz(licID, adrID) == 1; }};
    RunEditWindow(
        WIN_LIZENZ, question,
        [&](int) {
            // Returning false ends the loop: at once on cancel, or after a save that succeeded. A
            // refused save leaves saved false and the dialog goes on.
            if (Clicked(GAD_LIZENZ_ABBRECHEN)) return false;
            if (Clicked(GAD_LIZENZ_SPEICHERN)) question.save();
            return !saved;
        },
        gui::MODAL_GADGETS | gui::MODAL_HOT_KEYS | gui::MODAL_KEEP_PENDING,
        // F4 in the code field draws a new code, which the user asked for.
        [&](int event) {
            if (!saved && gui::IsKeyPress(event, WIN_LIZENZ, gui::VK_F4) && gui::EventGadget() == GAD_LIZENZ_CODE) {
                gui::SetGadgetText(GAD_LIZENZ_CODE, MakeKundenLizenzCode(16));
                gui::NoteValueSetInLoop(GAD_LIZENZ_CODE);
            }
            return true;
        });
    gui::CloseWindow(WIN_LIZENZ);
    // Without a save the table is unchanged, so memory and list need no refresh.
    if (saved) {
        LoadKundenLizenzen(adrID);
        FillKundenLizenzList();
    }
    return 0;
}

// adrID serves to reload the list afterwards; the row is found by licID. Both must be at least 1.
int DeleteKundenLizenz(int64_t licID, int64_t adrID) {
    if (licID < 1 || adrID < 1) return 0;
    if (!MayWrite()) return 0;
    if (gui::MessageRequester("Lizenz löschen?", "Soll die gewählte Lizenz gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    if (!DB_Update(gDB, "DELETE FROM Lizenzen WHERE ID=?;", {licID}))
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!\r");
    // Runs after a failed delete too, so the list shows what the table really holds.
    LoadKundenLizenzen(adrID);
    FillKundenLizenzList();
    return 0;
}

int MoveKundenLizenz(int64_t licID, int64_t adrID, int64_t targetAdrID) {
    if (licID < 1 || adrID < 1) return 0;
    if (!MayWrite()) return 0;
    // A targetAdrID of 0 asks the user. The chooser starts with 0 as its current ID, so a cancel
    // comes back as 0 and ends the move on the next line, as does choosing the address that
    // already owns the licence.
    const int64_t target = targetAdrID != 0 ? targetAdrID : ChooseAdresse(0, WIN_ADRESSE);
    if (target == 0 || target == adrID) return 0;
    if (!DB_Update(gDB, "UPDATE Lizenzen SET kundenID=? WHERE ID=?;", {target, licID}))
        DB_ShowError("Beim Umtragen der Lizenz ist ein Fehler aufgetreten!\r");
    // Reloads the old owner, not the target: after moving a licence from address 12 to 30, the
    // list shows 12 without it.
    LoadKundenLizenzen(adrID);
    FillKundenLizenzList();
    return 0;
}
