/*
 * Allocates, counts, looks up and frees the message windows, script buttons and gauges, along with
 * the separate backlog window and its buttons. Each array stores no length: it ends in a marker
 * pointer, and every count or bounds check scans for that marker. The Make functions free the old
 * records before allocating zero-filled ones, and the Free functions release what a record holds
 * before the record itself, then null the global. A null global therefore means "no records"
 * throughout.
 */
#include "game/graphics/WindowRecords.h"

#include <cstdlib>
#include <cstring>

#include "game/graphics/SceneGlobals.h"

MessageWindow** g_ppWindows = nullptr;
Gauge** g_ppGauges = nullptr;
MessageWindow* g_pBacklogWindow = nullptr;
Graphic* g_backlogButtons = nullptr;
int g_curWindow = -1;

namespace {

template <typename T>
int CountOf(T** array)
{
    if (!array)
        return 0;
    // The marker is the only thing that stops this scan, so an array must never be published
    // without it.
    int n = 0;
    while (array[n] != GRAPHIC_LIST_END(T*))
        ++n;
    return n;
}

template <typename T>
T* At(T** array, int index)
{
    // A null array counts as 0, so every index fails here and the array is not dereferenced.
    if (index < 0 || index >= CountOf(array))
        return nullptr;
    return array[index];
}

// count records of size bytes each behind an array of count + 1 pointers; null when memory runs
// out (nothing is left allocated then).
template <typename T>
T** MakeArray(int count, size_t size)
{
    if (count < 0)
        count = 0;
    // The extra slot is for the marker: a count of 3 allocates four pointers and array[3] ends the
    // list. A count of 0 still yields a non-null array, which keeps "no records" distinct from a
    // failed allocation.
    T** array = static_cast<T**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(T*)));
    if (!array)
        return nullptr;
    for (int i = 0; i < count; ++i) {
        array[i] = static_cast<T*>(std::calloc(1, size));
        if (!array[i]) {
            // Undoes the i records already made. The marker is not written yet, so the normal Free
            // functions could not walk this array.
            for (int j = 0; j < i; ++j)
                std::free(array[j]);
            std::free(array);
            return nullptr;
        }
    }
    array[count] = GRAPHIC_LIST_END(T*);
    return array;
}

void FreeButtonRecord(ScriptButton* button)
{
    // The graphic is embedded in the record, so it has to be released while the record's memory
    // still exists.
    FreeGraphic(&button->graphic);
    std::free(button);
}

} // namespace

int WindowCount()
{
    return CountOf(g_ppWindows);
}

MessageWindow* WindowAt(int index)
{
    return At(g_ppWindows, index);
}

MessageWindow* CurrentMessageWindow()
{
    // With g_curWindow at −1, or left over from an array since freed, the bounds check gives null,
    // so callers must test the result.
    return WindowAt(g_curWindow);
}

int ButtonCount()
{
    return CountOf(g_ppButtons);
}

ScriptButton* ButtonAt(int index)
{
    // The cast holds because MakeButtons allocates whole ScriptButton records and Graphic is their
    // first member.
    return reinterpret_cast<ScriptButton*>(At(g_ppButtons, index));
}

int GaugeCount()
{
    return CountOf(g_ppGauges);
}

Gauge* GaugeAt(int index)
{
    return At(g_ppGauges, index);
}

void FreeWindowButtons(MessageWindow* win)
{
    if (!win)
        return;
    ScriptButton* button = win->buttons;
    win->buttons = nullptr;
    while (button) {
        // The link lies inside the record, so it is read before the record is freed.
        ScriptButton* next = reinterpret_cast<ScriptButton*>(button->graphic.next);
        FreeButtonRecord(button);
        button = next;
    }
}

void FreeWindowPictures(MessageWindow* win)
{
    if (!win)
        return;
    FreeGraphic(&win->frame);
    FreeGraphic(&win->pageIcon);
    FreeGraphic(&win->clickIcon);
    FreeWindowButtons(win);
}

void FreeWindows()
{
    if (!g_ppWindows)
        return;
    for (int i = 0; g_ppWindows[i] != WINDOW_LIST_END; ++i) {
        FreeWindowPictures(g_ppWindows[i]);
        std::free(g_ppWindows[i]);
    }
    std::free(g_ppWindows);
    g_ppWindows = nullptr;
}

void FreeButtons()
{
    if (!g_ppButtons)
        return;
    for (int i = 0; g_ppButtons[i] != GRAPHIC_LIST_END(Graphic*); ++i)
        FreeButtonRecord(reinterpret_cast<ScriptButton*>(g_ppButtons[i]));
    std::free(g_ppButtons);
    g_ppButtons = nullptr;
}

void FreeGauges()
{
    if (!g_ppGauges)
        return;
    // A gauge embeds no pictures, so freeing its block is enough.
    for (int i = 0; g_ppGauges[i] != GAUGE_LIST_END; ++i)
        std::free(g_ppGauges[i]);
    std::free(g_ppGauges);
    g_ppGauges = nullptr;
}

bool MakeWindows(int count)
{
    // Freeing first means a failed allocation leaves the global null, which is what the false
    // result reports.
    FreeWindows();
    g_ppWindows = MakeArray<MessageWindow>(count, sizeof(MessageWindow));
    return g_ppWindows != nullptr;
}

bool MakeButtons(int count)
{
    FreeButtons();
    // The element type sets only the pointer type; the size argument must be that of ScriptButton,
    // or the keyword would lie outside the block.
    g_ppButtons = MakeArray<Graphic>(count, sizeof(ScriptButton));
    return g_ppButtons != nullptr;
}

bool MakeGauges(int count)
{
    FreeGauges();
    g_ppGauges = MakeArray<Gauge>(count, sizeof(Gauge));
    return g_ppGauges != nullptr;
}

bool MakeBacklogRecords()
{
    FreeBacklogRecords();
    g_pBacklogWindow = static_cast<MessageWindow*>(std::calloc(1, sizeof(MessageWindow)));
    g_backlogButtons = static_cast<Graphic*>(std::calloc(BACKLOG_BUTTON_COUNT, sizeof(Graphic)));
    if (!g_pBacklogWindow || !g_backlogButtons) {
        // Either allocation may have failed alone; FreeBacklogRecords tests each pointer
        // separately, so it copes with a half-made pair.
        FreeBacklogRecords();
        return false;
    }
    MessageWindow* w = g_pBacklogWindow;
    w->x = 0;
    w->y = 0;
    w->width = 800;
    w->height = 600;
    w->tintPercent = 32;
    w->cursorX = 30;
    w->cursorY = 24;
    w->lineSpacing = 3;
    w->charsPerLine = 24;
    w->lines = 20;
    // The origin repeats the starting cursor, (30, 24), so CursorToOrigin returns the text to the
    // same place.
    w->originX = w->cursorX;
    w->originY = w->cursorY;
    return true;
}

void FreeBacklogRecords()
{
    if (g_pBacklogWindow) {
        FreeWindowPictures(g_pBacklogWindow);
        std::free(g_pBacklogWindow);
        g_pBacklogWindow = nullptr;
    }
    if (g_backlogButtons) {
        for (int k = 0; k < BACKLOG_BUTTON_COUNT; ++k)
            FreeGraphic(&g_backlogButtons[k]);
        std::free(g_backlogButtons);
        g_backlogButtons = nullptr;
    }
}

// Writes three bytes and leaves a fourth alone. The value 0xFF8040 becomes 255, 128, 64; bits
// above the lowest 24 are masked off.
void SetRecordColor(BYTE* rgb, int value)
{
    rgb[0] = static_cast<BYTE>((value >> 16) & 0xFF);
    rgb[1] = static_cast<BYTE>((value >> 8) & 0xFF);
    rgb[2] = static_cast<BYTE>(value & 0xFF);
}
