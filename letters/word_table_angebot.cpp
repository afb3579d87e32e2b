// The rows of a Word table whose source is a quote: one data row per stored position, title rows
// included, and the footer with the quote's values. The positions are read into a list of their own,
// so that an open quote window keeps its unsaved positions.
#include <memory>
#include <string>
#include <vector>

#include "invoicing/invoicing.h"
#include "letters/letters.h"
#include "letters/word_table_angebot.h"

int WordTable_LoadAngebotRowTexts(int64_t angebotID, const WordTableStructure& layout, WordTableRowTexts& rows) {
    rows = {};
    const std::unique_ptr<AngebotData> angebot = LoadAngebot(angebotID);
    if (!angebot || angebot->ID == 0) return 0;
    std::vector<AngebotPosData> positions;
    if (LoadAngebotPositions(angebotID, positions) != 1) return 0;
    CalcAngebotPositions(positions);
    for (const AngebotPosData& p : positions) {
        std::vector<std::string> cells;
        for (const WordTableCellDef& cell : layout.Daten) {
            // A title row shows only its designation.
            if (p.isTitle != 0 && cell.text != "{{Ang.Pos.Bezeichnung}}") cells.emplace_back();
            else cells.push_back(ReplaceAngebotPosPlatzhalter(cell.text, &p));
        }
        rows.daten.push_back(std::move(cells));
    }
    for (const WordTableCellDef& cell : layout.Footer)
        rows.footer.push_back(ReplaceAngebotPlatzhalter(cell.text, angebot.get()));
    return 1;
}
