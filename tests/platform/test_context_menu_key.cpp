// The context-menu key and Shift+F10, delivered as the window system delivers keys: on a list, a tree
// and a canvas they are the right click on what is selected, and the menu shown for it opens there.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <string>
#include <vector>

#include "gui_input.h"
#include "gui_wait.h"
#include "platform/gui/gui.h"

namespace {

constexpr int WIN_KEYS = 965;
constexpr int POPUP_KEYS = 41;
constexpr int ITEM_NEW = 1;
constexpr int ITEM_DELETE = 2;

QMenu* ShownMenu() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) return menu;
    return nullptr;
}

struct ContextKey {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
};
const ContextKey kMenuKey{"context-menu key", Qt::Key_Menu, Qt::NoModifier};
const ContextKey kShiftF10{"Shift+F10", Qt::Key_F10, Qt::ShiftModifier};

void Press(QWidget* inWindow, const ContextKey& k) { PressKeys(inWindow, {{k.key, QString(), k.modifiers}}); }

class ContextMenuKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(gui::OpenWindow(WIN_KEYS, 10, 10, 500, 400, "Kontextmenü", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU),
                  WIN_KEYS);
        ASSERT_EQ(gui::CreatePopupMenu(POPUP_KEYS), POPUP_KEYS);
        gui::MenuItem(ITEM_NEW, "Neu");
        gui::MenuItem(ITEM_DELETE, "Löschen");
        GadgetEvents();
        // The mouse stands far from every gadget: a menu of the keys must not open there.
        QCursor::setPos(790, 590);
    }
    void TearDown() override {
        if (QMenu* menu = ShownMenu()) menu->hide();
        gui::FreeMenu(POPUP_KEYS);
        gui::CloseWindow(WIN_KEYS);
        GadgetEvents();
    }
    // The gadget's right clicks show the menu, as the program's windows do.
    void ShowMenuOnRightClick(int gadget) {
        gui::BindGadgetEvent(gadget, [] { gui::DisplayPopupMenu(POPUP_KEYS, WIN_KEYS); }, gui::ET_RIGHT_CLICK);
    }
};

// A report list and a tree: the key reports the right click on the selected row, which stays the
// one selected, and the menu opens under that row (scrolled into sight) with its first item active.
TEST_F(ContextMenuKeyTest, OnAListOrTreeTheKeysAreTheRightClickOnTheSelectedRow) {
    const int list = gui::ListIconGadget(gui::ANY, 0, 0, 240, 200, "Name", 200, gui::LI_FULL_ROW_SELECT);
    for (int i = 0; i < 40; ++i) gui::AddGadgetRow(list, -1, {"Adresse " + std::to_string(i)});
    const int tree = gui::TreeGadget(gui::ANY, 250, 0, 240, 200);
    gui::AddGadgetItem(tree, -1, "Projekte", 0, 0);
    gui::AddGadgetItem(tree, -1, "Angebote", 0, 1);
    gui::AddGadgetItem(tree, -1, "Rechnungen", 0, 1);
    gui::SetGadgetItemState(tree, 0, gui::ITEM_EXPANDED);
    struct Case {
        int gadget;
        int selected;
        ContextKey key;
    };
    for (const Case& c : {Case{list, 30, kMenuKey}, Case{list, 30, kShiftF10}, Case{tree, 2, kMenuKey},
                          Case{tree, 2, kShiftF10}}) {
        SCOPED_TRACE(std::string(c.gadget == list ? "list, " : "tree, ") + c.key.name);
        ShowMenuOnRightClick(c.gadget);
        gui::SetGadgetState(c.gadget, c.selected);
        gui::SetActiveGadget(c.gadget);
        GadgetEvents();
        auto* view = qobject_cast<QAbstractItemView*>(WidgetOf(c.gadget));
        ASSERT_NE(view, nullptr);

        Press(view, c.key);
        const std::vector<gui::Event> events = GadgetEvents(c.gadget);
        ASSERT_EQ(TypesOf(events), std::vector<int>{gui::ET_RIGHT_CLICK});
        EXPECT_TRUE(events[0].byKeyboard);
        EXPECT_EQ(gui::GetGadgetState(c.gadget), c.selected);

        QMenu* menu = ShownMenu();
        ASSERT_NE(menu, nullptr);
        const QModelIndex row = view->selectionModel()->selectedIndexes().value(0);
        const QRect rowRect = view->visualRect(row);
        ASSERT_TRUE(view->viewport()->rect().contains(rowRect.center())) << "the selected row was not scrolled into sight";
        EXPECT_EQ(menu->pos(), view->viewport()->mapToGlobal(QPoint(rowRect.center().x(), rowRect.bottom())));
        ASSERT_NE(menu->activeAction(), nullptr);
        EXPECT_EQ(menu->activeAction()->text(), "Neu");
        menu->hide();
    }
}

// A canvas that has the focus reports the right click at its middle, where the menu opens; F10
// without Shift and a canvas without the focus report none.
TEST_F(ContextMenuKeyTest, OnAFocusedCanvasTheKeysAreTheRightClickAtItsMiddle) {
    const int canvas = gui::CanvasGadget(gui::ANY, 20, 20, 200, 100, gui::CANVAS_KEYBOARD);
    const int text = gui::StringGadget(gui::ANY, 20, 150, 200, 24, "");
    ShowMenuOnRightClick(canvas);
    QWidget* widget = WidgetOf(canvas);
    for (const ContextKey& key : {kMenuKey, kShiftF10}) {
        SCOPED_TRACE(key.name);
        gui::SetActiveGadget(canvas);
        GadgetEvents();
        Press(widget, key);
        const std::vector<gui::Event> events = GadgetEvents(canvas);
        ASSERT_EQ(TypesOf(events), std::vector<int>{gui::ET_RIGHT_CLICK});
        EXPECT_TRUE(events[0].byKeyboard);
        const QPoint middle(widget->width() / 2, widget->height() / 2);
        EXPECT_NEAR(events[0].mouseX, middle.x(), 1);
        EXPECT_NEAR(events[0].mouseY, middle.y(), 1);
        QMenu* menu = ShownMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_NEAR(menu->pos().x(), widget->mapToGlobal(middle).x(), 1);
        EXPECT_NEAR(menu->pos().y(), widget->mapToGlobal(middle).y(), 1);
        menu->hide();
    }

    // F10 alone is a plain key, which goes on to the window as every function key but F4 does.
    Press(widget, ContextKey{"F10", Qt::Key_F10, Qt::NoModifier});
    std::vector<int> keys;
    for (const gui::Event& e : EventsThereNow()) {
        if (e.kind == gui::EVENT_GADGET && e.gadget == canvas) ADD_FAILURE() << "the canvas had event " << e.type;
        if (e.kind == gui::EVENT_KEY) keys.push_back(e.key);
    }
    EXPECT_EQ(keys, std::vector<int>{gui::VK_F10});
    EXPECT_EQ(ShownMenu(), nullptr);
    gui::SetActiveGadget(text);
    GadgetEvents();
    Press(widget, kMenuKey);
    EXPECT_TRUE(TypesOf(GadgetEvents(canvas)).empty());
    // The text field answers with its own menu.
    QMenu* own = ShownMenu();
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->objectName().startsWith("popup"));
    own->hide();
}

}  // namespace
