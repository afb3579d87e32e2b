// The data-field columns of the main lists: binding, cells, conditional colours, sort and search.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "core/int_date.h"
#include "core/iso_date.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_gadgets.h"
#include "users/datenfelder.h"

std::vector<DatenfeldListData> gDatenfeldListList;

namespace {

constexpr int DATENFELD_COLUMN_WIDTH = 120;

int FirstEmptyColumn(int list) {
    const int count = gui::CountGadgetColumns(list);
    for (int column = 1; column <= 100; ++column)
        if (column >= count || gui::GetColumnTitle(list, column).empty()) return column;
    return 101;
}

DatenfeldListData* FindBinding(int list) {
    for (DatenfeldListData& binding : gDatenfeldListList)
        if (binding.list == list) return &binding;
    return nullptr;
}

std::string CellText(const std::string& value, int64_t dfTyp) {
    if (dfTyp != DFTYP_DATUM) return value;
    if (value.empty() || value == "0") return "";
    return mIntDate_ToText(TextToInt(value));
}

// -1, 0 or 1 as left is less than, equal to or greater than right.
template <class T>
int Compare(const T& left, const T& right) {
    return left < right ? -1 : (right < left ? 1 : 0);
}

bool Matches(const std::string& op, int order) {
    if (op == "==") return order == 0;
    if (op == "!=") return order != 0;
    if (op == ">=") return order >= 0;
    if (op == "<=") return order <= 0;
    if (op == ">>") return order > 0;
    if (op == "<<") return order < 0;
    return false;
}

// The reference date of a date rule: "{HEUTE}" with an optional "+n" or "-n" days, or d.m.yyyy.
int64_t RuleDate(const std::string& rule) {
    if (rule.compare(0, 7, "{HEUTE}") != 0) return mIntDate_FromText(rule);
    int64_t date = mISODate_FromDate(clk::Now());
    if (rule.size() >= 9 && (rule[7] == '+' || rule[7] == '-')) {
        const int64_t days = TextToInt(rule.substr(8));
        if (days != 0) date = mIntDate_Add(date, INTDATE_UNIT_DAY, rule[7] == '+' ? days : -days);
    }
    return date;
}

}  // namespace

int AddDatenfeldColumns(int list, int kind) {
    gDatenfeldListList.erase(std::remove_if(gDatenfeldListList.begin(), gDatenfeldListList.end(),
                                            [list](const DatenfeldListData& b) { return b.list == list; }),
                             gDatenfeldListList.end());
    std::vector<const DatenfeldDefData*> listed;
    for (const DatenfeldDefData& def : gDatenfeldDefList)
        if (def.dfRef == kind && def.rankInList > 0) listed.push_back(&def);
    if (listed.empty()) return 1;
    DatenfeldListData binding;
    binding.list = list;
    binding.kind = kind;
    binding.firstColumn = FirstEmptyColumn(list);
    // Gaps and repeats in the positions still give one column each, side by side.
    std::stable_sort(listed.begin(), listed.end(), [](const DatenfeldDefData* a, const DatenfeldDefData* b) {
        return a->rankInList != b->rankInList ? a->rankInList < b->rankInList : a->dfName < b->dfName;
    });
    for (const DatenfeldDefData* def : listed) {
        DatenfeldColumnData column;
        column.dfID = def->ID;
        column.rankInList = def->rankInList;
        column.dfTyp = def->dfTyp;
        column.bedingung = def->bedingung;
        column.column = binding.firstColumn + static_cast<int>(binding.columns.size());
        gui::AddGadgetColumn(list, column.column, def->dfName, DATENFELD_COLUMN_WIDTH);
        binding.columns.push_back(std::move(column));
    }
    gDatenfeldListList.push_back(std::move(binding));
    return 0;
}

int FillDatenfeldColumns(int list) {
    const DatenfeldListData* binding = FindBinding(list);
    if (!binding) return 0;
    const int rows = gui::CountGadgetItems(list);
    for (int row = 0; row < rows; ++row) {
        const int64_t recordID = gui::GetGadgetItemData(list, row);
        if (recordID <= 0) continue;
        for (const DatenfeldColumnData& column : binding->columns)
            if (const DatenfeldWertData* wert = FindDatenfeldWert(column.dfID, recordID))
                gui::SetGadgetItemText(list, row, CellText(wert->dfValue, column.dfTyp), column.column);
        ApplyDatenfeldFormats(list, row, recordID);
    }
    return 0;
}

void AppendDatenfeldCells(int list, int64_t recordID, std::string& rowText, int cellsInText) {
    const DatenfeldListData* binding = FindBinding(list);
    if (!binding || binding->columns.empty()) return;
    int cell = cellsInText;
    for (const DatenfeldColumnData& column : binding->columns) {
        for (; cell <= column.column; ++cell) rowText += '\n';
        if (const DatenfeldWertData* wert = FindDatenfeldWert(column.dfID, recordID))
            rowText += CellText(wert->dfValue, column.dfTyp);
    }
}

void ApplyDatenfeldFormats(int list, int row, int64_t recordID) {
    const DatenfeldListData* binding = FindBinding(list);
    if (!binding) return;
    for (const DatenfeldColumnData& column : binding->columns) {
        if (column.bedingung.empty()) continue;
        if (const DatenfeldWertData* wert = FindDatenfeldWert(column.dfID, recordID))
            ApplyDatenfeldFormat(list, row, column.bedingung, wert->dfValue, column.dfTyp);
    }
}

int ApplyDatenfeldFormat(int list, int row, const std::string& bedingung, const std::string& value, int64_t dfTyp) {
    std::vector<std::string> fields;
    SplitString(bedingung, fields, "|");
    fields.resize(std::max<size_t>(fields.size(), 4));
    const std::string& op = fields[0];
    const std::string& rule = fields[1];
    int order = 0;
    if (dfTyp == DFTYP_TEXT) {
        order = Compare(LowerText(value), LowerText(rule));
    } else if (dfTyp == DFTYP_ZAHL) {
        order = Compare(TextToInt(value), TextToInt(rule));
    } else if (dfTyp == DFTYP_DATUM) {
        const int64_t date = TextToInt(value);
        if (date < 1) return 0;
        order = Compare(date, RuleDate(rule));
    } else {
        return 0;
    }
    if (!Matches(op, order)) return 0;
    gui::SetGadgetItemColor(list, row, gui::COLOR_FRONT, TextToInt(fields[2]), -1);
    gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, TextToInt(fields[3]), -1);
    return 0;
}

std::vector<int64_t> DatenfeldSortOrder(int list, int place, int options) {
    std::vector<int64_t> order;
    const DatenfeldListData* binding = FindBinding(list);
    if (!binding || place < 1 || place > static_cast<int>(binding->columns.size())) return order;
    const DatenfeldColumnData& column = binding->columns[static_cast<size_t>(place - 1)];
    struct Pair {
        int64_t recordID;
        const std::string* value;
    };
    std::vector<Pair> pairs;
    const int rows = gui::CountGadgetItems(list);
    for (int row = 0; row < rows; ++row) {
        const int64_t recordID = gui::GetGadgetItemData(list, row);
        if (recordID <= 0) continue;
        if (const DatenfeldWertData* wert = FindDatenfeldWert(column.dfID, recordID))
            pairs.push_back({recordID, &wert->dfValue});
    }
    const bool descending = options & 1;
    const bool ignoreCase = options & 2;
    std::stable_sort(pairs.begin(), pairs.end(), [descending, ignoreCase](const Pair& a, const Pair& b) {
        return descending ? LessText(*b.value, *a.value, ignoreCase) : LessText(*a.value, *b.value, ignoreCase);
    });
    order.reserve(pairs.size());
    for (const Pair& pair : pairs) order.push_back(pair.recordID);
    return order;
}

int SearchDatenfelder(int kind, int64_t recordID, const std::string& text) {
    for (const DatenfeldDefData& def : gDatenfeldDefList) {
        if (def.dfRef != kind) continue;
        const DatenfeldWertData* wert = FindDatenfeldWert(def.ID, recordID);
        if (!wert) continue;
        std::string shown;
        if (def.dfTyp == DFTYP_DATUM) {
            const int64_t date = TextToInt(wert->dfValue);
            shown = date == 0 ? "" : mISODate_ToText(date);
        } else {
            shown = LowerText(wert->dfValue);
        }
        if (shown.find(text) != std::string::npos) return 1;
    }
    return 0;
}
