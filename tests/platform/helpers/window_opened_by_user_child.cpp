// On a real X server (the parent test starts Xvfb, with metacity or with no window manager, and sets
// DISPLAY, QT_QPA_PLATFORM=xcb and ORVANE_OPENED_WM): a window the user opens with one input of the
// platform's gadgets takes the text typed into it at once, whichever input it was: Space on a button,
// Return or a double click on a list's row, a function key, a menu item by a click and by its letter,
// a Ctrl shortcut, a question's button by Alt and its letter, a combo box's choice, a tick. Each opens
// the input requester from its handler (the table of window_opened_by_user.h), as the program's
// windows ask for a name or a reason.
// A gtest program: its exit code and output are the parent test's result; each way prints how many of
// its tries held.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "interface_thread.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_qt.h"
#include "window_opened_by_user.h"
#include "x_program.h"
#include "x_user.h"

namespace {

constexpr int WIN_MAIN = 1140, GAD_FIELD = 1141, GAD_NOTE = 1142, GAD_ACTIONS = 1143, GAD_LIST = 1144, GAD_COMBO = 1145,
              GAD_DONE = 1146, MENU_ACTIONS = 1147, ITEM_NOTE = 1148, ITEM_DELETE = 1149, HOTKEY_NOTE = 1150;
constexpr xcb_keysym_t kControlL = 0xffe3;

// Every input of the table opens the requester; the menu button opens the menu.
void OnEvent(int kind) {
    const int gadget = kind == gui::EVENT_GADGET ? gui::EventGadget() : -1;
    const int type = gui::EventType();
    if (gadget == GAD_ACTIONS && type == gui::ET_LEFT_CLICK) {
        gui::DisplayPopupMenu(MENU_ACTIONS, WIN_MAIN);
    } else if ((gadget == GAD_NOTE && type == gui::ET_LEFT_CLICK) || (gadget == GAD_LIST && type == gui::ET_LEFT_DOUBLE_CLICK) ||
               (gadget == GAD_COMBO && type == gui::ET_CHANGE) || (gadget == GAD_DONE && type == gui::ET_LEFT_CLICK) ||
               (kind == gui::EVENT_KEY && gui::EventKey() == gui::VK_F2) ||
               (kind == gui::EVENT_MENU && gui::EventMenu() == ITEM_NOTE) ||
               (kind == gui::EVENT_HOTKEY && gui::EventHotKey() == HOTKEY_NOTE)) {
        AskForNote();
    } else if (kind == gui::EVENT_KEY && gui::EventKey() == gui::VK_F3 &&
               gui::MessageRequester("Notiz anlegen?", "Soll eine Notiz angelegt werden?", gui::MB_YESNO) == gui::ID_YES) {
        AskForNote();
    }
}

// ---------------------------------------------------------------- the user's inputs

// Waits for the point on the screen that where() finds (a pop-up's item once it is up) and clicks it.
std::string ClickWhenThere(XUser& user, const std::string& what, const std::function<bool(QPoint&)>& where) {
    QPoint at;
    if (!AskUntil([&] { return where(at); })) return what + " did not come up";
    user.Click(at.x(), at.y());
    user.Sync();
    return "";
}

// The item of the actions menu, once the menu is up.
bool MenuItemCentre(int item, QPoint& at) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (!menu || !menu->isVisible() || menu->objectName() != QString("popup%1").arg(MENU_ACTIONS)) continue;
        for (QAction* action : menu->actions())
            if (action->data().toInt() == item) {
                at = menu->mapToGlobal(menu->actionGeometry(action).center());
                return true;
            }
    }
    return false;
}

// The user clicks into the field first: the main window has the focus, as the user left it.
std::string Begin(XUser& user, OtherClient& clock, bool windowManager) {
    return FieldFocusedByUser(user, clock, windowManager, WIN_MAIN, GAD_FIELD);
}

// In the field, a key (with the modifier held, 0: none).
OpeningWay KeyInField(const std::string& name, xcb_keysym_t modifier, xcb_keysym_t key) {
    OpeningWay way;
    way.name = name;
    way.open = [modifier, key](XUser& user, OtherClient& clock, bool windowManager) {
        if (std::string problem = Begin(user, clock, windowManager); !problem.empty()) return problem;
        if (modifier) user.TapWith(modifier, key);
        else user.Tap(key);
        user.Sync();
        return std::string();
    };
    return way;
}

// A click on the menu button, then the item chosen by the choice.
OpeningWay MenuChoice(const std::string& name, const std::function<std::string(XUser&)>& choose) {
    OpeningWay way;
    way.name = name;
    way.open = [choose](XUser& user, OtherClient& clock, bool windowManager) {
        std::string problem = Begin(user, clock, windowManager);
        if (!problem.empty()) return problem;
        const QPoint button = GadgetCentreOnScreen(GAD_ACTIONS);
        user.Click(button.x(), button.y());
        user.Sync();
        QPoint item;
        if (!AskUntil([&] { return MenuItemCentre(ITEM_NOTE, item); })) return std::string("the menu did not come up");
        return choose(user);
    };
    return way;
}

// Clicks (two: a double click) on the gadget's point, in its own coordinates, then what follows.
OpeningWay ClickOnGadget(const std::string& name, int gadget, const std::function<QPoint(const QWidget*)>& point,
                         const std::function<std::string(XUser&)>& then, int clicks = 1) {
    OpeningWay way;
    way.name = name;
    way.open = [=](XUser& user, OtherClient& clock, bool windowManager) {
        if (std::string problem = Begin(user, clock, windowManager); !problem.empty()) return problem;
        QPoint at;
        InAnyPass([&] {
            const QWidget* widget = gui::QtWidgetOfGadget(gadget);
            at = widget->mapToGlobal(point(widget));
        });
        user.Click(at.x(), at.y(), clicks);
        user.Sync();
        return then ? then(user) : std::string();
    };
    return way;
}

// F3 asks first; the answer's button, by Alt and its letter (a shortcut of Qt's), opens the window.
OpeningWay QuestionAnsweredByAlt() {
    OpeningWay way;
    way.name = "a question's button by Alt and its letter";
    way.open = [](XUser& user, OtherClient& clock, bool windowManager) {
        if (std::string problem = Begin(user, clock, windowManager); !problem.empty()) return problem;
        user.Tap(XUser::kF3);
        user.Sync();
        if (!AskUntil([] {
                const QWidget* question = QApplication::activeModalWidget();
                return question && question->windowTitle() == "Notiz anlegen?" && QApplication::activeWindow() == question;
            }))
            return std::string("the question did not come up");
        user.TapWith(XUser::kAltL, 'j');
        user.Sync();
        return std::string();
    };
    return way;
}

std::vector<OpeningWay> Ways() {
    std::vector<OpeningWay> ways = {
        KeyOnGadget("Space on a button", WIN_MAIN, GAD_FIELD, GAD_NOTE, ' '),
        KeyOnGadget("Return on a list's selected row", WIN_MAIN, GAD_FIELD, GAD_LIST, XUser::kReturn),
        ClickOnGadget("a double click on a list's row", GAD_LIST,
                      [](const QWidget* widget) {
                          const auto* list = static_cast<const QAbstractItemView*>(widget);
                          const QRect row = list->visualRect(list->model()->index(1, 0));
                          return list->viewport()->mapTo(widget, row.center());
                      },
                      nullptr, 2),
        KeyInField("F2 in a field", 0, XUser::kF2),
        MenuChoice("a menu item clicked",
                   [](XUser& user) {
                       return ClickWhenThere(user, "the menu item", [](QPoint& at) { return MenuItemCentre(ITEM_NOTE, at); });
                   }),
        // Alt's press closes a pop-up menu (as it leaves a menu bar): an open menu's item is chosen by
        // its letter alone.
        MenuChoice("a menu item by its letter",
                   [](XUser& user) {
                       user.Tap('n');
                       user.Sync();
                       return std::string();
                   }),
        KeyInField("Ctrl+N, a shortcut of the program's", kControlL, 'n'),
        QuestionAnsweredByAlt(),
        ClickOnGadget("a combo box's choice", GAD_COMBO, [](const QWidget* widget) { return widget->rect().center(); },
                      [](XUser& user) {
                          return ClickWhenThere(user, "the combo box's list", [](QPoint& at) {
                              const auto* box = static_cast<const QComboBox*>(gui::QtWidgetOfGadget(GAD_COMBO));
                              const QAbstractItemView* list = box->view();
                              if (!list->isVisible()) return false;
                              at = list->viewport()->mapToGlobal(list->visualRect(list->model()->index(2, 0)).center());
                              return true;
                          });
                      }),
        // The box itself, not the label's right of it.
        ClickOnGadget("a tick", GAD_DONE, [](const QWidget* widget) { return QPoint(8, widget->height() / 2); }, nullptr),
    };
    for (OpeningWay& way : ways) {
        way.text = "notiz42";
        way.answered = NoteAnswered;
        way.answer = way.text;
        // The list has its second row selected, the combo box its first entry, the box no tick.
        const auto open = way.open;
        way.open = [open](XUser& user, OtherClient& clock, bool windowManager) {
            InAnyPass([] {
                gui::SetGadgetState(GAD_LIST, 1);
                gui::SetGadgetState(GAD_COMBO, 0);
                gui::SetGadgetState(GAD_DONE, 0);
            });
            return open(user, clock, windowManager);
        };
    }
    return ways;
}

TEST(WindowOpenedByUser, AWindowTheUsersInputOpenedTakesTheTextTypedAtOnce) {
    gui::OpenWindow(WIN_MAIN, 60, 60, 520, 340, "Vorgang", gui::WF_TITLEBAR | gui::WF_SYSTEM_MENU);
    gui::UseGadgetList(WIN_MAIN);
    gui::StringGadget(GAD_FIELD, 10, 10, 300, 24, "");
    gui::ButtonGadget(GAD_NOTE, 10, 44, 140, 26, "Notiz");
    gui::ButtonGadget(GAD_ACTIONS, 160, 44, 140, 26, "Aktionen");
    gui::ListIconGadget(GAD_LIST, 10, 80, 300, 110, "Name", 280, gui::LI_FULL_ROW_SELECT);
    for (const char* name : {"Meier", "Schulz", "Zander"}) gui::AddGadgetItem(GAD_LIST, -1, name);
    gui::ComboBoxGadget(GAD_COMBO, 10, 200, 200, 26);
    for (const char* kind : {"Privat", "Geschäftlich", "Verein"}) gui::AddGadgetItem(GAD_COMBO, -1, kind);
    gui::CheckBoxGadget(GAD_DONE, 10, 236, 200, 24, "Erledigt");
    gui::SetActiveGadget(GAD_FIELD);
    gui::CreatePopupMenu(MENU_ACTIONS);
    gui::MenuItem(ITEM_NOTE, "&Notiz");
    gui::MenuItem(ITEM_DELETE, "&Löschen");
    gui::RegisterHotKey(HOTKEY_NOTE, gui::MOD_CONTROL, gui::VK_A + ('N' - 'A'));
    RunOpeningWays(Ways(), WIN_MAIN, WindowManagerNamed("ORVANE_OPENED_WM"), OnEvent);
    gui::UnregisterHotKey(HOTKEY_NOTE);
    gui::FreeMenu(MENU_ACTIONS);
    gui::CloseWindow(WIN_MAIN);
}

}  // namespace
