/*
 * Keeps a wrapping cursor and a scrolled window over a caller's MenuList. ResetMenuList stores the
 * count the other functions work within, and whatever sets the cursor ends in KeepInView, which
 * scrolls just far enough to show it.
 */
#include "kit/core/menu_list.h"

namespace {

bool Choosable(int entry, bool (*canChoose)(int)) {
    return !canChoose || canChoose(entry);
}

void KeepInView(MenuList* list) {
    if (list->visible < 1) list->visible = 1;
    if (list->cursor < list->top) list->top = list->cursor;
    // With 5 visible and top 0, a cursor at 7 gives top 3, showing entries 3 to 7.
    if (list->cursor >= list->top + list->visible) list->top = list->cursor - list->visible + 1;
    const int lastTop = list->count > list->visible ? list->count - list->visible : 0;
    if (list->top > lastTop) list->top = lastTop;
    if (list->top < 0) list->top = 0;
}

} // namespace

void ResetMenuList(MenuList* list, int count, int visible, int first, bool (*canChoose)(int)) {
    list->count = count > 0 ? count : 0;
    list->visible = visible;
    list->top = 0;
    list->cursor = first >= 0 && first < list->count ? first : 0;
    // Bounded by count: when no entry can be chosen, the cursor comes back round to where it
    // started.
    for (int tried = 0; tried < list->count && !Choosable(list->cursor, canChoose); ++tried)
        list->cursor = (list->cursor + 1) % list->count;
    KeepInView(list);
}

void MoveMenuCursor(MenuList* list, int step, bool (*canChoose)(int)) {
    if (list->count == 0 || step == 0) return;
    const int direction = step > 0 ? 1 : -1;
    for (int moves = step > 0 ? step : -step; moves > 0; --moves) {
        int next = list->cursor;
        for (int tried = 0; tried < list->count; ++tried) {
            // Adding count keeps the remainder from going negative: up from 0 of 5 gives 4.
            next = (next + direction + list->count) % list->count;
            if (Choosable(next, canChoose)) break;
        }
        list->cursor = next;
    }
    KeepInView(list);
}

bool PointMenuCursor(MenuList* list, int entry, bool (*canChoose)(int)) {
    if (entry < 0 || entry >= list->count || !Choosable(entry, canChoose)) return false;
    list->cursor = entry;
    KeepInView(list);
    return true;
}

bool MenuListMoreAbove(const MenuList& list) {
    return list.top > 0;
}

bool MenuListMoreBelow(const MenuList& list) {
    return list.top + list.visible < list.count;
}
