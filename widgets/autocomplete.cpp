#include "widgets/autocomplete.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/helpers.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"

std::list<AutocompleteData> gAutocompleteList;

namespace {

// What stands between the entries a field collects.
constexpr const char* kEntrySeparators = " ,;";

// The base text the field holds now. The text it had on getting the focus stays the base as long as
// the field has begun with it at every look since, also where typing went on right behind it. Once
// the user took that text apart, only whole entries count: the field's text up to the separator
// before the word being typed (trailing blanks ignored), without its trailing blanks. It is worked
// out from the field each time, so undo, paste or the program's text need no event of their own.
std::string HeldBaseText(AutocompleteData& r) {
    const std::string text = gui::GetGadgetText((int)r.field);
    if (r.baseHeld && text.starts_with(r.baseText)) return r.baseText;
    r.baseHeld = false;
    const size_t wordEnd = text.find_last_not_of(' ');
    if (wordEnd == std::string::npos) return "";
    const size_t separator = text.find_last_of(kEntrySeparators, wordEnd);
    if (separator == std::string::npos) return "";
    size_t end = separator + 1;
    while (end > 0 && text[end - 1] == ' ') --end;
    return text.substr(0, end);
}

bool PopupOpen(const AutocompleteData& r) { return r.popupWindow != 0 && gui::IsWindow((int)r.popupWindow); }

// The list is part of its field. A click on a row leaves the focus in the field (the list's window is
// never activated), but a focus in the list would be the field's all the same.
bool FocusInFieldOrList(const AutocompleteData& r) {
    const int focus = gui::GetActiveGadget();
    return focus == (int)r.field || (r.popupList != 0 && focus == (int)r.popupList);
}

void OpenPopup(AutocompleteData& r) {
    const int field = (int)r.field;
    const int listWindow = gui::CurrentGadgetListWindow();
    const int owner = gui::IsWindow((int)r.window) ? (int)r.window : -1;
    const int width = gui::GadgetWidth(field);
    const int popup = gui::OpenWindow(gui::ANY, gui::GadgetScreenX(field), gui::GadgetScreenY(field) + gui::GadgetHeight(field),
                                      width, AUTOCOMPLETE_POPUP_HEIGHT, "",
                                      gui::WF_BORDERLESS | gui::WF_INVISIBLE | gui::WF_NO_ACTIVATE, owner);
    const int list = gui::ListViewGadget(gui::ANY, 0, 0, gui::WindowWidth(popup), gui::WindowHeight(popup));
    r.popupWindow = popup;
    r.popupList = list;
    if (list) gui::BindGadgetEvent(list, Autocomplete_OnListEvent);
    gui::HideWindow(popup, false, true);
    gui::SetActiveGadget(field);
    // Opening a window made it the place for new gadgets; the owner may still be building its own.
    if (listWindow >= 0 && gui::IsWindow(listWindow)) gui::UseGadgetList(listWindow);
}

// Down and Up: the next or previous row, held at the ends; a single row is simply selected.
void MoveSelection(AutocompleteData& r, int key) {
    const int list = (int)r.popupList;
    const int count = gui::CountGadgetItems(list);
    if (count == 0) return;
    const int selected = (int)gui::GetGadgetState(list);
    int next = 0;
    if (count >= 2) next = key == gui::VK_DOWN ? std::min(selected + 1, count - 1) : std::max(selected - 1, 0);
    gui::SetGadgetState(list, next);
}

// While its list is open, the field's list takes Down, Up, Return and Escape: they are the list's,
// and neither the field nor its window sees them. A Return right behind a Down is the list's too,
// though the Down has not moved the selection yet: it takes the row the Down goes to.
bool ListTakesKey(int field, int key, int modifiers) {
    AutocompleteData* r = Autocomplete_Find(field);
    if (!r) return false;
    // Asked as each key arrives, before the field sees it: the field's text then is what the keys
    // before made of it. The change events, handled later, show only the end of keys typed at once
    // (the text selected and deleted, then typed anew from the same start).
    HeldBaseText(*r);
    if (!PopupOpen(*r) || modifiers != 0) return false;
    return key == gui::VK_DOWN || key == gui::VK_UP || key == gui::VK_ESCAPE || key == gui::VK_RETURN;
}

}  // namespace

AutocompleteData* Autocomplete_Find(int field) {
    AutocompleteData* found = nullptr;
    for (AutocompleteData& r : gAutocompleteList)
        if (r.field == field) found = &r;
    return found;
}

int Autocomplete_Register(int field, AutocompleteProvider provider, AutocompletePick pick) {
    if (Autocomplete_Find(field)) return 0;
    AutocompleteData record;
    record.field = field;
    record.window = gui::GetActiveWindow();
    record.provider = std::move(provider);
    record.pick = std::move(pick);
    gAutocompleteList.push_back(std::move(record));
    gui::BindGadgetEvent(field, Autocomplete_OnFocus, gui::ET_FOCUS);
    gui::BindGadgetEvent(field, Autocomplete_OnFocusGone, gui::ET_LOST_FOCUS);
    // A window that a modal one blocks gets no gadget events, but its deactivation all the same.
    if (const int window = gui::GadgetWindow(field); window >= 0)
        gui::BindEvent(gui::EVENT_DEACTIVATE_WINDOW, Autocomplete_OnFocusGone, window);
    gui::BindGadgetEvent(field, Autocomplete_OnChange, gui::ET_CHANGE);
    gui::BindGadgetEvent(field, Autocomplete_OnKey, gui::ET_KEY_DOWN);
    gui::TakeGadgetKeys(field, [field](int key, int modifiers) { return ListTakesKey(field, key, modifiers); });
    return 1;
}

int Autocomplete_Unregister(int field) {
    Autocomplete_ClosePopup(field);
    // The focus and window bindings stay (others may have bound the same); they find no record.
    if (gui::IsGadget(field)) {
        gui::UnbindGadgetEvent(field, gui::ET_CHANGE);
        gui::UnbindGadgetEvent(field, gui::ET_KEY_DOWN);
        gui::TakeGadgetKeys(field, {});
    }
    std::erase_if(gAutocompleteList, [field](const AutocompleteData& r) { return r.field == field; });
    return 0;
}

std::string Autocomplete_GetBaseText(int field) {
    AutocompleteData* r = Autocomplete_Find(field);
    return r ? HeldBaseText(*r) : std::string();
}

int Autocomplete_ClosePopup(int field) {
    AutocompleteData* r = Autocomplete_Find(field);
    if (!r) return 0;
    if (r->popupList && gui::IsGadget((int)r->popupList)) gui::FreeGadget((int)r->popupList);
    if (r->popupWindow && gui::IsWindow((int)r->popupWindow)) gui::CloseWindow((int)r->popupWindow);
    r->popupList = 0;
    r->popupWindow = 0;
    return 0;
}

int Autocomplete_FillList(AutocompleteData* r) {
    if (!r || !r->provider) return 0;
    // A copy: the provider may unregister the field.
    AutocompleteProvider provider = r->provider;
    provider((int)r->field, (int)r->popupList, r->searchText);
    return 0;
}

void Autocomplete_OnKey() {
    AutocompleteData* r = Autocomplete_Find(gui::EventGadget());
    const int key = gui::EventKey();
    // Taken while the list was open, the key comes after it closed (a second Escape or Return typed
    // at once): the list cannot use it, and the field and its window get it as if it had never been.
    if (!r || !PopupOpen(*r)) {
        if (gui::IsGadget(gui::EventGadget())) gui::PassTakenKeyOn(gui::EventGadget(), key, gui::EventModifiers());
        return;
    }
    if (key == gui::VK_DOWN || key == gui::VK_UP) {
        MoveSelection(*r, key);
        return;
    }
    const int field = (int)r->field;
    if (key == gui::VK_ESCAPE) {
        Autocomplete_ClosePopup(field);
        return;
    }
    const int selected = (int)gui::GetGadgetState((int)r->popupList);
    if (key != gui::VK_RETURN || selected < 0 || !r->pick) return;
    AutocompletePick pick = r->pick;   // a copy: the pick may unregister the field
    pick(field, (int)r->popupList, selected);
    Autocomplete_ClosePopup(field);
}

void Autocomplete_OnFocus() {
    AutocompleteData* r = Autocomplete_Find(gui::EventGadget());
    if (!r) return;
    r->baseText = gui::GetGadgetText((int)r->field);
    r->baseHeld = true;
    gui::SetGadgetAttribute((int)r->field, gui::ATTR_STRING_CARET, -1);
}

void Autocomplete_OnFocusGone() {
    // Looked at as the event is handled, behind Qt: a focus that went and came back leaves the list.
    std::vector<int> left;
    for (const AutocompleteData& r : gAutocompleteList)
        if (PopupOpen(r) && !FocusInFieldOrList(r)) left.push_back((int)r.field);
    for (int field : left) Autocomplete_ClosePopup(field);
}

void Autocomplete_OnChange() {
    AutocompleteData* r = Autocomplete_Find(gui::EventGadget());
    if (!r) return;
    const std::string base = HeldBaseText(*r);
    r->searchText = TrimSpaces(gui::GetGadgetText((int)r->field).substr(base.size()));
    // The list opens on what the user types into the field that holds the focus: the program's own
    // filling (a preset recipient, a taken suggestion) must neither cover the fields below nor pull
    // the focus back into this one.
    if (!PopupOpen(*r)) {
        if (!gui::CurrentEvent().userInput || gui::GetActiveGadget() != (int)r->field) return;
        OpenPopup(*r);
    }
    Autocomplete_FillList(r);
}

void Autocomplete_OnListEvent() {
    if (gui::EventType() != gui::ET_LEFT_DOUBLE_CLICK) return;
    const int list = gui::EventGadget();
    for (AutocompleteData& r : gAutocompleteList) {
        if (r.popupList != list || r.popupWindow != gui::EventWindow()) continue;
        const int field = (int)r.field;
        if (r.pick) {
            AutocompletePick pick = r.pick;
            pick(field, list, (int)gui::GetGadgetState(list));
        }
        Autocomplete_ClosePopup(field);
        return;
    }
}
