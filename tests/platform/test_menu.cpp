// Popup menus: building (items, images, separators, submenus), choosing items, rebuilding and misuse.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <functional>

#include "gui_wait.h"
#include "platform/gui/gui.h"

namespace {

constexpr int WIN_MENU = 910;
// TearDown frees only these two menus, so a test that creates a menu under another number must
// free it itself.
constexpr int POPUP_TEST = 40;
constexpr int POPUP_OTHER = 41;

void Drain() {
    TakeEventsThereNow();
}

// The menu widget behind a number (the menu module names its menus "popup<number>").
QMenu* MenuWidget(int number) {
    // Takes the first match and yields nullptr if no top-level menu bears the name. Callers assert
    // on the result before using it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->objectName() == QString("popup%1").arg(number))
            return menu;
    return nullptr;
}

// Waits for the next menu event; other events are skipped.
bool NextMenuEvent(int timeoutMs = kWaitBoundMs) {
    // The timeout starts anew for each event waited for, so skipped events can stretch the total
    // wait beyond timeoutMs. EVENT_NONE ends the loop and means that no menu event came.
    for (;;) {
        int ev = gui::WaitWindowEvent(timeoutMs);
        if (ev == gui::EVENT_NONE)
            return false;
        if (ev == gui::EVENT_MENU)
            return true;
    }
}

// Gives each test an open window and a drained event queue, so that waits for menu events do not
// pick up what opening the window produced.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        gui::OpenWindow(WIN_MENU, 10, 10, 300, 200, "Menü", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
        Drain();
    }
    void TearDown() override {
        // IsMenu is asked first because a test may have created neither menu or freed one already,
        // and FreeMenu on an unknown number counts as misuse.
        for (int m : {POPUP_TEST, POPUP_OTHER})
            if (gui::IsMenu(m))
                gui::FreeMenu(m);
        gui::CloseWindow(WIN_MENU);
        Drain();
    }

    // Öffnen | ---- | Mehr > (Kopieren, Tiefer > (Löschen)) | Beenden
    static void BuildNestedMenu() {
        // The calls below name no menu: they add to the one being built, at the submenu level
        // currently open, so their order determines the structure. Each OpenSubMenu needs its
        // CloseSubMenu. A failed ASSERT here leaves only this helper, not the calling test.
        ASSERT_EQ(gui::CreatePopupMenu(POPUP_TEST), POPUP_TEST);
        gui::MenuItem(1, "Öffnen");
        gui::MenuBar();
        gui::OpenSubMenu("Mehr");
        gui::MenuItem(2, "Kopieren");
        gui::OpenSubMenu("Tiefer");
        gui::MenuItem(3, "Löschen");
        gui::CloseSubMenu();
        gui::CloseSubMenu();
        gui::MenuItem(4, "Beenden");
    }
};

TEST_F(MenuTest, SeparatorsAndNestedSubmenusKeepTheirPlaces) {
    BuildNestedMenu();
    QMenu* menu = MenuWidget(POPUP_TEST);
    ASSERT_NE(menu, nullptr);
    QList<QAction*> top = menu->actions();
    // Öffnen, the separator, Mehr and Beenden. CountMenuItems below also gives 4, but for other
    // entries: items 1, 2, 3 and 4 across all levels.
    ASSERT_EQ(top.size(), 4);
    EXPECT_EQ(top[0]->text(), "Öffnen");
    EXPECT_TRUE(top[1]->isSeparator());
    ASSERT_NE(top[2]->menu(), nullptr);
    EXPECT_EQ(top[2]->text(), "Mehr");
    EXPECT_EQ(top[3]->text(), "Beenden");   // after CloseSubMenu items go to the outer menu again

    QList<QAction*> more = top[2]->menu()->actions();
    ASSERT_EQ(more.size(), 2);
    EXPECT_EQ(more[0]->text(), "Kopieren");
    ASSERT_NE(more[1]->menu(), nullptr);
    ASSERT_EQ(more[1]->menu()->actions().size(), 1);
    EXPECT_EQ(more[1]->menu()->actions()[0]->text(), "Löschen");

    // Items of submenus count and can be found; separators and submenu entries are no items.
    EXPECT_EQ(gui::CountMenuItems(POPUP_TEST), 4);
    EXPECT_EQ(gui::GetMenuItemText(POPUP_TEST, 3), "Löschen");
    gui::SetMenuItemText(POPUP_TEST, 3, "Entfernen");
    EXPECT_EQ(gui::GetMenuItemText(POPUP_TEST, 3), "Entfernen");
}

TEST_F(MenuTest, ItemImagesAreShownAtSixteenPixels) {
    // Larger than the expected icon, so a size of 16 by 16 proves scaling. With a single colour,
    // the pixel compared below has the same value before and after scaling.
    int image = gui::CreateImage(gui::ANY, 32, 32, 24, gui::RGB(200, 0, 0));
    ASSERT_NE(image, 0);
    gui::CreatePopupMenu(POPUP_TEST);
    gui::MenuItem(1, "Mit Bild", image);
    gui::MenuItem(2, "Ohne Bild");
    gui::OpenSubMenu("Untermenü mit Bild", image);
    gui::MenuItem(3, "Innen");
    gui::CloseSubMenu();

    QMenu* menu = MenuWidget(POPUP_TEST);
    ASSERT_NE(menu, nullptr);
    QIcon withImage = menu->actions()[0]->icon();
    ASSERT_FALSE(withImage.isNull());
    ASSERT_FALSE(withImage.availableSizes().isEmpty());
    EXPECT_EQ(withImage.availableSizes().first(), QSize(16, 16));
    EXPECT_EQ(QColor(withImage.pixmap(16, 16).toImage().pixel(8, 8)), QColor(200, 0, 0));
    EXPECT_TRUE(menu->actions()[1]->icon().isNull());
    // A submenu's image belongs to the entry that opens it, which is the third action of the outer
    // menu.
    EXPECT_FALSE(menu->actions()[2]->icon().isNull());
    gui::FreeImage(image);
}

TEST_F(MenuTest, ChosenItemArrivesWithItemAndWindow) {
    BuildNestedMenu();
    gui::DisplayPopupMenu(POPUP_TEST, WIN_MENU, 40, 40);
    EXPECT_EQ(gui::LastDisplayedMenu(), POPUP_TEST);
    QMenu* menu = MenuWidget(POPUP_TEST);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());

    // The item is addressed through the outer menu's number, though it sits two levels down;
    // submenus have no number of their own.
    ASSERT_TRUE(gui::ChooseMenuItem(POPUP_TEST, 3));   // in the second submenu level
    EXPECT_FALSE(menu->isVisible());
    ASSERT_TRUE(NextMenuEvent());
    EXPECT_EQ(gui::EventMenu(), 3);
    EXPECT_EQ(gui::EventWindow(), WIN_MENU);
    // A short wait, because it is expected to run out.
    EXPECT_FALSE(NextMenuEvent(20));   // one choice, one event
}

TEST_F(MenuTest, BoundHandlerSeesTheChosenItem) {
    BuildNestedMenu();
    int seen = 0;
    gui::BindEvent(gui::EVENT_MENU, [&seen] { seen = gui::EventMenu(); }, WIN_MENU);
    gui::DisplayPopupMenu(POPUP_TEST, WIN_MENU);
    ASSERT_TRUE(gui::ChooseMenuItem(POPUP_TEST, 4));
    // The result is checked only after the flush, so that a queued menu event has reached the
    // handler by then.
    gui::FlushWindowEvents();
    gui::UnbindEvent(gui::EVENT_MENU, WIN_MENU);
    EXPECT_EQ(seen, 4);
}

TEST_F(MenuTest, DisabledOrForeignItemsCannotBeChosen) {
    BuildNestedMenu();
    // From here on items go to this second menu, so item 9 lands there and POPUP_TEST keeps items
    // 1 to 4.
    gui::CreatePopupMenu(POPUP_OTHER);
    gui::MenuItem(9, "Anderes Menü");
    gui::DisplayPopupMenu(POPUP_TEST, WIN_MENU, 0, 0);

    gui::DisableMenuItem(POPUP_TEST, 2, true);
    EXPECT_TRUE(gui::IsMenuItemDisabled(POPUP_TEST, 2));
    EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_TEST, 1));
    EXPECT_FALSE(gui::ChooseMenuItem(POPUP_TEST, 2));
    EXPECT_FALSE(gui::ChooseMenuItem(POPUP_TEST, 9));   // belongs to the other menu
    EXPECT_FALSE(NextMenuEvent(20));

    gui::DisableMenuItem(POPUP_TEST, 2, false);
    EXPECT_FALSE(gui::IsMenuItemDisabled(POPUP_TEST, 2));
    // Works without displaying the menu again, so the refused choices above must not have ended
    // its display.
    ASSERT_TRUE(gui::ChooseMenuItem(POPUP_TEST, 2));
    ASSERT_TRUE(NextMenuEvent());
    EXPECT_EQ(gui::EventMenu(), 2);
}

TEST_F(MenuTest, RebuildingUnderTheSameNumberReplacesTheItems) {
    BuildNestedMenu();
    // The number is still in use here; creating the menu again without FreeMenu is the case under
    // test.
    gui::CreatePopupMenu(POPUP_TEST);
    gui::MenuItem(7, "Neu");
    EXPECT_EQ(gui::CountMenuItems(POPUP_TEST), 1);
    EXPECT_EQ(gui::GetMenuItemText(POPUP_TEST, 7), "Neu");
    EXPECT_FALSE(gui::ChooseMenuItem(POPUP_TEST, 1));

    // The old menu's window shows nowhere and is going away.
    Drain();
    int menusWithTheNumber = 0;
    // Counts all matches, since MenuWidget stops at the first and would not reveal a leftover
    // duplicate.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMenu*>(w) && w->objectName() == QString("popup%1").arg(POPUP_TEST))
            ++menusWithTheNumber;
    EXPECT_EQ(menusWithTheNumber, 1);

    int fresh = gui::CreatePopupMenu(gui::ANY);
    EXPECT_NE(fresh, POPUP_TEST);
    EXPECT_TRUE(gui::IsMenu(fresh));
    gui::MenuItem(1, "Frisch");
    EXPECT_EQ(gui::CountMenuItems(fresh), 1);
    EXPECT_EQ(gui::CountMenuItems(POPUP_TEST), 1);   // items went into the fresh menu only
    // TearDown does not know this number.
    gui::FreeMenu(fresh);
    EXPECT_FALSE(gui::IsMenu(fresh));
}

TEST_F(MenuTest, UnknownNumbersAreReportedAndGiveNeutralResults) {
    constexpr int kUnknown = 4711;
    // The last two cases need an existing menu, so that only item 99 is unknown.
    BuildNestedMenu();
    struct Case {
        const char* operation;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"DisableMenuItem", [] { gui::DisableMenuItem(kUnknown, 1, true); }},
        {"IsMenuItemDisabled", [] { EXPECT_FALSE(gui::IsMenuItemDisabled(kUnknown, 1)); }},
        {"SetMenuItemText", [] { gui::SetMenuItemText(kUnknown, 1, "x"); }},
        {"GetMenuItemText", [] { EXPECT_EQ(gui::GetMenuItemText(kUnknown, 1), ""); }},
        {"CountMenuItems", [] { EXPECT_EQ(gui::CountMenuItems(kUnknown), 0); }},
        {"DisplayPopupMenu", [] { gui::DisplayPopupMenu(kUnknown, WIN_MENU); }},
        {"ChooseMenuItem", [] { EXPECT_FALSE(gui::ChooseMenuItem(kUnknown, 1)); }},
        {"FreeMenu", [] { gui::FreeMenu(kUnknown); }},
        {"GetMenuItemText", [] { EXPECT_EQ(gui::GetMenuItemText(POPUP_TEST, 99), ""); }},   // unknown item
        {"DisableMenuItem", [] { gui::DisableMenuItem(POPUP_TEST, 99, true); }},
    };
    // Compared with its earlier value, not a fixed one, since a test run before may have displayed
    // a menu.
    const int shownBefore = gui::LastDisplayedMenu();
    for (const Case& c : cases) {
        // Without this, a message left by the previous case could satisfy the search for the
        // operation's name. The count is read after clearing, so each case is measured on its own.
        gui::ClearLastMisuse();
        int before = gui::MisuseCount();
        c.call();
        EXPECT_EQ(gui::MisuseCount(), before + 1) << c.operation;
        EXPECT_NE(gui::LastMisuse().find(c.operation), std::string::npos) << gui::LastMisuse();
    }
    EXPECT_FALSE(gui::IsMenu(kUnknown));
    EXPECT_EQ(gui::LastDisplayedMenu(), shownBefore);
}

TEST_F(MenuTest, ItemsWithoutAMenuBeingBuiltAreReported) {
    BuildNestedMenu();
    gui::FreeMenu(POPUP_TEST);   // the menu being built is gone
    int before = gui::MisuseCount();
    gui::MenuItem(1, "Nirgends");
    gui::MenuBar();
    gui::OpenSubMenu("Nirgends");
    // One report for each of the three calls: item, separator and submenu.
    EXPECT_EQ(gui::MisuseCount(), before + 3);

    gui::CreatePopupMenu(POPUP_TEST);
    before = gui::MisuseCount();
    // The surplus call must be reported without ending the building: the item added next still
    // lands in POPUP_TEST and makes the count 1.
    gui::CloseSubMenu();   // none open
    EXPECT_EQ(gui::MisuseCount(), before + 1);
    gui::MenuItem(1, "Da");
    EXPECT_EQ(gui::CountMenuItems(POPUP_TEST), 1);
}

}  // namespace
