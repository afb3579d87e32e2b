// The action assignment: the twelve actions with their stored types, the history entries written for
// the events of the action context, the e-mail field action of the address window, and the window
// "Aktionen zu Aktivitäten zuweisen" with its dialog "Zuweisen".
#include <gtest/gtest.h>



#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "activities/action_assignment.h"
#include "activities/activities.h"
#include "core/db.h"
#include "core/numbers/gadgets_activities.h"
#include "core/numbers/windows.h"
#include "core/record_kinds.h"
#include "core/settings.h"
#include "platform/gui/gui.h"
#include "platform/process/process.h"
#include "scripted_responder.h"
#include "users/master_types.h"
#include "users/rights.h"
#include "tests/users/user_database.h"
#include "modal_steps.h"

namespace {


// Checks the way from a stored assignment to a written history entry, and the window that edits
// the assignments. Assign fills the table, ActionAssignment_Init or ActionAssignment_Load brings
// it into gActionGroups, SetContext names the records concerned, and Entries reads back what
// firing has written. The window tests pass a list of steps to RunWindow, which are worked off
// while the modal loops run. Context, rights and types are globals, so SetUp and TearDown both
// reset them.
class ActionAssignment : public InitScriptDatabase {
protected:
    void SetUp() override {
        InitScriptDatabase::SetUp();
        // A fatal failure in the base SetUp returns just from there; going on would use a database
        // that is not ready.
        if (HasFatalFailure()) return;
        if (gRechtModulList.empty()) DefineRechtModule();
        gNutzerID = 0;
        gNutzerRechte.clear();
        gVerlaufTypen.clear();
        // With 0 the e-mail field goes to the desktop opener; one test sets 1 to reach the
        // internal mail window instead.
        gUseInternalMail2Send = 0;
        ActionAssignment_ResetContext();
    }
    void TearDown() override {
        gNutzerID = 0;
        gNutzerRechte.clear();
        gVerlaufTypen.clear();
        gUseInternalMail2Send = 0;
        ActionAssignment_ResetContext();
        InitScriptDatabase::TearDown();
    }

    // Writes the table and leaves gActionGroups as it is, so the assignment counts for firing once
    // Init or Load has run. A failed ASSERT_TRUE ends this helper, not the test that called it.
    static void Assign(int64_t aaID, int64_t typID) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO actionAssignment_verlaufTyp (aaID, verlaufTypID) VALUES (?, ?);",
                              {aaID, typID}));
    }
    // Gives each action a type that tells its number: action 8 gets type 108, so an entry that
    // begins with "108" can come from no other action.
    static void AssignAll() {
        for (int64_t aaID = 1; aaID <= 12; ++aaID) Assign(aaID, 100 + aaID);
    }
    // The stored types of one action, in table order.
    static std::vector<int64_t> StoredTypes(int64_t aaID) {
        std::vector<int64_t> types;
        EXPECT_TRUE(DB_Query(gDB, "SELECT verlaufTypID FROM actionAssignment_verlaufTyp WHERE aaID=? ORDER BY ID;", {aaID}));
        while (DB_NextRow(gDB)) types.push_back(DB_GetInt(gDB, 0));
        DB_Finish(gDB);
        return types;
    }
    // Each history entry as "type address project 'remark' addInt1 [links]", in the order written.
    static std::vector<std::string> Entries() {
        std::vector<std::string> entries;
        // The IDs are kept for a second pass over the links. DB_NextRow and DB_GetInt know their
        // query just by gDB, so the links are not queried while the entries are still being read.
        std::vector<int64_t> ids;
        EXPECT_TRUE(DB_Query(gDB, "SELECT ID, verlauf_typID, adrID, projID, bemerkung, addInt1 FROM verlauf ORDER BY ID;"));
        while (DB_NextRow(gDB)) {
            ids.push_back(DB_GetInt(gDB, 0));
            entries.push_back(std::to_string(DB_GetInt(gDB, 1)) + " " + std::to_string(DB_GetInt(gDB, 2)) + " " +
                              std::to_string(DB_GetInt(gDB, 3)) + " '" + DB_GetText(gDB, 4) + "' " +
                              std::to_string(DB_GetInt(gDB, 5)));
        }
        DB_Finish(gDB);
        for (size_t i = 0; i < ids.size(); ++i) {
            std::string links;
            EXPECT_TRUE(DB_Query(gDB, "SELECT fTable, fID FROM verlauf_addData WHERE verlaufID=? ORDER BY ID;", {ids[i]}));
            while (DB_NextRow(gDB)) links += (links.empty() ? "" : ", ") + DB_GetText(gDB, 0) + " " + DB_GetText(gDB, 1);
            DB_Finish(gDB);
            // Completes the text of entry i, for example "30 5 7 'Neuer Termin' 9 [Termine 9]"; an
            // entry without links ends in "[]".
            entries[i] += " [" + links + "]";
        }
        return entries;
    }
    // Sets what firing and the field actions take their records from; 0 stands for no such record.
    static void SetContext(int64_t adrID, int64_t projID, int64_t terminID) {
        gActionAdrID = adrID;
        gActionProjID = projID;
        gActionTerminID = terminID;
    }
    // Fills the table alone. LoadVerlaufTypen has to follow before the window can show the names.
    static void AddVerlaufTyp(int64_t id, const std::string& name) {
        ASSERT_TRUE(DB_Update(gDB, "INSERT INTO verlauf_typs (ID, bezeichnung, iconFile) VALUES (?, ?, '');", {id, name}));
    }

    // Runs the assignment window; each step runs on a tick of 20 ms while one of its loops runs.
    // Whatever is still open 3 s after the last step (or while a step waits in vain) is closed and
    // the test fails.
    static void RunWindow(std::vector<Step> steps) {
        // ShowWindow returns once its window is closed, so the steps have to end with one that
        // closes it. The last function is the way out for a stuck run and closes the dialog before
        // the window beneath it.
        DriveModalSteps([] { EXPECT_EQ(ActionAssignment_ShowWindow(), 0); }, steps, [] {
            CloseBox(WIN_ACTION_ASSIGN);
            CloseBox(WIN_ACTION_ASSIGNMENT);
        });
        EXPECT_FALSE(gui::IsWindow(WIN_ACTION_ASSIGN));
        EXPECT_FALSE(gui::IsWindow(WIN_ACTION_ASSIGNMENT));
    }
    // A step that returns false is tried again on a later tick, so this one waits until an earlier
    // dialog has gone. The row is selected first because the posted double click does not carry
    // it.
    static Step OpenRow(int row) {
        return [=] {
            if (gui::IsWindow(WIN_ACTION_ASSIGN)) return false;
            gui::SetGadgetState(GAD_ACTION_LIST, row);
            gui::PostEvent(gui::EVENT_GADGET, WIN_ACTION_ASSIGNMENT, GAD_ACTION_LIST, gui::ET_LEFT_DOUBLE_CLICK);
            return true;
        };
    }
    // Picks the combo item and presses the button, once the dialog runs its own loop (before that
    // its window may exist with its gadgets still being made).
    static Step InDialog(std::function<void()> action) {
        // Depth 2 means that the dialog's loop runs inside the loop of the assignment window.
        return [=] {
            if (!gui::IsWindow(WIN_ACTION_ASSIGN) || gui::ModalLoopDepth() != 2) return false;
            action();
            return true;
        };
    }
    // The click is posted, so the dialog handles it after the step has returned. Results therefore
    // belong in a following DialogClosed step, not right after this call.
    static void Choose(int item, int button) {
        gui::SetGadgetState(GAD_ACTION_VERLAUF_TYP, item);
        gui::PostEvent(gui::EVENT_GADGET, WIN_ACTION_ASSIGN, button, gui::ET_LEFT_CLICK);
    }
    // Waits until the dialog is gone and then runs the check, while the assignment window is still
    // open and its list can be read.
    static Step DialogClosed(std::function<void()> check = [] {}) {
        return [=] {
            if (gui::IsWindow(WIN_ACTION_ASSIGN)) return false;
            check();
            return true;
        };
    }
    // The usual last step: it ends the outer loop and so lets RunWindow go on. It waits for the
    // dialog, which would otherwise still be running on top of the window.
    static Step CloseWindow() {
        return [] {
            if (gui::IsWindow(WIN_ACTION_ASSIGN)) return false;
            gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_ACTION_ASSIGNMENT, 0);
            return true;
        };
    }
    static std::string TypeShown(int row) { return gui::GetGadgetItemText(GAD_ACTION_LIST, row, 2); }
};

TEST_F(ActionAssignment, InitBuildsTheTwelveActionsWithTheirStoredTypesAndFields) {
    Assign(1, 2);
    Assign(4, 1);
    Assign(1, 3);   // a second row of one action: the one read last wins
    // Type 2 is left out of the list on purpose of the first row: action 1 ends with type 3 and so
    // with the name "Notiz".
    gVerlaufTypen = {{1, "E-Mail", "", 0}, {3, "Notiz", "", 0}};
    gActionGroups.push_back({});   // a second start-up must not keep an old group
    ActionAssignment_Init();

    struct Expected {
        std::string group, label;
        int64_t aaID, typID;
        std::string typeName;
        int gadget;
    };
    // Numbers run from 1 to 12 in reading order. Actions 4 to 6 carry the gadget numbers 26, 28
    // and 29, the fields that the FieldAction tests create; 0 means that no field belongs to the
    // action.
    const std::vector<Expected> expected = {
        {"Adresse", "Neu", 1, 3, "Notiz", 0},          {"Adresse", "Update", 2, 0, "", 0},
        {"Adresse", "Löschen", 3, 0, "", 0},           {"Adresse", "E-Mail schreiben", 4, 1, "E-Mail", 26},
        {"Adresse", "Anrufen", 5, 0, "", 28},          {"Adresse", "Faxen", 6, 0, "", 29},
        {"Projekte", "Neu", 7, 0, "", 0},              {"Projekte", "Update", 8, 0, "", 0},
        {"Projekte", "Löschen", 9, 0, "", 0},          {"Termine", "Neu", 10, 0, "", 0},
        {"Termine", "Update", 11, 0, "", 0},           {"Termine", "Löschen", 12, 0, "", 0},
    };
    std::vector<Expected> actual;
    for (const ActionGroupData& group : gActionGroups) {
        // Takes the three fixed actions of a group before its extras, which gives the order of the
        // expected table: for "Adresse" the numbers 1 to 3, then 4 to 6.
        for (const ActionData* action : {&group.neu, &group.update, &group.loeschen})
            actual.push_back({group.groupName, action->label, action->aaID, action->verlaufTypID, action->typeName, action->gadget});
        for (const ActionData& action : group.extras)
            actual.push_back({group.groupName, action.label, action.aaID, action.verlaufTypID, action.typeName, action.gadget});
    }
    // Three groups also show that the empty one pushed before Init is gone. Both sizes are
    // asserted, since the loop below reads the two lists by the same index.
    ASSERT_EQ(gActionGroups.size(), 3u);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].group + " / " + expected[i].label);
        EXPECT_EQ(actual[i].group, expected[i].group);
        EXPECT_EQ(actual[i].label, expected[i].label);
        EXPECT_EQ(actual[i].aaID, expected[i].aaID);
        EXPECT_EQ(actual[i].typID, expected[i].typID);
        EXPECT_EQ(actual[i].typeName, expected[i].typeName);
        EXPECT_EQ(actual[i].gadget, expected[i].gadget);
    }

    // A failed read leaves every action without a type, also those read before.
    ASSERT_TRUE(DB_Update(gDB, "DROP TABLE actionAssignment_verlaufTyp;"));
    {
        ScriptedResponder responder;
        responder.ExpectMessage("DB Fehler",
                                "Die Aktions-Verknüpfungen für die Verlaufstypen konnten nicht geladen werden!\r\rno such table",
                                gui::ID_OK, gui::MB_ICONERROR);
        ActionAssignment_Load();
    }
    // These two had types before the failed read, 3 ("Notiz") and 1 ("E-Mail"), so the zeros show
    // that old values are dropped and not kept.
    EXPECT_EQ(gActionGroups[0].neu.verlaufTypID, 0);
    EXPECT_EQ(gActionGroups[0].neu.typeName, "");
    EXPECT_EQ(gActionGroups[0].extras[0].verlaufTypID, 0);
}

TEST_F(ActionAssignment, FireWritesTheAssignedEntriesOfTheContextInGroupOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<int64_t, int64_t>> assigned;   // empty: every action, its type 100 + its number
        int64_t adrID, projID, terminID;
        int event;
        std::vector<std::string> entries;
    };
    // The event picks the new, update or delete action in each group whose record is in the
    // context. With address 5, project 7 and appointment 9, a new appointment gives three entries,
    // 21, 27 and 30, and each carries both address and project. An appointment with neither writes
    // nothing, even with all types assigned. A deleted one is written without its number and
    // without a link, as its record is gone.
    const std::vector<Case> cases = {
        {"new address", {{1, 3}}, 5, 0, 0, ACTION_EVENT_NEU, {"3 5 0 '' 0 []"}},
        {"changed address without a type", {{1, 3}}, 5, 0, 0, ACTION_EVENT_UPDATE, {}},
        {"new appointment of an address and a project",
         {{1, 21}, {7, 27}, {10, 30}},
         5, 7, 9, ACTION_EVENT_NEU,
         {"21 5 7 '' 0 []", "27 5 7 '' 0 []", "30 5 7 'Neuer Termin' 9 [Termine 9]"}},
        {"new appointment without address and project", {}, 0, 0, 9, ACTION_EVENT_NEU, {}},
        {"changed appointment of a project",
         {},
         0, 7, 9, ACTION_EVENT_UPDATE,
         {"108 0 7 '' 0 []", "111 0 7 'Terminänderung' 9 [Termine 9]"}},
        {"deleted appointment of an address",
         {},
         5, 0, 9, ACTION_EVENT_LOESCHEN,
         {"103 5 0 '' 0 []", "112 5 0 'Termin gelöscht' 0 []"}},
        {"deleted project", {}, 0, 7, 0, ACTION_EVENT_LOESCHEN, {"109 0 7 '' 0 []"}},
        {"empty context", {}, 0, 0, 0, ACTION_EVENT_NEU, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears assignments, entries and links, so that a case sees no rows of the one before and
        // the cases can be reordered.
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM actionAssignment_verlaufTyp;"));
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM verlauf;"));
        ASSERT_TRUE(DB_Update(gDB, "DELETE FROM verlauf_addData;"));
        if (c.assigned.empty()) AssignAll();
        for (const auto& [aaID, typID] : c.assigned) Assign(aaID, typID);
        // Has to come after the assignments: firing works on the types that were read into
        // gActionGroups.
        ActionAssignment_Init();
        SetContext(c.adrID, c.projID, c.terminID);
        ActionAssignment_Fire(c.event);
        EXPECT_EQ(Entries(), c.entries);
        EXPECT_EQ(gActionAdrID, c.adrID);   // firing leaves the context alone
        EXPECT_EQ(gActionProjID, c.projID);
        EXPECT_EQ(gActionTerminID, c.terminID);
    }
    SetContext(5, 7, 9);
    // Firing has kept the context, so a caller that is done with it has to reset it; otherwise the
    // next event would still find the old records.
    ActionAssignment_ResetContext();
    EXPECT_EQ(gActionAdrID, 0);
    EXPECT_EQ(gActionProjID, 0);
    EXPECT_EQ(gActionTerminID, 0);
}

TEST_F(ActionAssignment, SaveReplacesTheRowsOfOneActionAllOrNothing) {
    Assign(4, 1);
    Assign(4, 2);
    Assign(7, 5);
    // Action number 0 is refused with result 0, and no row is stored for it.
    EXPECT_EQ(ActionAssignment_Save(0, 3), 0);
    EXPECT_EQ(StoredTypes(0), std::vector<int64_t>{});
    // Both old rows, 1 and 2, give way to the single new one, so saving also tidies up duplicates.
    EXPECT_EQ(ActionAssignment_Save(4, 3), 1);
    EXPECT_EQ(StoredTypes(4), std::vector<int64_t>{3});
    // Type 0 means no assignment: the rows are deleted, no row with 0 takes their place, and the
    // result is still 1.
    EXPECT_EQ(ActionAssignment_Save(4, 0), 1);
    EXPECT_EQ(StoredTypes(4), std::vector<int64_t>{});
    EXPECT_EQ(StoredTypes(7), std::vector<int64_t>{5});

    // Makes each delete of a row fail, so saving breaks at its first half. The text "gesperrt"
    // comes back as the database's reason at the end of the message.
    ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER keep BEFORE DELETE ON actionAssignment_verlaufTyp "
                               "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    ScriptedResponder responder;
    responder.ExpectMessage("DB Fehler", "Der Eintrag konnte nicht gelöscht werden!\r\rgesperrt", gui::ID_OK,
                            gui::MB_ICONERROR);
    EXPECT_EQ(ActionAssignment_Save(7, 6), 0);
    // The old type is still there and 6 was not added beside it.
    EXPECT_EQ(StoredTypes(7), std::vector<int64_t>{5});
}

// Adds an address window with the three fields and swaps the two ways out, the desktop opener and
// the internal mail window, for recorders. A test can thus see which address would have been
// opened without starting a program.
class FieldAction : public ActionAssignment {
protected:
    void SetUp() override {
        ActionAssignment::SetUp();
        if (HasFatalFailure()) return;
        // The function holds this, so TearDown has to put the previous opener back before the
        // fixture is destroyed. It reads openerStarts_ at the time of the call, which lets a test
        // change the answer midway.
        previousOpener_ = proc::SetDesktopOpener([this](const std::string& url) {
            opened_.push_back(url);
            return openerStarts_;
        });
        window_ = gui::OpenWindow(gui::ANY, 0, 0, 400, 200, "Adresse", gui::WF_TITLEBAR);
        for (int field : {26, 28, 29}) gui::StringGadget(field, 10, field * 5, 300, 20, "");
        // The whole registry is copied so that TearDown can undo the changed composeMail.
        savedRecordKinds_ = gRecordKinds;
        // The recorder below captures nothing and writes to a static list; that list outlives a
        // test and has to be emptied here.
        sComposed.clear();
        gRecordKinds.composeMail = [](const std::string& to) {
            sComposed.push_back(to);
            return 0;
        };
    }
    void TearDown() override {
        proc::SetDesktopOpener(previousOpener_);
        if (gui::IsWindow(window_)) gui::CloseWindow(window_);
        gRecordKinds = savedRecordKinds_;
        ActionAssignment::TearDown();
    }
    // Types the text into the field and presses F4 there.
    void Run(int field, const std::string& text) {
        // Makes opened_ tell about this one call. sComposed is not cleared here and goes on
        // growing within a test.
        opened_.clear();
        gui::SetGadgetText(field, text);
        ActionAssignment_RunFieldAction(field);
    }
    std::vector<std::string> opened_;
    bool openerStarts_ = true;
    proc::DesktopOpener previousOpener_;
    int window_ = 0;
    RecordKindRegistry savedRecordKinds_;
    static inline std::vector<std::string> sComposed;
};

TEST_F(FieldAction, TheEmailFieldHandsOneEncodedMailtoAddressToTheOpenerAndWritesTheEntry) {
    Assign(4, 6);
    ActionAssignment_Init();
    SetContext(5, 7, 0);
    // Outer spaces are cut and inner ones become %20. "?" and "=" are encoded because a mail
    // program would otherwise read "bcc" as a header field, and the comma because it would
    // separate two recipients. "ö" becomes its two UTF-8 bytes, %C3%B6, while "@" stays. An empty
    // field still opens a bare "mailto:".
    const std::pair<std::string, std::string> cases[] = {
        {" a b@x.de ", "mailto:a%20b@x.de"},
        {"x@y.de?bcc=z@w.de", "mailto:x@y.de%3Fbcc%3Dz@w.de"},
        {"$(reboot)", "mailto:%24%28reboot%29"},
        {"a@x.de, b@y.de", "mailto:a@x.de%2C%20b@y.de"},
        {"Jö-r_g.~9@x.de", "mailto:J%C3%B6-r_g.~9@x.de"},
        {"", "mailto:"},
    };
    std::vector<std::string> entries;
    for (const auto& [text, url] : cases) {
        SCOPED_TRACE(text);
        Run(26, text);
        EXPECT_EQ(opened_, std::vector<std::string>{url});
        // The history is not cleared between the cases, so the list grows by one: after the third
        // case three equal entries are expected.
        entries.push_back("6 5 7 '' 0 []");
        EXPECT_EQ(Entries(), entries);
    }
}

TEST_F(FieldAction, NoEntryWithoutAStartedOpenerAndNothingForOtherFields) {
    // All three fields get a type, so a missing entry further down cannot come from a missing
    // assignment.
    Assign(4, 6);
    Assign(5, 6);
    Assign(6, 6);
    ActionAssignment_Init();
    SetContext(5, 0, 0);

    openerStarts_ = false;
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehler", "Das E-Mail-Programm konnte nicht gestartet werden!", gui::ID_OK,
                                gui::MB_ICONERROR);
        Run(26, "a@x.de");
    }
    // The opener was called with the address and reported failure; the entry depends on its
    // answer, not on the attempt.
    EXPECT_EQ(opened_, std::vector<std::string>{"mailto:a@x.de"});
    EXPECT_EQ(Entries(), std::vector<std::string>{});

    // The opener would start again from here on, so the empty results for phone and fax are not
    // due to a refusal.
    openerStarts_ = true;
    for (int field : {28, 29}) {
        SCOPED_TRACE(field);
        Run(field, "0711 123");
        EXPECT_EQ(opened_, std::vector<std::string>{});
    }
    ActionAssignment_RunFieldAction(0);   // F4 while no gadget has the focus
    EXPECT_EQ(opened_, std::vector<std::string>{});
    EXPECT_EQ(Entries(), std::vector<std::string>{});

    // The internal mail window gets the address instead: no mailto, no entry.
    gUseInternalMail2Send = 1;
    // composeMail receives the address itself, without "mailto:" in front.
    Run(26, "a@x.de");
    EXPECT_EQ(opened_, std::vector<std::string>{});
    EXPECT_EQ(sComposed, std::vector<std::string>{"a@x.de"});
    EXPECT_EQ(Entries(), std::vector<std::string>{});

    // Without a type the address is still opened, but nothing is written.
    gUseInternalMail2Send = 0;
    ASSERT_TRUE(DB_Update(gDB, "DELETE FROM actionAssignment_verlaufTyp;"));
    // Needed after the delete, as the field action would otherwise go on using the type held in
    // memory.
    ActionAssignment_Load();
    Run(26, "a@x.de");
    EXPECT_EQ(opened_, std::vector<std::string>{"mailto:a@x.de"});
    EXPECT_EQ(Entries(), std::vector<std::string>{});
}

TEST_F(ActionAssignment, WindowListsTheActionsAndTheDialogReplacesTheAssignment) {
    AddVerlaufTyp(1, "Anruf");
    AddVerlaufTyp(2, "Brief");
    // The gap in the IDs keeps position and ID apart: "Termin" has ID 10 but stands at place 3 of
    // the combo box.
    AddVerlaufTyp(10, "Termin");
    LoadVerlaufTypen();
    ActionAssignment_Init();
    Assign(1, 2);
    Assign(1, 10);   // the window reads the table again: the row read last wins
    Assign(11, 1);

    // The group rows at 0, 7 and 11 carry the number 0 and shift the actions below them: action 1
    // is in row 1, action 7 in row 8 and action 11 in row 13.
    const std::vector<std::tuple<std::string, int64_t, std::string>> rows = {
        {"Adresse", 0, ""},          {" ->  Neu", 1, "Termin"},   {" ->  Update", 2, ""},
        {" ->  Löschen", 3, ""},     {" ->  E-Mail schreiben", 4, ""},
        {" ->  Anrufen", 5, ""},     {" ->  Faxen", 6, ""},       {"Projekte", 0, ""},
        {" ->  Neu", 7, ""},         {" ->  Update", 8, ""},      {" ->  Löschen", 9, ""},
        {"Termine", 0, ""},          {" ->  Neu", 10, ""},        {" ->  Update", 11, "Anruf"},
        {" ->  Löschen", 12, ""},
    };
    RunWindow({
        [&] {
            EXPECT_EQ(gui::GetWindowTitle(WIN_ACTION_ASSIGNMENT), "Aktionen zu Aktivitäten zuweisen");
            EXPECT_EQ(gui::WindowWidth(WIN_ACTION_ASSIGNMENT), 800);
            EXPECT_EQ(gui::WindowHeight(WIN_ACTION_ASSIGNMENT), 600);
            EXPECT_EQ(gui::GadgetX(GAD_ACTION_LIST), 10);
            EXPECT_EQ(gui::GadgetY(GAD_ACTION_LIST), 10);
            EXPECT_EQ(gui::GadgetWidth(GAD_ACTION_LIST), 780);
            EXPECT_EQ(gui::GadgetHeight(GAD_ACTION_LIST), 500);
            const std::pair<std::string, int> columns[] = {{"", 26}, {"Name", 160}, {"Aktivität im Verlauf", 240}};
            EXPECT_EQ(gui::CountGadgetColumns(GAD_ACTION_LIST), 3);
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(gui::GetColumnTitle(GAD_ACTION_LIST, c), columns[c].first);
                EXPECT_EQ(gui::GetColumnWidth(GAD_ACTION_LIST, c), columns[c].second);
            }
            EXPECT_EQ(gui::CountGadgetItems(GAD_ACTION_LIST), 15);
            // The count check above does not stop the step, so the second condition keeps the loop
            // within the rows that exist.
            for (int row = 0; row < 15 && row < gui::CountGadgetItems(GAD_ACTION_LIST); ++row) {
                SCOPED_TRACE(row);
                EXPECT_EQ(gui::GetGadgetItemText(GAD_ACTION_LIST, row, 0), "");
                EXPECT_EQ(gui::GetGadgetItemText(GAD_ACTION_LIST, row, 1), std::get<0>(rows[row]));
                EXPECT_EQ(gui::GetGadgetItemData(GAD_ACTION_LIST, row), std::get<1>(rows[row]));
                EXPECT_EQ(TypeShown(row), std::get<2>(rows[row]));
            }
            return true;
        },
        OpenRow(7),   // a group row opens nothing
        OpenRow(1),
        InDialog([] {
            EXPECT_EQ(gui::GetWindowTitle(WIN_ACTION_ASSIGN), "Zuweisen");
            EXPECT_EQ(gui::WindowWidth(WIN_ACTION_ASSIGN), 320);
            EXPECT_EQ(gui::WindowHeight(WIN_ACTION_ASSIGN), 145);
            std::vector<std::string> fields;
            // The text field has no named number here, so the dialog's string gadgets are searched
            // for in this range; the comparison below also proves that there is exactly one.
            for (int g = 1000000; g < 1500000; ++g)
                if (gui::GadgetKindOf(g) == gui::GK_STRING && gui::GadgetWindow(g) == WIN_ACTION_ASSIGN)
                    fields.push_back(gui::GetGadgetText(g));
            // Shows that the dialog belongs to row 1. Had the group row 7 opened one, OpenRow(1)
            // would still be waiting for it to close.
            EXPECT_EQ(fields, std::vector<std::string>{"Adresse -> Neu"});
            const std::pair<std::string, int64_t> items[] = {
                {"keine Zuordnung", 0}, {"Anruf", 1}, {"Brief", 2}, {"Termin", 10}};
            EXPECT_EQ(gui::CountGadgetItems(GAD_ACTION_VERLAUF_TYP), 4);
            for (int i = 0; i < 4 && i < gui::CountGadgetItems(GAD_ACTION_VERLAUF_TYP); ++i) {
                EXPECT_EQ(gui::GetGadgetItemText(GAD_ACTION_VERLAUF_TYP, i), items[i].first);
                EXPECT_EQ(gui::GetGadgetItemData(GAD_ACTION_VERLAUF_TYP, i), items[i].second);
            }
            // Place 3 is "Termin", the type of the row read last for action 1.
            EXPECT_EQ(gui::GetGadgetState(GAD_ACTION_VERLAUF_TYP), 3);   // the current type
            EXPECT_EQ(gui::GetGadgetText(GAD_ACTION_UEBERNEHMEN), "Übernehmen");
            EXPECT_EQ(gui::GetGadgetText(GAD_ACTION_ABBRECHEN), "Abbrechen");
            Choose(2, GAD_ACTION_UEBERNEHMEN);
        }),
        DialogClosed([] {
            // The rows with types 2 and 10 have become one row with type 2, "Brief" at place 2.
            EXPECT_EQ(StoredTypes(1), std::vector<int64_t>{2});
            EXPECT_EQ(TypeShown(1), "Brief");
            EXPECT_EQ(TypeShown(13), "Anruf");
            EXPECT_EQ(gActionGroups[0].neu.verlaufTypID, 2);   // firing uses the new type at once
        }),
        CloseWindow(),
    });
}

TEST_F(ActionAssignment, DialogRemovesAnAssignmentAndKeepsTheOldOneWhenStoringFails) {
    AddVerlaufTyp(1, "Anruf");
    AddVerlaufTyp(2, "Brief");
    LoadVerlaufTypen();
    ActionAssignment_Init();
    // Stored after Init, so the dialog can know these types just because the window reads the
    // table when it opens.
    Assign(2, 2);
    Assign(11, 1);
    // Lives as long as the window runs, since the message comes up from inside the dialog's loop.
    ScriptedResponder responder;
    RunWindow({
        OpenRow(2),
        InDialog([] {
            // Place 2 is "Brief" with ID 2, as place 0 is taken by "keine Zuordnung".
            EXPECT_EQ(gui::GetGadgetState(GAD_ACTION_VERLAUF_TYP), 2);
            Choose(0, GAD_ACTION_UEBERNEHMEN);   // "keine Zuordnung"
        }),
        DialogClosed([] {
            EXPECT_EQ(StoredTypes(2), std::vector<int64_t>{});
            EXPECT_EQ(TypeShown(2), "");
            // Created in the middle of the run, after the removal has been stored. It blocks
            // inserts but not deletes, so the next save gets past its delete and fails at the
            // insert.
            ASSERT_TRUE(DB_Update(gDB, "CREATE TRIGGER locked BEFORE INSERT ON actionAssignment_verlaufTyp "
                                       "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
        }),
        OpenRow(13),
        InDialog([&] {
            responder.ExpectMessage("DB Fehler", "Beim Speichern der Daten ist ein Fehler aufgetreten!\r\rgesperrt",
                                    gui::ID_OK, gui::MB_ICONERROR);
            Choose(2, GAD_ACTION_UEBERNEHMEN);
        }),
        [&] {   // the dialog stays open with the choice
            // Waits until the error message has been answered; before that the save is not
            // finished and the checks would come too early.
            if (responder.Pending() > 0) return false;
            EXPECT_TRUE(gui::IsWindow(WIN_ACTION_ASSIGN));
            // The delete had already gone through when the insert failed, so the old row can be
            // here just because the delete was undone with it.
            EXPECT_EQ(StoredTypes(11), std::vector<int64_t>{1});
            gui::PostEvent(gui::EVENT_GADGET, WIN_ACTION_ASSIGN, GAD_ACTION_ABBRECHEN, gui::ET_LEFT_CLICK);
            return true;
        },
        DialogClosed([] { EXPECT_EQ(TypeShown(13), "Anruf"); }),
        OpenRow(1),
        InDialog([] {
            // Picks "Anruf" and then closes by the title bar instead of a button: the choice is
            // dropped and action 1 stays without a type.
            gui::SetGadgetState(GAD_ACTION_VERLAUF_TYP, 1);
            gui::PostEvent(gui::EVENT_CLOSE_WINDOW, WIN_ACTION_ASSIGN, 0);
        }),
        DialogClosed([] { EXPECT_EQ(StoredTypes(1), std::vector<int64_t>{}); }),
        CloseWindow(),
    });
}

TEST_F(ActionAssignment, TheWindowNeedsTheReadRightAndTheDialogTheFullRight) {
    // Together with the empty rights string from SetUp this is a user without the read right; the
    // other window tests run as user 0.
    gNutzerID = 2;
    {
        ScriptedResponder responder;
        responder.ExpectMessage("Fehlende Berechtigung", "Sie haben kein Berechtigung", gui::ID_OK, gui::MB_ICONERROR);
        // ShowWindow also returns 0 after a normal run, as RunWindow expects, so the result alone
        // could not show that the window stayed shut.
        WindowMustNotOpen window(WIN_ACTION_ASSIGNMENT);
        EXPECT_EQ(ActionAssignment_ShowWindow(), 0);
        EXPECT_FALSE(window.Opened());
    }

    // "r" lets the window open and list its rows, but is not enough for the dialog.
    gNutzerRechte = SetRolleChar("", RECHT_AKTIVITAETEN_VERKNUEPFEN, "r");
    ActionAssignment_Init();
    Assign(1, 2);
    ScriptedResponder responder;
    RunWindow({
        [&] {
            EXPECT_EQ(gui::CountGadgetItems(GAD_ACTION_LIST), 15);
            // Expected one step ahead, so that the answer is ready when the double click on row 1
            // brings up the message.
            responder.ExpectMessage("Fehlende Berechtigung", "Einträg anzulegen oder zu bearbeiten", gui::ID_OK,
                                    gui::MB_ICONERROR);
            return true;
        },
        OpenRow(1),
        [&] {
            // Goes on once the refusal has been shown and answered; looking for the dialog earlier
            // would prove nothing, as the click might not have been handled yet.
            if (responder.Pending() > 0) return false;
            EXPECT_FALSE(gui::IsWindow(WIN_ACTION_ASSIGN));
            EXPECT_EQ(StoredTypes(1), std::vector<int64_t>{2});
            return true;
        },
        CloseWindow(),
    });
}

}  // namespace
