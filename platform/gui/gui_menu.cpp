// Numbered popup menus. Item actions carry their program-wide item number in QAction::data(); actions
// without it are separators or submenu entries.
#include "platform/gui/gui_menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QWindow>
#include <map>
#include <vector>

#include "platform/gui/gui_internal.h"

namespace gui {

namespace {

struct PopupMenu {
    QPointer<QMenu> menu;
    int window = -1;   // the window of the last DisplayPopupMenu
};

std::map<int, PopupMenu> menus;
int fillingMenu = -1;                 // the menu that MenuItem & co. fill
std::vector<QPointer<QMenu>> fillStack;   // that menu and its open submenus, innermost last
int lastDisplayedMenu = -1;
bool freeAtExitRegistered = false;

// Safe at once: the program's code never runs inside a menu's own signal (a choice is only posted).
void DeleteMenu(QMenu* menu) {
    if (!menu)
        return;
    menu->hide();
    delete menu;
}

// Menus are top-level widgets without a parent: they must go before the application object does.
void FreeAllMenus() {
    for (auto& [number, record] : menus)
        delete record.menu.data();
    menus.clear();
    fillStack.clear();
    fillingMenu = -1;
    lastDisplayedMenu = -1;
}

bool IsItemAction(const QAction* action) {
    return !action->isSeparator() && !action->menu() && action->data().isValid();
}

QAction* FindItem(QMenu* menu, int item) {
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu()) {
            if (QAction* found = FindItem(sub, item))
                return found;
        } else if (IsItemAction(action) && action->data().toInt() == item) {
            return action;
        }
    }
    return nullptr;
}

int CountItems(QMenu* menu) {
    int count = 0;
    for (QAction* action : menu->actions()) {
        if (QMenu* sub = action->menu())
            count += CountItems(sub);
        else if (IsItemAction(action))
            ++count;
    }
    return count;
}

QMenu* FindMenu(int number, const char* operation) {
    auto it = menus.find(number);
    if (it == menus.end() || !it->second.menu) {
        ReportMisuse(operation, "menu " + std::to_string(number) + " does not exist");
        return nullptr;
    }
    return it->second.menu;
}

QAction* FindMenuItem(int menu, int item, const char* operation) {
    QMenu* m = FindMenu(menu, operation);
    if (!m)
        return nullptr;
    QAction* action = FindItem(m, item);
    if (!action)
        ReportMisuse(operation, "menu " + std::to_string(menu) + " has no item " + std::to_string(item));
    return action;
}

QMenu* MenuBeingFilled(const char* operation) {
    while (!fillStack.empty() && !fillStack.back())
        fillStack.pop_back();
    if (fillStack.empty()) {
        ReportMisuse(operation, "no popup menu is being built (CreatePopupMenu first)");
        return nullptr;
    }
    return fillStack.back();
}

QIcon MenuIcon(int image) {
    if (image == 0)
        return QIcon();
    QPixmap pixmap = internal::PixmapOf(image);
    if (pixmap.isNull())
        return QIcon();
    if (pixmap.width() != 16 || pixmap.height() != 16)
        pixmap = pixmap.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(pixmap);
}

void PostMenuEvent(int menu, int item) {
    Event ev;
    ev.kind = EVENT_MENU;
    ev.menuItem = item;
    auto it = menus.find(menu);
    ev.window = it != menus.end() ? it->second.window : -1;
    internal::Post(ev);
}

// The first item a key can choose: a menu opened by the keyboard shows it active, so that Return
// takes it and the arrows go on from it.
QAction* FirstChoosableItem(QMenu* menu) {
    for (QAction* action : menu->actions())
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) return action;
    return nullptr;
}

}  // namespace

namespace internal {

void PostKeyboardRightClick(Event ev, QPoint menuAt) {
    ev.type = ET_RIGHT_CLICK;
    ev.byKeyboard = true;
    ev.menuScreenX = menuAt.x();
    ev.menuScreenY = menuAt.y();
    PostGadgetEventFull(ev);
}

}  // namespace internal

int CreatePopupMenu(int number) {
    if (!QCoreApplication::instance()) {
        ReportMisuse("CreatePopupMenu", "the toolkit layer is not started");
        return 0;
    }
    if (number == ANY) {
        number = internal::FreshNumber(internal::FAM_MENU);
    } else if (number < 0) {
        ReportMisuse("CreatePopupMenu", "invalid menu number " + std::to_string(number));
        return 0;
    }
    if (!freeAtExitRegistered) {
        qAddPostRoutine(FreeAllMenus);
        freeAtExitRegistered = true;
    }
    auto old = menus.find(number);
    if (old != menus.end()) {
        DeleteMenu(old->second.menu);
        menus.erase(old);
    }
    QMenu* menu = new QMenu();
    menu->setObjectName(QStringLiteral("popup%1").arg(number));
    PopupMenu& record = menus[number];
    record.menu = menu;
    fillingMenu = number;
    fillStack.assign(1, QPointer<QMenu>(menu));
    return number;
}

void MenuItem(int item, const std::string& text, int image) {
    QMenu* menu = MenuBeingFilled("MenuItem");
    if (!menu)
        return;
    QAction* action = menu->addAction(MenuIcon(image), internal::Q(text));
    action->setData(item);
    const int owner = fillingMenu;
    QObject::connect(action, &QAction::triggered, action, [owner, item]() { PostMenuEvent(owner, item); });
}

void MenuBar() {
    if (QMenu* menu = MenuBeingFilled("MenuBar"))
        menu->addSeparator();
}

void OpenSubMenu(const std::string& text, int image) {
    QMenu* menu = MenuBeingFilled("OpenSubMenu");
    if (!menu)
        return;
    QMenu* sub = menu->addMenu(MenuIcon(image), internal::Q(text));   // owned by menu
    fillStack.emplace_back(sub);
}

void CloseSubMenu() {
    if (!MenuBeingFilled("CloseSubMenu"))
        return;
    if (fillStack.size() < 2) {
        ReportMisuse("CloseSubMenu", "no submenu is open");
        return;
    }
    fillStack.pop_back();
}

bool IsMenu(int number) {
    auto it = menus.find(number);
    return it != menus.end() && it->second.menu;
}

void FreeMenu(int number) {
    QMenu* menu = FindMenu(number, "FreeMenu");
    auto it = menus.find(number);
    if (it == menus.end())
        return;
    DeleteMenu(menu);
    menus.erase(it);
    if (fillingMenu == number) {
        fillingMenu = -1;
        fillStack.clear();
    }
    if (lastDisplayedMenu == number)
        lastDisplayedMenu = -1;
}

void DisableMenuItem(int menu, int item, bool disable) {
    if (QAction* action = FindMenuItem(menu, item, "DisableMenuItem"))
        action->setEnabled(!disable);
}

bool IsMenuItemDisabled(int menu, int item) {
    QAction* action = FindMenuItem(menu, item, "IsMenuItemDisabled");
    return action && !action->isEnabled();
}

void SetMenuItemText(int menu, int item, const std::string& text) {
    if (QAction* action = FindMenuItem(menu, item, "SetMenuItemText"))
        action->setText(internal::Q(text));
}

std::string GetMenuItemText(int menu, int item) {
    QAction* action = FindMenuItem(menu, item, "GetMenuItemText");
    return action ? internal::S(action->text()) : std::string();
}

int CountMenuItems(int menu) {
    QMenu* m = FindMenu(menu, "CountMenuItems");
    return m ? CountItems(m) : 0;
}

void DisplayPopupMenu(int menu, int window, int x, int y) {
    QMenu* m = FindMenu(menu, "DisplayPopupMenu");
    if (!m)
        return;
    menus[menu].window = window;
    lastDisplayedMenu = menu;
    // Some window systems place a popup only relative to the window it belongs to.
    if (QWidget* owner = internal::WindowWidget(window); owner && owner->windowHandle()) {
        m->createWinId();   // a window of its own: no child made native
        if (m->windowHandle())
            m->windowHandle()->setTransientParent(owner->windowHandle());
    }
    // A menu the keyboard asked for opens at the selected row, one of the mouse at the mouse.
    const Event& asking = CurrentEvent();
    const bool byKeyboard = asking.kind == EVENT_GADGET && asking.type == ET_RIGHT_CLICK && asking.byKeyboard;
    QPoint at = (x != IGNORE && y != IGNORE) ? QPoint(x, y)
                : byKeyboard                 ? QPoint(asking.menuScreenX, asking.menuScreenY)
                                             : QCursor::pos();
    m->popup(at);
    if (byKeyboard)
        if (QAction* first = FirstChoosableItem(m)) m->setActiveAction(first);
    internal::NoteShownForTypeAhead(m);   // the keys typed after the right click are the menu's
}

bool ChooseMenuItem(int menu, int item) {
    QMenu* m = FindMenu(menu, "ChooseMenuItem");
    if (!m)
        return false;
    QAction* action = FindItem(m, item);
    if (!action || !action->isEnabled())
        return false;
    // A click closes the whole popup, submenus included.
    m->hide();
    action->trigger();
    return true;
}

int LastDisplayedMenu() { return lastDisplayedMenu; }

}  // namespace gui
