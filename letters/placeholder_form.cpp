/*
 * Builds the input rows of the letter window from gPlatzhalterList and takes them down again.
 * Every element gets its gadget numbers written into it, and the resolution of the placeholders
 * reads the inputs through them. Record kinds share one selector each, kept in gPlatzhalterForm.
 * Lists and table combos are filled after the loop, when it is known which kinds the template
 * uses. FreePlatzhalterForm walks the same list, so it must run before that list is replaced.
 */
#include "letters/placeholder_form.h"

#include <algorithm>
#include <string>

#include "invoicing/invoicing.h"
#include "letters/letters.h"
#include "platform/clock/clock.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "widgets/select_gadget.h"

PlatzhalterFormData gPlatzhalterForm;

namespace {

constexpr int kLabelX = 10, kInputX = 160, kInputWidth = 200, kRowHeight = 25;
constexpr const char* kDateMask = "%dd.%mm.%yyyy";

struct SelectorTexts {
    const char* label;
    const char* prompt;
};
SelectorTexts SelectorTextsOf(int64_t art) {
    switch (art) {
    case PLATZHALTER_ADRESSE: return {"Adresse:", "Adresse auswählen ..."};
    case PLATZHALTER_PROJEKT: return {"Projekt:", "Projekt auswählen ..."};
    case PLATZHALTER_ANGEBOT: return {"Angebot:", "Angebot auswählen ..."};
    case PLATZHALTER_RECHNUNG: return {"Rechnung:", "Rechnung auswählen ..."};
    // Stands for the dunning letter: the caller passes only kinds that IsRecordKind accepts, and
    // the other four have their own case.
    default: return {"Mahnung:", "Mahnung auswählen ..."};
    }
}

// Follows the switch in PlatzhalterFormSelector, so a new record kind is added there and gets its
// texts in SelectorTextsOf.
bool IsRecordKind(int64_t art) { return PlatzhalterFormSelector(art) != nullptr; }

int Label(int y, const std::string& text) { return gui::TextGadget(gui::ANY, kLabelX, y + 2, 150, 15, text); }

}  // namespace

// Hands out the address of the field, so that BuildPlatzhalterForm can store a new selector
// through it and others can read it.
int* PlatzhalterFormSelector(int64_t art) {
    switch (art) {
    case PLATZHALTER_ADRESSE: return &gPlatzhalterForm.adresseSelect;
    case PLATZHALTER_PROJEKT: return &gPlatzhalterForm.projektSelect;
    case PLATZHALTER_ANGEBOT: return &gPlatzhalterForm.angebotSelect;
    case PLATZHALTER_RECHNUNG: return &gPlatzhalterForm.rechnungSelect;
    case PLATZHALTER_MAHNUNG: return &gPlatzhalterForm.mahnungSelect;
    default: return nullptr;
    }
}

int BuildPlatzhalterForm(int scrollArea) {
    // Forgets the earlier gadget numbers without freeing the gadgets, so an earlier form must have
    // been freed by now.
    gPlatzhalterForm = PlatzhalterFormData{};
    bool angebotOffered = false, rechnungOffered = false;
    gui::OpenGadgetList(scrollArea);
    int y = 10;
    for (PlatzhalterData& element : gPlatzhalterList) {
        // An element that gets no row of its own must read 0 and not a number left from an earlier
        // form.
        element.labelGadget = 0;
        element.inputGadget = 0;
        if (IsRecordKind(element.art)) {
            if (element.art == PLATZHALTER_ANGEBOT) angebotOffered = true;
            // A dunning letter needs the invoices too: even without an invoice placeholder the
            // list is loaded and "Rechnung" is offered as a table source.
            if (element.art == PLATZHALTER_RECHNUNG || element.art == PLATZHALTER_MAHNUNG) rechnungOffered = true;
            int& selector = *PlatzhalterFormSelector(element.art);
            if (selector) continue;   // the kind's one selector serves this element too
            const SelectorTexts texts = SelectorTextsOf(element.art);
            element.labelGadget = Label(y, texts.label);
            element.inputGadget = SelectGadget_Create(-1, kInputX, y, kInputWidth, 20, texts.prompt);
            selector = element.inputGadget;
            y += kRowHeight;
            continue;
        }
        switch (element.art) {
        case PLATZHALTER_DATUM:
            element.labelGadget = Label(y, "Datum:");
            element.inputGadget = gui::DateGadget(gui::ANY, kInputX, y, kInputWidth, 20, kDateMask, clk::Now());
            break;
        case PLATZHALTER_FREITEXT:
            element.labelGadget = Label(y, "Freitext:");
            element.inputGadget = gui::EditorGadget(gui::ANY, kInputX, y, kInputWidth, 100);
            // The editor is 100 high instead of 20; with the usual step a row at 10 is followed by
            // one at 115.
            y += 80;
            break;
        case PLATZHALTER_TABELLE:
            element.labelGadget = Label(y, "Daten Tabelle [" + element.refName + "]:");
            element.inputGadget = gui::ComboBoxGadget(gui::ANY, kInputX, y, kInputWidth, 20);
            gPlatzhalterForm.tabelleCombos.push_back(element.inputGadget);
            break;
        case PLATZHALTER_ZAEHLER:
            element.labelGadget = Label(y, "Zähler:");
            // Shows the counter's name only; its number is fetched when the placeholders are
            // resolved.
            element.inputGadget =
                gui::StringGadget(gui::ANY, kInputX, y, kInputWidth, 20, element.refName, gui::STR_READONLY);
            break;
        default:
            element.labelGadget = Label(y, (element.label.empty() ? element.platzhalter : element.label) + ":");
            // Only the exact "{{Datum}}" is of the date kind. A variant such as "{{Datum_Frist}}"
            // is a plain input by kind, but gets a date field here.
            if (element.platzhalter.rfind("{{Datum", 0) == 0)
                element.inputGadget = gui::DateGadget(gui::ANY, kInputX, y, kInputWidth, 20, kDateMask, clk::Now());
            else
                element.inputGadget = gui::StringGadget(gui::ANY, kInputX, y, kInputWidth, 20, "");
            break;
        }
        y += kRowHeight;
    }
    gui::CloseGadgetList();
    // Rows below a fixed inner area could not be reached and would go into letters empty.
    gui::SetGadgetAttribute(scrollArea, gui::ATTR_SCROLL_AREA_INNER_HEIGHT, std::max(PLATZHALTER_FORM_MIN_HEIGHT, y));

    if (angebotOffered) LoadAngebotList();
    if (rechnungOffered) LoadRechnungList();
    for (int combo : gPlatzhalterForm.tabelleCombos) {
        gui::ClearGadgetItems(combo);
        // The source is told by the item data and not by the position: without quotes "Rechnung"
        // is the second entry, at position 1, yet carries 2.
        gui::SetGadgetItemData(combo, gui::AddGadgetItem(combo, -1, "Bitte Datenbezug auswählen ..."), TABELLE_QUELLE_KEINE);
        if (angebotOffered) gui::SetGadgetItemData(combo, gui::AddGadgetItem(combo, -1, "Angebot"), TABELLE_QUELLE_ANGEBOT);
        if (rechnungOffered)
            gui::SetGadgetItemData(combo, gui::AddGadgetItem(combo, -1, "Rechnung"), TABELLE_QUELLE_RECHNUNG);
        gui::SetGadgetState(combo, 0);
    }
    return 0;
}

int FreePlatzhalterForm(int scrollArea) {
    gui::OpenGadgetList(scrollArea);
    for (PlatzhalterData& element : gPlatzhalterList) {
        if (element.labelGadget && gui::IsGadget(element.labelGadget)) gui::FreeGadget(element.labelGadget);
        if (element.inputGadget) {
            // Only the element that created a shared selector holds its number, so it is freed
            // once.
            if (IsRecordKind(element.art)) SelectGadget_Free(element.inputGadget);
            else if (gui::IsGadget(element.inputGadget)) gui::FreeGadget(element.inputGadget);
        }
        element.labelGadget = 0;
        element.inputGadget = 0;
    }
    gui::CloseGadgetList();
    // Comes last, so that no selector number outlives its gadget.
    gPlatzhalterForm = PlatzhalterFormData{};
    return 0;
}
