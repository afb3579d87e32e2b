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

// -1, 0 or 1 as left is less than, equal to or greater than right.
template <class T>
int Compare(const T& left, const T& right) {
    return left < right ? -1 : (right < left ? 1 : 0);
}

constexpr const char* kRuleOps[] = {"==", "!=", ">=", "<=", ">>", "<<"};

bool Matches(int op, int order) {
    switch (op) {
    case 1: return order == 0;
    case 2: return order != 0;
    case 3: return order >= 0;
    case 4: return order <= 0;
    case 5: return order > 0;
    case 6: return order < 0;
    default: return false;
    }
}

// The rule "op|value|text colour|background" of a field of type dfTyp; a date rule's value is
// "{HEUTE}" with an optional "+n" or "-n" days, or d.m.yyyy.
DatenfeldRuleData ParseRule(const std::string& bedingung, int64_t dfTyp) {
    std::vector<std::string> fields;
    SplitString(bedingung, fields, "|");
    fields.resize(std::max<size_t>(fields.size(), 4));
    DatenfeldRuleData rule;
    for (int op = 0; op < 6; ++op)
        if (fields[0] == kRuleOps[op]) rule.op = op + 1;
    const std::string& value = fields[1];
    if (dfTyp == DFTYP_TEXT) {
        rule.lowerValue = LowerText(value);
    } else if (dfTyp == DFTYP_ZAHL) {
        rule.number = TextToInt(value);
    } else if (dfTyp == DFTYP_DATUM) {
        rule.today = value.compare(0, 7, "{HEUTE}") == 0;
        if (!rule.today) rule.number = mIntDate_FromText(value);
        else if (value.size() >= 9 && (value[7] == '+' || value[7] == '-'))
            rule.number = value[7] == '+' ? TextToInt(value.substr(8)) : -TextToInt(value.substr(8));
    }
    rule.front = TextToInt(fields[2]);
    rule.back = TextToInt(fields[3]);
    return rule;
}

// Colours the row when the value (its lower-case form and the stored text as a whole number) meets
// the rule.
void ApplyRule(int list, int row, const DatenfeldRuleData& rule, const std::string& lowerValue, int64_t number,
               int64_t dfTyp) {
    int order = 0;
    if (dfTyp == DFTYP_TEXT) {
        order = Compare(lowerValue, rule.lowerValue);
    } else if (dfTyp == DFTYP_ZAHL) {
        order = Compare(number, rule.number);
    } else if (dfTyp == DFTYP_DATUM) {
        const int64_t date = number;
        if (date < 1) return;
        int64_t ruleDate = rule.number;
        if (rule.today) {
            ruleDate = mISODate_FromDate(clk::Now());
            if (rule.number != 0) ruleDate = mIntDate_Add(ruleDate, INTDATE_UNIT_DAY, rule.number);
        }
        order = Compare(date, ruleDate);
    } else {
        return;
    }
    if (!Matches(rule.op, order)) return;
    gui::SetGadgetItemColor(list, row, gui::COLOR_FRONT, rule.front, -1);
    gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, rule.back, -1);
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
        column.rule = ParseRule(def->bedingung, def->dfTyp);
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
            if (const DatenfeldShownData* shown = FindDatenfeldShown(column.dfID, recordID, column.dfTyp))
                gui::SetGadgetItemText(list, row, shown->cell, column.column);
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
        if (const DatenfeldShownData* shown = FindDatenfeldShown(column.dfID, recordID, column.dfTyp))
            rowText += shown->cell;
    }
}

void ApplyDatenfeldFormats(int list, int row, int64_t recordID) {
    const DatenfeldListData* binding = FindBinding(list);
    if (!binding) return;
    for (const DatenfeldColumnData& column : binding->columns) {
        if (column.bedingung.empty()) continue;
        if (const DatenfeldShownData* shown = FindDatenfeldShown(column.dfID, recordID, column.dfTyp))
            ApplyRule(list, row, column.rule, shown->search, shown->number, column.dfTyp);
    }
}

int ApplyDatenfeldFormat(int list, int row, const std::string& bedingung, const std::string& value, int64_t dfTyp) {
    ApplyRule(list, row, ParseRule(bedingung, dfTyp), dfTyp == DFTYP_TEXT ? LowerText(value) : std::string(),
              TextToInt(value), dfTyp);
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
