/*
 * Drives the search window on a hand-built main window. Typed text passes through the field's
 * change handler to the function that gPageFilters holds for gCurrentPage, and that function
 * refills the page's list. The fixture's own filter also records each text in filterTexts, so a
 * test can see both what the filter was given and which rows it left. Further tests check which
 * pages have a filter and how the named actions switch pages, with the calls into other subsystems
 * logged in gCalls.
 */
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/named_actions.h"
#include "app/page_switching.h"
#include "app/search_window.h"
#include "core/numbers/gadgets_app.h"
#include "core/numbers/main_window.h"
#include "core/numbers/windows.h"
#include "dispatch_recorder.h"
#include "gui_input.h"
#include "mail/mail.h"
#include "platform/gui/gui.h"
#include "widgets/block_toolbar.h"

namespace {

// The main window with its pages; the address page's filter is a stand-in that refills the address
// list with the names that contain the text.
class SearchWindowTest : public testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        gui::OpenWindow(WIN_MAIN, 0, 0, 1000, 600, "Main", gui::WF_TITLEBAR);
        BlockToolbar_Create(GAD_MODULE_BAR, 0, 0, 1000, 26);
        for (int entry : {BAR_DASHBOARD, BAR_ADRESSEN, BAR_TERMINE, BAR_AUFGABEN, BAR_RECHNUNGEN, BAR_MAILS})
            BlockToolbar_AddItem(GAD_MODULE_BAR, entry, "Entry " + std::to_string(entry), 0);
        gui::CanvasGadget(GAD_DASHBOARD, 0, 26, 1000, 574);
        for (int page : {GAD_PAGE_ADRESSEN, GAD_PAGE_TERMINE, GAD_PAGE_AUFGABEN, GAD_PAGE_RECHNUNGEN, GAD_PAGE_MAIL}) {
            gui::ContainerGadget(page, 0, 26, 1000, 574);
            // Gadgets created until CloseGadgetList belong to this page, so hiding the page below
            // hides them with it.
            gui::OpenGadgetList(page);
            if (page == GAD_PAGE_ADRESSEN) MakeList(GAD_ADRESSE_LIST, {}, -1);
            if (page == GAD_PAGE_MAIL) {
                gui::ComboBoxGadget(GAD_MAIL_ACCOUNT, 0, 0, 100, 20);
                for (int id : {2, 3}) {
                    gui::AddGadgetItem(GAD_MAIL_ACCOUNT, -1, "Konto " + std::to_string(id));
                    // The item data holds the account ID and the state holds the position, so
                    // account 2 sits at 0 and account 3 at 1.
                    gui::SetGadgetItemData(GAD_MAIL_ACCOUNT, id - 2, id);
                }
                gui::ComboBoxGadget(GAD_MAIL_FILTER, 0, 30, 100, 20);
                gui::AddGadgetItem(GAD_MAIL_FILTER, -1, "Ungelesene E-Mails");
                gui::AddGadgetItem(GAD_MAIL_FILTER, -1, "Alle E-Mails");
                // Starts on "Alle E-Mails", so that a later state of 0 can only come from the
                // action under test.
                gui::SetGadgetState(GAD_MAIL_FILTER, 1);
            }
            gui::CloseGadgetList();
            gui::HideGadget(page, true);
        }
        gCurrentPage = GAD_DASHBOARD;
        gPageFilters[GAD_PAGE_ADRESSEN] = [this](const std::string& text) {
            filterTexts.push_back(text);
            gui::ClearGadgetItems(GAD_ADRESSE_LIST);
            for (const std::string& name : names)
                if (QString::fromStdString(name).toLower().contains(QString::fromStdString(text)))
                    gui::AddGadgetRow(GAD_ADRESSE_LIST, -1, {"", name});
            return 0;
        };
        // Fills the list with all four names; the recorded text is dropped afterwards so that each
        // test starts with none.
        gPageFilters[GAD_PAGE_ADRESSEN]("");
        filterTexts.clear();
        gui::ProcessPendingInput(0);   // shown, as the main loop's wait does
        gui::FlushWindowEvents();
    }
    void TearDown() override {
        // Closing runs the page's filter once more, so it has to happen while the list and the
        // fixture's filter still exist. That filter captures this and must not outlive the
        // fixture, which is why the filters are reset next.
        CloseSearchWindow();
        ResetPageFilters();
        RestoreSubsystems();
        BlockToolbar_Free(GAD_MODULE_BAR);
        gui::CloseWindow(WIN_MAIN);
        gui::FlushWindowEvents();
        gCurrentPage = 0;
    }
    // Types into the search field as the user would; the bound change handler runs as the main loop
    // takes the events.
    void Type(const QString& text) {
        QWidget* field = WidgetOf(GAD_SEARCH_TEXT);
        ASSERT_NE(field, nullptr);
        for (QChar c : text) {
            SendKey(field, QEvent::KeyPress, 0, QString(c));
            SendKey(field, QEvent::KeyRelease, 0, QString(c));
        }
        while (gui::WindowEvent() != gui::EVENT_NONE) {
        }
    }
    int Rows() { return gui::CountGadgetItems(GAD_ADRESSE_LIST); }
    // Also false for an entry that the bar doesn't have.
    bool Selected(int entry) {
        for (const BlockToolbarItemData& item : BlockToolbar_Find(GAD_MODULE_BAR)->items)
            if (item.itemID == entry) return item.selected != 0;
        return false;
    }

    // The expected row counts come from these names: "mü" is in three of them, "müller" in two.
    std::vector<std::string> names = {"Müller GmbH", "Mühlenbau", "Schmidt", "Bäckerei Müller"};
    std::vector<std::string> filterTexts;
};

TEST_F(SearchWindowTest, TypingFiltersTheShownPageAndAPageSwitchShowsAllRowsAgain) {
    ASSERT_EQ(Rows(), 4);
    OpenSearchWindow();
    ASSERT_TRUE(gui::IsWindow(WIN_SEARCH));
    EXPECT_EQ(gui::GetWindowTitle(WIN_SEARCH), "Suchen");
    Type("x");   // the dashboard has no filter
    EXPECT_TRUE(filterTexts.empty());
    EXPECT_EQ(Rows(), 4);
    gui::SetGadgetText(GAD_SEARCH_TEXT, "");

    ShowPage(GAD_PAGE_ADRESSEN);
    // Blanks and capitals, the umlaut's included, must be gone when the text reaches the filter.
    // Each key can trigger a call, so only the last recorded text is compared.
    Type("  MÜLLER ");
    ASSERT_FALSE(filterTexts.empty());
    EXPECT_EQ(filterTexts.back(), "müller");
    EXPECT_EQ(Rows(), 2);

    // Leaving the page runs its filter with an empty text and clears the field, but leaves the
    // search window open.
    ShowPage(GAD_DASHBOARD);
    EXPECT_EQ(Rows(), 4) << "the old page's list is complete again";
    EXPECT_TRUE(gui::IsWindow(WIN_SEARCH));
    EXPECT_EQ(gui::GetGadgetText(GAD_SEARCH_TEXT), "");
}

TEST_F(SearchWindowTest, ReopeningKeepsTheTextAndClosingShowsAllRows) {
    // Set directly, since the search only needs to know the current page and nothing here depends
    // on the page being visible.
    gCurrentPage = GAD_PAGE_ADRESSEN;
    OpenSearchWindow();
    Type("mü");
    EXPECT_EQ(Rows(), 3);
    OpenSearchWindow();
    EXPECT_EQ(gui::GetGadgetText(GAD_SEARCH_TEXT), "mü");
    EXPECT_EQ(ApplySearchFilter(), 1);
    EXPECT_EQ(Rows(), 3);

    CloseSearchWindow();
    EXPECT_FALSE(gui::IsWindow(WIN_SEARCH));
    EXPECT_EQ(Rows(), 4);
    // The four rows come back because closing calls the filter with an empty text.
    EXPECT_EQ(filterTexts.back(), "");
    filterTexts.clear();
    CloseSearchWindow();   // closed: nothing happens
    EXPECT_TRUE(filterTexts.empty());
}

TEST_F(SearchWindowTest, EveryFilteredPageHasItsFilter) {
    // Replaces the fixture's filter, so that the registered ones are checked.
    ResetPageFilters();
    for (int page : {GAD_PAGE_ADRESSEN, GAD_PAGE_PROJEKTE, GAD_PAGE_AUFGABEN, GAD_PAGE_WAREN, GAD_PAGE_RECHNUNGEN,
                     GAD_PAGE_DMS, GAD_PAGE_MAIL, GAD_PAGE_ANGEBOTE})
        EXPECT_TRUE(gPageFilters.count(page) == 1 && gPageFilters[page]) << page;
    for (int page : {GAD_DASHBOARD, GAD_PAGE_TERMINE, GAD_PAGE_EINSTELLUNGEN, GAD_PAGE_HILFE})
        EXPECT_EQ(gPageFilters.count(page), 0u) << page;
}

TEST_F(SearchWindowTest, NamedActionsSwitchPagesAndMarkTheirEntryWithoutARefresh) {
    // From here on calls into the subsystems are logged, so an empty gCalls means that a switch
    // asked for no refresh.
    RecordSubsystems();

    RunTime_Switch2Tasks(7);
    EXPECT_EQ(gCurrentPage, GAD_PAGE_AUFGABEN);
    EXPECT_FALSE(gui::IsGadgetHidden(GAD_PAGE_AUFGABEN));
    EXPECT_TRUE(Selected(BAR_AUFGABEN));
    // The pointer entering the page shown is all the loop gets: marking the entry posts no click.
    for (int kind = gui::WindowEvent(); kind != gui::EVENT_NONE; kind = gui::WindowEvent())
        EXPECT_TRUE(kind == gui::EVENT_GADGET && gui::EventType() == gui::ET_MOUSE_ENTER) << kind << " " << gui::EventType();

    RunTime_Swtich2Rechnung(0);
    EXPECT_EQ(gCurrentPage, GAD_PAGE_RECHNUNGEN);
    EXPECT_TRUE(Selected(BAR_RECHNUNGEN));
    EXPECT_TRUE(gCalls.empty());

    RunTime_Swtich2Calendar(0);
    EXPECT_EQ(gCurrentPage, GAD_PAGE_TERMINE);
    EXPECT_TRUE(Selected(BAR_TERMINE));
    // The calendar differs from the two pages before it: switching to it draws the month.
    EXPECT_EQ(gCalls, std::vector<std::string>{"DrawTerminMonth(173)"});

    gCalls.clear();
    RunTime_IMAP_DASHBOARD_Clicked(3);
    EXPECT_EQ(gCurrentPage, GAD_PAGE_MAIL);
    EXPECT_TRUE(Selected(BAR_MAILS));
    // Account 3 is the second item, so the combo box shows position 1, while the view is opened
    // with the ID 3 itself.
    EXPECT_EQ(gui::GetGadgetState(GAD_MAIL_ACCOUNT), 1);
    EXPECT_EQ(gui::GetGadgetState(GAD_MAIL_FILTER), 0);
    EXPECT_EQ(gCalls, std::vector<std::string>{"OpenMailAccountView(3, 0, \"\")"});
}

}  // namespace
