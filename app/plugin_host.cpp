/*
 * Turns a plug-in's text description into gadgets and reports their numbers back to its library.
 * The text is split into records, each record into fields, and numeric fields are read leniently,
 * so a malformed one becomes 0. Closing the libraries comes last, because the function pointers
 * kept in PluginData lead into them.
 */
#include "app/plugin_host.h"

#include <dlfcn.h>

#include <charconv>

#include "platform/gui/gui.h"

namespace {

constexpr int kKindList = 12;
constexpr int kKindButton = 1;
// The style of the program's own lists; a description's flag bits add to it.
constexpr unsigned kListStyle = gui::LI_GRID_LINES | gui::LI_FULL_ROW_SELECT | gui::LI_ALWAYS_SHOW_SELECTION;

std::vector<std::string> Split(const std::string& text, char separator) {
    // Starts with one empty part, so empty text gives one part and "a||b" gives three.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator) parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

// The whole number at the start of a field (blanks before it skipped); 0 for an empty, non-numeric or
// out-of-range one.
int LeadingNumber(const std::string& field) {
    size_t at = field.find_first_not_of(" \t");
    if (at == std::string::npos) return 0;
    // std::from_chars accepts a minus sign but no plus, so a plus is stepped over. "12px" still
    // gives 12.
    if (field[at] == '+') ++at;
    int value = 0;
    const auto result = std::from_chars(field.data() + at, field.data() + field.size(), value);
    return result.ec == std::errc() ? value : 0;
}

void AddListColumns(int list, const std::string& columns) {
    // Without the enclosing braces the list gets no further columns; "{}" passes and adds one
    // empty column of width 0.
    if (columns.size() < 2 || columns.front() != '{' || columns.back() != '}') return;
    for (const std::string& column : Split(columns.substr(1, columns.size() - 2), ',')) {
        std::vector<std::string> parts = Split(column, '.');
        parts.resize(3);
        gui::AddGadgetColumn(list, LeadingNumber(parts[0]), parts[1], LeadingNumber(parts[2]));
    }
}

}  // namespace

std::vector<PluginGadgetData> ParsePluginDescription(const std::string& description) {
    std::vector<PluginGadgetData> gadgets;
    for (const std::string& record : Split(description, '|')) {
        if (record.empty()) continue;
        std::vector<std::string> f = Split(record, ';');
        // Pads a short record with empty fields, so the fixed indexes up to 10 exist; surplus
        // fields are dropped.
        f.resize(11);
        PluginGadgetData g;
        g.name = f[0];
        g.kind = LeadingNumber(f[1]);
        g.x = LeadingNumber(f[2]);
        g.y = LeadingNumber(f[3]);
        g.width = LeadingNumber(f[4]);
        g.height = LeadingNumber(f[5]);
        g.flags = LeadingNumber(f[6]);
        g.text = f[7];
        g.titleWidth = f[8];
        g.spare = f[9];
        g.columns = f[10];
        gadgets.push_back(g);
    }
    return gadgets;
}

int BuildPluginPage(PluginData& plugin) {
    plugin.gadgets = ParsePluginDescription(plugin.description);
    for (PluginGadgetData& g : plugin.gadgets) {
        if (g.kind == kKindList) {
            // The flags are or-ed in, so a description can add style bits but not remove the
            // program's own.
            g.gadget = gui::ListIconGadget(gui::ANY, g.x, g.y, g.width, g.height, g.text, LeadingNumber(g.titleWidth),
                                           kListStyle | (unsigned)g.flags);
            AddListColumns(g.gadget, g.columns);
        } else if (g.kind == kKindButton) {
            g.gadget = gui::ButtonGadget(gui::ANY, g.x, g.y, g.width, g.height, g.text);
        }
    }
    // The gadgets stay even when the library takes no numbers.
    if (!plugin.setGadget) return 0;
    for (const PluginGadgetData& g : plugin.gadgets) {
        plugin.gadgetNames.push_back(g.name);
        plugin.setGadget(plugin.gadgetNames.back().c_str(), g.gadget);
    }
    return 0;
}

std::string PluginPageDescription(const PluginData& plugin, int width, int height) {
    if (!plugin.getMUIData) return "";
    const char* text = plugin.getMUIData(width, height);
    return text ? std::string(text) : std::string();
}

int ClosePluginLibraries() {
    for (PluginData& plugin : gPluginList) {
        if (!plugin.library) continue;
        dlclose(plugin.library);
        // Cleared so that a second call skips this plug-in and does not close the handle twice.
        plugin.library = nullptr;
    }
    return 0;
}
