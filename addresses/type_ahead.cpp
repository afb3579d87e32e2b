/*
 * Each typed character changes one shared lower-case prefix, and the focused list then selects the
 * first record whose lower-cased name starts with it. Enter and Escape empty the prefix;
 * shortening it happens before the focus check, so it works without a focused list.
 */
#include "addresses/type_ahead.h"

#include "addresses/addresses.h"
#include "addresses/projects.h"
#include "core/helpers.h"
#include "core/numbers/main_window.h"
#include "platform/gui/gui.h"
#include "platform/text/text.h"

std::string gTypeAheadBuffer;

namespace {


// Drops the last character, not just its last byte.
void DropLastCharacter(std::string& text) {
    // Steps back over UTF-8 continuation bytes to the lead byte: of 61 C3 A4, A4 is skipped and C3
    // ends the loop, which leaves 61.
    size_t end = text.size();
    while (end > 0) {
        --end;
        if (((unsigned char)text[end] & 0xC0) != 0x80) break;
    }
    text.erase(end);
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Returns 0 without a match. An empty prefix matches the first name.
int64_t FirstMatch(int list) {
    if (list == GAD_ADRESSE_LIST) {
        for (const AdresseData& address : gAdressList)
            if (address.isChildOnly != 1 && StartsWith(LowerText(address.name), gTypeAheadBuffer)) return address.ID;
    } else {
        for (const ProjektData& project : gProjektList)
            if (StartsWith(LowerText(project.name), gTypeAheadBuffer)) return project.ID;
    }
    return 0;
}

}  // namespace

void TypeAheadSearch(int character) {
    const int focused = gui::GetActiveGadget();
    if (character == 13 || character == 27) {
        gTypeAheadBuffer.clear();
        return;
    }
    const bool shorten = character == 8 || character == 16;
    if (shorten) {
        if (gTypeAheadBuffer.empty()) return;
        DropLastCharacter(gTypeAheadBuffer);
    }
    if (focused != GAD_ADRESSE_LIST && focused != GAD_PROJEKT_LIST) return;
    if (!shorten) gTypeAheadBuffer = LowerText(gTypeAheadBuffer + txt::FromCodePoint(character));
    const int64_t id = FirstMatch(focused);
    if (id > 0) SelectItemByData(focused, id);
}
