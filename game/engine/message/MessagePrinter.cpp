#include "game/engine/message/MessagePrinter.h"

#include <cstdio>
#include <cstring>

#include "framework/AppServices.h"
#include "framework/Sjis.h"
#include "game/core/Settings.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/message/Backlog.h"
#include "game/engine/message/Choices.h"
#include "game/engine/saves/CurrentReadMark.h"
#include "game/engine/effects/Effects.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/KVT.h"
#include "game/engine/saves/SaveMenu.h"
#include "game/engine/ScriptStorage.h"
#include "game/engine/script/CommandHooks.h"
#include "game/engine/script/ScriptHooks.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowDraw.h"
#include "game/graphics/WindowPart.h"
#include "game/graphics/WindowRecords.h"
#include "game/screens/MainMenu.h"
#include "game/screens/ReadMarks.h"

char g_speaker[kSpeakerSize] = {};
DWORD g_lastCharTime = 0;
int g_windowRedrawPending = 0;
char g_lineVoice[kLineVoiceSize] = {};

namespace {
CPrinterLinks s_builtIn;
CPrinterLinks* s_pLinks = &s_builtIn;
const char kDebugCaption[] = "デバッグ";

bool Skipping()
{
    return g_advanceMode == ADV_SKIP_HOLD || g_advanceMode == ADV_SKIP_CHOICE;
}

int ShadowOffset()
{
    return static_cast<int>(g_textShadow >> 24);
}

// The read position kept inside the message buffer.
char*& ReadPos()
{
    char*& pos = g_rootContext.msgPos;
    if (!pos || pos < g_msgBuffer || pos >= g_msgBuffer + kMsgBufferSize)
        pos = g_msgBuffer;
    return pos;
}

char*& MsgStart()
{
    char*& start = g_rootContext.msgStart;
    if (!start || start < g_msgBuffer || start >= g_msgBuffer + kMsgBufferSize)
        start = g_msgBuffer;
    return start;
}

void AddCell(CDirtyRect* dirty, const MessageWindow* w)
{
    if (!dirty)
        return;
    int x = w->x + w->cursorX;
    int y = w->y + w->cursorY;
    int shadow = ShadowOffset();
    dirty->Add(x, y, x, y, CharAdvance(w) + shadow, LineAdvance(w) + shadow);
}

void PlaceIconAtCursor(MessageWindow* w, Graphic* icon)
{
    if (w->column < w->charsPerLine) {
        icon->x = w->cursorX;
        icon->y = w->cursorY;
    } else {
        icon->x = w->originX;
        icon->y = static_cast<short>(w->cursorY + LineAdvance(w));
    }
}

// Moves the text from the message start to end into the page text.
void MoveToPage(const char* end)
{
    char* start = MsgStart();
    if (end > start)
        AppendPageText(start, static_cast<size_t>(end - start));
    MsgStart() = g_msgBuffer;
}

void RemoveTextEffect()
{
    CEventModeLinks* events = GetEventModeLinks();
    if (events->EffectType(0) == TEXT_EFFECT_TYPE)
        events->RemoveEffect(0);
}

// A flush shows the rest of one message at once. A message that ends without a click wait
// ends it too: left behind, it would let the pause command and the next line run unheeded.
void EndFlush()
{
    if (g_advanceMode == ADV_FLUSH)
        g_advanceMode = ADV_NORMAL;
}

void EndOfMessage(MessageWindow* w, char* pos, CDirtyRect* dirty)
{
    if (pos == g_msgBuffer) {
        // Nothing to type: the line must not wait for ever.
        if (g_pending == PND_PRINT)
            g_pending = PND_NONE;
        RemoveTextEffect();
        EndFlush();
        g_frameGate = 0;
        return;
    }
    MoveToPage(pos);
    AppendPageText(kMessageEnd, 2);
    s_pLinks->MarkLineRead();
    PlaceIconAtCursor(w, &w->clickIcon);
    EndOfMessageNewLine(w);
    // The message is over; typing must not pick up what the next line leaves in the buffer.
    RemoveTextEffect();
    if (!Skipping() && g_settings.textSpeed < 4) {
        g_promptFrame = 0;
        g_pending = PND_PPROMPT;
        g_advanceMode = ADV_NORMAL;
        RECT area = WindowArea(w);
        dirty->Add(area.left, area.top, area.left, area.top, area.right, area.bottom);
    } else {
        g_pending = PND_NONE;
        EndFlush();
    }
    g_frameGate = 0;
}

void PlayVoiceEscape(const char* name)
{
    ScriptNode* cv = LookupScriptVar("cv");
    if (!cv) {
        s_pLinks->ShowMessage("cvコマンドが未使用です。", kDebugCaption);
        return;
    }
    if ((g_advanceMode == ADV_NORMAL || g_advanceMode == ADV_FLUSH) && g_settings.textSpeed < 4) {
        char path[MAX_PATH];
        VoiceEscapePath(name, path, sizeof(path));
        s_pLinks->PlayVoice(path);
    }
}

void CountQuote(const char* p)
{
    if (static_cast<unsigned char>(p[0]) != 0x81)
        return;
    unsigned char b = static_cast<unsigned char>(p[1]);
    if (b == 0x75 || b == 0x77 || b == 0x69) {
        ++g_quoteDepth;
    } else if (b == 0x76 || b == 0x78 || b == 0x6A) {
        --g_quoteDepth;
        if (g_quoteDepth < 1)
            g_speaker[0] = '\0';
    }
}

// Draws the character at p (bytes long) and moves the cursor; the line-break rule follows on
// what comes next (by default the bytes after the character).
void TypeCharacter(MessageWindow* w, const char* p, size_t bytes, CDirtyRect* dirty,
                   bool quotes, const char* next = nullptr)
{
    char cell[3] = {p[0], bytes > 1 ? p[1] : '\0', '\0'};
    DrawCharAtCursor(w, cell);
    if (quotes)
        CountQuote(p);
    AddCell(dirty, w);
    w->cursorX = static_cast<short>(w->cursorX + CharAdvance(w));
    ++w->column;
    if (w->charsPerLine > 0 && w->column >= w->charsPerLine && !KeepsLine(next ? next : p + bytes))
        InTextNewLine(w);
}

// One step of the typing loop; true when the call ends.
bool TypeStep(MessageWindow* w, CDirtyRect* dirty)
{
    char*& pos = ReadPos();
    char* limit = g_msgBuffer + kMsgBufferSize - 1;
    if (pos >= limit)
        *limit = '\0';
    char c = *pos;
    if (c == '\0') {
        EndOfMessage(w, pos, dirty);
        return true;
    }
    if (c == '[' && pos == g_msgBuffer) {
        // A speaker after text on the page starts below it; the first one at the page's top.
        DrawSpeakerLine(w, g_speaker, dirty, g_pageText && g_pageText[0]);
        ++pos;
        while (*pos && *pos != ']')
            pos += CharBytes(pos);
        if (*pos == ']')
            ++pos;
        return false;
    }
    if (IsEscapeChar(c)) {
        char letter = pos[1];
        switch (letter) {
        case 'n': case 'N':
            InTextNewLine(w);
            pos += 2;
            return false;
        case 'c': case 'C': {
            char name[kLineVoiceSize];
            pos = const_cast<char*>(ReadVoiceName(pos + 2, name));
            PlayVoiceEscape(name);
            return false;
        }
        case 'f': case 'F':
            GetEventModeLinks()->RemoveEffect(0);
            if (!Skipping()) {
                if (w->pageIconFollows)
                    PlaceIconAtCursor(w, &w->pageIcon);
                g_promptFrame = 0;
                g_pending = PND_FPROMPT;
                s_pLinks->EnableSaveLoadMenus();
                MoveToPage(pos + 2);
                // To the message's end: what is typed of it is all in the page text now, and
                // what follows the escape (a paragraph's page wait) is never typed, so a redraw
                // of the window's text shows the page once.
                pos += 2;
                pos += std::strlen(pos);
                s_pLinks->SaveReadMarks();
            } else {
                pos += 2;
                GetEventModeLinks()->StartEffectFor(1, g_curWindow);
            }
            g_frameGate = 0;
            return true;
        case 'i': case 'I':
            MoveToPage(pos + 2);
            pos += 2;
            pos += std::strlen(pos);
            s_pLinks->SaveReadMarks();
            g_windowRedrawPending = 1;
            g_pending = PND_NONE;
            RemoveTextEffect();
            EndFlush();
            g_frameGate = 0;
            return true;
        default:
            if (letter >= '0' && letter <= '9') {
                TypeCharacter(w, pos, 2, dirty, false);
                pos += 2;
            } else {
                ++pos;
            }
            return false;
        }
    }
    size_t bytes = CharBytes(pos);
    TypeCharacter(w, pos, bytes, dirty, true);
    pos += bytes;
    return false;
}

bool PaceAllows()
{
    if (g_advanceMode != ADV_NORMAL)
        return true;
    DWORD now = s_pLinks->Now();
    DWORD gap = 0;
    switch (g_settings.textSpeed) {
    case 0: gap = 90; break;
    case 1: gap = 45; break;
    case 2: gap = 16; break;
    case 3: g_advanceMode = ADV_FLUSH; break;
    default: break;
    }
    if (gap && now - g_lastCharTime < gap)
        return false;
    g_lastCharTime = now;
    return true;
}

// Set while a choice's text is laid out.
bool s_bChoiceText = false;

// The backlog and the choices are never read text; a page redrawn while a choice waits is the
// page as it was typed.
bool IsPlainColourText()
{
    return g_pending == PND_BACKLOG || s_bChoiceText;
}

} // namespace

DWORD CPrinterLinks::Now()
{
    return AppTime();
}

void CPrinterLinks::DrawText(int x, int y, const char* text, int bytes, COLORREF colour)
{
    if (!g_pVsDisplay)
        return;
    VsSetTextColor(g_pVsDisplay, colour);
    VsTextOut(g_pVsDisplay, text, bytes, x, y, g_settings.textAntialias);
}

void CPrinterLinks::DrawWindow(MessageWindow* win, int source, int present)
{
    DrawMessageWindow(win, source, present);
}

void CPrinterLinks::PlayVoice(const char* path)
{
    PlaySoundByKind(path, "cv", 1, 0, 0);
}

void CPrinterLinks::PostMenuCommand(int id, LPARAM lParam)
{
    if (HWND main = GetMainHwnd())
        PostMessageA(main, WM_COMMAND, static_cast<WPARAM>(id), lParam);
}

bool CPrinterLinks::LineRead()
{
    return CurrentLineReadMark() > g_rootContext.line;
}

void CPrinterLinks::MarkLineRead()
{
    MarkCurrentLineRead();
}

void CPrinterLinks::SaveReadMarks()
{
    ::SaveReadMarks();
}

void CPrinterLinks::EnableSaveLoadMenus()
{
    EnableSaveMenu();
    EnableLoadMenu();
}

void CPrinterLinks::DisableSaveLoadMenus()
{
    DisableSaveMenu();
    DisableLoadMenu();
}

bool CPrinterLinks::ReadColouring()
{
    CKVT* core = GetCore();
    return !core || core->m_bReadTextColour != 0;
}

void CPrinterLinks::ShowMessage(const char* text, const char* caption)
{
    ShowScriptMessage(text, caption);
}

void CPrinterLinks::DrawNameBox(MessageWindow* win)
{
    ::DrawNameBox(win, 1);
}

int CPrinterLinks::NameBoxWidth()
{
    return GetNameWindowWidth();
}

int CPrinterLinks::NameBoxHeight()
{
    return GetNameWindowHeight();
}

CPrinterLinks* SetPrinterLinks(CPrinterLinks* links)
{
    CPrinterLinks* previous = s_pLinks;
    s_pLinks = links ? links : &s_builtIn;
    return previous;
}

CPrinterLinks* GetPrinterLinks()
{
    return s_pLinks;
}

int CharAdvance(const MessageWindow* win)
{
    return win->charSpacing + g_charWidth;
}

int LineAdvance(const MessageWindow* win)
{
    return win->lineSpacing + g_settings.fontSize;
}

void InTextNewLine(MessageWindow* win)
{
    win->cursorX = win->originX;
    win->column = 0;
    win->cursorY = static_cast<short>(win->cursorY + LineAdvance(win));
    ++win->line;
    if (win->line > win->lines - 1) {
        win->cursorY = win->originY;
        win->line = 0;
    }
}

// Its capital letter tells a redraw of the page where the next message began, whose line count
// starts afresh as it did while typing (the loader joins a message's lines with the lower-case
// one).
const char kMessageEnd[3] = "\\N";

void EndOfMessageNewLine(MessageWindow* win)
{
    win->cursorX = win->originX;
    win->column = 0;
    if (win->line < win->lines) {
        ++win->line;
        win->cursorY = static_cast<short>(win->cursorY + LineAdvance(win));
    } else {
        win->cursorY = win->originY;
        win->line = 0;
    }
}

RECT WindowArea(const MessageWindow* win)
{
    RECT r;
    r.left = win->x;
    r.top = win->y;
    if (win->frame.width != 0 && win->frame.height != 0) {
        r.right = win->frame.width;
        r.bottom = win->frame.height;
    } else {
        r.right = win->width;
        r.bottom = win->height;
    }
    return r;
}

void AppendPageText(const char* text, size_t len)
{
    if (!g_pageText)
        return;
    AppendText(g_pageText, kMsgBufferSize, text, len);
}

void PrintMessage()
{
    MessageWindow* w = CurrentMessageWindow();
    if (!w || !g_msgBuffer) {
        if (g_pending == PND_PRINT)
            g_pending = PND_NONE;
        RemoveTextEffect();
        g_frameGate = 0;
        return;
    }
    if (w->state != WND_SHOWN) {
        w->state = WND_SHOWN;
        s_pLinks->DrawWindow(w, 1, 1);
    }
    if (!PaceAllows())
        return;
    CDirtyRect dirty;
    dirty.Reset();
    RECT area = WindowArea(w);
    dirty.Add(area.left, area.top, area.left, area.top, area.right, area.bottom);
    if (g_pending == PND_PPROMPT) {
        dirty.Flush();
        return;
    }
    // Each pass of the loop moves the read position on, so it ends within the buffer.
    for (size_t guard = 0; guard <= kMsgBufferSize; ++guard) {
        if (TypeStep(w, &dirty))
            break;
        if (g_pending == PND_PPROMPT)
            break;
        if (g_advanceMode == ADV_FLUSH)
            continue;
        if (g_advanceMode == ADV_NORMAL || g_advanceMode == ADV_NOSKIP)
            break;
        if (g_settings.skipReadOnly && !s_pLinks->LineRead()) {
            if (g_advanceMode == ADV_SKIP_CHOICE) {
                // Each call that finds the line unread asks again until the command is handled;
                // every request only ends skipping.
                s_pLinks->PostMenuCommand(MENU_SKIP_TO_CHOICE, SKIP_STOP_REQUEST);
            } else {
                g_advanceMode = ADV_NORMAL;
            }
            break;
        }
    }
    dirty.Flush();
}

void DrawCharAt(int x, int y, const char* text)
{
    int bytes = static_cast<int>(CharBytes(text));
    if (bytes == 0)
        return;
    if (IsEscapeChar(text[0]) && text[1] >= '0' && text[1] <= '9')
        bytes = 2;
    int offset = ShadowOffset();
    if (offset != 0)
        s_pLinks->DrawText(x + offset, y + offset, text, bytes, g_textShadow & 0xFFFFFF);
    COLORREF colour = g_textColor;
    if (!IsPlainColourText() && s_pLinks->ReadColouring() && s_pLinks->LineRead())
        colour = READ_TEXT_COLOR;
    s_pLinks->DrawText(x, y, text, bytes, colour);
}

void DrawCharAtCursor(MessageWindow* win, const char* text)
{
    DrawCharAt(win->x + win->cursorX, win->y + win->cursorY, text);
}

namespace {

// What the line-break rule sees after a character that ends at next: the text's own bytes, and
// where the text is cut inside a message (rest not null), the message's untyped rest behind
// them, as the typewriter saw it.
const char* LookAhead(const char* next, const char* rest, char (&joined)[8])
{
    size_t own = strnlen(next, 4);
    if (!rest || own >= 4)
        return next;
    size_t more = strnlen(rest, 4);
    std::memcpy(joined, next, own);
    std::memcpy(joined + own, rest, more);
    joined[own + more] = '\0';
    return joined;
}

// LayoutText, of the text up to end (null: up to its NUL). rest null: the text ends with a
// finished message, and a new line that ends it takes the rule of a message's end, as the
// typewriter took it. Otherwise the text is cut inside a message and rest is what of it is
// still to be typed. page: the text is page text, whose messages each count their lines from
// their own first, as they were typed.
void LayOut(MessageWindow* win, const char* text, CDirtyRect* dirty, const char* rest,
            const char* end = nullptr, bool page = false)
{
    if (!win || !text)
        return;
    bool endsMessage = rest == nullptr;
    char joined[8];
    const char* p = text;
    while (*p && (!end || p < end)) {
        if (IsEscapeChar(*p) && p[1] != '\0') {
            char letter = p[1];
            if (letter == 'n' || letter == 'N') {
                if (endsMessage && (p[2] == '\0' || p + 2 == end)) {
                    EndOfMessageNewLine(win);
                } else if (page && letter == kMessageEnd[1]) {
                    EndOfMessageNewLine(win);
                    // The next message counts its lines afresh; an empty line after it took
                    // its new line from the count this one left, as typing did.
                    if (!(IsEscapeChar(p[2]) && p[3] == kMessageEnd[1]))
                        win->line = 0;
                } else {
                    InTextNewLine(win);
                }
                p += 2;
                continue;
            }
            if (letter == 'c' || letter == 'C') {
                char name[kLineVoiceSize];
                p = ReadVoiceName(p + 2, name);
                continue;
            }
            if (letter == 'f' || letter == 'F' || letter == 'i' || letter == 'I') {
                p += 2;
                continue;
            }
            if (letter >= '0' && letter <= '9') {
                TypeCharacter(win, p, 2, dirty, false, LookAhead(p + 2, rest, joined));
                p += 2;
                continue;
            }
            ++p; // the letter on is drawn as text
            continue;
        }
        size_t bytes = CharBytes(p);
        TypeCharacter(win, p, bytes, dirty, false, LookAhead(p + bytes, rest, joined));
        p += bytes;
    }
}

// The name of the speaker part at p ("[" name "]"), a character at a time up to "]" (a
// double-byte character may end in that byte), never past the end of the text or the name.
// Returns the text after the part.
const char* ReadSpeakerPart(const char* p, char (&name)[kSpeakerSize])
{
    size_t n = 0;
    ++p;
    while (p[0] && p[0] != ']') {
        size_t step = CharBytes(p);
        for (size_t i = 0; i < step; ++i)
            if (n + 1 < sizeof(name))
                name[n++] = p[i];
        p += step;
    }
    name[n] = '\0';
    return p[0] == ']' ? p + 1 : p;
}

// The next speaker part of a page from p on: a "[" that begins a message, right behind the new
// line, page wait or redraw escape that ended the message before it; null when there is none.
// Elsewhere a "[" is text, as the typewriter draws it.
const char* NextSpeakerPart(const char* p)
{
    bool ended = false;
    while (*p) {
        if (*p == '[' && ended)
            return p;
        ended = false;
        if (IsEscapeChar(*p) && p[1] != '\0') {
            char letter = p[1];
            if (letter == 'n' || letter == 'N' || letter == 'i' || letter == 'I' ||
                letter == 'f' || letter == 'F') {
                ended = true;
                p += 2;
            } else if (letter == 'c' || letter == 'C') {
                char name[kLineVoiceSize];
                p = ReadVoiceName(p + 2, name);
            } else {
                p += letter >= '0' && letter <= '9' ? 2 : 1;
            }
            continue;
        }
        p += CharBytes(p);
    }
    return nullptr;
}

// LayoutPage, with the name style of DrawSpeakerLine. afterText: the text follows other text
// (its first speaker is a later one); page: as LayOut's.
void LayOutPage(MessageWindow* win, const char* text, const char* rest, CDirtyRect* dirty,
                bool afterText, int nameStyle, bool page)
{
    if (!win || !text)
        return;
    const char* p = text;
    while (true) {
        if (p[0] == '[') {
            char name[kSpeakerSize];
            p = ReadSpeakerPart(p, name);
            DrawSpeakerLine(win, name, dirty, afterText, nameStyle);
        }
        const char* next = NextSpeakerPart(p);
        if (!next) {
            LayOut(win, p, dirty, rest, nullptr, page);
            return;
        }
        // What stands before a later speaker ends with a finished message.
        LayOut(win, p, dirty, nullptr, next, page);
        p = next;
        afterText = true;
    }
}

} // namespace

void LayoutText(MessageWindow* win, const char* text, CDirtyRect* dirty)
{
    LayOut(win, text, dirty, "");
}

void LayoutChoiceText(MessageWindow* win, const char* text)
{
    s_bChoiceText = true;
    LayOut(win, text, nullptr, "");
    s_bChoiceText = false;
}

void DrawSpeakerName(MessageWindow* win, const char* name, CDirtyRect* dirty, int resetLine,
                     int nameWindow)
{
    if (!win || !name)
        return;
    win->cursorX = win->originX;
    win->column = 0;
    win->line = 0;
    if (resetLine)
        win->cursorY = win->originY;
    if (win->state != WND_SHOWN) {
        win->state = WND_SHOWN;
        s_pLinks->DrawWindow(win, 1, 1);
    }
    CDirtyRect own;
    own.Reset();
    CDirtyRect* target = dirty ? dirty : &own;
    if (nameWindow) {
        int boxW = s_pLinks->NameBoxWidth();
        int boxH = s_pLinks->NameBoxHeight();
        int chars = 0;
        for (const char* p = name; *p; p += CharBytes(p))
            ++chars;
        int advance = CharAdvance(win);
        int x = win->x + boxW / 2 - (advance * chars) / 2;
        int y = win->y + boxH / 2 - (ShadowOffset() + g_settings.fontSize) / 2 + 3;
        for (const char* p = name; *p; p += CharBytes(p)) {
            DrawCharAt(x, y, p);
            x += advance;
        }
        win->cursorY = static_cast<short>(win->cursorY - LineAdvance(win));
        --win->line;
        target->Add(win->x, win->y, win->x, win->y, boxW, boxH);
    } else {
        int firstY = win->cursorY;
        LayoutText(win, "【", nullptr);
        for (const char* p = name; *p; p += CharBytes(p)) {
            DrawCharAtCursor(win, p);
            win->cursorX = static_cast<short>(win->cursorX + CharAdvance(win));
            ++win->column;
            if (win->charsPerLine > 0 && win->column >= win->charsPerLine)
                InTextNewLine(win);
        }
        LayoutText(win, "】", nullptr);
        // The line the name began on, which is not the first one for a later speaker, and the
        // one it ended on.
        int left = win->x + win->originX;
        int width = win->charsPerLine * CharAdvance(win);
        for (int lineY : {firstY, static_cast<int>(win->cursorY)}) {
            int top = win->y + lineY;
            target->Add(left, top, left, top, width, LineAdvance(win));
        }
    }
    if (!dirty)
        own.Flush();
}

void DrawSpeakerLine(MessageWindow* win, const char* name, CDirtyRect* dirty, bool afterText,
                     int nameStyle)
{
    if (!win || !name)
        return;
    int nameWindow = nameStyle == NAME_BY_FRAME ? (win->frame.pixels ? 1 : 0) : nameStyle;
    if (afterText) {
        // Below the text before it, never over it; in the name window in place of the name
        // that stood there.
        if (win->column != 0 || win->cursorX != win->originX)
            InTextNewLine(win);
        if (nameWindow)
            s_pLinks->DrawNameBox(win);
    }
    DrawSpeakerName(win, name, dirty, afterText ? 0 : 1, nameWindow);
    // The name window leaves the cursor a line up and the counter at -1, the inline name leaves
    // it behind 】: the text starts on the next line either way, at its first column.
    win->cursorX = win->originX;
    win->cursorY = static_cast<short>(win->cursorY + LineAdvance(win));
    win->column = 0;
    win->line = 0;
}

void LayoutPage(MessageWindow* win, const char* text, const char* rest)
{
    LayOutPage(win, text, rest, nullptr, false, NAME_BY_FRAME, true);
}

void LayoutEntryText(MessageWindow* win, const char* text, CDirtyRect* dirty)
{
    LayOutPage(win, text, "", dirty, true, 0, false);
}

namespace {
// The printer's links with every drawing left out: a layout through them only moves the cursor.
class CMeasuringLinks : public CPrinterLinks {
public:
    explicit CMeasuringLinks(CPrinterLinks* links) : m_pLinks(links) {}
    DWORD Now() override { return m_pLinks->Now(); }
    void DrawText(int, int, const char*, int, COLORREF) override {}
    void DrawWindow(MessageWindow*, int, int) override {}
    void PlayVoice(const char*) override {}
    void PostMenuCommand(int, LPARAM) override {}
    bool LineRead() override { return m_pLinks->LineRead(); }
    void MarkLineRead() override {}
    void SaveReadMarks() override {}
    void EnableSaveLoadMenus() override {}
    void DisableSaveLoadMenus() override {}
    bool ReadColouring() override { return m_pLinks->ReadColouring(); }
    void ShowMessage(const char*, const char*) override {}
    void DrawNameBox(MessageWindow*) override {}
    int NameBoxWidth() override { return m_pLinks->NameBoxWidth(); }
    int NameBoxHeight() override { return m_pLinks->NameBoxHeight(); }

private:
    CPrinterLinks* m_pLinks;
};
} // namespace

void PlaceCursorAfterPage(MessageWindow* win)
{
    if (!win)
        return;
    CursorToOrigin(win);
    CMeasuringLinks measuring(s_pLinks);
    CPrinterLinks* previous = s_pLinks;
    s_pLinks = &measuring;
    LayoutPage(win, g_pageText ? g_pageText : "", nullptr);
    s_pLinks = previous;
}

void RedrawMessageWindow(int screen, int present, const char* text, const char* rest)
{
    MessageWindow* w = CurrentMessageWindow();
    if (!w)
        return;
    if (text)
        RestoreWindowText(screen, 0, text, rest);
    else
        RestoreWindowText(screen, 0, g_pageText ? g_pageText : "");
    if (present == 1) {
        RECT area = WindowArea(w);
        PresentRect(area.left, area.top, area.left, area.top, area.right, area.bottom, NULL);
    }
}

// What the effect engine asks of the printer.

void CEffectLinks::LayoutPage(MessageWindow* win, const char* text, const char* rest)
{
    ::LayoutPage(win, text, rest);
}

void CEffectLinks::LayOutChoices(int)
{
    LayoutChoices(CurrentMessageWindow());
}

void CEffectLinks::SetWindowRedrawPending(int pending)
{
    g_windowRedrawPending = pending;
}

void CEffectLinks::RedrawBacklogPage()
{
    DrawBacklogPage(1);
}

void ExpandMessageText(const char* source)
{
    if (!g_msgBuffer)
        return;
    char* pos = ReadPos();
    size_t room = static_cast<size_t>(g_msgBuffer + kMsgBufferSize - pos);
    CopyMessageLine(source, pos, room, 0, g_speaker, 0);
    g_rootContext.msgPos = g_msgBuffer;
}
