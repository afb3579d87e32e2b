/*
 * Narrows the address list to the records whose value in one column contains a typed text.
 * AddressFilter_Open stores the list and the column with the window, and the other handlers read
 * them back from there, so it has to run before them. The result lies in the hidden flag of the
 * records in gAdressList, from which FillAdressList then places the rows.
 */
#include "addresses/address_filter.h"

#include <string>
#include <vector>

#include "addresses/addresses.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_addresses.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "platform/gui/gui.h"

namespace {


// The fields searched for a column; empty for a column that filters nothing.
std::vector<const std::string*> FieldsOf(const AdresseData& address, int64_t column) {
    // Each field is searched by itself: in column 2, "10115 berlin" does not match plz 10115 with
    // ort Berlin. The pointers lead into the record and hold only while it stays in place.
    switch (column) {
    case 1: return {&address.name, &address.vorname};
    case 2: return {&address.anschrift, &address.plz, &address.ort};
    case 3: return {&address.typeName};
    case 4: return {&address.email};
    default: return {};
    }
}

}  // namespace

void AddressFilter_Open(int64_t gadget, int64_t column) {
    gui::SetWindowData(WIN_ADDRESS_FILTER, gadget);
    gui::SetGadgetData(GAD_FILTER_TEXT, column);
    if (gadget != GAD_ADRESSE_LIST) return;
    gui::HideWindow(WIN_ADDRESS_FILTER, false);
    const std::string header = column >= 0 ? gui::GetColumnTitle((int)gadget, (int)column) : "";
    gui::SetWindowTitle(WIN_ADDRESS_FILTER, "Filter: " + header);
    gui::SetActiveGadget(GAD_FILTER_TEXT);
}

void AddressFilter_OnChange() {
    const std::string text = LowerText(TrimSpaces(gui::GetGadgetText(GAD_FILTER_TEXT)));
    const int64_t gadget = gui::GetWindowData(WIN_ADDRESS_FILTER);
    // Spaces alone count as empty too, since the text was trimmed above.
    if (text.empty()) {
        AddressFilter_Clear(gadget);
        return;
    }
    if (gadget != GAD_ADRESSE_LIST) return;
    const int64_t column = gui::GetGadgetData(GAD_FILTER_TEXT);
    if (column >= 1 && column <= 4) {
        for (AdresseData& address : gAdressList) {
            bool found = false;
            for (const std::string* field : FieldsOf(address, column))
                if (LowerText(*field).find(text) != std::string::npos) found = true;
            address.hidden = found ? 0 : 1;
        }
    }
    FillAdressList();
}

void AddressFilter_Clear(int64_t gadget) {
    if (gadget != GAD_ADRESSE_LIST) return;
    for (AdresseData& address : gAdressList) address.hidden = 0;
    FillAdressList();
}

void AddressFilter_Close() {
    AddressFilter_Clear(gui::GetWindowData(WIN_ADDRESS_FILTER));
    gui::SetGadgetText(GAD_FILTER_TEXT, "");
    gui::HideWindow(WIN_ADDRESS_FILTER, true);
}
