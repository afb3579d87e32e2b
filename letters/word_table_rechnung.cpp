/*
 * Fills the texts of a table's data and footer rows from a stored invoice by replacing the
 * placeholders in the layout's cells.
 */
#include "letters/word_table_rechnung.h"

#include <memory>
#include <string>
#include <vector>

#include "invoicing/invoicing.h"

int WordTable_LoadRechnungRows(int64_t rechnungID, const WordTableStructure& layout, WordTableRowTexts& rows) {
    const std::unique_ptr<RechnungData> rechnung = LoadRechnung(rechnungID);
    if (!rechnung || rechnung->ID == 0) return 0;
    // The positions arrive in the shared gRechnungPosList, so this call has to come before the
    // loop that walks it.
    LoadRechnungPositions(rechnungID);
    rows.daten.clear();
    for (const RechnungPosData& position : gRechnungPosList) {
        std::vector<std::string> texts;
        for (const WordTableCellDef& cell : layout.Daten)
            texts.push_back(ReplaceRechnungPosPlatzhalter(cell.text, &position));
        rows.daten.push_back(std::move(texts));
    }
    rows.footer.clear();
    for (const WordTableCellDef& cell : layout.Footer)
        rows.footer.push_back(ReplaceRechnungPlatzhalter(cell.text, rechnung.get()));
    return 1;
}
