// Writing a table layout into a letter: the header as it stands, a data row per position of the
// chosen quote or invoice, and the footer when the layout has one.
#include <cstdint>
#include <string>
#include <vector>

#include "letters/letters.h"
#include "letters/word_table_angebot.h"
#include "letters/word_table_rechnung.h"
#include "platform/word/word.h"

// The one layout currently worked on, shared by loading, saving and writing into a letter.
WordTableStructure gWordTable;

namespace {

word::TableCell CellOf(const WordTableCellDef& def, const std::string& text) {
    word::TableCell cell;
    cell.text = text;
    cell.span = (int)def.cellSpan;
    cell.align = (int)def.textAlign;
    cell.format = (int)def.textFormat;
    cell.bgColor = def.bgColor;
    return cell;
}

// Without texts the cells show the layout's own. The header's column count is the upper limit, and
// a text that is missing leaves its cell empty: with 4 columns, 3 definitions and 2 texts the row
// gets 3 cells, the last one blank.
word::TableRow RowOf(const std::vector<WordTableCellDef>& defs, const std::vector<std::string>* texts, size_t columns) {
    word::TableRow row;
    for (size_t i = 0; i < columns && i < defs.size(); ++i) {
        const std::string text = texts ? (i < texts->size() ? (*texts)[i] : std::string()) : defs[i].text;
        row.cells.push_back(CellOf(defs[i], text));
    }
    return row;
}

// Footer cells may exist without any text; such a footer gets no row.
bool HasFooter(const WordTableStructure& layout) {
    for (const WordTableCellDef& cell : layout.Footer)
        if (!cell.text.empty()) return true;
    return false;
}

}  // namespace

int WordTable_WriteRows(int64_t wordDocument, int64_t paragraph, WordTableStructure& layout,
                        const WordTableRowTexts& rows) {
    const size_t columns = layout.Header.size();
    if (columns == 0) return 0;
    word::TablePlan plan;
    // Only the header's percentages set the column widths; those of data and footer cells are not
    // consulted.
    for (const WordTableCellDef& cell : layout.Header) plan.widthPercent.push_back((int)cell.widthProzent);
    word::TableRow header = RowOf(layout.Header, nullptr, columns);
    header.header = true;
    plan.rows.push_back(header);
    for (const std::vector<std::string>& texts : rows.daten) plan.rows.push_back(RowOf(layout.Daten, &texts, columns));
    if (HasFooter(layout)) plan.rows.push_back(RowOf(layout.Footer, &rows.footer, columns));
    word::TableWidths widths;
    std::string reason;
    if (!word::ParagraphToTable(wordDocument, paragraph, plan, widths, reason)) return 0;
    // Hands the widths Word arrived at back to the header cells, which is why layout is not const.
    // When the table could not be made, this is not reached and the layout stays as it was.
    for (size_t i = 0; i < columns; ++i) {
        layout.Header[i].wordCellWidth = widths.cellPoints[i];
        layout.Header[i].widthPixel = widths.widthPoints[i];
    }
    return 1;
}

int WordTable_LoadRowTexts(int source, int64_t recordID, const WordTableStructure& layout, WordTableRowTexts& rows) {
    if (source == PLATZHALTER_ANGEBOT) return WordTable_LoadAngebotRowTexts(recordID, layout, rows);
    if (source == PLATZHALTER_RECHNUNG) return WordTable_LoadRechnungRows(recordID, layout, rows);
    return 0;
}

int WordTable_Write(int64_t wordDocument, int64_t paragraph, int source) {
    if (gWordTable.Header.empty()) return 0;
    if (source != PLATZHALTER_ANGEBOT && source != PLATZHALTER_RECHNUNG) return 0;
    int64_t recordID = 0;
    // There is no break, so the last entry of this kind with a record wins: record IDs 5, 0, 7
    // give 7.
    for (const PlatzhalterData& p : gPlatzhalterList)
        if (p.art == source && p.recordID != 0) recordID = p.recordID;
    if (recordID == 0) return 0;
    WordTableRowTexts rows;
    if (!WordTable_LoadRowTexts(source, recordID, gWordTable, rows)) return 0;
    return WordTable_WriteRows(wordDocument, paragraph, gWordTable, rows);
}
