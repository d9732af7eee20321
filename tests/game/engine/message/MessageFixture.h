/*
 * Lets message, backlog and event code run in tests without a real window, clock or sound.
 * CMessageFixture puts CCellSink and CSlotLinks in place of the engine's links, builds small
 * windows with fixed measures and restores the former links and settings when it goes. A test
 * either fills the message buffer with Message or loads script lines with Lines and steps the
 * interpreter, then calls TypeAll and reads what the sink recorded. The state underneath is
 * global, so two fixtures must not overlap.
 */
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "game/core/Settings.h"
#include "game/engine/message/Backlog.h"
#include "game/engine/message/Choices.h"
#include "game/engine/events/EventInput.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/message/MessagePrinter.h"
#include "game/engine/ScriptStorage.h"
#include "game/engine/script/CommandHooks.h"
#include "game/engine/script/CommandValues.h"
#include "game/engine/script/ScriptHooks.h"
#include "game/engine/script/ScriptTestState.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowPart.h"
#include "game/graphics/WindowRecords.h"
#include "game/screens/ReadMarks.h"

// A cell sink: every character the printer draws, with its place and colour, on a fake clock.
class CCellSink : public CPrinterLinks {
public:
    struct Cell {
        int x, y;
        std::string text;
        COLORREF colour;
    };
    // Stands still unless a test or TypeAll moves it.
    DWORD now = 1000;
    bool lineRead = false;
    std::vector<Cell> cells;
    std::vector<std::string> voices;
    std::vector<int> commands;
    std::vector<LPARAM> commandParams;
    std::vector<std::string> boxes;
    int windowDraws = 0;
    int nameBoxes = 0; // the name window's area drawn again

    DWORD Now() override { return now; }
    void DrawText(int x, int y, const char* text, int bytes, COLORREF colour) override
    {
        cells.push_back({x, y, std::string(text, bytes), colour});
    }
    void DrawWindow(MessageWindow*, int, int) override { ++windowDraws; }
    void DrawNameBox(MessageWindow*) override { ++nameBoxes; }
    void PlayVoice(const char* path) override { voices.push_back(path); }
    // Both lists grow together, so the same index in each belongs to one command.
    void PostMenuCommand(int id, LPARAM lParam) override
    {
        commands.push_back(id);
        commandParams.push_back(lParam);
    }
    bool LineRead() override { return lineRead; }
    void MarkLineRead() override {}
    void SaveReadMarks() override {}
    void EnableSaveLoadMenus() override {}
    void DisableSaveLoadMenus() override {}
    bool ReadColouring() override { return true; }
    void ShowMessage(const char* text, const char*) override { boxes.push_back(text); }
    int NameBoxWidth() override { return 248; }
    int NameBoxHeight() override { return 36; }

    // Joins the cells in the order they were drawn, whatever their place. Text drawn twice appears
    // twice unless cells is cleared in between.
    std::string Typed() const
    {
        std::string s;
        for (const Cell& c : cells)
            s += c.text;
        return s;
    }
};

// The effect slot 0 and the cursor of the event mode, with a clock that pumps move on.
class CSlotLinks : public CEventModeLinks {
public:
    // Zero means an empty slot, which EffectType reports as -1; the other slots are reported empty
    // too.
    int slot0 = 0;
    int slot0Window = -1;
    int cursorX = 0, cursorY = 0;
    DWORD now = 5000;
    int EffectType(int slot) override { return slot == 0 && slot0 ? slot0 : -1; }
    void StartEffect(int type) override { StartEffectFor(type, 0); }
    void StartEffectFor(int type, int p1) override
    {
        slot0 = type;
        slot0Window = p1;
    }
    void RemoveEffect(int slot) override
    {
        if (slot == 0)
            slot0 = 0;
    }
    void ClearEffects() override { slot0 = 0; }
    DWORD Now() override { return now; }
    // Each pump adds one millisecond, so a loop waiting on Now can end: from 5000 to 5050 takes 50
    // pumps.
    bool Pump() override
    {
        ++now;
        return true;
    }
    void Cursor(int* x, int* y) override
    {
        *x = cursorX;
        *y = cursorY;
    }
    // The cursor goes where the input handlers move it.
    void MoveCursor(int x, int y) override
    {
        cursorX = x;
        cursorY = y;
        ++cursorMoves;
    }
    int cursorMoves = 0;
};

// One message window of 10 characters by 3 lines at (100, 400), the backlog window, the buffers,
// and 20-pixel characters and lines.
class CMessageFixture {
public:
    CScriptState script;
    CCellSink sink;
    CSlotLinks slots;
    MessageWindow* win = nullptr;

    // The setters hand back the former links, and g_settings is copied whole before single fields
    // are changed, so the destructor can restore both.
    CMessageFixture()
    {
        m_pPrinter = SetPrinterLinks(&sink);
        m_pEvents = SetEventModeLinks(&slots);
        m_presenter = CDirtyRect::SetPresenter(&NoPresent);
        m_settings = g_settings;
        m_charWidth = g_charWidth;
        g_settings.fontSize = 20;
        g_settings.textSpeed = 1;
        g_settings.skipReadOnly = 0;
        g_settings.msPerChar = 0;
        g_settings.extraSeconds = 0;
        g_settings.minSeconds = 0;
        g_charWidth = 20;
        MakeWindows(1);
        win = WindowAt(0);
        win->x = 100;
        win->y = 400;
        win->width = 300;
        win->height = 100;
        win->charsPerLine = 10;
        win->lines = 3;
        win->originX = 10;
        win->originY = 5;
        win->cursorX = 10;
        win->cursorY = 5;
        win->state = WND_SHOWN;
        g_curWindow = 0;
        MakeBacklogRecords();
        // Ten characters of 20 pixels make a text area 200 wide, from x 30 to 230. Lines are 20
        // apart from y 24, so the fourth begins at 84.
        g_pBacklogWindow->charsPerLine = 10;
        g_pBacklogWindow->lines = 5;
        g_pBacklogWindow->lineSpacing = 0;
        g_pBacklogWindow->originX = 30;
        g_pBacklogWindow->originY = 24;
        ResetState();
        NodeAppend(&g_scriptVars, "reg", SIGIL_INT, nullptr);
    }

    // The order matters: ClearBacklog also resets the message window's cursor, so it runs while
    // the windows still exist. The links go back last, and the sink and slots are still alive then
    // because members are destroyed after this body.
    ~CMessageFixture()
    {
        ClearBacklog();
        FreeBacklogRecords();
        FreeWindows();
        g_curWindow = -1;
        ResetState();
        g_settings = m_settings;
        g_charWidth = m_charWidth;
        CDirtyRect::SetPresenter(m_presenter);
        SetEventModeLinks(m_pEvents);
        SetPrinterLinks(m_pPrinter);
    }

    // Runs at both ends of the fixture, so a test neither inherits waits, modes or choices nor
    // leaves them behind. The backlog's entries are not touched here; ClearBacklog frees those.
    static void ResetState()
    {
        g_pending = PND_NONE;
        g_pendingSaved = PND_NONE;
        g_advanceMode = ADV_NORMAL;
        g_quoteDepth = 0;
        g_speaker[0] = '\0';
        g_lineVoice[0] = '\0';
        g_windowRedrawPending = 0;
        g_lastCharTime = 0;
        g_textColor = 0;
        g_textShadow = 0;
        g_textMode = 0;
        g_choiceCount = 0;
        g_choiceHover = -1;
        g_choiceGreyStyle = 1;
        g_backlogCursor = nullptr;
        g_frameGate = 0;
    }

    // Puts text in the message buffer as the interpreter leaves it and starts typing.
    void Message(const std::string& text)
    {
        // The extra byte copies the terminating zero. The length is not checked, so the text has
        // to fit g_msgBuffer.
        std::memcpy(g_msgBuffer, text.c_str(), text.size() + 1);
        g_rootContext.msgPos = g_msgBuffer;
        g_rootContext.msgStart = g_msgBuffer;
        // TypeAll goes on only while slot 0 holds the text effect and g_pending is PND_PRINT, so
        // both are set.
        slots.slot0 = TEXT_EFFECT_TYPE;
        g_pending = PND_PRINT;
    }

    // Types until the printer stops: a wait, the end, or limit calls.
    int TypeAll(int limit = 10000)
    {
        int calls = 0;
        while (g_pending == PND_PRINT && slots.slot0 == TEXT_EFFECT_TYPE && calls < limit) {
            // The clock moves before the call, so the first three calls from 1000 see 1100, 1200
            // and 1300. A result equal to limit usually means that the printer had not stopped by
            // itself.
            sink.now += 100;
            PrintMessage();
            ++calls;
        }
        return calls;
    }

    // Runs the script lines as the interpreter would, one statement per step.
    void Lines(const std::vector<std::string>& lines)
    {
        // Replaces earlier lines rather than adding to them. Nodes are named from 1, so two lines
        // become "1" and "2".
        NodeFreeList(&g_scriptLines);
        int n = 1;
        for (const std::string& l : lines) {
            char name[16];
            std::snprintf(name, sizeof(name), "%d", n++);
            NodeAppend(&g_scriptLines, name, SIGIL_STRING, l.c_str());
        }
        // The old position may point at a node just freed; null and 0 make the next ScriptStep
        // begin with the first line.
        g_rootContext.current = nullptr;
        g_rootContext.line = 0;
    }

    static int Reg() { return CScriptState::IntOf("reg"); }

private:
    static int NoPresent(int, int, int, int, int, int, HDC) { return 1; }
    CPrinterLinks* m_pPrinter;
    CEventModeLinks* m_pEvents;
    CDirtyRect::Presenter m_presenter;
    SystemSettings m_settings;
    int m_charWidth;
};

// The display and scene screens for drawing tests.
class CScreens {
public:
    CScreens()
    {
        // Set before the screens are created, since DisplayAt reads each pixel as 32 bits.
        VsSetDepth(32);
        g_pVsDisplay = VsCreate(800, 600);
        g_pVsScene = VsCreate(800, 600);
        g_pDisplayBits = VsGetBits(g_pVsDisplay);
        g_pSceneBits = VsGetBits(g_pVsScene);
    }
    ~CScreens()
    {
        VsRelease(g_pVsDisplay);
        VsRelease(g_pVsScene);
        // The pointers are cleared so that later tests don't draw into released screens.
        g_pVsDisplay = g_pVsScene = nullptr;
        g_pDisplayBits = g_pSceneBits = nullptr;
    }
    // A display pixel as 0xRRGGBB.
    static DWORD DisplayAt(int x, int y)
    {
        // Rows are 800 pixels long: (5, 2) is element 1605. The mask drops the top byte.
        // Coordinates are not checked, and a CScreens must be alive.
        return reinterpret_cast<const DWORD*>(g_pDisplayBits)[static_cast<size_t>(y) * 800 + x] &
               0xFFFFFF;
    }
};
