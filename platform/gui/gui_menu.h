// Popup menus with 16 px images, separators and submenus. A chosen item arrives as EVENT_MENU with
// EventMenu() = item number and EventWindow() = the window the menu was shown for.
#pragma once

#include <string>

#include "platform/gui/gui_core.h"

namespace gui {

// Creates (or rebuilds, for a number in use) a popup menu; following items go into it.
int CreatePopupMenu(int number);
void MenuItem(int item, const std::string& text, int image = 0);
void MenuBar();   // separator
void OpenSubMenu(const std::string& text, int image = 0);
void CloseSubMenu();
bool IsMenu(int number);
void FreeMenu(int number);
void DisableMenuItem(int menu, int item, bool disable);
bool IsMenuItemDisabled(int menu, int item);
void SetMenuItemText(int menu, int item, const std::string& text);
std::string GetMenuItemText(int menu, int item);
int CountMenuItems(int menu);   // items of the menu and its submenus, separators not counted
// Shows the menu at the mouse (or at the screen point x, y) without blocking. Shown for a right
// click that the keyboard asked for (Event::byKeyboard), it opens at that event's point with its
// first item active.
void DisplayPopupMenu(int menu, int window, int x = IGNORE, int y = IGNORE);
// Chooses an item as a click would: only an enabled item of the menu; false otherwise.
bool ChooseMenuItem(int menu, int item);
int LastDisplayedMenu();   // the menu last shown, -1 when none (headless checks)

}  // namespace gui
