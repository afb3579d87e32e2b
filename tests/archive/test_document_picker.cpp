// "Dokument auswählen", scripted: what it lists, how ticks become the selection, and how it ends;
// and the file-link handlers.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "archive/document_picker.h"
#include "archive_fixture.h"
#include "core/numbers/gadgets_archive_preview.h"
#include "core/numbers/windows.h"
#include "modal_steps.h"
#include "platform/gui/gui.h"

namespace {

constexpr int kDocs = GAD_DOKUMENT_CHOOSER_DOKUMENTE;

// Reads one column from top to bottom, so a test can compare contents and order of a list at once.
std::vector<std::string> Column(int gadget, int column) {
    std::vector<std::string> texts;
    for (int row = 0; row < gui::CountGadgetItems(gadget); ++row) texts.push_back(gui::GetGadgetItemText(gadget, row, column));
    return texts;
}

// Sets the tick first and sends the click afterwards, so the picker's handler already finds the
// new state when it runs.
void Tick(int row, bool on) {
    gui::SetGadgetItemState(kDocs, row, on ? gui::ITEM_CHECKED : 0);
    ClickGadget(WIN_DOKUMENT_CHOOSER, kDocs);
}

// The caption carries the number of chosen documents, which lets a test follow the selection while
// the picker is still open.
std::string ButtonText() { return gui::GetGadgetText(GAD_DOKUMENT_CHOOSER_BUTTON); }

}  // namespace

// Address 1 (Tom Berger): "b.pdf" (10), "a.jpg" (11), a template's preview pack (14); address 2 (Huber GmbH):
// "c.doc" (12).
class DocumentPicker : public ArchiveFixture {
protected:
    void SetUp() override {
        ArchiveFixture::SetUp();
        if (HasFatalFailure()) return;
        AddAddress(1, "Herr", "Tom", "Berger");
        AddAddress(2, "", "", "Huber GmbH");
        // The documents share one date, and b.pdf comes before a.jpg by ID, so a list that starts
        // with a.jpg can only be sorted by name.
        AddDocument(10, "b.pdf", "0000000A.pdf", "15.03.2026 10:00:00", 1);
        AddDocument(11, "a.jpg", "0000000B.jpg", "15.03.2026 10:00:00", 1);
        AddDocument(12, "c.doc", "0000000C.doc", "15.03.2026 10:00:00", 2);
        AddDocument(14, "orvane_preview_images_10.opi", "0000000E.opi", "15.03.2026 10:00:00", 1);
    }
    // The list goes in as the preselection and comes back as the result. Whichever way a test ends
    // the picker, the window must be gone afterwards.
    int Choose(const std::list<int64_t>& addresses, std::list<int64_t>& selected, const std::vector<Step>& steps) {
        int result = -1;
        DriveModalSteps([&] { result = ChooseDokumente(addresses, selected); }, steps,
                        [] { CloseBox(WIN_DOKUMENT_CHOOSER); });
        EXPECT_FALSE(gui::IsWindow(WIN_DOKUMENT_CHOOSER));
        return result;
    }
    static Step InPicker(std::function<void()> action) {
        return InWindow(WIN_DOKUMENT_CHOOSER, "Dokument auswählen", 1, std::move(action));
    }
};

TEST_F(DocumentPicker, CloseBoxRestoresTheSelection) {
    // 99 belongs to no document, yet it counts in the caption ("2 Dokument(e)") and survives in
    // the result. 11 is a.jpg, which therefore opens ticked in row 0.
    std::list<int64_t> selected = {99, 11};
    const int result = Choose({1, 2}, selected, {
        InPicker([] {
            EXPECT_EQ(Column(GAD_DOKUMENT_CHOOSER_ADRESSEN, 0),
                      (std::vector<std::string>{"Herr Berger, Tom", "Huber GmbH"}));
            EXPECT_EQ(Column(kDocs, 1), (std::vector<std::string>{"a.jpg", "b.pdf"})) << "by name, no preview pack";
            // Masked with ITEM_CHECKED because the state can hold other flags as well.
            EXPECT_EQ(gui::GetGadgetItemState(kDocs, 0) & gui::ITEM_CHECKED, gui::ITEM_CHECKED);
            EXPECT_EQ(ButtonText(), "2 Dokument(e) ausgewählt - Übernehmen");
            Tick(1, true);
        }),
        InPicker([] {
            // The effect of a tick is checked in the following step, after the picker has handled
            // the click. Ticking b.pdf gives 99, 11 and 10, so 3; unticking a.jpg then brings it
            // back to 2.
            EXPECT_EQ(ButtonText(), "3 Dokument(e) ausgewählt - Übernehmen");
            Tick(0, false);
        }),
        InPicker([] {
            EXPECT_EQ(ButtonText(), "2 Dokument(e) ausgewählt - Übernehmen");
            // Switching to Huber GmbH, row 1, replaces the document list with that address's
            // documents.
            gui::SetGadgetState(GAD_DOKUMENT_CHOOSER_ADRESSEN, 1);
            ClickGadget(WIN_DOKUMENT_CHOOSER, GAD_DOKUMENT_CHOOSER_ADRESSEN);
        }),
        InPicker([] {
            EXPECT_EQ(Column(kDocs, 1), std::vector<std::string>{"c.doc"});
            CloseBox(WIN_DOKUMENT_CHOOSER);
        }),
    });
    EXPECT_EQ(result, 0);
    // The ticks had changed the selection to 99 and 10 by the time of closing; the caller's list
    // still has its old entries in their old order.
    EXPECT_EQ(selected, (std::list<int64_t>{99, 11}));
}

TEST_F(DocumentPicker, ButtonTakesOnlyWithADocumentTicked) {
    std::list<int64_t> selected;
    const int result = Choose({1}, selected, {
        InPicker([] {
            EXPECT_EQ(ButtonText(), "keine Dokumente ausgewählt");
            // With nothing ticked this click must neither close the picker nor yield a result; the
            // next step needs the window to be open.
            ClickGadget(WIN_DOKUMENT_CHOOSER, GAD_DOKUMENT_CHOOSER_BUTTON);
        }),
        InPicker([] { Tick(1, true); }),   // still open after the click
        InPicker([] { ClickGadget(WIN_DOKUMENT_CHOOSER, GAD_DOKUMENT_CHOOSER_BUTTON); }),
    });
    EXPECT_EQ(result, 1);
    // Row 1 is b.pdf, whose ID is 10.
    EXPECT_EQ(selected, std::list<int64_t>{10});
}

TEST_F(DocumentPicker, DoubleClickTicksAndTakes) {
    // Document 12 belongs to address 2, which is not offered here. It must stay selected even
    // though the user cannot see it, and the new choice is appended behind it.
    std::list<int64_t> selected = {12};
    const int result = Choose({1}, selected, {
        InPicker([] {
            // A double click works on the selected row, so a.jpg (11) needs no tick beforehand.
            gui::SetGadgetState(kDocs, 0);
            ClickGadget(WIN_DOKUMENT_CHOOSER, kDocs, gui::ET_LEFT_DOUBLE_CLICK);
        }),
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(selected, (std::list<int64_t>{12, 11}));
}

TEST_F(DocumentPicker, HiddenDocumentsAreNotOfferedAndNoAddressesOnlyClose) {
    // User 5 is logged in while document 10 is private to user 6, so b.pdf drops out of the list
    // of address 1.
    LogIn(5, "3");
    Restrict(10, 0, 6);   // private to another user
    std::list<int64_t> selected;
    EXPECT_EQ(Choose({1}, selected, {InPicker([] {
                  EXPECT_EQ(Column(kDocs, 1), std::vector<std::string>{"a.jpg"});
                  CloseBox(WIN_DOKUMENT_CHOOSER);
              })}),
              0);

    EXPECT_EQ(Choose({}, selected, {InPicker([] {
                  EXPECT_EQ(gui::CountGadgetItems(GAD_DOKUMENT_CHOOSER_ADRESSEN), 0);
                  EXPECT_EQ(gui::CountGadgetItems(kDocs), 0);
                  // The button does nothing without documents; the close box in the next step is
                  // what ends the picker, with result 0.
                  ClickGadget(WIN_DOKUMENT_CHOOSER, GAD_DOKUMENT_CHOOSER_BUTTON);
              }),
                                    InPicker([] { CloseBox(WIN_DOKUMENT_CHOOSER); })}),
              0);
    EXPECT_TRUE(selected.empty());
}

TEST_F(DocumentPicker, FileLinkWindowWidensAndItsCloseDropsTheRecord) {
    const int window = gui::OpenWindow(gui::ANY, 10, 10, 200, 120, "Datei-Link", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    const int toggle = gui::ButtonGadget(gui::ANY, 5, 5, 30, 20, ">");
    const int other = gui::ButtonGadget(gui::ANY, 40, 5, 30, 20, "?");
    // The handlers work from this record, so it has to be in the list before the first event
    // arrives. 200 is the width the window was opened with.
    gArchivFileLinkList.push_back({window, "Link", 0, toggle, other, 200});
    gui::BindGadgetEvent(toggle, ArchivFileLink_ToggleWidth, gui::ET_LEFT_CLICK);
    gui::BindGadgetEvent(other, ArchivFileLink_OnGadgetEvent);
    gui::BindEvent(gui::EVENT_CLOSE_WINDOW, ArchivFileLink_OnClose, window);

    // Three clicks show a real toggle: wide, back to the opening width, wide again. The height
    // stays at 120 throughout.
    const int widths[] = {500, 200, 500};
    for (int width : widths) {
        ClickGadget(window, toggle);
        // No modal loop is running here, so the pending events have to be delivered by hand before
        // the width is read.
        gui::FlushWindowEvents();
        EXPECT_EQ(gui::WindowWidth(window), width);
        EXPECT_EQ(gui::WindowHeight(window), 120);
    }
    CloseBox(window);
    gui::FlushWindowEvents();
    // Closing removes the record and frees the toggle button but leaves the window standing, so
    // the test closes it itself.
    EXPECT_TRUE(gArchivFileLinkList.empty());
    EXPECT_FALSE(gui::IsGadget(toggle));
    EXPECT_TRUE(gui::IsWindow(window)) << "the window is its owner's to close";
    gui::CloseWindow(window);
}
