/*
 * Keeps, in memory and in the table actionAssignment_verlaufTyp, which history type belongs to
 * which user action, and writes history entries from it. ActionAssignment_Init builds the groups
 * in gActionGroups, loads the stored types into them and binds three address fields; the other
 * functions look actions up there. Callers set the three context IDs first and then call
 * ActionAssignment_Fire, which picks the groups whose records are set. The two windows edit the
 * assignments: saving changes the table alone, so the list window loads and fills again
 * afterwards.
 */
#include "activities/action_assignment.h"

#include <cstdio>
#include <string>
#include <vector>

#include "activities/activities.h"
#include "activities/history.h"
#include "core/db.h"
#include "core/edit_window.h"
#include "core/helpers.h"
#include "core/numbers/gadgets_activities.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "core/settings.h"
#include "platform/gui/gui_core.h"
#include "platform/gui/gui_gadgets.h"
#include "platform/gui/gui_requester.h"
#include "platform/gui/gui_modal.h"
#include "platform/process/process.h"
#include "users/master_types.h"
#include "users/rights.h"

// Pointers handed out by ActionsOf and FindAction point into these elements, so neither this
// vector nor a group's extras may grow or be rebuilt while one is held.
std::vector<ActionGroupData> gActionGroups;
int64_t gActionAdrID = 0;
int64_t gActionProjID = 0;
int64_t gActionTerminID = 0;

namespace {

// The fields of the address window that run an action on F4.
constexpr int kAdresseEmailField = 26;
constexpr int kAdresseTelefonField = 28;
constexpr int kAdresseFaxField = 29;

// The actions of a group in list order: the three main ones, then the extras.
std::vector<ActionData*> ActionsOf(ActionGroupData& group) {
    // The group comes in by reference because the result holds addresses of its members; a copy
    // would leave them dangling on return.
    std::vector<ActionData*> actions{&group.neu, &group.update, &group.loeschen};
    for (ActionData& extra : group.extras) actions.push_back(&extra);
    return actions;
}

// Searches the groups in order and returns the first action with that number, or nullptr. owner is
// written on a hit alone, so the caller has to preset it.
ActionData* FindAction(int64_t aaID, ActionGroupData** owner = nullptr) {
    for (ActionGroupData& group : gActionGroups)
        for (ActionData* action : ActionsOf(group))
            if (action->aaID == aaID) {
                if (owner) *owner = &group;
                return action;
            }
    return nullptr;
}

// Reads the types held in memory, so gVerlaufTypen must be loaded before ActionAssignment_Load
// asks for names. An unknown ID gives an empty name, while the action still keeps the ID itself.
std::string VerlaufTypName(int64_t typID) {
    for (const VerlaufTypData& typ : gVerlaufTypen)
        if (typ.ID == typID) return typ.bezeichnung;
    return "";
}

// The values are matched by position: label, number, no type, no type name, no field. Reordering
// the members of ActionData would silently shift them.
ActionData MakeAction(const char* label, int64_t aaID) { return ActionData{label, aaID, 0, "", 0}; }

// Relies on the numbers for new, update and delete being consecutive: firstID 7 gives 7, 8 and 9
// for the projects.
ActionGroupData MakeGroup(const char* name, int64_t firstID) {
    return ActionGroupData{name, MakeAction("Neu", firstID), MakeAction("Update", firstID + 1),
                           MakeAction("Löschen", firstID + 2), {}};
}

// Unreserved characters (letters, digits, "-", ".", "_", "~") and "@" stay; every other byte,
// those of umlauts included, becomes %XX. No "?", "&", "," or blank survives, so the field's text
// stays one address and cannot add headers, recipients or arguments.
std::string MailtoUrl(const std::string& address) {
    std::string url = "mailto:";
    // The unsigned type matters for bytes from 0x80 up: as a negative char, 0xC3 would widen to
    // FFFFFFC3 in the hex output instead of C3.
    for (unsigned char c : address) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~' || c == '@';
        if (keep) {
            url += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating zero: a blank becomes
            // %20.
            char encoded[4];
            std::snprintf(encoded, sizeof encoded, "%%%02X", c);
            url += encoded;
        }
    }
    return url;
}

void RunMailAction(const ActionData& action, const std::string& address) {
    // The internal composer takes over completely here; the history entry below belongs to the
    // desktop route.
    if (gUseInternalMail2Send == 1) {
        ComposeMail(address);
        return;
    }
    if (!proc::OpenWithDesktop(MailtoUrl(address))) {
        gui::MessageRequester("Fehler", "Das E-Mail-Programm konnte nicht gestartet werden!", gui::MB_ICONERROR);
        return;
    }
    // Reached only after the desktop accepted the URL, so a failed start leaves no entry. It shows
    // that the mail program was opened, not that a mail was sent.
    if (action.verlaufTypID != 0) AddVerlauf(action.verlaufTypID, gActionAdrID, gActionProjID, "", {}, 0);
}

int ParentWindow() {
    return DialogOwnerWindow();
}

}  // namespace

// The order counts: loading fills only actions that already exist, and binding looks them up too.
// Clearing first lets a second call rebuild the groups without doubling them.
int ActionAssignment_Init() {
    gActionGroups.clear();
    ActionGroupData adresse = MakeGroup("Adresse", ACTION_ADRESSE_NEU);
    adresse.extras = {MakeAction("E-Mail schreiben", ACTION_ADRESSE_EMAIL), MakeAction("Anrufen", ACTION_ADRESSE_ANRUFEN),
                      MakeAction("Faxen", ACTION_ADRESSE_FAXEN)};
    gActionGroups.push_back(adresse);
    gActionGroups.push_back(MakeGroup("Projekte", ACTION_PROJEKT_NEU));
    gActionGroups.push_back(MakeGroup("Termine", ACTION_TERMIN_NEU));
    ActionAssignment_Load();
    ActionAssignment_BindGadget(kAdresseEmailField, ACTION_ADRESSE_EMAIL);
    ActionAssignment_BindGadget(kAdresseFaxField, ACTION_ADRESSE_FAXEN);
    ActionAssignment_BindGadget(kAdresseTelefonField, ACTION_ADRESSE_ANRUFEN);
    return 0;
}

// An unknown action number is ignored, and the result is 0 either way.
// ActionAssignment_RunFieldAction searches the extras only, so a field bound to a new, update or
// delete action would not run anything.
int ActionAssignment_BindGadget(int gadget, int64_t aaID) {
    if (ActionData* action = FindAction(aaID)) action->gadget = gadget;
    return 0;
}

// Touches just the type and its name, so labels and field bindings survive each reload.
int ActionAssignment_Load() {
    auto resetAll = [] {
        for (ActionGroupData& group : gActionGroups)
            for (ActionData* action : ActionsOf(group)) {
                action->verlaufTypID = 0;
                action->typeName.clear();
            }
    };
    // Actions without a row must end up with no type, and the loop below visits only actions that
    // have one.
    resetAll();
    DbRows rows(gDB, "SELECT * FROM actionAssignment_verlaufTyp;");
    // Rows in table order: of several rows for one action the last one wins.
    while (rows.Next()) {
        const int64_t aaID = rows.Int("aaID");
        const int64_t typID = rows.Int("verlaufTypID");
        for (ActionGroupData& group : gActionGroups)
            for (ActionData* action : ActionsOf(group))
                if (action->aaID == aaID) {
                    action->verlaufTypID = typID;
                    action->typeName = VerlaufTypName(typID);
                }
    }
    // A read that breaks off midway may have filled some actions already; clearing them all again
    // avoids working with half a set.
    if (rows.Failed()) {
        resetAll();
        DB_ShowError("Die Aktions-Verknüpfungen für die Verlaufstypen konnten nicht geladen werden!\r");
    }
    return 0;
}

// Writes the table but not gActionGroups, so the new type takes effect after the next
// ActionAssignment_Load. Returns 1 only once the savepoint is released.
int ActionAssignment_Save(int64_t aaID, int64_t verlaufTypID) {
    if (aaID == 0) return 0;
    // Delete and insert go together: a failed insert must not leave the action without its type.
    static const char* const kSavepoint = "action_assignment";
    if (!DB_BeginSavepoint(gDB, kSavepoint)) {
        DB_ShowError("Beim Speichern der Daten ist ein Fehler aufgetreten!\r");
        return 0;
    }
    if (!DB_Update(gDB, "DELETE FROM actionAssignment_verlaufTyp WHERE aaID=?;", {aaID})) {
        DB_RollbackSavepoint(gDB, kSavepoint);
        DB_ShowError("Der Eintrag konnte nicht gelöscht werden!\r");
        return 0;
    }
    // The short circuit sets the order: a type of 0 or below skips the insert and leaves just the
    // delete, and the release runs only if nothing failed before it. Saving action 4 with type 0
    // thus removes its row and returns 1.
    const bool stored =
        (verlaufTypID <= 0 ||
         DB_Update(gDB, "INSERT INTO actionAssignment_verlaufTyp (aaID, verlaufTypID) VALUES (?, ?);", {aaID, verlaufTypID})) &&
        DB_ReleaseSavepoint(gDB, kSavepoint);
    if (!stored) {
        DB_RollbackSavepoint(gDB, kSavepoint);
        DB_ShowError("Beim Speichern der Daten ist ein Fehler aufgetreten!\r");
        return 0;
    }
    return 1;
}

// Each group tests the context for itself, so one event can write several entries: with address 5
// and project 7 both set, the address and the project group each write one if they have a type.
// Callers steer this by leaving the IDs that do not concern the event at 0. An unknown event
// selects no action and writes nothing.
int ActionAssignment_Fire(int event) {
    for (ActionGroupData& group : gActionGroups) {
        const ActionData* action = event == ACTION_EVENT_NEU      ? &group.neu
                                   : event == ACTION_EVENT_UPDATE  ? &group.update
                                   : event == ACTION_EVENT_LOESCHEN ? &group.loeschen
                                                                    : nullptr;
        if (!action || action->verlaufTypID == 0) continue;
        const int64_t typID = action->verlaufTypID;
        // The number of the group's first action serves as its identity, so the check does not
        // depend on the displayed name or the position in the vector.
        if (group.neu.aaID == ACTION_ADRESSE_NEU) {
            if (gActionAdrID != 0) AddVerlauf(typID, gActionAdrID, gActionProjID, "", {}, 0);
        } else if (group.neu.aaID == ACTION_PROJEKT_NEU) {
            if (gActionProjID != 0) AddVerlauf(typID, gActionAdrID, gActionProjID, "", {}, 0);
        } else if (group.neu.aaID == ACTION_TERMIN_NEU) {
            // An appointment entry needs the appointment itself and at least one record, address
            // or project, whose history it can appear in.
            if (gActionTerminID == 0 || (gActionAdrID == 0 && gActionProjID == 0)) continue;
            if (event == ACTION_EVENT_LOESCHEN) {
                // The appointment is about to go: no link and no number that would point at nothing.
                AddVerlauf(typID, gActionAdrID, gActionProjID, "Termin gelöscht", {}, 0);
            } else {
                VerlaufLinkData link;
                link.fTable = "Termine";
                link.fID = gActionTerminID;
                AddVerlauf(typID, gActionAdrID, gActionProjID, event == ACTION_EVENT_NEU ? "Neuer Termin" : "Terminänderung",
                           {link}, gActionTerminID);
            }
        }
    }
    return 0;
}

// ActionAssignment_Fire leaves the context as it is, so IDs that are not cleared would draw the
// next event to the earlier records.
int ActionAssignment_ResetContext() {
    gActionAdrID = 0;
    gActionProjID = 0;
    gActionTerminID = 0;
    return 0;
}

int ActionAssignment_RunFieldAction(int gadget) {
    // Actions without a field carry gadget 0, so a search for 0 would match them.
    if (gadget == 0) return 0;
    for (ActionGroupData& group : gActionGroups)
        for (const ActionData& action : group.extras) {
            if (action.gadget != gadget) continue;
            const std::string text = TrimSpaces(gui::IsGadget(gadget) ? gui::GetGadgetText(gadget) : "");
            // Calling and faxing have no program of their own yet.
            if (action.aaID == ACTION_ADRESSE_EMAIL) RunMailAction(action, text);
        }
    return 0;
}

// Shows what is in memory without reading the table. Another gadget than the action list is
// emptied and stays empty.
int ActionAssignment_FillList(int gadget) {
    if (!gui::IsGadget(gadget)) return 0;
    gui::ClearGadgetItems(gadget);
    if (gadget != GAD_ACTION_LIST) return 0;
    for (ActionGroupData& group : gActionGroups) {
        int item = gui::AddGadgetRow(gadget, -1, {"", group.groupName});
        // Data 0 marks a heading row; the double click handler opens the dialog only for rows with
        // an action number.
        gui::SetGadgetItemData(gadget, item, 0);
        for (const ActionData* action : ActionsOf(group)) {
            item = gui::AddGadgetRow(gadget, -1, {"", " ->  " + action->label, action->typeName});
            gui::SetGadgetItemData(gadget, item, action->aaID);
        }
    }
    return 0;
}

// Needs the full right, whereas the list window opens with less. Returns 1 only after a successful
// save, which tells the caller to reload.
int ActionAssignment_EditAssignment(int64_t aaID) {
    if (CheckRecht(RECHT_AKTIVITAETEN_VERKNUEPFEN, 1, 1) != RECHTSTUFE_VOLL) return 0;
    if (aaID == 0) return 0;
    ActionGroupData* group = nullptr;
    const ActionData* action = FindAction(aaID, &group);
    if (!action) return 0;

    gui::OpenWindow(WIN_ACTION_ASSIGN, gui::IGNORE, gui::IGNORE, 320, 145, "Zuweisen",
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_TOOL | gui::WF_WINDOW_CENTERED, ParentWindow());
    gui::TextGadget(gui::ANY, 10, 10, 150, 15, "Aktion:");
    gui::StringGadget(gui::ANY, 10, 25, 300, 20, group->groupName + " -> " + action->label, gui::STR_READONLY);
    gui::TextGadget(gui::ANY, 10, 55, 200, 15, "Aktivität im Verlauf:");
    gui::ComboBoxGadget(GAD_ACTION_VERLAUF_TYP, 10, 70, 300, 20, gui::COMBO_IMAGE);
    CreateSeparator(gui::ANY, 10, 100, 300, 1, 0);
    gui::ButtonGadget(GAD_ACTION_UEBERNEHMEN, 100, 110, 100, 25, "Übernehmen");
    gui::ButtonGadget(GAD_ACTION_ABBRECHEN, 210, 110, 100, 25, "Abbrechen");

    gui::FlushWindowEvents();
    FillVerlaufTypCombo(GAD_ACTION_VERLAUF_TYP);
    // A type deleted since it was assigned has no item: the dialog then offers "keine Zuordnung".
    gui::SetGadgetState(GAD_ACTION_VERLAUF_TYP, 0);
    SelectItemByData(GAD_ACTION_VERLAUF_TYP, action->verlaufTypID);

    int result = 0;
    // A failed save keeps the dialog open with the choice.
    const auto save = [&] {
        const int item = static_cast<int>(gui::GetGadgetState(GAD_ACTION_VERLAUF_TYP));
        // No selection counts as type 0, which removes the assignment.
        const int64_t typID = item < 0 ? 0 : gui::GetGadgetItemData(GAD_ACTION_VERLAUF_TYP, item);
        if (ActionAssignment_Save(aaID, typID) == 1) result = 1;
        return result == 1;
    };
    // The same save serves the button and RunEditWindow, so result is right whichever of them
    // stored the choice. The handler returns true to keep the dialog open and false to end it.
    RunEditWindow(WIN_ACTION_ASSIGN, {GAD_ACTION_UEBERNEHMEN, "Die Zuweisung", save}, [&](int) {
        if (gui::EventType() != gui::ET_LEFT_CLICK) return true;
        if (gui::EventGadget() == GAD_ACTION_ABBRECHEN) return false;
        if (gui::EventGadget() == GAD_ACTION_UEBERNEHMEN) save();
        return result != 1;
    }, gui::MODAL_GADGETS);
    // The window may already be gone when the loop ends, hence the test.
    if (gui::IsWindow(WIN_ACTION_ASSIGN)) gui::CloseWindow(WIN_ACTION_ASSIGN);
    return result;
}

int ActionAssignment_ShowWindow() {
    // Reading is enough to look; the dialog asks for the full right.
    if (CheckRecht(RECHT_AKTIVITAETEN_VERKNUEPFEN, 1, 0) == RECHTSTUFE_KEINE) return 0;
    gui::OpenWindow(WIN_ACTION_ASSIGNMENT, gui::IGNORE, gui::IGNORE, 800, 600, "Aktionen zu Aktivitäten zuweisen",
                    gui::WF_SYSTEM_MENU | gui::WF_TITLEBAR | gui::WF_WINDOW_CENTERED, ParentWindow());
    gui::ListIconGadget(GAD_ACTION_LIST, 10, 10, 780, 500, "", 26,
                        gui::LI_FULL_ROW_SELECT | gui::LI_GRID_LINES | gui::LI_ALWAYS_SHOW_SELECTION);
    gui::AddGadgetColumn(GAD_ACTION_LIST, 1, "Name", 160);
    gui::AddGadgetColumn(GAD_ACTION_LIST, 2, "Aktivität im Verlauf", 240);
    // Modal from its first showing, which a message while it is filled may bring before its loop.
    const gui::ModalLoop modal(WIN_ACTION_ASSIGNMENT);
    // Loading comes before filling, because the list takes its type names from memory.
    ActionAssignment_Load();
    ActionAssignment_FillList(GAD_ACTION_LIST);
    {
        gui::RunModalWindow(WIN_ACTION_ASSIGNMENT, [](int) {
            if (gui::EventGadget() != GAD_ACTION_LIST || gui::EventType() != gui::ET_LEFT_DOUBLE_CLICK) return true;
            const int row = static_cast<int>(gui::GetGadgetState(GAD_ACTION_LIST));
            if (row < 0) return true;
            const int64_t aaID = gui::GetGadgetItemData(GAD_ACTION_LIST, row);
            if (aaID != 0 && ActionAssignment_EditAssignment(aaID) == 1) {
                // The dialog stored the type in the table only; without this reload both the list
                // and ActionAssignment_Fire would go on using the old one.
                ActionAssignment_Load();
                ActionAssignment_FillList(GAD_ACTION_LIST);
            }
            return true;
        }, gui::MODAL_GADGETS | gui::MODAL_KEEP_PENDING);
    }
    if (gui::IsWindow(WIN_ACTION_ASSIGNMENT)) gui::CloseWindow(WIN_ACTION_ASSIGNMENT);
    return 0;
}
