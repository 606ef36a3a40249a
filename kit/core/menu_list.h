// A list of any length with a cursor that wraps (menu_list.cpp): the one list every page of the
// kit's pause menu is, whatever its entries. It knows nothing of drawing or input.
#pragma once

struct MenuList {
    int count = 0;   // entries
    int cursor = 0;  // the entry chosen, 0 to count - 1
    int top = 0;     // the first entry in view
    int visible = 1; // how many entries the page has room for
};

// A list of count entries, the cursor on the first that can be chosen from `first` on, in view.
// canChoose(i) says whether entry i takes the cursor (null: all do).
void ResetMenuList(MenuList* list, int count, int visible, int first, bool (*canChoose)(int entry));
// Moves the cursor step entries (negative: up), past the last back to the first and the other way,
// skipping the entries that cannot be chosen, and scrolls to keep it in view.
void MoveMenuCursor(MenuList* list, int step, bool (*canChoose)(int entry));
// Puts the cursor on an entry (a pointer over it) when that entry can be chosen; true if it could.
bool PointMenuCursor(MenuList* list, int entry, bool (*canChoose)(int entry));
// Whether entries lie above or below those in view.
bool MenuListMoreAbove(const MenuList& list);
bool MenuListMoreBelow(const MenuList& list);
