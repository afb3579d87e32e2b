// Quote records: the list of the quote page with its sort and search, single quotes, captions, the
// delete and the chooser "Angebot auswählen".
#include <algorithm>
#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/db.h"
#include "core/helpers.h"
#include "core/iso_date.h"
#include "core/money.h"
#include "core/numbers/gadgets_quotes.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "invoicing/angebote.h"
#include "invoicing/dialog_helpers.h"
#include "invoicing/invoicing.h"
#include "invoicing/name_cache.h"
#include "platform/gui/gui.h"
#include "users/rights.h"

// Keeps the quotes in memory and serves the quote page from that copy. LoadAngebotList replaces
// gAngebotList; FilterAngebotList marks records as hidden and SortAngebotList reorders them, after
// which FillAngebotList writes the visible ones into the gadget. FindAngebot hands out pointers to
// records, which end with the next LoadAngebotList; a sort moves other quotes into the places such
// pointers refer to. Loading and deleting do not touch the gadget, so their callers have to refill
// it.
std::vector<AngebotData> gAngebotList;

namespace {

// Quotes that FindAngebot loaded because the list did not hold them; kept until the next load so
// that callers may keep the pointer as they keep one into gAngebotList.
std::vector<std::unique_ptr<AngebotData>> gLoadedOutsideList;

// The views point at string literals, which live as long as the program, so the result may be kept
// and FillAngebotList can copy it straight into a cell.
std::string_view StatusText(int64_t status) {
    switch (status) {
    case ANGEBOT_OFFEN: return "Angebot";
    case ANGEBOT_BESTAETIGT: return "Angebot bestätigt";
    case ANGEBOT_ABGELEHNT: return "Angebot abgelehnt";
    default: return "";
    }
}

// LoadAngebotList passes records that still hold an earlier quote, so a column that is not
// assigned here would show another quote's value. The derived texts stay old until SetTexts has
// run.
void ReadRow(DbRows& rows, AngebotData& a) {
    a.ID = rows.Int("ID");
    rows.TextInto("titel", a.titel);
    rows.TextInto("nummer", a.nummer);
    a.datumISO = rows.Int("datumISO");
    a.adrID = rows.Int("adrID");
    a.projID = rows.Int("projID");
    a.netto = rows.Int("netto");
    a.mwst = rows.Int("mwst");
    a.brutto = rows.Int("brutto");
    a.positionen = rows.Int("positionen");
    a.status = rows.Int("status");
    // A load drops the marks of the last search: every quote is visible until FilterAngebotList
    // runs again.
    a.hidden = 0;
}

// AppendMoney adds to the end of the text, so the old amount of a reused record has to be emptied
// first.
void SetMoneyText(std::string& text, int64_t cents) {
    text.clear();
    AppendMoney(text, cents);
    text += " €";
}

// Needs the fields that ReadRow sets. Search and list work on these texts, not on the numbers, so
// a change to an amount, a date or an address ID shows only after this has run again.
void SetTexts(AngebotData& a, NameCache& names) {
    a.datumText = mISODate_ToText(a.datumISO);
    names.AdresseInto(a.adrID, a.adresseName);
    a.projektName = names.Projekt(a.projID);
    SetMoneyText(a.nettoText, a.netto);
    SetMoneyText(a.mwstText, a.mwst);
    SetMoneyText(a.bruttoText, a.brutto);
}

// The longest 64-bit value, -9223372036854775808, has 20 characters and fits the buffer, so the
// conversion cannot run out of room. to_chars writes no terminating zero; the length comes from
// its end pointer.
void AppendNumber(std::string& out, int64_t value) {
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, written.ptr);
}

// Only the field is lowered, so the search text has to arrive in lower case: "dach" finds
// "Dachstuhl", while "Dach" finds nothing.
bool Contains(const std::string& field, const std::string& text) { return LowerText(field).find(text) != std::string::npos; }

// One matching field is enough. Amounts and dates are compared as the list displays them, and the
// status by its caption, so "abgelehnt" finds the rejected quotes. The VAT amount and the number
// of positions are not searched.
bool MatchesSearch(const AngebotData& a, const std::string& text) {
    for (const std::string* field : {&a.nummer, &a.titel, &a.adresseName, &a.bruttoText, &a.datumText, &a.nettoText,
                                     &a.projektName})
        if (Contains(*field, text)) return true;
    return Contains(AngebotStatusText(a.status), text);
}

}  // namespace

std::string AngebotStatusText(int64_t status) { return std::string(StatusText(status)); }

int LoadAngebotList() {
    // The rows are read into the records of the previous load: their texts keep their storage, so a
    // reload neither frees nor allocates them again.
    std::vector<AngebotData> list = std::move(gAngebotList);
    // A moved-from vector has unspecified contents; clearing it makes sure that the list is empty
    // if the load fails. From here on, pointers that FindAngebot returned are no longer valid.
    gAngebotList.clear();
    gLoadedOutsideList.clear();
    size_t count = 0;
    DbRows rows(gDB, "SELECT * FROM Angebote ORDER BY ID DESC;");
    while (rows.Next()) {
        // Old records are overwritten first and new ones added only beyond them: with 3 old
        // records and 5 rows, rows 1 to 3 reuse records and rows 4 and 5 get new ones.
        if (count == list.size()) list.emplace_back();
        ReadRow(rows, list[count++]);
    }
    // The loop also ends when reading breaks off, so this has to be asked before the rows are
    // used. A partial list is dropped and gAngebotList stays empty; the result is 0 either way.
    if (rows.Failed()) {
        DB_ShowError("Die Angebote konnten nicht geladen werden!\r");
        return 0;
    }
    // Cuts off records that no row has overwritten: with 5 old records and 3 rows, the last 2
    // would otherwise stay as quotes of the earlier load.
    list.resize(count);
    NameCache names;
    for (AngebotData& a : list) SetTexts(a, names);
    gAngebotList = std::move(list);
    return 0;
}

// The result is never null. A quote that does not exist or could not be read comes back as an
// empty record with ID 0, so callers test the ID.
std::unique_ptr<AngebotData> LoadAngebot(int64_t angebotID) {
    auto record = std::make_unique<AngebotData>();
    DbRows rows(gDB, "SELECT * FROM Angebote WHERE ID=?;", {angebotID});
    while (rows.Next()) ReadRow(rows, *record);
    if (rows.Failed()) {
        *record = AngebotData{};
        DB_ShowError("Das Angebot mit der ID [" + std::to_string(angebotID) + "] konnte nicht geladen werden!\r");
        return record;
    }
    if (record->ID != 0) {
        NameCache names;
        SetTexts(*record, names);
    }
    return record;
}

// Searches the list, then the records loaded singly, and only then the database. The result may be
// null, and the records remain owned here.
AngebotData* FindAngebot(int64_t angebotID) {
    for (AngebotData& a : gAngebotList)
        if (a.ID == angebotID) return &a;
    for (const auto& a : gLoadedOutsideList)
        if (a->ID == angebotID) return a.get();
    if (angebotID < 1) return nullptr;
    std::unique_ptr<AngebotData> loaded = LoadAngebot(angebotID);
    // A missing quote and a failed load both give ID 0, which cannot equal an angebotID of 1 or
    // more. Nothing is stored for them, so the next call queries again.
    if (loaded->ID != angebotID) return nullptr;
    // The vector holds pointers, so when it grows the records stay where they are and pointers
    // returned earlier remain valid.
    gLoadedOutsideList.push_back(std::move(loaded));
    return gLoadedOutsideList.back().get();
}

// Number "17" and title "Dach" give "17 | Dach" in mode 0; mode 1 adds the date. A quote outside
// the list is fetched from the database by FindAngebot.
std::string GetAngebotCaption(int64_t angebotID, int mode) {
    if (angebotID <= 0) return "";
    const AngebotData* a = FindAngebot(angebotID);
    if (!a) return "";
    if (mode == 0) return a->nummer + " | " + a->titel;
    if (mode == 1) return a->nummer + " | " + a->titel + " | " + a->datumText;
    return "";
}

int FillAngebotList(int gadget) {
    if (!gui::IsGadget(gadget)) return 0;
    // Drawing stays off while the rows are rebuilt. A return added before it is switched on again
    // would leave the gadget frozen.
    gui::SetGadgetRedraw(gadget, false);
    gui::ClearGadgetItems(gadget);
    if (gadget == GAD_ANGEBOT_LIST) {
        // One set of cells serves all rows. Cell 0 stays blank, 1 to 8 take the texts, 9 the
        // number of positions and 10 the status; SortAngebotList relies on the same column
        // numbers.
        gui::ListCells cells(11);   // the first column shows no text
        for (const AngebotData& a : gAngebotList) {
            if (a.hidden != 0) continue;
            size_t cell = 1;
            for (const std::string* text : {&a.nummer, &a.titel, &a.datumText, &a.adresseName, &a.projektName,
                                            &a.nettoText, &a.mwstText, &a.bruttoText})
                cells[cell++] = *text;
            // AppendNumber adds to the cell, which still holds the previous row's count: without
            // the clearing, 3 followed by 5 would show "35".
            cells[cell].clear();
            AppendNumber(cells[cell++], a.positionen);
            cells[cell] = StatusText(a.status);
            const int row = gui::AddGadgetRow(gadget, -1, cells);
            // Hidden quotes leave gaps, so a row number is not an index into gAngebotList; the ID
            // ties the row to its quote.
            gui::SetGadgetItemData(gadget, row, a.ID);
        }
    }
    gui::SetGadgetRedraw(gadget, true);
    return 0;
}

// The sort is stable, so equal entries keep their earlier order: sorting by date and then by
// address leaves each address's quotes in date order. The records themselves are reordered, so the
// order lasts until the next load.
void SortAngebotList(int64_t gadget, int64_t column, int64_t direction) {
    if (gadget != GAD_ANGEBOT_LIST) return;
    const bool descending = direction == 1;
    auto byText = [descending](std::string AngebotData::*field) {
        std::stable_sort(gAngebotList.begin(), gAngebotList.end(),
                         [field, descending](const AngebotData& a, const AngebotData& b) {
                             // Descending swaps the operands instead of negating the result. A
                             // negated comparison would call equal entries smaller both ways
                             // round, which std::stable_sort does not permit.
                             return descending ? LessText(b.*field, a.*field, true) : LessText(a.*field, b.*field, true);
                         });
    };
    auto byNumber = [descending](int64_t AngebotData::*field) {
        std::stable_sort(gAngebotList.begin(), gAngebotList.end(),
                         [field, descending](const AngebotData& a, const AngebotData& b) {
                             return descending ? b.*field < a.*field : a.*field < b.*field;
                         });
    };
    // Dates, amounts and counts are compared as numbers, since as text 100 would come before 20.
    // Other columns, the status among them, leave order and gadget untouched.
    switch (column) {
    case 1: byText(&AngebotData::nummer); break;
    case 2: byText(&AngebotData::titel); break;
    case 3: byNumber(&AngebotData::datumISO); break;
    case 4: byText(&AngebotData::adresseName); break;
    case 5: byText(&AngebotData::projektName); break;
    case 6: byNumber(&AngebotData::netto); break;
    case 7: byNumber(&AngebotData::mwst); break;
    case 8: byNumber(&AngebotData::brutto); break;
    case 9: byNumber(&AngebotData::positionen); break;
    default: return;
    }
    FillAngebotList(GAD_ANGEBOT_LIST);
}

int FilterAngebotList(const std::string& text) {
    // The condition covers the whole "or", so an empty text shows every quote. Each record is
    // marked afresh, which lets a shorter search bring rows back.
    for (AngebotData& a : gAngebotList) a.hidden = text.empty() || MatchesSearch(a, text) ? 0 : 1;
    FillAngebotList(GAD_ANGEBOT_LIST);
    return text.empty() ? 1 : 0;
}

// Only the database changes here: gAngebotList still holds the quote until the caller loads it
// again.
int DeleteAngebot(int64_t angebotID) {
    if (angebotID <= 0) return 0;
    if (CheckRecht(RECHT_ANGEBOTE, 1, 1) != 1) return 0;
    if (gui::MessageRequester("Löschen bestätigen", "Soll das gewählte Angebot endgültig gelöscht werden?",
                              gui::MB_YESNOCANCEL | gui::MB_ICONQUESTION) != gui::ID_YES)
        return 0;
    // The quote goes with its positions or not at all.
    bool ok = DB_BeginSavepoint(gDB, "angebot_loeschen") &&
              DB_Update(gDB, "DELETE FROM Angebote WHERE ID=?;", {angebotID}) &&
              DB_Update(gDB, "DELETE FROM Angebote_data WHERE angebotID=?;", {angebotID});
    if (ok) ok = DB_ReleaseSavepoint(gDB, "angebot_loeschen");
    if (!ok) {
        // Fetched before the rollback, which is a database call of its own and could replace the
        // error text.
        const std::string error = DB_ErrorText();
        DB_RollbackSavepoint(gDB, "angebot_loeschen");
        gui::MessageRequester("DB Fehler", "Der Datensatz konnte nicht gelöscht werden!\r\r" + error,
                              gui::MB_OK | gui::MB_ICONERROR);
        return 0;
    }
    return 1;
}

// Unlike the quote page, this also offers records that a search has hidden. A preselectedID of 0
// or less, or one that is not in the list, selects nothing.
int FillAngebotChooserList(int gadget, const std::vector<AngebotData>& list, int64_t preselectedID) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    int selected = -1;
    for (const AngebotData& a : list) {
        const int row =
            gui::AddGadgetRow(gadget, -1, {"", a.nummer, a.titel, a.datumText, a.adresseName, a.bruttoText});
        gui::SetGadgetItemData(gadget, row, a.ID);
        if (selected < 0 && preselectedID > 0 && a.ID == preselectedID) selected = row;
    }
    if (selected >= 0) gui::SetGadgetState(gadget, selected);
    return 0;
}

int64_t ChooseAngebot(int64_t preselectedID) {
    const int window = WIN_CHOOSER;
    if (!gui::OpenWindow(window, gui::IGNORE, gui::IGNORE, 800, 600, "Angebot auswählen",
                         gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, DialogParentWindow()))
        return preselectedID;
    const int list = GAD_ANGEBOT_CHOOSER_LIST;
    gui::ListIconGadget(list, 5, 5, 790, 550, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    // Column 0 comes with the gadget and has no title, so the five titles start at 1 and match the
    // cells that FillAngebotChooserList writes.
    int column = 1;
    for (auto [title, width] : {std::pair{"Nummer", 90}, {"Bezeichnung", 180}, {"Datum", 90}, {"Adresse", 240},
                                {"Brutto", 90}})
        gui::AddGadgetColumn(list, column++, title, width);
    gui::ButtonGadget(GAD_ANGEBOT_CHOOSER_OK, 590, 565, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_ANGEBOT_CHOOSER_CANCEL, 695, 565, 100, 25, "Abbrechen");
    // The chooser offers the quotes as last loaded and in the page's present order; it does not
    // query the database.
    const std::vector<AngebotData> copy = gAngebotList;
    FillAngebotChooserList(list, copy, preselectedID);
    const int64_t result = gui::RunListChooser(
        {.window = window, .list = list, .takeButton = GAD_ANGEBOT_CHOOSER_OK, .cancelButton = GAD_ANGEBOT_CHOOSER_CANCEL},
        preselectedID);
    if (gui::IsWindow(window)) gui::CloseWindow(window);
    return result;
}
