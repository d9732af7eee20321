#include <cstring>

#include "framework/Sjis.h"
#include "game/core/Settings.h"
#include "game/engine/message/Backlog.h"
#include "game/engine/message/Choices.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/message/MessagePrinter.h"
#include "game/engine/ScriptStorage.h"
#include "game/engine/script/Lexer.h"
#include "game/engine/script/ScriptHooks.h"
#include "game/engine/script/ScriptHost.h"
#include "game/graphics/DrawGraphic.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowDraw.h"
#include "game/graphics/WindowRecords.h"
#include "game/screens/MainMenu.h"

ChoiceRecord g_choices[kMaxChoices];
int g_choiceCount = 0;
int g_choiceHover = -1;
int g_choiceGreyStyle = 1;

namespace {
const char kDebugCaption[] = "デバッグ";
const char kNoNameWindow[] = "名前ラベルを表示するカレントウィンドウが設定されていません。";
const char kNoTextWindow[] = "テキストを表示するカレントウィンドウが設定されていません。";

void ShowWindowIfHidden(MessageWindow* w)
{
    if (w->state != WND_SHOWN) {
        w->state = WND_SHOWN;
        GetPrinterLinks()->DrawWindow(w, 1, 1);
    }
}

bool NextLineIsEmpty(const ScriptContext* ctx)
{
    const ScriptNode* line = ctx ? ctx->current : nullptr;
    return line && line->next && NodeText(line->next)[0] == '\0';
}

RECT InclusiveWindowRect(const MessageWindow* w)
{
    RECT r = {w->x, w->y, w->x + w->width - 1, w->y + w->height - 1};
    return r;
}

void OffsetsOf(const MessageWindow* w, int* r, int* g, int* b)
{
    PlateOffsetsOf(w->plateColor, w->plateOpacity, r, g, b);
}

void PresentWindow(const MessageWindow* w)
{
    RECT area = WindowArea(w);
    PresentRect(area.left, area.top, area.left, area.top, area.right, area.bottom, NULL);
}

// The window presented, or the whole screen after a full redraw came with its drawing.
void PresentDrawn(const MessageWindow* w, bool whole)
{
    if (whole)
        PresentRect(0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, NULL);
    else
        PresentWindow(w);
}

// The window rebuilt before a text line after "\i": plate, name, page text or frame, buttons.
void RebuildWindow(MessageWindow* w)
{
    // The plate is taken from the scene drawn again, not from what an effect left there.
    bool whole = TakeFullRedraw(w);
    int r = 0, g = 0, b = 0;
    OffsetsOf(w, &r, &g, &b);
    RECT rect = InclusiveWindowRect(w);
    DrawWindowPlate(w, g_pDisplayBits, g_pSceneBits, &rect, r, g, b);
    CursorToOrigin(w);
    if (w->frame.name[0] == '\0') {
        // The page as it was typed, its speaker's line first.
        LayoutPage(w, g_pageText ? g_pageText : "", nullptr);
    } else {
        if (g_speaker[0])
            DrawSpeakerLine(w, g_speaker);
        if (g_pVsDisplay)
            DrawGraphic(&w->frame, w->x + w->frame.x, w->y + w->frame.y, g_pVsDisplay, 0,
                        w->frame.stripsMinus1, 0);
    }
    int guard = 0;
    for (ScriptButton* button = w->buttons; button && guard < 256; ++guard) {
        if (g_pVsDisplay)
            DrawGraphic(&button->graphic, w->x + button->graphic.x, w->y + button->graphic.y,
                        g_pVsDisplay, 0, 2, 0);
        button = reinterpret_cast<ScriptButton*>(button->graphic.next);
    }
    PresentDrawn(w, whole);
    w->state = WND_SHOWN;
    g_windowRedrawPending = 0;
}

// A load that kept no cursor left the window hidden over its page, as the hiding left it in the
// game without the load: the page is laid out for the cursor alone, and the text that follows
// shows the window empty and goes on below the page, as it does in that game.
void ShowLoadedPage(MessageWindow* w)
{
    if (g_windowRedrawPending != WINDOW_REDRAW_LOADED_PAGE)
        return;
    PlaceCursorAfterPage(w);
    g_windowRedrawPending = 0;
}

int ChoiceLineStep(const MessageWindow* w)
{
    return LineAdvance(w);
}

} // namespace

RECT ChoiceRect(const MessageWindow* win, int i)
{
    RECT r = {0, 0, -1, -1};
    if (!win || i < 0 || i >= kMaxChoices)
        return r;
    r.left = win->x + g_choices[0].x;
    r.right = r.left + g_choices[0].width - 1;
    r.top = win->y + g_choices[i].y;
    r.bottom = r.top + g_choices[i].height - 1;
    return r;
}

int ChoiceAt(const MessageWindow* win, int x, int y)
{
    if (!win || g_choiceCount <= 0)
        return -1;
    int count = g_choiceCount < kMaxChoices ? g_choiceCount : kMaxChoices;
    for (int i = 0; i < count; ++i) {
        RECT r = ChoiceRect(win, i);
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom)
            return i;
    }
    return -1;
}

void LayoutChoices(MessageWindow* win)
{
    if (!win)
        return;
    int count = g_choiceCount < kMaxChoices ? g_choiceCount : kMaxChoices;
    COLORREF saved = g_textColor;
    if (!g_choiceGreyStyle && count > 0) {
        RECT rect = ChoiceRect(win, g_choiceHover >= 0 && g_choiceHover < count ? g_choiceHover : 0);
        DrawWindowPlate(win, g_pDisplayBits, g_pSceneBits, &rect, -80, -80, 80);
    }
    win->cursorY = g_choices[0].y;
    win->line = 0;
    for (int i = 0; i < count; ++i) {
        win->cursorX = g_choices[0].x;
        win->column = 0;
        win->cursorY = g_choices[i].y;
        if (g_choiceGreyStyle)
            g_textColor = i == g_choiceHover ? saved : GREY_TEXT_COLOR;
        LayoutChoiceText(win, g_choices[i].text);
        ++win->line;
    }
    g_textColor = saved;
}

void StepTextLine(ScriptContext* ctx, const char* text)
{
    SetRerun(0);
    MessageWindow* w = CurrentMessageWindow();
    if (!w || !g_msgBuffer) {
        ShowScriptMessage(text && text[0] == '[' ? kNoNameWindow : kNoTextWindow, kDebugCaption);
        return;
    }
    // Two bytes stay free for the page wait of a paragraph's end.
    MessageCopy copy = CopyMessageLine(text, g_msgBuffer, kMsgBufferSize, 2, g_speaker, 1);
    // The cursor stays: where the speaker's line goes is the typewriter's (the top of the page,
    // or below the text before it), as every redraw of the page lays it out.
    if (copy.hadSpeaker)
        ShowWindowIfHidden(w);
    // A paragraph's end is a page wait, unless the line's own page wait already ends it: a
    // second one would end the backlog's page at this entry even where the page goes on.
    if (g_textMode != 2 && NextLineIsEmpty(ctx) && !FindTrailingPageBreak(g_msgBuffer))
        AppendText(g_msgBuffer, kMsgBufferSize, "\\f", 2);
    g_rootContext.msgPos = g_msgBuffer;
    g_rootContext.msgStart = g_msgBuffer;
    if (ctx)
        ctx->msgPos = g_msgBuffer;

    AddBacklogEntry(g_msgBuffer);
    GetPrinterLinks()->MarkLineRead();

    if (w->state == WND_OFF)
        w->state = WND_HIDDEN;
    ShowLoadedPage(w);
    if (!g_windowRedrawPending) {
        w->column = 0;
        w->line = 0;
    } else {
        RebuildWindow(w);
    }
    GetEventModeLinks()->StartEffectFor(TEXT_EFFECT_TYPE, g_curWindow);
    g_pending = PND_PRINT;
    g_autoAdvanceDeadline =
        AutoAdvanceDeadline(GetPrinterLinks()->Now(), copy.characterCount, g_settings.msPerChar,
                            g_settings.extraSeconds, g_settings.minSeconds);
    GetPrinterLinks()->DisableSaveLoadMenus();
}

void StepEmptyLine(ScriptContext*)
{
    if (g_msgBuffer)
        g_msgBuffer[0] = '\0';
    if (g_textMode != 2 || !g_pageText || !g_pageText[0])
        return;
    MessageWindow* w = CurrentMessageWindow();
    if (w)
        ShowLoadedPage(w);
    if (g_windowRedrawPending)
        return;
    AddBacklogEntry("\\n");
    GetPrinterLinks()->MarkLineRead();
    // It ends its line as a message does, so a redraw counts the next message's lines from its
    // own first, as the typewriter does.
    AppendPageText(kMessageEnd, 2);
    if (w)
        EndOfMessageNewLine(w);
}

void StepChoiceLine(ScriptContext*, const char* text)
{
    SetRerun(0);
    MessageWindow* w = CurrentMessageWindow();
    if (!w) {
        ShowScriptMessage(kNoNameWindow, kDebugCaption);
        return;
    }
    ShowWindowIfHidden(w);
    int step = ChoiceLineStep(w);
    for (int i = 0; i < kMaxChoices; ++i) {
        ChoiceRecord& c = g_choices[i];
        c.x = w->cursorX;
        c.y = static_cast<short>(w->cursorY + i * step);
        c.width = static_cast<short>(w->charsPerLine * CharAdvance(w));
        c.height = static_cast<short>(step);
        c.reserved[0] = c.reserved[1] = 0;
        c.text[0] = '\0';
    }
    g_choiceCount = 0;
    const char* p = text ? text : "";
    bool closed = false;
    while (*p == '/') {
        if (p[1] == '/') {
            closed = true;
            break;
        }
        if (p[1] == '\0')
            break;
        if (g_choiceCount == kMaxChoices)
            break; // a sixteenth choice and those after it are dropped
        ++p;
        ChoiceRecord& c = g_choices[g_choiceCount];
        ++g_choiceCount;
        size_t n = 0;
        int onLine = 0;
        while (*p && *p != '/') {
            size_t len = CharBytes(p);
            if (n + len < kChoiceTextSize) {
                std::memcpy(c.text + n, p, len);
                n += len;
            }
            p += len;
            if (w->charsPerLine > 0 && ++onLine >= w->charsPerLine) {
                onLine = 0;
                c.height = static_cast<short>(c.height + step);
                for (int k = g_choiceCount; k < kMaxChoices; ++k)
                    g_choices[k].y = static_cast<short>(g_choices[k].y + step);
            }
        }
        c.text[n] = '\0';
    }
    // The line ends at "//", at the end of the text, or after fifteen choices; only a list
    // closed by "//" waits for a pick (and an empty one would wait for ever).
    if (closed && g_choiceCount > 0)
        g_pending = PND_SLCT;
    GetPrinterLinks()->MarkLineRead();
    g_choiceHover = -1;
    LayoutChoices(w);
    PresentWindow(w);
    if (g_advanceMode == ADV_SKIP_CHOICE)
        GetPrinterLinks()->PostMenuCommand(MENU_SKIP_TO_CHOICE, SKIP_STOP_REQUEST);
}

void StepWindowSelection(ScriptContext*, const char* text)
{
    MessageWindow* current = CurrentMessageWindow();
    if (!current)
        return;
    const char* p = text ? text + 1 : "";
    SkipBlanks(p);
    int index = -1;
    if (*p == '%') {
        char name[kTokenSize];
        ++p;
        ReadIdentifier(p, name);
        ScriptNode* var = LookupScriptVar(name);
        if (!var || var->sigil != SIGIL_INT || !var->value)
            return;
        std::memcpy(&index, var->value, 4);
    } else if ((*p >= '0' && *p <= '9') || *p == '-') {
        index = ParseIntLiteral(p, nullptr);
    } else {
        char name[kTokenSize];
        ReadIdentifier(p, name);
        ScriptNode* constant = NodeFind(name, g_namedConsts);
        if (!constant || constant->sigil != SIGIL_INT || !constant->value)
            return;
        std::memcpy(&index, constant->value, 4);
    }
    MessageWindow* target = WindowAt(index);
    if (!target)
        return;
    target->state = current->state;
    g_curWindow = index;
}
