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

// Binds the data-field definitions of one kind to a list as extra columns, then supplies their
// cell texts, row colours and sort order. AddDatenfeldColumns comes first: it records a binding
// here, which the later calls find by list, and without one they do nothing or return an empty
// result. AppendDatenfeldCells and DatenfeldRowColours serve a caller that is still composing a
// row, while FillDatenfeldColumns writes into rows already in the gadget. Both ways share a cache
// per list, which RowCacheFor rebuilds when the binding or the build number of the shown values
// changes. ApplyDatenfeldFormat needs no binding, since it parses the rule it is given.
std::vector<DatenfeldListData> gDatenfeldListList;

namespace {

constexpr int DATENFELD_COLUMN_WIDTH = 120;

// Starts at 1, so column 0 is not considered. A column past the present count or one with an empty
// title counts as free; with columns 1 to 100 all titled the result is 101.
int FirstEmptyColumn(int list) {
    const int count = gui::CountGadgetColumns(list);
    for (int column = 1; column <= 100; ++column)
        if (column >= count || gui::GetColumnTitle(list, column).empty()) return column;
    return 101;
}

// The pointer goes into gDatenfeldListList and holds only until a binding is added or erased
// there.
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

// The order is tied to the case numbers in Matches: ParseRule stores index + 1, so ">=" at index 2
// becomes op 3. An operator added or moved here needs the same change there.
constexpr const char* kRuleOps[] = {"==", "!=", ">=", "<=", ">>", "<<"};

// Takes the result of Compare(value, rule value), so order > 0 means the record's value is the
// greater one. An op outside 1 to 6 matches nothing.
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
    // Guarantees four fields, so that an empty or shortened rule can be indexed below; the missing
    // parts read as empty text.
    fields.resize(std::max<size_t>(fields.size(), 4));
    DatenfeldRuleData rule;
    for (int op = 0; op < 6; ++op)
        if (fields[0] == kRuleOps[op]) rule.op = op + 1;
    const std::string& value = fields[1];
    if (dfTyp == DFTYP_TEXT) {
        // Lower case here pairs with the lower-case value handed to RuleMatches, which makes text
        // rules ignore case.
        rule.lowerValue = LowerText(value);
    } else if (dfTyp == DFTYP_ZAHL) {
        rule.number = TextToInt(value);
    } else if (dfTyp == DFTYP_DATUM) {
        // For a rule relative to today, number holds the day offset instead of a date:
        // "{HEUTE}+14" gives today = true and number = 14, "{HEUTE}-3" gives -3, and plain
        // "{HEUTE}" gives no offset. The sign stands at index 7, right after the seven characters
        // of the marker, and the digits start at index 8.
        rule.today = value.compare(0, 7, "{HEUTE}") == 0;
        if (!rule.today) rule.number = mIntDate_FromText(value);
        else if (value.size() >= 9 && (value[7] == '+' || value[7] == '-'))
            rule.number = value[7] == '+' ? TextToInt(value.substr(8)) : -TextToInt(value.substr(8));
    }
    rule.front = TextToInt(fields[2]);
    rule.back = TextToInt(fields[3]);
    return rule;
}

// Whether the value (its lower-case form and the stored text as a whole number) meets the rule.
bool RuleMatches(const DatenfeldRuleData& rule, const std::string& lowerValue, int64_t number, int64_t dfTyp) {
    int order = 0;
    if (dfTyp == DFTYP_TEXT) {
        order = Compare(lowerValue, rule.lowerValue);
    } else if (dfTyp == DFTYP_ZAHL) {
        order = Compare(number, rule.number);
    } else if (dfTyp == DFTYP_DATUM) {
        const int64_t date = number;
        // A record without a date meets no date rule, not even "!=" or "<<", which a value of 0
        // would otherwise satisfy.
        if (date < 1) return false;
        int64_t ruleDate = rule.number;
        if (rule.today) {
            // Today is read at each comparison and not when the rule is parsed, so a binding that
            // lives past midnight follows the new day. This is also why such results are kept out
            // of the cache.
            ruleDate = mISODate_FromDate(clk::Now());
            if (rule.number != 0) ruleDate = mIntDate_Add(ruleDate, INTDATE_UNIT_DAY, rule.number);
        }
        order = Compare(date, ruleDate);
    } else {
        return false;
    }
    return Matches(rule.op, order);
}

void ColourRow(int list, int row, const DatenfeldRuleData& rule) {
    gui::SetGadgetItemColor(list, row, gui::COLOR_FRONT, rule.front, -1);
    gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, rule.back, -1);
}

// Colours the row when the value meets the rule.
void ApplyRule(int list, int row, const DatenfeldRuleData& rule, const std::string& lowerValue, int64_t number,
               int64_t dfTyp) {
    if (RuleMatches(rule, lowerValue, number, dfTyp)) ColourRow(list, row, rule);
}

// The data-field cells and the rule that colours the row, by record ID, for one binding: made in one
// pass over the record IDs in order and kept while the binding and the values' shown forms stay, so
// that a fill of many rows reads one entry per row instead of looking up each column's value.
struct RowCache {
    int list = 0;
    uint64_t bindingNumber = 0;
    uint64_t shownBuild = 0;
    bool usable = false;          // columns side by side: the cells are one text after the padding
    bool coloursKept = false;     // false when a rule compares with today's date
    size_t cellsPerRecord = 0;    // the binding's columns
    // The cell of record r in the binding's column i begins at start[r * cellsPerRecord + i] and
    // ends where the next entry begins. With 2 columns, record 3 owns entries 6 and 7, and entry 8
    // closes the second cell.
    std::vector<uint32_t> start;  // by record ID and column (and one past the last): where a cell starts in text
    std::string text;             // the cells one after the other
    std::vector<int8_t> colouringColumn;   // by record ID: the last column whose rule it meets, -1 none
};
std::vector<RowCache> gRowCaches;

// Must stay within int8_t (at most 127), because colouringColumn stores the column's index in that
// type.
constexpr size_t kMaxCachedColumns = 100;

// The highest record ID that a table holds values of a bound column for; -1 when none does.
int64_t HighestDatenfeldRecordID(const DatenfeldListData& binding) {
    size_t ids = 0;
    for (const DatenfeldColumnData& column : binding.columns) ids = std::max(ids, DatenfeldTableSize(column.dfID));
    return static_cast<int64_t>(ids) - 1;
}

// Returns the list's up-to-date cache, building it if needed, or null when the callers must look
// up each value. The pointer holds only until another list's first cache is added to gRowCaches.
RowCache* RowCacheFor(const DatenfeldListData& binding) {
    const uint64_t shownBuild = DatenfeldShownBuild();
    RowCache* cache = nullptr;
    for (RowCache& candidate : gRowCaches)
        if (candidate.list == binding.list) cache = &candidate;
    // An unusable cache that is still current also ends here, so a binding that cannot be cached
    // is not examined again for each row.
    if (cache && cache->bindingNumber == binding.number && cache->shownBuild == shownBuild)
        return cache->usable ? cache : nullptr;
    if (!cache) {
        gRowCaches.emplace_back();
        cache = &gRowCaches.back();
        cache->list = binding.list;
    }
    // Both keys are stored before the checks below, so that a refusal is remembered as well.
    cache->bindingNumber = binding.number;
    cache->shownBuild = shownBuild;
    cache->start.clear();
    cache->text.clear();
    cache->colouringColumn.clear();
    cache->usable = !binding.columns.empty() && binding.columns.size() <= kMaxCachedColumns;
    cache->coloursKept = true;
    for (size_t i = 0; i < binding.columns.size(); ++i) {
        // AppendDatenfeldCells adds cached cells one after another behind the padding, which puts
        // them in the right place only if the column numbers have no gap.
        if (i > 0 && binding.columns[i].column != binding.columns[i - 1].column + 1) cache->usable = false;
        if (!binding.columns[i].bedingung.empty() && binding.columns[i].rule.today) cache->coloursKept = false;
    }
    if (!cache->usable) return nullptr;
    // Record IDs up to the highest one with a value in a bound column, as far as a table of that size
    // is sensible; other IDs take the look-ups.
    const int64_t highest = HighestDatenfeldRecordID(binding);
    if (highest < 0) {
        cache->usable = false;
        return nullptr;
    }
    const size_t ids = static_cast<size_t>(highest) + 1;
    cache->cellsPerRecord = binding.columns.size();
    cache->start.reserve(ids * cache->cellsPerRecord + 1);
    if (cache->coloursKept) cache->colouringColumn.assign(ids, -1);
    for (size_t id = 0; id < ids; ++id) {
        for (size_t i = 0; i < binding.columns.size(); ++i) {
            const DatenfeldColumnData& column = binding.columns[i];
            // Recorded before the look-up, so a record without a value still gets its entry; the
            // next cell then starts at the same offset and this one reads as empty.
            cache->start.push_back(static_cast<uint32_t>(cache->text.size()));
            const DatenfeldShownData* shown = FindDatenfeldShown(column.dfID, static_cast<int64_t>(id), column.dfTyp);
            if (!shown) continue;
            cache->text += shown->cell;
            // Later columns overwrite earlier ones: if columns 0 and 2 both match, 2 is kept.
            // DatenfeldRowColours gives the same precedence without the cache.
            if (cache->coloursKept && !column.bedingung.empty() &&
                RuleMatches(column.rule, shown->search, shown->number, column.dfTyp))
                cache->colouringColumn[id] = static_cast<int8_t>(i);
        }
        // Offsets are 32 bits wide. Stopping at half their range, checked after each record,
        // leaves room for the next record's cells before an offset could wrap.
        if (cache->text.size() > UINT32_MAX / 2) {
            cache->usable = false;
            return nullptr;
        }
    }
    // Closes the last cell, so that reading start[i + 1] is valid for it too.
    cache->start.push_back(static_cast<uint32_t>(cache->text.size()));
    return cache;
}

// The closing entry is taken off before dividing: 9 entries with 2 columns mean (9 - 1) / 2 = 4
// records, IDs 0 to 3.
bool IsCached(const RowCache* cache, int64_t recordID) {
    return cache && recordID >= 0 && cache->cellsPerRecord > 0 && !cache->start.empty() &&
           static_cast<size_t>(recordID) < (cache->start.size() - 1) / cache->cellsPerRecord;
}

}  // namespace

// Returns 1 when no definition of this kind has a list position above 0, otherwise 0. In both
// cases the list's earlier binding is gone.
int AddDatenfeldColumns(int list, int kind) {
    gDatenfeldListList.erase(std::remove_if(gDatenfeldListList.begin(), gDatenfeldListList.end(),
                                            [list](const DatenfeldListData& b) { return b.list == list; }),
                             gDatenfeldListList.end());
    std::vector<const DatenfeldDefData*> listed;
    for (const DatenfeldDefData& def : gDatenfeldDefList)
        if (def.dfRef == kind && def.rankInList > 0) listed.push_back(&def);
    if (listed.empty()) return 1;
    static uint64_t bindings = 0;
    DatenfeldListData binding;
    binding.list = list;
    binding.kind = kind;
    // A fresh number for each binding makes RowCacheFor drop cells kept for the same list under an
    // earlier one.
    binding.number = ++bindings;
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
        // Positions only decide the order: 2, 2 and 5 with firstColumn 4 become columns 4, 5 and
        // 6.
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
        // Rows without a positive record ID keep their texts and colours.
        if (recordID <= 0) continue;
        for (const DatenfeldColumnData& column : binding->columns)
            if (const DatenfeldShownData* shown = FindDatenfeldShown(column.dfID, recordID, column.dfTyp))
                gui::SetGadgetItemText(list, row, shown->cell, column.column);
        ApplyDatenfeldFormats(list, row, recordID);
    }
    return 0;
}

void AppendDatenfeldCells(int list, int64_t recordID, std::vector<std::string>& cells) {
    const DatenfeldListData* binding = FindBinding(list);
    if (!binding || binding->columns.empty()) return;
    const RowCache* cache = RowCacheFor(*binding);
    const int firstColumn = binding->columns.front().column;
    // The fast path requires that the caller has not yet reached the first bound column. With
    // firstColumn 4 and 3 cells given, one empty cell is added and the cached ones follow from
    // index 4.
    if (IsCached(cache, recordID) && firstColumn >= 0 && cells.size() <= static_cast<size_t>(firstColumn)) {
        cells.resize(static_cast<size_t>(firstColumn));
        const size_t first = static_cast<size_t>(recordID) * cache->cellsPerRecord;
        for (size_t i = first; i < first + cache->cellsPerRecord; ++i)
            cells.emplace_back(cache->text, cache->start[i], cache->start[i + 1] - cache->start[i]);
        return;
    }
    for (const DatenfeldColumnData& column : binding->columns) {
        if (column.column < 0) continue;
        const size_t at = static_cast<size_t>(column.column);
        if (cells.size() <= at) cells.resize(at + 1);
        // Appends to what the cell already holds, since the caller may have supplied text for this
        // column.
        if (const DatenfeldShownData* shown = FindDatenfeldShown(column.dfID, recordID, column.dfTyp))
            cells[at] += shown->cell;
    }
}

// When false is returned, front and back are left as the caller set them.
bool DatenfeldRowColours(int list, int64_t recordID, int64_t& front, int64_t& back) {
    const DatenfeldListData* binding = FindBinding(list);
    if (!binding || binding->columns.empty()) return false;
    const RowCache* cache = RowCacheFor(*binding);
    const DatenfeldRuleData* colouring = nullptr;
    // coloursKept has to be checked too, because colouringColumn is empty without it even though
    // the cells themselves are cached.
    if (IsCached(cache, recordID) && cache->coloursKept) {
        const int column = cache->colouringColumn[static_cast<size_t>(recordID)];
        if (column >= 0) colouring = &binding->columns[static_cast<size_t>(column)].rule;
    } else {
        for (const DatenfeldColumnData& column : binding->columns) {
            if (column.bedingung.empty()) continue;
            const DatenfeldShownData* shown = FindDatenfeldShown(column.dfID, recordID, column.dfTyp);
            // The loop runs on after a match, so the last matching column decides.
            if (shown && RuleMatches(column.rule, shown->search, shown->number, column.dfTyp)) colouring = &column.rule;
        }
    }
    if (!colouring) return false;
    front = colouring->front;
    back = colouring->back;
    return true;
}

void ApplyDatenfeldFormats(int list, int row, int64_t recordID) {
    int64_t front = 0, back = 0;
    if (!DatenfeldRowColours(list, recordID, front, back)) return;
    gui::SetGadgetItemColor(list, row, gui::COLOR_FRONT, front, -1);
    gui::SetGadgetItemColor(list, row, gui::COLOR_BACK, back, -1);
}

int ApplyDatenfeldFormat(int list, int row, const std::string& bedingung, const std::string& value, int64_t dfTyp) {
    // Only text rules read the lower-case form, hence the empty string for the other types; number
    // and date rules use the value as a whole number.
    ApplyRule(list, row, ParseRule(bedingung, dfTyp), dfTyp == DFTYP_TEXT ? LowerText(value) : std::string(),
              TextToInt(value), dfTyp);
    return 0;
}

// place is the 1-based position among the bound columns, not the gadget's column number. The
// result holds the record IDs of the list's rows that have a stored value in that column; the
// others are left out, and an unknown list or place gives an empty order.
std::vector<int64_t> DatenfeldSortOrder(int list, int place, int options) {
    std::vector<int64_t> order;
    const DatenfeldListData* binding = FindBinding(list);
    if (!binding || place < 1 || place > static_cast<int>(binding->columns.size())) return order;
    const DatenfeldColumnData& column = binding->columns[static_cast<size_t>(place - 1)];
    struct Pair {
        int64_t recordID;
        // Points at the stored value to avoid copying it, so the values must not change until the
        // sort is done.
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
    // Bit 0 asks for descending order and bit 1 for ignoring case, so 3 means both.
    const bool descending = options & 1;
    const bool ignoreCase = options & 2;
    std::stable_sort(pairs.begin(), pairs.end(), [descending, ignoreCase](const Pair& a, const Pair& b) {
        // Descending swaps the operands instead of negating the result. Equal values then still
        // compare as not less, as the sort requires, and keep their order from the list.
        return descending ? LessText(*b.value, *a.value, ignoreCase) : LessText(*a.value, *b.value, ignoreCase);
    });
    order.reserve(pairs.size());
    for (const Pair& pair : pairs) order.push_back(pair.recordID);
    return order;
}
