// Outgoing invoices: loading the invoices of the chosen period with their dunning letters, the list of
// the invoice page with its sorting, groups and search, and the dashboard tile of open invoices.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "activities/dashboard.h"
#include "addresses/addresses.h"
#include "core/db.h"
#include "core/helpers.h"
#include "core/int_date.h"
#include "core/money.h"
#include "core/numbers/main_window.h"
#include "core/numbers/resources.h"
#include "core/settings.h"
#include "invoicing/invoice_period.h"
#include "invoicing/invoicing.h"
#include "invoicing/mahnungen.h"
#include "invoicing/name_cache.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_draw.h"
#include "platform/gui/gui_gadgets.h"
#include "users/datenfelder.h"

// Keeps the invoices of the current period in memory and draws them from there. LoadRechnungList
// fills this vector, sorting reorders it and searching only sets each record's hidden flag; the
// last two then redraw through FillRechnungList, while loading leaves the list on screen as it is.
// FindRechnung looks here first and loads a single record when the period does not hold the ID. A
// load ends every pointer into this vector, and a sort leaves such a pointer on whatever invoice
// has moved to its place.
std::vector<RechnungData> gRechnungList;

namespace {

constexpr int64_t kGroupRowColour = gui::RGB(220, 220, 250);
constexpr int64_t kLetterTextColour = gui::RGB(255, 0, 0);

// Records that FindRechnung loaded for IDs outside the period; they live until the next load, so that
// callers may keep the pointer as they keep one into gRechnungList.
std::vector<std::unique_ptr<RechnungData>> gLoadedOutsidePeriod;

// The left join keeps invoices without a letter and repeats an invoice once for each of its
// letters. Both tables have an ID column, so the readers name columns together with their table.
const char* const kJoinedSelect =
    "SELECT * FROM Rechnungen LEFT JOIN mahnungen ON mahnungen.reID = Rechnungen.ID";
// Rows of one invoice together and its letters by ID; equal dates show the newer invoice first.
const char* const kJoinedOrder = " ORDER BY re_datum DESC, Rechnungen.ID DESC, mahnungen.ID ASC;";

// Fills the stored columns only; names, texts, gross and letters come later. LoadRechnung calls it
// for each joined row, which just writes the same values again.
void ReadRechnungColumns(DbRows& rows, RechnungData& r) {
    r.ID = rows.Int("Rechnungen.ID");
    r.renr = rows.Text("Rechnungen.renr");
    r.re_datum = rows.Int("Rechnungen.re_datum");
    r.adrID = rows.Int("Rechnungen.adrID");
    r.netto_cent = rows.Int("Rechnungen.netto_cent");
    r.mwst = rows.Int("Rechnungen.mwst");
    r.positionen = rows.Int("Rechnungen.positionen");
    r.projID = rows.Int("Rechnungen.projID");
    r.status = rows.Int("Rechnungen.status");
    r.archivID = rows.Int("Rechnungen.archivID");
    r.kst = rows.Text("Rechnungen.kst");
}

std::string StatusText(int64_t status) {
    switch (status) {
    case RECHNUNG_OFFEN: return "offen";
    case RECHNUNG_BEZAHLT: return "bezahlt";
    case RECHNUNG_GEMAHNT: return "gemahnt";
    default: return "";
    }
}

// Needs the stored columns to be read first. It also shows the record again by clearing hidden, so
// freshly loaded invoices are not filtered until the next search.
void SetDerivedFields(RechnungData& r, NameCache& names) {
    const std::string digits = std::to_string(r.re_datum);
    // 20240315 becomes "15.03.2024"; a number without eight digits, such as 0, is shown as it
    // stands.
    r.datumText = digits.size() == 8 ? digits.substr(6, 2) + "." + digits.substr(4, 2) + "." + digits.substr(0, 4)
                                     : digits;
    r.brutto_cent = GrossFromNet(r.netto_cent, r.mwst);
    r.nettoText = FormatMoney(r.netto_cent) + " €";
    r.bruttoText = FormatMoney(r.brutto_cent) + " €";
    if (r.adresseName.empty()) r.adresseName = names.Adresse(r.adrID);
    if (r.projektName.empty()) r.projektName = names.Projekt(r.projID);
    r.statusText = StatusText(r.status);
    r.hidden = 0;
}

void SortMahnungen(RechnungData& r) {
    std::stable_sort(r.mahnungen.begin(), r.mahnungen.end(),
                     [](const MahnungData& a, const MahnungData& b) { return a.ID < b.ID; });
}

bool Contains(const std::string& field, const std::string& text) { return field.find(text) != std::string::npos; }

// Finds the text anywhere in a field. The invoice's fields are put in lower case but the text is
// not, so the caller has to pass it in lower case. A hit in one letter keeps the whole invoice,
// and "19" finds a rate of 19 as well as a date or an amount with these digits.
bool MatchesSearch(const RechnungData& r, const std::string& text) {
    for (const std::string* field : {&r.renr, &r.datumText, &r.adresseName, &r.projektName, &r.nettoText, &r.bruttoText})
        if (Contains(LowerText(*field), text)) return true;
    if (Contains(std::to_string(r.mwst), text)) return true;
    if (Contains(LowerText(r.statusText), text)) return true;
    if (gDatenfeldRefUsed[DFREF_RECHNUNGEN] == 1 && SearchDatenfelder(DFREF_RECHNUNGEN, r.ID, text) == 1) return true;
    for (const MahnungData& m : r.mahnungen) {
        if (Contains(LowerText(m.bezeichnung), text)) return true;
        for (const std::string* field : {&m.betragText, &m.gebuehr, &m.datumText, &m.faelligText})
            if (Contains(*field, text)) return true;
    }
    return false;
}

// Column 9, the status, goes through the default. The result refers into the record, so it must
// not outlive it.
const std::string& GroupKeySource(const RechnungData& r, int column) {
    switch (column) {
    case 3: return r.adresseName;
    case 8: return r.projektName;
    default: return r.statusText;
    }
}

// The place in this list is the column number that SortRechnungList and GroupKeySource use: 3 is
// the address, 8 the project, 9 the status. Moving a cell means changing those two as well.
gui::ListCells InvoiceRowCells(const RechnungData& r) {
    return {"", r.renr, r.datumText, r.adresseName, r.nettoText, std::to_string(r.mwst) + " %", r.bruttoText,
            std::to_string(r.positionen), r.projektName, r.statusText};
}

// A letter shares the invoice's columns: its fee stands under the net, its amount under the gross
// and its due date under the status.
gui::ListCells LetterRowCells(const RechnungData& r, const MahnungData& m) {
    return {"", m.bezeichnung, m.datumText, r.adresseName, m.gebuehr, "", m.betragText + " €", "", "",
            "Fällig: " + m.faelligText};
}

int ImageOrNone(int image) { return gui::IsImage(image) ? image : 0; }

}  // namespace

// Returns 0 in every case; a failure shows as the message and an empty list.
int LoadRechnungList() {
    gRechnungList.clear();
    // Together with the line above, this ends all pointers that FindRechnung has handed out.
    gLoadedOutsidePeriod.clear();
    const InvoicePeriod period = CurrentInvoicePeriod();
    std::string sql = kJoinedSelect;
    DbParams params;
    // A bound of 0 is open. From 20240101 to 0 gives only the lower condition, and with both at 0
    // all invoices are loaded. If only the upper bound is set, the lower one goes in as 0.
    if (period.from != 0 || period.to != 0) {
        sql += " WHERE re_datum>=?";
        params.emplace_back(period.from);
        if (period.to != 0) {
            sql += " AND re_datum<=?";
            params.emplace_back(period.to);
        }
    }
    sql += kJoinedOrder;

    NameCache names;
    // Holds positions and not pointers, because push_back may move the records while the list
    // grows.
    std::unordered_map<int64_t, size_t> indexOfID;
    DbRows rows(gDB, sql, params);
    while (rows.Next()) {
        const int64_t id = rows.Int("Rechnungen.ID");
        // The position is taken before the record is added. If invoice 7 comes first with two
        // letters, its first row enters 7 at position 0 and adds the record; the second row finds
        // 7 there and only adds its letter.
        auto [place, isNew] = indexOfID.emplace(id, gRechnungList.size());
        if (isNew) {
            RechnungData r;
            ReadRechnungColumns(rows, r);
            gRechnungList.push_back(std::move(r));
        }
        // For an invoice without letters the joined columns are NULL, and this test keeps an empty
        // letter out of the record.
        if (rows.Int("mahnungen.ID") > 0) gRechnungList[place->second].mahnungen.push_back(ReadMahnungRow(rows));
    }
    // The loop ends the same way on an error as after the last row, so this has to be asked
    // afterwards. A half-read list is dropped, not shown.
    if (rows.Failed()) {
        gRechnungList.clear();
        DB_ShowError("Die Rechnungsdaten konnten nicht geladen werden!");
        return 0;
    }
    // Done after reading, so that each invoice is worked out once and not once per letter. The one
    // name cache serves the whole load.
    for (RechnungData& r : gRechnungList) {
        SetDerivedFields(r, names);
        SortMahnungen(r);
    }
    return 0;
}

// Never returns null. If no row was found or the query failed, the record comes back without
// stored values, so callers must compare its ID, as FindRechnung does.
std::unique_ptr<RechnungData> LoadRechnung(int64_t rechnungID) {
    auto record = std::make_unique<RechnungData>();
    DbRows rows(gDB, std::string(kJoinedSelect) + " WHERE Rechnungen.ID=?" + kJoinedOrder, {rechnungID});
    while (rows.Next()) {
        ReadRechnungColumns(rows, *record);
        if (rows.Int("mahnungen.ID") > 0) record->mahnungen.push_back(ReadMahnungRow(rows));
    }
    if (rows.Failed())
        DB_ShowError("Die Rechnung mit der ID [" + std::to_string(rechnungID) +
                     "] konnte nicht aus der Datenbank geladen werden!\r");
    NameCache names;
    SetDerivedFields(*record, names);
    SortMahnungen(*record);
    return record;
}

// Returns null for an ID below 1 or one that is not in the database. A record loaded here is held
// by its own unique_ptr, so it stays in place when more are added.
RechnungData* FindRechnung(int64_t rechnungID) {
    for (RechnungData& r : gRechnungList)
        if (r.ID == rechnungID) return &r;
    for (const auto& r : gLoadedOutsidePeriod)
        if (r->ID == rechnungID) return r.get();
    if (rechnungID < 1) return nullptr;
    std::unique_ptr<RechnungData> loaded = LoadRechnung(rechnungID);
    if (loaded->ID != rechnungID) return nullptr;
    gLoadedOutsidePeriod.push_back(std::move(loaded));
    return gLoadedOutsidePeriod.back().get();
}

// Draws the records in their present order and leaves out the hidden ones. The item data tells the
// rows apart: above 0 an invoice ID, below 0 a letter's ID with its sign turned, 0 a group
// heading.
int FillRechnungList() {
    const int list = GAD_RECHNUNG_LIST;
    if (!gui::IsGadget(list)) return 0;
    gui::SetGadgetRedraw(list, false);
    gui::ClearGadgetItems(list);
    // A heading is set wherever the key changes, so groups make sense only for a column by which
    // equal values stand together.
    const bool groups = gMarkListWCapital == 1 &&
                        (gRechnungSortColumn == 3 || gRechnungSortColumn == 8 || gRechnungSortColumn == 9);
    const int archiveIcon = ImageOrNone(IMG_FILE);
    // Starts empty, so records with an empty key at the top of the list get no heading.
    std::string groupKey;
    int colour = 0;
    for (const RechnungData& r : gRechnungList) {
        if (r.hidden != 0) continue;
        if (groups) {
            const std::string key = FirstCharUpper(GroupKeySource(r, gRechnungSortColumn));
            if (key != groupKey) {
                groupKey = key;
                // Just enough cells to reach the sorted column: for column 3 there are four, the
                // last with the key, so the heading stands in the column it groups.
                gui::ListCells cells(size_t(gRechnungSortColumn) + 1);
                cells.back() = key;
                const int row = gui::AddGadgetRow(list, -1, cells);
                gui::SetGadgetItemData(list, row, 0);
                gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, kGroupRowColour);
            }
        }
        const int row = gui::AddGadgetRow(list, -1, InvoiceRowCells(r), r.archivID != 0 ? archiveIcon : 0);
        gui::SetGadgetItemData(list, row, r.ID);
        gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, gRowColors[colour]);
        // Invoices and letters take the two row colours in turn; group headings do not count.
        colour = 1 - colour;
        for (const MahnungData& m : r.mahnungen) {
            const int letterRow = gui::AddGadgetRow(list, -1, LetterRowCells(r, m));
            gui::SetGadgetItemData(list, letterRow, -m.ID);
            gui::SetGadgetItemColor(list, letterRow, gui::COLOR_BACK, gRowColors[colour]);
            gui::SetGadgetItemColor(list, letterRow, gui::COLOR_FRONT, kLetterTextColour);
            colour = 1 - colour;
        }
    }
    FillDatenfeldColumns(list);
    gui::SetGadgetRedraw(list, true);
    return 0;
}

// Direction 1 sorts downwards, any other value upwards. The letters sit inside their invoice and
// move with it.
void SortRechnungList(int64_t gadget, int64_t column, int64_t direction) {
    if (gadget != GAD_RECHNUNG_LIST) return;
    const bool descending = direction == 1;
    // Downwards swaps the two operands instead of reversing the result, so equal values keep their
    // former order both ways. Sorting by date and then by address leaves each address sorted by
    // date.
    auto byText = [descending](std::string RechnungData::*field) {
        std::stable_sort(gRechnungList.begin(), gRechnungList.end(),
                         [field, descending](const RechnungData& a, const RechnungData& b) {
                             return descending ? LessText(b.*field, a.*field, true) : LessText(a.*field, b.*field, true);
                         });
    };
    auto byNumber = [descending](int64_t RechnungData::*field) {
        std::stable_sort(gRechnungList.begin(), gRechnungList.end(),
                         [field, descending](const RechnungData& a, const RechnungData& b) {
                             return descending ? b.*field < a.*field : a.*field < b.*field;
                         });
    };
    switch (column) {
    case 1: byText(&RechnungData::renr); break;
    // Sorts by the yyyymmdd number; as text, "02.01.2024" would come before "15.03.2023".
    case 2: byNumber(&RechnungData::re_datum); break;
    case 3: byText(&RechnungData::adresseName); break;
    case 4: byNumber(&RechnungData::netto_cent); break;
    case 5: byNumber(&RechnungData::mwst); break;
    case 6: byNumber(&RechnungData::brutto_cent); break;
    case 7: byNumber(&RechnungData::positionen); break;
    case 8: byText(&RechnungData::projektName); break;
    case 9: byText(&RechnungData::statusText); break;
    // Other columns change neither the order nor the remembered sort column.
    default: return;
    }
    gRechnungSortColumn = static_cast<int>(column);
    FillRechnungList();
}

// Returns 1 when the search was cleared and 0 when one was applied. Every record is tested afresh,
// hidden ones too, so a shorter text brings invoices back.
int FilterRechnungList(const std::string& text) {
    if (text.empty()) {
        for (RechnungData& r : gRechnungList) r.hidden = 0;
        FillRechnungList();
        return 1;
    }
    for (RechnungData& r : gRechnungList) r.hidden = MatchesSearch(r, text) ? 0 : 1;
    FillRechnungList();
    return 0;
}

// Returns 0 if no image could be made, and a blank image if drawing on it could not start. The
// image is not freed here.
int PaintRechnungTile(DashboardItemData& tile) {
    constexpr int kHeight = 36;
    constexpr int kMinWidth = 120;
    const std::string line =
        clk::FormatDate("%dd.%mm.%yyyy", clk::Now()) + " - " + std::to_string(tile.rows.size()) + " Rechnung(en)";
    int width = kMinWidth;
    // The text can be measured only while drawing with its font, but the tile's size is needed
    // before the tile exists, hence a small throwaway image. A line of 150 pixels gives a width of
    // 158, with 4 free on each side; if this fails, the minimum width stays.
    if (const int scratch = gui::CreateImage(gui::ANY, 100, 20, 24)) {
        if (gui::StartDrawing(gui::ImageOutput(scratch))) {
            if (gui::IsFont(FONT_8)) gui::DrawingFont(FONT_8);
            width = std::max(kMinWidth, gui::TextWidth(line) + 8);
            gui::StopDrawing();
        }
        gui::FreeImage(scratch);
    }
    const int image = gui::CreateImage(gui::ANY, width, kHeight, 32);
    if (image == 0) return 0;
    if (!gui::StartDrawing(gui::ImageOutput(image))) return image;
    gIsDrawing = 1;
    gui::DrawingMode(gui::DM_ALPHA_BLEND | gui::DM_TRANSPARENT);
    if (gui::IsFont(FONT_8)) gui::DrawingFont(FONT_8);
    // The opaque white base lies under a black box of alpha 200, which blends to a dark grey of
    // about 55 and lets the white text stand out.
    gui::Box(0, 0, width, kHeight, gui::RGBA(255, 255, 255, 255));
    gui::RoundBox(0, 0, width, kHeight, 2, 2, gui::RGBA(0, 0, 0, 200));
    gui::DrawText(4, 0, tile.name, gui::RGBA(255, 255, 255, 255));
    gui::LineXY(4, 14, width - 4, 14, gui::RGBA(255, 255, 255, 200));
    gui::DrawText(4, 18, line, gui::RGBA(255, 255, 255, 255));
    gui::StopDrawing();
    gIsDrawing = 0;
    return image;
}
