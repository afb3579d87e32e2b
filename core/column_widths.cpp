/*
 * Carries column widths between the list gadgets and a text file with one line per list. Loading
 * only parses the file into gColumnWidths; applying is a separate step that finds each entry's
 * gadget by key, so it needs a load before it and gadgets that exist. Saving does not look at
 * gColumnWidths: it asks the gadgets for their current widths and builds the whole file anew.
 */
#include "core/column_widths.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/helpers.h"
#include "core/numbers/main_window.h"
#include "core/settings.h"
#include "platform/gui/gui.h"

std::vector<ColumnWidthData> gColumnWidths;

namespace {

// The name is appended as it stands, so gDataDir has to end with its path separator.
std::string ColumnWidthsFile() { return gDataDir + "columnwidth.dat"; }

}  // namespace

const std::vector<ColumnWidthList>& ColumnWidthLists() {
    static const std::vector<ColumnWidthList> lists = {
        {"adresslist", GAD_ADRESSE_LIST},   {"projektlist", GAD_PROJEKT_LIST}, {"aufgabenlist", GAD_AUFGABE_LIST},
        {"warenlist", GAD_WARE_LIST},       {"rechnunglist", GAD_RECHNUNG_LIST}, {"terminlist", GAD_TERMIN_LIST},
        {"archivlist", GAD_DMS_LIST},
    };
    return lists;
}

int LoadColumnWidths() {
    gColumnWidths.clear();
    std::ifstream file(ColumnWidthsFile(), std::ios::binary);
    if (!file) return 0;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    std::vector<std::string> lines;
    SplitString(bytes, lines, "\n");
    for (std::string& line : lines) {
        // Splitting at LF leaves the CR of each CR LF at the end of the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        ColumnWidthData entry;
        // A line without ">" becomes an entry whose key is the whole line and which has no widths.
        const size_t first = line.find('>');
        entry.listKey = line.substr(0, first);
        if (first != std::string::npos) {
            // A second ">" ends the widths; what follows it is ignored.
            const size_t second = line.find('>', first + 1);
            const std::string fields =
                line.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
            // Only fields closed by "|" count; text after the last one is ignored.
            std::vector<std::string> parts;
            SplitString(fields, parts, "|");
            // "26|80|12" has two bars, so 26 and 80 are kept and the 12, perhaps cut short, is
            // dropped.
            const size_t closed = (size_t)std::count(fields.begin(), fields.end(), '|');
            for (size_t i = 0; i < closed && i < parts.size(); ++i) entry.widths.push_back(TextToInt(parts[i]));
        }
        gColumnWidths.push_back(std::move(entry));
    }
    return 0;
}

int ApplyColumnWidths() {
    for (const ColumnWidthData& entry : gColumnWidths) {
        const auto& lists = ColumnWidthLists();
        auto list = std::find_if(lists.begin(), lists.end(),
                                 [&](const ColumnWidthList& l) { return entry.listKey == l.key; });
        // Keys that no list has, and lists whose gadget does not exist now, are passed over.
        if (list == lists.end() || !gui::IsGadget(list->gadget)) continue;
        const int columns = gui::CountGadgetColumns(list->gadget);
        // With 40 stored widths last is 31, so columns 1 to 30 are set, or fewer when the gadget
        // has fewer.
        const size_t last = std::min<size_t>(entry.widths.size(), COLUMN_WIDTHS_LAST_COLUMN + 1);
        for (size_t i = 1; i < last && (int)i < columns; ++i) {
            // A damaged file may hold negative numbers; those are no width.
            if (entry.widths[i] < 0) continue;
            // The cap is applied in 64 bits, before the cast, so a huge number cannot wrap to a
            // wrong int.
            gui::SetColumnWidth(list->gadget, (int)i, (int)std::min<int64_t>(entry.widths[i], 100000));
        }
    }
    return 0;
}

std::string ColumnWidthsFileContent() {
    std::string out;
    for (const ColumnWidthList& list : ColumnWidthLists()) {
        out += list.key;
        out += '>';
        // A list without a gadget still gets its line, with the key alone; it loads as an entry
        // without widths.
        if (gui::IsGadget(list.gadget)) {
            // Every existing column is written, a hidden one (width 0) too, so that the widths after
            // it keep their positions.
            const int columns = std::min(gui::CountGadgetColumns(list.gadget), COLUMN_WIDTHS_LAST_COLUMN + 1);
            for (int i = 0; i < columns; ++i) {
                out += std::to_string(std::max(0, gui::GetColumnWidth(list.gadget, i)));
                out += '|';
            }
        }
        out += "\r\n";
    }
    return out;
}

int SaveColumnWidths() {
    std::string reason;
    WriteFileAtomically(ColumnWidthsFile(), ColumnWidthsFileContent(), reason);
    return 0;
}
