// The row-edit dialog: which columns become fields, its size for new and existing rows, the
// procedures' results deciding whether it closes, and the button fields.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/gui/gui.h"
#include "gui_input.h"
#include "modal_steps.h"
#include "scripted_responder.h"
#include "widgets/row_edit.h"

namespace {

// A step acts on the open dialog once it is in front, has handled the steps before and ready holds.
struct Step {
    // Run passes this on unchanged to the ModalStep. It is a label for what the step waits for, so
    // two waits in one test should read differently.
    std::string waitsFor;
    // May be empty, as Then leaves it; such a step has no condition of its own beyond the dialog
    // being open.
    std::function<bool()> ready;
    std::function<void(RowEditData&)> act;
};
// For a step that needs nothing but the open dialog. A step that depends on an earlier click
// having arrived has to spell out a ready condition instead.
Step Then(std::function<void(RowEditData&)> act) { return {"the dialog", {}, std::move(act)}; }

// The dialog as it stood when a step ran.
struct Seen {
    // Plain copies, because the tests compare them after Run has returned, when the dialog and its
    // gadgets are gone.
    std::string title;
    int width = 0, height = 0;
    std::vector<int> fieldWidths;
    std::vector<std::string> fieldTexts;
    bool deleteShown = false;
};

// Gives each test an owner window with a list of three columns and two rows. Registering is left
// to the tests, since the column spec and the procedures differ between them.
class RowEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = gui::OpenWindow(gui::ANY, 20, 20, 500, 300, "Adress-Typen", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        // A fatal failure here makes gtest skip the test body, so no test works on a window that
        // did not open.
        ASSERT_GT(window, 0);
        list = gui::ListIconGadget(gui::ANY, 10, 10, 480, 250, "", 26, gui::LI_FULL_ROW_SELECT);
        gui::AddGadgetColumn(list, 1, "Bezeichnung", 100);
        // Wider than column 1 on purpose: 140 is the width the tests expect for both fields, so
        // taking the first column's 100 would show.
        gui::AddGadgetColumn(list, 2, "Datei", 140);
        gui::AddGadgetRow(list, -1, {"", "Kunde", "kunde.png"});
        // The item data is the row's ID: 7 is what the delete procedure and the button callback
        // are expected to receive. The second row gets none and so counts as a new entry.
        gui::SetGadgetItemData(list, 0, 7);
        gui::AddGadgetRow(list, -1, {"", "ohne ID", "x.png"});
        GadgetEvents();
    }
    void TearDown() override {
        // The registered procedures refer to locals of the test body, which no longer exist here,
        // so the registration must not outlive the test.
        RowEdit_Unregister(list);
        gui::CloseWindow(window);
        GadgetEvents();
    }
    // The cast is unchecked, so the number must belong to a push button. Qt's click() runs the
    // connected handlers before it returns and does nothing on a disabled button.
    static void Click(int64_t button) { static_cast<QAbstractButton*>(WidgetOf((int)button))->click(); }
    // Must run inside a step, while the dialog's gadgets exist. The texts are fetched by column
    // index through RowEdit_GetFieldText, so the public lookup is exercised along with the fields.
    static Seen Look(RowEditData& r) {
        Seen s;
        s.title = gui::GetWindowTitle((int)r.dialog);
        s.width = gui::WindowWidth((int)r.dialog);
        s.height = gui::WindowHeight((int)r.dialog);
        for (const RowEditColumnData& c : r.columns) {
            s.fieldWidths.push_back(gui::GadgetWidth((int)c.fieldGadget));
            s.fieldTexts.push_back(RowEdit_GetFieldText((int)r.list, (int)c.columnIndex));
        }
        // Reads the hidden state of a delete button that exists for new entries too, so
        // deleteShown is about visibility, not existence.
        s.deleteShown = !gui::IsGadgetHidden((int)r.deleteButton);
        return s;
    }
    // Opens the dialog and runs the steps from inside its loop.
    int Run(const std::vector<Step>& steps) {
        // Looks the record up afresh on each call, since a step may have closed the dialog. The
        // result is null without a record, without a dialog number, or when that number is no
        // longer a window.
        auto open = [this] {
            RowEditData* r = RowEdit_Find(list);
            return r && r->dialog && gui::IsWindow((int)r->dialog) ? r : nullptr;
        };
        std::vector<ModalStep> modalSteps;
        for (const Step& step : steps)
            modalSteps.push_back({step.waitsFor, step.ready, [open, act = step.act] {
                                      // The steps take the record by reference, so one whose
                                      // dialog is already gone is skipped rather than handed a
                                      // null.
                                      if (RowEditData* r = open()) act(*r);
                                  }});
        // No test expects -1, so it stands out if RowEdit_ShowDialog never delivered a result.
        int result = -1;
        // RowEdit_ShowDialog blocks until the dialog closes, so the steps are handed over
        // beforehand. The two lambdas after them press Cancel and tell whether the dialog is open.
        RunModalSteps([&] { result = RowEdit_ShowDialog(list); }, modalSteps,
                      [open] {
                          if (RowEditData* r = open()) Click(r->cancelButton);
                      },
                      [open] { return open() != nullptr; });
        return result;
    }
    int window = 0, list = 0;
};

TEST_F(RowEditTest, NewEntryFieldsTakeTheWidestColumnAndSaveDecidesOnClosing) {
    std::vector<int64_t> saved;
    // Captured by reference: the second step sets it to 1 between two clicks, so the same
    // procedure first refuses and then accepts.
    int saveResult = 0;
    RowEdit_Register(list, "|1|2|", [&](int64_t id) { saved.push_back(id); return saveResult; },
                     [](int64_t) { return 1; });
    Seen seen;
    // No row has been selected, which makes this a new entry; its ID is 0 in both saves.
    int result = Run({
        Then([&](RowEditData& r) {
            seen = Look(r);
            gui::SetGadgetText((int)r.columns[0].fieldGadget, "Lieferant");
            Click(r.saveButton);
        }),
        {"the first save", [&] { return !saved.empty(); }, [&](RowEditData& r) {
            EXPECT_EQ(saved, std::vector<int64_t>{0});
            EXPECT_TRUE(gui::IsWindow((int)r.dialog)) << "a save returning 0 keeps the dialog open";
            EXPECT_EQ(RowEdit_GetFieldText(list, 1), "Lieferant") << "with its fields as they are";
            // Has to change before the click, because the click may run the save procedure at
            // once.
            saveResult = 1;
            Click(r.saveButton);
        }},
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(saved, (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(seen.title, "Neuer Eintrag");
    // 320 goes with fields of 140, and the delete test has 330 with fields of 150: the dialog is
    // 180 wider than its fields in both.
    EXPECT_EQ(seen.width, 320);
    // Column 1 is only 100 wide, yet its field gets the 140 of column 2: one width serves all
    // fields.
    EXPECT_EQ(seen.fieldWidths, (std::vector<int>{140, 140}));
    EXPECT_EQ(seen.fieldTexts, (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(seen.deleteShown);
    // Two fields at 25 each between the fixed parts: 10 + 50 + 10 + 30 = 100.
    EXPECT_EQ(seen.height, 10 + 2 * 25 + 10 + 30);
    EXPECT_EQ(RowEdit_GetFieldText(list, 1), "") << "no fields once the dialog is closed";
}

// While the dialog is open, the owner's list takes neither a click nor the arrow keys: the row being
// edited stays the selected one.
TEST_F(RowEditTest, TheOwnersListTakesNoClickOrKeyWhileTheDialogIsOpen) {
    RowEdit_Register(list, "|1|2|", [](int64_t) { return 1; }, [](int64_t) { return 1; });
    gui::SetGadgetState(list, 0);
    // Neither a row number nor the expected 0, so the check fails if the step never ran.
    int64_t selected = -2;
    Run({Then([&](RowEditData& r) {
        // The letter is the first of the other row's caption, "ohne ID", so a list that took the
        // input would have a row to move to.
        ClickAndType(list, "o");
        // Read before Cancel, as the list has to hold its selection while the dialog is still
        // open.
        selected = gui::GetGadgetState(list);
        Click(r.cancelButton);
    })});
    EXPECT_EQ(selected, 0);
}

TEST_F(RowEditTest, ExistingRowWithDeleteWidensTheDialogForGood) {
    std::vector<int64_t> deleted;
    // Save returns 0 here, so the result 1 below can only come from the delete procedure.
    RowEdit_Register(list, "|1|2|", [](int64_t) { return 0; }, [&](int64_t id) {
        deleted.push_back(id);
        return 1;
    });
    gui::SetGadgetState(list, 0);
    Seen existing;
    EXPECT_EQ(Run({Then([&](RowEditData& r) {
                  existing = Look(r);
                  Click(r.deleteButton);
              })}),
              1);
    EXPECT_EQ(deleted, std::vector<int64_t>{7});
    EXPECT_EQ(existing.title, "Eintrag bearbeiten");
    EXPECT_EQ(existing.width, 330);
    // 10 more than the widest column's 140, and the dialog grows by the same 10 from 320 to 330.
    EXPECT_EQ(existing.fieldWidths, (std::vector<int>{150, 150}));
    EXPECT_EQ(existing.fieldTexts, (std::vector<std::string>{"Kunde", "kunde.png"}));
    EXPECT_TRUE(existing.deleteShown);

    // A row whose item data is 0 is a new entry; the fields keep the width of the wider dialog.
    gui::SetGadgetState(list, 1);
    Seen fresh;
    EXPECT_EQ(Run({Then([&](RowEditData& r) {
                  fresh = Look(r);
                  Click(r.cancelButton);
              })}),
              0);
    EXPECT_EQ(fresh.title, "Neuer Eintrag");
    EXPECT_EQ(fresh.fieldWidths, (std::vector<int>{150, 150}));
    EXPECT_EQ(fresh.width, 330);
    EXPECT_EQ(fresh.fieldTexts, (std::vector<std::string>{"", ""}));
    EXPECT_FALSE(fresh.deleteShown);
    // Still the one entry from the first run: cancelling the second dialog deleted nothing.
    EXPECT_EQ(deleted.size(), 1u);
}

TEST_F(RowEditTest, OnlyColumnsNamedBetweenBarsBecomeFields) {
    // Columns 3 to 12 are 63 to 72 wide, below both expected field widths. Column 12 is needed to
    // show that "|12|" names neither column 1 nor column 2.
    for (int i = 3; i <= 12; ++i) gui::AddGadgetColumn(list, i, "Spalte " + std::to_string(i), 60 + i);
    struct Case {
        const char* spec;
        // In the list's order, not the spec's: "|2|1|" still gives 1, 2. "1|2" gives nothing,
        // since neither number has a bar on both sides.
        std::vector<int64_t> columns;
        // The widest chosen column, but at least 100: column 12 is 72 wide and column 0 only 26,
        // and both give 100, as does a spec that chooses nothing.
        int64_t fieldWidth;
    } cases[] = {
        {"|12|", {12}, 100},
        {"|1|2|", {1, 2}, 140},
        {"|2|1|", {1, 2}, 140},
        {"1|2", {}, 100},
        {"|0|", {0}, 100},
        {"", {}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        RowEdit_Register(list, c.spec, {}, {});
        RowEditData* r = RowEdit_Find(list);
        std::vector<int64_t> columns;
        for (const RowEditColumnData& col : r->columns) columns.push_back(col.columnIndex);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(r->fieldWidth, c.fieldWidth);
        // Counts all columns of the list, chosen or not: 0 to 2 from SetUp and the ten added
        // above.
        EXPECT_EQ(r->columnCount, 13);
        // Drops the record so the next spec starts from a new one.
        RowEdit_Unregister(list);
    }
    RowEdit_Register(list, "|2|", {}, {});
    EXPECT_EQ(RowEdit_Find(list)->columns.at(0).title, "Datei");
    EXPECT_EQ(RowEdit_Find(list)->columns.at(0).label, "Datei");
}

TEST_F(RowEditTest, CloseBoxCallsNothingAndButtonFieldsAskTheOwnerForTheirCaption) {
    ScriptedResponder responder;
    // Counts save and delete together; the close box must reach neither.
    int calls = 0;
    auto count = [&](int64_t) {
        ++calls;
        return 1;
    };
    RowEdit_Register(list, "|1|2|", count, count);
    EXPECT_EQ(RowEdit_SetFieldType(list, 2, ROWEDIT_FIELD_BUTTON), 1);
    EXPECT_EQ(RowEdit_SetFieldType(list, 1, ROWEDIT_FIELD_EDITOR), 1);
    std::vector<std::string> asked;
    // An empty optional is the owner's way of giving no new caption. The callback returns this
    // variable, so steps change the answer by changing it.
    std::optional<std::string> answer = "tag.png";
    EXPECT_EQ(RowEdit_SetButtonCallback(list, 2, [&](int l, int64_t id, const std::string& caption) {
                  EXPECT_EQ(l, list);
                  EXPECT_EQ(id, 7);
                  asked.push_back(caption);
                  return answer;
              }),
              1);
    gui::SetGadgetState(list, 0);
    Seen seen;
    int editorHeight = 0, buttonY = 0;
    int result = Run({
        Then([&](RowEditData& r) {
            seen = Look(r);
            editorHeight = gui::GadgetHeight((int)r.columns[0].fieldGadget);
            buttonY = gui::GadgetY((int)r.columns[1].fieldGadget);
            Click(r.columns[1].fieldGadget);
        }),
        {"the owner asked for a caption", [&] { return asked.size() == 1; }, [&](RowEditData& r) {
            EXPECT_EQ(RowEdit_GetFieldText(list, 2), "tag.png");
            // Cleared before the second click, so that the callback finds no answer when it is
            // asked again.
            answer.reset();
            Click(r.columns[1].fieldGadget);
        }},
        {"the owner asked again", [&] { return asked.size() == 2; }, [&](RowEditData& r) {
            EXPECT_EQ(RowEdit_GetFieldText(list, 2), "tag.png") << "no text keeps the caption";
            // The caption the owner gave is the user's change: the close box asks, "Nein" drops it.
            responder.ExpectMessage(gui::kSaveChangesTitle, "Der Eintrag wurde geändert.", gui::ID_NO);
            // Posted only after the expected message is set up, because handling the close event
            // brings up the question.
            gui::PostEvent(gui::EVENT_CLOSE_WINDOW, (int)r.dialog, -1);
        }},
    });
    EXPECT_EQ(result, 0);
    // Nothing pending means the question really was asked and answered.
    EXPECT_EQ(responder.Pending(), 0u);
    EXPECT_EQ(calls, 0);
    // The second request carries "tag.png", so the callback is given the caption now on the
    // button, not the one from the list.
    EXPECT_EQ(asked, (std::vector<std::string>{"kunde.png", "tag.png"}));
    EXPECT_EQ(seen.fieldTexts, (std::vector<std::string>{"Kunde", "kunde.png"}));
    // Integer division comes first: 150 / 4 is 37, so the height is 74 and not 75.
    EXPECT_EQ(editorHeight, (150 / 4) * 2);
    // With the editor at 74 this is 10 + 25 + 74 - 20 = 89.
    EXPECT_EQ(buttonY, 10 + 25 + editorHeight - 20) << "the editor pushes the next field down";
}

TEST_F(RowEditTest, DateFieldShowsTodayAndUnknownListsGiveNeutralResults) {
    RowEdit_Register(list, "|2|", {}, {});
    RowEdit_SetFieldType(list, 2, ROWEDIT_FIELD_DATE);
    std::string shown;
    // Two steps, because the first one's save must leave the dialog open for the second to cancel;
    // with Cancel the result is 0.
    EXPECT_EQ(Run({Then([&](RowEditData& r) {
                       shown = RowEdit_GetFieldText(list, 2);
                       Click(r.saveButton);   // no save procedure: stays open
                   }),
                   Then([&](RowEditData& r) { Click(r.cancelButton); })}),
              0);
    EXPECT_EQ(shown, clk::FormatDate("%dd.%mm.%yyyy", clk::Now()));
    EXPECT_EQ(RowEdit_GetFieldText(list, 5), "");

    const int unknown = 424242;
    EXPECT_EQ(RowEdit_SetFieldType(unknown, 1, ROWEDIT_FIELD_DATE), 0);
    EXPECT_EQ(RowEdit_SetButtonCallback(unknown, 1, {}), 0);
    // Called directly, without steps to close anything: for an unknown list it has to return at
    // once instead of waiting in a dialog loop.
    EXPECT_EQ(RowEdit_ShowDialog(unknown), 0);
    EXPECT_EQ(RowEdit_GetFieldText(unknown, 1), "");
    EXPECT_EQ(RowEdit_Find(unknown), nullptr);
}

}  // namespace
