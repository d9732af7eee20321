/*
 * Turns the running game into a SaveGameState and back. Saving collects the globals, builds an
 * image from them and writes it to the slot's file. Loading reads and parses the file and checks
 * that it fits the running game before RestoreState overwrites the globals, since nothing is put
 * back after that. RestoreState depends on its order: running things stop, data is replaced, the
 * script is loaded, the message and backlog are rebuilt, the scene is composed, and a redraw
 * effect leads to the saved pending state. Backlog, choices and message expansion are reached
 * through a link object that can be exchanged.
 */
#include "game/engine/saves/SavedGame.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "framework/AppServices.h"
#include "framework/MessageBox.h"
#include "framework/Sjis.h"
#include "game/core/SaveFile.h"
#include "game/core/Settings.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/message/Backlog.h"
#include "game/engine/message/Choices.h"
#include "game/engine/saves/CurrentReadMark.h"
#include "game/engine/effects/Effects.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/KVT.h"
#include "game/engine/message/MessagePrinter.h"
#include "game/engine/saves/SaveMenu.h"
#include "game/engine/script/CommandHooks.h"
#include "game/engine/script/Commands.h"
#include "game/engine/script/CommandsSystem.h"
#include "game/engine/script/ScriptContext.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/engine/script/ScriptLoader.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/Scene.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/WindowRecords.h"
#include "game/screens/GlobalVars.h"
#include "game/screens/MainMenu.h"
#include "game/screens/ReadMarks.h"
#include "game/sound/Avi.h"
#include "game/sound/SoundByKind.h"

namespace {
CSavedGameLinks s_builtInLinks;
// Points at the built-in links or at the object given to SetSavedGameLinks and is not null, so
// calls through it need no test.
CSavedGameLinks* s_pLinks = &s_builtInLinks;

// Channels 0 to 18 are stopped before a load.
const int kSoundChannelCount = 19;

// Copies up to the NUL or, when there is none within size bytes, exactly size bytes, so a full
// fixed-size field is not read past its end. Null gives an empty string.
std::string BoundedText(const char* text, size_t size)
{
    if (!text)
        return std::string();
    const void* nul = std::memchr(text, 0, size);
    return std::string(text, nul ? static_cast<const char*>(nul) - text : size);
}

// For a float node this returns the four raw bytes and not a converted number: 1.0f comes back as
// 0x3F800000. A null node, a node without a value or one of another type gives 0, which lets
// callers pass the end of a short list.
int NodeInt(const ScriptNode* node)
{
    int v = 0;
    if (node && node->value && (node->sigil == SIGIL_INT || node->sigil == SIGIL_FLOAT))
        std::memcpy(&v, node->value, 4);
    return v;
}

// Widens the type byte with its sign, so 0x81 becomes 0xFFFFFF81. AppendValue keeps just the low
// byte, which gives the original type back after a load.
unsigned TypeOf(unsigned char sigil)
{
    return static_cast<unsigned>(static_cast<int>(static_cast<signed char>(sigil)));
}

// Copies a script node with its name and type. A list's value pointer is the head of its own node
// chain, so each element is converted by the same function and lists may be nested to any depth.
SavedValue ValueOf(const ScriptNode* node)
{
    SavedValue v = SavedValue();
    v.name = node->name;
    v.type = TypeOf(node->sigil);
    if (node->sigil == SIGIL_INT)
        v.intValue = NodeInt(node);
    else if (node->sigil == SIGIL_FLOAT && node->value)
        std::memcpy(&v.floatValue, node->value, 4);
    else if (node->sigil == SIGIL_STRING)
        v.text = NodeText(node);
    else if (node->sigil == SIGIL_LIST)
        for (const ScriptNode* e = static_cast<const ScriptNode*>(node->value); e; e = e->next)
            v.elements.push_back(ValueOf(e));
    return v;
}

void CollectValues(const ScriptNode* head, std::vector<SavedValue>* out)
{
    for (const ScriptNode* n = head; n; n = n->next)
        out->push_back(ValueOf(n));
}

// The reverse of ValueOf: appends one value and, for a list, its elements. False as soon as a node
// cannot be made, which also ends the filling of the lists around it.
bool AppendValue(CNodeAppender* list, const SavedValue& v)
{
    unsigned char sigil = static_cast<unsigned char>(v.type);
    ScriptNode* node = nullptr;
    if (sigil == SIGIL_INT)
        node = list->Append(v.name.c_str(), sigil, &v.intValue);
    else if (sigil == SIGIL_FLOAT)
        node = list->Append(v.name.c_str(), sigil, &v.floatValue);
    else if (sigil == SIGIL_STRING)
        node = list->Append(v.name.c_str(), sigil, v.text.c_str());
    else
        node = list->Append(v.name.c_str(), sigil, nullptr);
    if (!node)
        return false;
    if (sigil == SIGIL_LIST) {
        // The node's own value field serves as the head pointer of the inner list, so the elements
        // hang below the node without a separate step to attach them.
        CNodeAppender elements(reinterpret_cast<ScriptNode**>(&node->value));
        for (const SavedValue& e : v.elements)
            if (!AppendValue(&elements, e))
                return false;
    }
    return true;
}

void RebuildValues(ScriptNode** head, const std::vector<SavedValue>& values)
{
    // The old list goes first, so variables of the game before the load do not mix with the saved
    // ones. A value that cannot be appended does not keep the following ones from being tried.
    NodeFreeList(head);
    CNodeAppender list(head);
    for (const SavedValue& v : values)
        AppendValue(&list, v);
}

// The follows flag comes from the caller because the window record, not the graphic, holds it, and
// holds it for the page icon alone.
SavedIcon IconOf(const Graphic& g, int follows)
{
    SavedIcon icon = SavedIcon();
    icon.present = g.name[0] != '\0';
    icon.name = BoundedText(g.name, GRAPHIC_NAME_SIZE);
    icon.x = g.x;
    icon.y = g.y;
    icon.stripsMinus1 = g.stripsMinus1;
    icon.follows = follows;
    return icon;
}

void CopyName(char* dst, size_t size, const std::string& name) { SjisCopy(dst, size, name.c_str()); }

// A picture of the save loaded by name, or its name cleared.
void LoadNamed(Graphic* g, const std::string& name, int mode, int applyFilter)
{
    // An empty name does not reach the loader; clearing the graphic's name marks it as having no
    // picture, which is what IconOf and the button loop of RestoreState test.
    if (name.empty())
        g->name[0] = '\0';
    else
        LoadGraphic(g, name.c_str(), mode, g_pGrpArchive, applyFilter);
}

// Fits the saved strip count to the height of the picture, so it has to be called after the
// picture is loaded.
signed char Strips(int stripsMinus1, const Graphic& g)
{
    return static_cast<signed char>(UsableStripsMinus1(stripsMinus1, g.height));
}

// Puts a saved window into a running record. The saved numbers are wider than the record's fields
// and are narrowed here; state and text cursor are not among them.
void ApplyWindow(MessageWindow* w, const SavedWindow& s)
{
    std::memcpy(w->tintColor, s.tintColor, 4);
    w->x = static_cast<short>(s.x);
    w->y = static_cast<short>(s.y);
    w->width = static_cast<short>(s.width);
    w->height = static_cast<short>(s.height);
    w->tintPercent = static_cast<signed char>(s.tintPercent);
    w->plateX = static_cast<short>(s.plateX);
    w->plateY = static_cast<short>(s.plateY);
    w->plateWidth = static_cast<short>(s.plateWidth);
    w->plateHeight = static_cast<short>(s.plateHeight);
    std::memcpy(w->plateColor, s.plateColor, 4);
    // The opacity follows the player's present filter setting and not the one stored in the save.
    // It is held to 0 to 100: a level of 120 gives 100, one of -5 gives 0.
    int level = g_settings.filterLevel;
    w->plateOpacity = static_cast<BYTE>(level < 0 ? 0 : level > 100 ? 100 : level);
    w->originX = static_cast<short>(s.originX);
    w->originY = static_cast<short>(s.originY);
    w->lineSpacing = static_cast<signed char>(s.lineSpacing);
    w->charSpacing = static_cast<signed char>(s.charSpacing);
    w->lines = static_cast<signed char>(s.lines);
    w->charsPerLine = static_cast<signed char>(s.charsPerLine);
    // A frame missing from the save is freed, because the window would otherwise keep the one it
    // had before the load. The two icons below are replaced only when the save has them.
    if (s.frame.present) {
        LoadNamed(&w->frame, s.frame.name, 0, 0);
        w->frame.x = static_cast<short>(s.frame.x);
        w->frame.y = static_cast<short>(s.frame.y);
        w->frame.stripsMinus1 = 0;
        w->frame.frame = 0;
    } else {
        FreeGraphic(&w->frame);
    }
    if (s.pageIcon.present) {
        LoadNamed(&w->pageIcon, s.pageIcon.name, 0, 0);
        w->pageIcon.x = static_cast<short>(s.pageIcon.x);
        w->pageIcon.y = static_cast<short>(s.pageIcon.y);
        w->pageIcon.stripsMinus1 = Strips(s.pageIcon.stripsMinus1, w->pageIcon);
        w->pageIconFollows = s.pageIcon.follows;
        w->pageIcon.frame = 0;
    }
    if (s.clickIcon.present) {
        LoadNamed(&w->clickIcon, s.clickIcon.name, 0, 0);
        w->clickIcon.x = static_cast<short>(s.clickIcon.x);
        w->clickIcon.y = static_cast<short>(s.clickIcon.y);
        w->clickIcon.stripsMinus1 = Strips(s.clickIcon.stripsMinus1, w->clickIcon);
        w->clickIcon.frame = 0;
    }
    // Without saved buttons the window keeps the ones it has; with them the old chain is freed
    // before the new one is built.
    if (s.hasButtons) {
        FreeWindowButtons(w);
        // link points at the pointer to fill next: first the window's buttons field, then the next
        // field of the button just added. So the saved order is kept without walking the chain.
        // The casts need graphic to stay the first member of ScriptButton.
        Graphic** link = reinterpret_cast<Graphic**>(&w->buttons);
        for (const SavedWindowButton& sb : s.buttons) {
            // Zeroed memory gives a button without a saved name an empty graphic. When memory runs
            // out the chain simply ends with the buttons made so far.
            ScriptButton* b = static_cast<ScriptButton*>(std::calloc(1, sizeof(ScriptButton)));
            if (!b)
                break;
            if (!sb.name.empty())
                LoadGraphic(&b->graphic, sb.name.c_str(), 0, g_pGrpArchive, 0);
            // Ends the chain at this button before it is linked in, so the list is complete after
            // each round.
            b->graphic.next = nullptr;
            CopyName(b->keyword, sizeof(b->keyword), sb.keyword);
            b->graphic.x = static_cast<short>(sb.x);
            b->graphic.y = static_cast<short>(sb.y);
            // The field holds the count less one, so 2 means three strips.
            b->graphic.stripsMinus1 = 2;
            b->graphic.frame = BTN_NORMAL;
            *link = &b->graphic;
            link = &b->graphic.next;
        }
    }
}

void ApplySprite(Graphic* g, const SavedSprite& s)
{
    LoadNamed(g, s.name, 0, 1);
    g->x = static_cast<short>(s.x);
    g->y = static_cast<short>(s.y);
    // The strip count is settled before the frame, because the next line tests the frame against
    // it. With stripsMinus1 at 2 the frames 0 to 2 stay as saved, while 3 or -1 becomes 0.
    g->stripsMinus1 = Strips(s.stripsMinus1, *g);
    g->frame = static_cast<signed char>(s.frame < 0 ? 0 : s.frame > g->stripsMinus1 ? 0 : s.frame);
    g->displayMode = static_cast<BYTE>(s.displayMode);
    g->blend = static_cast<BYTE>(s.blend);
    g->anchor = static_cast<BYTE>(s.anchor);
    g->sequence = static_cast<WORD>(s.sequence);
}

// Builds the stack in the node layout that CollectCallStack reads. The kind is used as an index
// into kNames without a test here, so RecordsFit has to pass the frames first and the FRAME_
// values have to keep the order of the names.
void RebuildCallStack(const std::vector<SavedFrame>& frames)
{
    NodeFreeList(&g_callStack);
    static const char* const kNames[] = {"top", "jsb", "gsb", "wh"};
    for (const SavedFrame& f : frames) {
        const char* name = kNames[f.kind];
        // These two kinds are plain integers and not lists: a "wh" frame holds its line, a "top"
        // frame holds 0.
        if (f.kind == FRAME_TOP || f.kind == FRAME_WH) {
            int v = f.kind == FRAME_WH ? f.line : 0;
            NodeAppend(&g_callStack, name, SIGIL_INT, &v);
            continue;
        }
        ScriptNode* frame = NodeAppend(&g_callStack, name, SIGIL_LIST, nullptr);
        if (!frame)
            continue;
        // The parts are told apart by position alone, as they share the frame's name: section and
        // line for "jsb"; file, section, line and label for "gsb". A change of order here needs
        // the same change in CollectCallStack.
        ScriptNode** sub = reinterpret_cast<ScriptNode**>(&frame->value);
        if (f.kind == FRAME_JSB) {
            NodeAppend(sub, name, SIGIL_STRING, f.section.c_str());
            NodeAppend(sub, name, SIGIL_INT, &f.line);
        } else {
            NodeAppend(sub, name, SIGIL_STRING, f.file.c_str());
            NodeAppend(sub, name, SIGIL_STRING, f.section.c_str());
            NodeAppend(sub, name, SIGIL_INT, &f.line);
            NodeAppend(sub, name, SIGIL_STRING, f.label.c_str());
        }
    }
}

void CollectCallStack(std::vector<SavedFrame>* out)
{
    for (const ScriptNode* n = g_callStack; n; n = n->next) {
        SavedFrame f = SavedFrame();
        // Stays -1 for a node of an unknown name, or for a "jsb" or "gsb" without its list; such a
        // node is left out of the save.
        f.kind = -1;
        const ScriptNode* sub = n->sigil == SIGIL_LIST ? static_cast<const ScriptNode*>(n->value) : nullptr;
        if (std::strcmp(n->name, "top") == 0) {
            f.kind = FRAME_TOP;
        } else if (std::strcmp(n->name, "wh") == 0) {
            f.kind = FRAME_WH;
            f.line = NodeInt(n);
        } else if (std::strcmp(n->name, "jsb") == 0 && sub) {
            f.kind = FRAME_JSB;
            f.section = NodeText(sub);
            f.line = NodeInt(sub->next);
        } else if (std::strcmp(n->name, "gsb") == 0 && sub) {
            f.kind = FRAME_GSB;
            // The parts are reached one after the other, and each step allows for a list that ends
            // early: a missing line counts as 0.
            const ScriptNode* section = sub->next;
            const ScriptNode* line = section ? section->next : nullptr;
            f.file = NodeText(sub);
            f.section = NodeText(section);
            f.line = NodeInt(line);
            f.label = NodeText(line ? line->next : nullptr);
        }
        if (f.kind >= 0)
            out->push_back(f);
    }
}

void ShowBox(const char* text, const char* caption, UINT flags)
{
    ShowSystemMessageBox(GetMainHwnd(), text, caption, flags);
}

} // namespace

void CSavedGameLinks::GetChoices(std::vector<SavedChoice>* out)
{
    out->clear();
    // The count is held to the size of the array, so a negative one saves no choices and one above
    // kMaxChoices saves kMaxChoices.
    int count = g_choiceCount < 0 ? 0 : g_choiceCount > kMaxChoices ? kMaxChoices : g_choiceCount;
    for (int i = 0; i < count; ++i) {
        const ChoiceRecord& c = g_choices[i];
        SavedChoice sc;
        sc.x = c.x;
        sc.y = c.y;
        sc.w = c.width;
        sc.h = c.height;
        sc.text = BoundedText(c.text, sizeof(c.text));
        out->push_back(sc);
    }
}

void CSavedGameLinks::SetChoices(const std::vector<SavedChoice>& choices)
{
    // Choices beyond the array are dropped. Records past count keep their old contents, but
    // g_choiceCount keeps them out of use.
    int count = static_cast<int>(choices.size() < static_cast<size_t>(kMaxChoices) ? choices.size()
                                                                                  : kMaxChoices);
    for (int i = 0; i < count; ++i) {
        ChoiceRecord& c = g_choices[i];
        c.x = static_cast<short>(choices[i].x);
        c.y = static_cast<short>(choices[i].y);
        c.width = static_cast<short>(choices[i].w);
        c.height = static_cast<short>(choices[i].h);
        CopyName(c.text, sizeof(c.text), choices[i].text);
    }
    g_choiceCount = count;
}

int CSavedGameLinks::WindowRedrawPending() { return g_windowRedrawPending; }

std::string CSavedGameLinks::NewestBacklogVoice()
{
    // The voice is taken from the last entry alone. An empty backlog, or a last node that is not a
    // proper entry, gives an empty name.
    ScriptNode* last = NodeLast(g_backlog);
    if (!last || last->sigil != SIGIL_BACKLOG || !last->value)
        return std::string();
    return BoundedText(EntryHeader(last)->voice, kLineVoiceSize);
}

void CSavedGameLinks::RestartBacklog(const char* voice, const char* text)
{
    // Clearing the backlog also empties the page text and sets the window's cursor home.
    std::string page = BoundedText(g_pageText, kMsgBufferSize - 1);
    ClearBacklog();
    // The page text goes back from the copy made before the clearing, since the rest of the load
    // still compares with it, measures it and may show it.
    CopyName(g_pageText, kMsgBufferSize, page);
    SetLineVoice(voice);
    // When the caller passes g_pageText itself, the entry is made from the local copy, so its
    // source does not lie in a buffer that the backlog code also handles.
    AddBacklogEntry(text == g_pageText ? page.c_str() : text);
}

void CSavedGameLinks::ExpandMessageText(const char* line)
{
    ::ExpandMessageText(line);
}

CSavedGameLinks* SetSavedGameLinks(CSavedGameLinks* links)
{
    // The built-in object is reported as null. A caller can therefore hand the result back later,
    // and the former state returns in both cases.
    CSavedGameLinks* old = s_pLinks == &s_builtInLinks ? nullptr : s_pLinks;
    s_pLinks = links ? links : &s_builtInLinks;
    return old;
}

CSavedGameLinks* GetSavedGameLinks() { return s_pLinks; }

// Fills the state from the globals in one pass and then corrects it for a running effect. The
// correction has to come last, because it replaces positions, fade and pending state that were
// read as they stand in the middle of the effect.
void CollectSaveState(SaveGameState* s)
{
    *s = SaveGameState();
    s->memo = BoundedText(g_memo, sizeof(g_memo));
    s->comment = BoundedText(g_saveComment, sizeof(g_saveComment));
    s->voice = s_pLinks->NewestBacklogVoice();
    s->scriptFile = BoundedText(g_rootContext.file, sizeof(g_rootContext.file));
    s->section = BoundedText(g_curSection, sizeof(g_curSection));
    s->label = BoundedText(g_curLabel, sizeof(g_curLabel));
    s->line = g_rootContext.line;
    // The typing position is stored as an offset, because the buffer's address means nothing to a
    // later run: a pointer 12 bytes into the buffer is saved as 12. A position outside the buffer
    // is not stored.
    if (g_msgBuffer && g_rootContext.msgPos >= g_msgBuffer &&
        g_rootContext.msgPos < g_msgBuffer + kMsgBufferSize)
        s->messageOffset = static_cast<int>(g_rootContext.msgPos - g_msgBuffer);
    s->pageText = BoundedText(g_pageText, kMsgBufferSize - 1);
    s->messageText = BoundedText(g_msgBuffer, kMsgBufferSize - 1);
    // A sound that fades out is saved as its fade leaves it: stopped. Loaded, it would play
    // again at its full level.
    const SoundState sound = SoundStateAfterFades();
    s->musicMode = sound.musicMode;
    s->musicKeep = sound.musicKeep;
    s->musicName = BoundedText(sound.musicName, SOUND_STATE_NAME_SIZE);
    s->seMode = sound.seMode;
    s->seName = BoundedText(sound.seName, SOUND_STATE_NAME_SIZE);
    s->envMode = sound.envMode;
    s->envName = BoundedText(sound.envName, SOUND_STATE_NAME_SIZE);
    s->colorFilter = g_colorFilter;
    s->curWindow = g_curWindow;
    s->textMode = g_textMode;
    s->scriptTextMode = g_scriptTextMode;
    s->pending = g_pending;
    s->waitLeft = 0;
    if (g_pending == PND_WAIT) {
        // What is left of the wait is saved, not its start: 1200 ms into a wait of 3000 ms stores
        // 1800. The unsigned difference stays right when the clock wraps. Once the time is up the
        // result is 0, where a plain subtraction would wrap to a huge wait.
        DWORD elapsed = GetEventModeLinks()->Now() - g_waitStart;
        s->waitLeft = elapsed < g_waitDuration ? g_waitDuration - elapsed : 0;
    }
    s->windowRedrawPending = s_pLinks->WindowRedrawPending();
    CollectCallStack(&s->callStack);
    CollectValues(g_scriptVars, &s->vars);
    CollectValues(g_namedConsts, &s->consts);
    s_pLinks->GetChoices(&s->choices);
    // Windows are saved by position, without a number of their own, so a load gives the first
    // saved record to the first window and so on.
    for (int i = 0; i < WindowCount(); ++i) {
        const MessageWindow* w = WindowAt(i);
        SavedWindow sw = SavedWindow();
        std::memcpy(sw.tintColor, w->tintColor, 4);
        sw.x = w->x;
        sw.y = w->y;
        sw.width = w->width;
        sw.height = w->height;
        sw.tintPercent = w->tintPercent;
        sw.plateX = w->plateX;
        sw.plateY = w->plateY;
        sw.plateWidth = w->plateWidth;
        sw.plateHeight = w->plateHeight;
        std::memcpy(sw.plateColor, w->plateColor, 4);
        sw.plateOpacity = w->plateOpacity;
        sw.originX = w->originX;
        sw.originY = w->originY;
        sw.lineSpacing = w->lineSpacing;
        sw.charSpacing = w->charSpacing;
        sw.lines = w->lines;
        sw.charsPerLine = w->charsPerLine;
        sw.frame = IconOf(w->frame, 0);
        sw.pageIcon = IconOf(w->pageIcon, w->pageIconFollows);
        sw.clickIcon = IconOf(w->clickIcon, 0);
        // The chain runs through the graphics' next pointers; the cast back to ScriptButton relies
        // on graphic being its first member.
        for (const Graphic* g = w->buttons ? &w->buttons->graphic : nullptr; g; g = g->next) {
            const ScriptButton* b = reinterpret_cast<const ScriptButton*>(g);
            SavedWindowButton sb;
            sb.name = BoundedText(g->name, GRAPHIC_NAME_SIZE);
            sb.keyword = BoundedText(b->keyword, sizeof(b->keyword));
            sb.x = g->x;
            sb.y = g->y;
            sw.buttons.push_back(sb);
        }
        sw.hasButtons = !sw.buttons.empty();
        s->windows.push_back(sw);
    }
    // The order matters beyond this loop: the sprite number of a running effect, used further
    // down, is an index into this list.
    for (int i = 0; i < SpriteListCount(); ++i) {
        const Graphic* g = g_ppSprites[i];
        SavedSprite ss = SavedSprite();
        ss.name = BoundedText(g->name, GRAPHIC_NAME_SIZE);
        ss.x = g->x;
        ss.y = g->y;
        ss.stripsMinus1 = g->stripsMinus1;
        ss.frame = g->frame;
        ss.displayMode = g->displayMode;
        ss.blend = g->blend;
        ss.anchor = g->anchor;
        ss.sequence = g->sequence;
        s->sprites.push_back(ss);
    }
    // Without a core these four fields keep the values of a fresh state.
    if (CKVT* core = GetCore()) {
        s->rasterState = core->m_nRasterState;
        s->rasterVariant = core->m_nRasterVariant;
        s->readTextColour = core->m_bReadTextColour;
        s->fadedOut = core->m_nFadedOut;
    }
    s->fillColour = g_fillColour;
    for (int i = 0; i < ButtonCount(); ++i) {
        const Graphic& g = ButtonAt(i)->graphic;
        SavedButton sb;
        sb.name = BoundedText(g.name, GRAPHIC_NAME_SIZE);
        sb.x = g.x;
        sb.y = g.y;
        s->buttons.push_back(sb);
    }
    for (int i = 0; i < GaugeCount(); ++i) {
        const Gauge* g = GaugeAt(i);
        SavedGauge sg;
        std::memcpy(sg.color, g->color, 4);
        sg.x = g->x;
        sg.y = g->y;
        sg.width = g->width;
        sg.height = g->height;
        sg.tintPercent = g->tintPercent;
        sg.shown = g->shown;
        sg.direction = g->direction;
        sg.maximum = g->maximum;
        sg.value = g->value;
        s->gauges.push_back(sg);
    }
    // Saved while an effect runs: the game comes back as that effect would have ended.
    EffectEnd end;
    if (RunningEffectEnd(&end)) {
        // A negative value means the effect has no say in the fade, and the core's value read
        // above stands.
        if (end.fadedOut >= 0)
            s->fadedOut = end.fadedOut;
        // A sprite caught in the middle of a move is saved at the place where the move ends. The
        // range test covers effects that move no sprite.
        if (end.sprite >= 0 && end.sprite < static_cast<int>(s->sprites.size())) {
            s->sprites[end.sprite].x = end.x;
            s->sprites[end.sprite].y = end.y;
        }
        s->mosaicHeld = end.mosaic ? 1 : 0;
        // The effect's window codes are translated into the file's own, so the two sets of values
        // need not match. RestoreState translates them back.
        s->windowAtEnd = end.window == REDRAW_WINDOW_HIDDEN  ? SAVE_WINDOW_HIDDEN
                         : end.window == REDRAW_WINDOW_SHOWN ? SAVE_WINDOW_SHOWN
                                                             : SAVE_WINDOW_BY_PAGE;
        if (end.redraw) {
            // A load's redraw gives back the moment of its save, the wait with all it had left:
            // the wait's clock starts when the redraw ends.
            s->pending = end.pending;
            s->windowRedrawPending = end.windowRedrawPending;
            s->waitLeft = end.pending == PND_WAIT ? g_waitDuration : 0;
        }
    } else {
        // After the effect the scene and its window stay as its command left them (the mosaic
        // of mosout, the window hidden over a fade) until the next text or effect; the file
        // keeps the window only where no prompt shows it.
        s->mosaicHeld = MosoutMosaicStands() ? 1 : 0;
        const MessageWindow* win = CurrentMessageWindow();
        if (win && SavedWindowStateHeld(s->pending))
            s->windowAtEnd = win->state == WND_SHOWN ? SAVE_WINDOW_SHOWN : SAVE_WINDOW_HIDDEN;
    }
}

namespace {
// Everything of SaveStateFits but the script, which LoadGame checks first with its own message.
bool RecordsFit(const SaveGameState& s)
{
    // RestoreState copies into both buffers, so a load is refused while either is missing.
    if (!g_msgBuffer || !g_pageText)
        return false;
    // The running game has to offer at least as many records as the save holds, because
    // RestoreState uses the saved positions as indexes: three saved windows fit a game with five,
    // but not one with two. A curWindow of -1, no window, passes.
    if (static_cast<int>(s.windows.size()) > WindowCount() || s.curWindow >= WindowCount() ||
        static_cast<int>(s.sprites.size()) > SpriteListCount() ||
        static_cast<int>(s.buttons.size()) > ButtonCount() ||
        static_cast<int>(s.gauges.size()) > GaugeCount() ||
        s.choices.size() > static_cast<size_t>(SAVE_CHOICE_MAX))
        return false;
    // A kind outside this range would index past the name table in RebuildCallStack.
    for (const SavedFrame& f : s.callStack)
        if (f.kind < FRAME_TOP || f.kind > FRAME_WH)
            return false;
    return true;
}

// The state put in place; it fits the running game.
void RestoreState(const SaveGameState& s)
{
    // What runs stops before anything it reads is replaced; a playing AVI's window would stay
    // over the loaded game.
    ResetMessageWindow();
    // A fade of the game before the load would stop a sound of the loaded game and, at its
    // end, release the loaded game's wait. The music the load starts again has none.
    for (int channel = 0; channel < kSoundChannelCount; ++channel)
        StopSoundChannel(channel);
    DropSoundFades();
    StopAvi();
    // A skip or auto mode of the game before the load ends here, and the menu's check mark is
    // taken off to match.
    g_advanceMode = ADV_NORMAL;
    if (g_hMenu)
        CheckMenuItem(g_hMenu, MENU_SKIP_TO_CHOICE, MF_BYCOMMAND | MF_UNCHECKED);

    CopyName(g_memo, sizeof(g_memo), s.memo);
    CopyName(g_saveComment, sizeof(g_saveComment), s.comment);
    // File and section are set here because the script load further down takes both from these
    // globals.
    CopyName(g_rootContext.file, sizeof(g_rootContext.file), s.scriptFile);
    CopyName(g_curSection, sizeof(g_curSection), s.section);
    CopyName(g_pageText, kMsgBufferSize, s.pageText);
    CopyName(g_msgBuffer, kMsgBufferSize, s.messageText);
    g_soundState.musicMode = s.musicMode;
    g_soundState.musicKeep = s.musicKeep;
    CopyName(g_soundState.musicName, SOUND_STATE_NAME_SIZE, s.musicName);
    g_soundState.seMode = s.seMode;
    CopyName(g_soundState.seName, SOUND_STATE_NAME_SIZE, s.seName);
    g_soundState.envMode = s.envMode;
    CopyName(g_soundState.envName, SOUND_STATE_NAME_SIZE, s.envName);
    g_colorFilter = s.colorFilter;
    g_curWindow = s.curWindow;
    // Set well before the end, since the calls that enable the save and load menus look at it.
    g_textMode = s.textMode;

    RebuildCallStack(s.callStack);
    RebuildValues(&g_scriptVars, s.vars);
    RebuildValues(&g_namedConsts, s.consts);
    s_pLinks->SetChoices(s.choices);
    // Windows past the saved ones are left as they are; the same holds for the sprites below.
    for (size_t i = 0; i < s.windows.size(); ++i)
        ApplyWindow(WindowAt(static_cast<int>(i)), s.windows[i]);
    for (size_t i = 0; i < s.sprites.size(); ++i)
        ApplySprite(g_ppSprites[i], s.sprites[i]);
    CKVT* core = GetCore();
    if (core) {
        core->m_nRasterState = s.rasterState;
        core->m_nRasterVariant = s.rasterVariant;
        core->m_bReadTextColour = s.readTextColour;
        // The fade of the saved moment, or none: not the one of the game before the load.
        core->m_nFadedOut = s.fadedOut;
    }
    g_fillColour = s.fillColour;
    for (size_t i = 0; i < s.buttons.size(); ++i) {
        Graphic* g = &ButtonAt(static_cast<int>(i))->graphic;
        LoadNamed(g, s.buttons[i].name, 3, 0);
        g->x = static_cast<short>(s.buttons[i].x);
        g->y = static_cast<short>(s.buttons[i].y);
        // Three strips, as for the buttons inside a window.
        g->stripsMinus1 = 2;
        g->frame = BTN_NORMAL;
    }
    for (size_t i = 0; i < s.gauges.size(); ++i) {
        Gauge* g = GaugeAt(static_cast<int>(i));
        const SavedGauge& sg = s.gauges[i];
        std::memcpy(g->color, sg.color, 4);
        g->x = static_cast<short>(sg.x);
        g->y = static_cast<short>(sg.y);
        g->width = static_cast<short>(sg.width);
        g->height = static_cast<short>(sg.height);
        g->tintPercent = static_cast<signed char>(sg.tintPercent);
        g->shown = static_cast<BYTE>(sg.shown);
        g->direction = static_cast<WORD>(sg.direction);
        g->maximum = static_cast<WORD>(sg.maximum);
        g->value = static_cast<WORD>(sg.value);
    }

    // The script at the stored section, then the line within it.
    NodeFreeList(&g_sectionLabels);
    NodeFreeList(&g_localLabels);
    // In the mode its line was counted in; the saved mode holds from here on.
    LoadScriptInTextMode(g_rootContext.file, g_curSection, SavedScriptTextMode(s));
    if (core)
        core->m_bSceneChanged = 0;
    // The read mark on the next line is filed under section and label, so the label has to be in
    // place before it is set.
    CopyName(g_curLabel, sizeof(g_curLabel), s.label);
    MarkCurrentLineRead();

    // Goes over the whole button array and not just the saved part, so a button without a picture
    // is off, whichever game left it that way.
    for (int i = 0; i < ButtonCount(); ++i) {
        Graphic* g = &ButtonAt(i)->graphic;
        g->frame = g->name[0] ? BTN_NORMAL : BTN_OFF;
    }

    // In text mode 2 the new entry is made from the saved message, otherwise from the page text.
    // It comes before the line is expanded below, while the message buffer still holds the saved
    // text.
    s_pLinks->RestartBacklog(s.voice.c_str(), g_textMode == 2 ? g_msgBuffer : g_pageText);

    char number[16];
    std::snprintf(number, sizeof(number), "%d", s.line);
    ScriptNode* lineNode = NodeFind(number, g_scriptLines);
    PositionRootContext(s.line, lineNode);
    g_rootContext.msgStart = g_msgBuffer;
    g_rootContext.msgPos = g_msgBuffer;
    s_pLinks->ExpandMessageText(NodeText(lineNode));
    // At a prompt, a line that does not read as the page stands gives way to the page text. A
    // game saved while its line typed keeps the message it typed, as it was saved: the page
    // holds none of it yet, the stored offset counts in it, and its speaker part (which the
    // line's expansion leaves out) tells the redraw to show the name.
    bool typing = s.pending == PND_PRINT;
    if (typing)
        CopyName(g_msgBuffer, kMsgBufferSize, s.messageText);
    bool byPage = !typing && g_msgBuffer[0] && g_pageText &&
                  !SjisEqualNoCase(g_msgBuffer, g_pageText);
    if (byPage)
        SjisCopy(g_msgBuffer, kMsgBufferSize, g_pageText);
    // The stored offset points into the text at most. It counts in the line's message; the page
    // is on the screen whole, so none of it is left to type (a redraw shows it once).
    size_t length = std::strlen(g_msgBuffer);
    size_t offset = s.messageOffset < 0 ? 0 : static_cast<size_t>(s.messageOffset);
    if (byPage)
        offset = length;
    // An offset past the text is pulled back to its end: with 20 bytes of text, a stored 35
    // becomes 20 and a negative one 0.
    g_rootContext.msgPos = g_msgBuffer + (offset < length ? offset : length);

    DWORD now = GetEffectLinks()->Now();
    // The deadline counts characters, and the text is mostly double-byte: 80 bytes count as 40. A
    // single-byte character therefore counts as half of one.
    g_autoAdvanceDeadline =
        AutoAdvanceDeadline(now, static_cast<int>(std::strlen(g_pageText) / 2), g_settings.msPerChar,
                            g_settings.extraSeconds, g_settings.minSeconds);

    // The scene comes first because the gauges are drawn onto it; the held fade and the mosaic
    // follow once the picture is complete.
    ComposeScene(1);
    for (int i = 0; i < GaugeCount(); ++i)
        DrawGaugeOnScene(GaugeAt(i));
    // Saved over a held fade: the game comes back to the same dark (or white) screen; the redraw
    // still cross-fades from the picture before the load.
    HoldFadedScene(false);
    // Saved while mosout ran: the scene it ends on, which the next text line draws clear again.
    if (s.mosaicHeld == 1) {
        MosaicSceneAsMosoutEnds();
        g_fullRedraw = 1;
    }
    // A timed wait goes on for what it had left; its clock starts again when the redraw ends.
    g_waitDuration = s.pending == PND_WAIT ? s.waitLeft : 0;
    g_waitStart = GetEventModeLinks()->Now();
    DWORD window = s.windowAtEnd == SAVE_WINDOW_HIDDEN  ? REDRAW_WINDOW_HIDDEN
                   : s.windowAtEnd == SAVE_WINDOW_SHOWN ? REDRAW_WINDOW_SHOWN
                                                        : REDRAW_WINDOW_BY_PAGE;
    // The saved pending state travels with the effect as an argument, while g_pending itself says
    // that an effect runs. A saved wait or half-typed line thus goes on after the picture is up
    // and not during the cross-fade.
    StartEffect(EFFECT_REDRAW, 0, 0, 800, 600, 500, now, s.pending,
                static_cast<DWORD>(s.windowRedrawPending), window, s.mosaicHeld == 1 ? 1 : 0);
    g_pending = PND_EFFECT;
    UpdateWindowCaption();
    g_modeFunction = EventStep;
    // With a saved text mode other than 0 these two calls leave items and flags as they are.
    EnableSaveMenu();
    EnableLoadMenu();

    // Music starts again in modes 1 and 2, the "env" sound in mode 2 alone. The state's "se" name
    // and mode are put back above, but that sound is not played again.
    if (!s.musicName.empty() && (s.musicMode == 1 || s.musicMode == 2))
        PlaySoundByKind(s.musicName.c_str(), "bgm", s.musicMode == 2 ? 0 : 1, 0, 0);
    if (!s.envName.empty() && s.envMode == 2)
        PlaySoundByKind(s.envName.c_str(), "env", 0, 0, 0);
}
} // namespace

bool SaveStateFits(const SaveGameState& s)
{
    // The records are tested first, so the script is not looked at when they already rule the save
    // out. LoadGame runs the two tests itself, in the other order, to show a different message for
    // each.
    return RecordsFit(s) &&
           ScriptHasLine(s.scriptFile.c_str(), s.section.c_str(), s.line, SavedScriptTextMode(s));
}

bool ApplySaveState(const SaveGameState& s)
{
    // On false the running game has not been touched.
    if (!SaveStateFits(s))
        return false;
    RestoreState(s);
    return true;
}

// Asks, then writes the slot, the thumbnail when pixels are given, and the data shared by the
// slots. Returns 1 when slot and thumbnail are written; 0 covers a slot without a path, a cancel
// and a failed write.
int SaveGame(int slot, const void* pixels, int width, int height)
{
    std::string path = SaveSlotPath(slot, false);
    if (path.empty())
        return 0;
    if (ShowSystemMessageBox(GetMainHwnd(), "セーブします。よろしいですか？", "確認",
                             MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return 0;
    // Collected after the question is answered, so the time left of a wait is the one at that
    // moment.
    SaveGameState state;
    CollectSaveState(&state);
    std::vector<unsigned char> image = BuildSaveImage(state);
    if (!WriteSaveFile(path.c_str(), image.data(), static_cast<DWORD>(image.size()))) {
        ShowBox("セーブに失敗しました。", "確認", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (pixels) {
        // Computed in 64 bits so that the limit test below sees the true size: 800 by 600 gives
        // 1,920,000 bytes, while 40000 by 40000 gives 6,400,000,000 and is refused instead of
        // wrapping to a smaller number.
        long long bytes = static_cast<long long>(width) * height * 4;
        std::string thumb = SaveSlotPath(slot, true);
        if (width <= 0 || height <= 0 || bytes > 0x7FFFFFFF ||
            !WriteSaveFile(thumb.c_str(), pixels, static_cast<DWORD>(bytes))) {
            ShowBox("セーブに失敗しました。", "確認", MB_OK | MB_ICONEXCLAMATION);
            return 0;
        }
    }
    // The slot is saved, and the result says so. global.dat and readal.dat tell their own
    // failures; one kept because it could not be read at start-up is told once, not per save.
    SaveGlobalVariables();
    SaveReadMarks();
    return 1;
}

// Tests the file step by step, with a message for most failures, and calls RestoreState only when
// the last test has passed. Until then the data sits in local variables, so a return of 0 leaves
// the game as it was.
int LoadGame(int slot)
{
    std::string path = SaveSlotPath(slot, false);
    if (path.empty())
        return 0;
    std::vector<unsigned char> data;
    // The limit lies one byte above SAVE_IMAGE_MAX, so a file that is too long still differs in
    // size from one that just fits.
    SaveReadResult read = ReadSaveFile(path.c_str(), &data, SAVE_IMAGE_MAX + 1);
    // A slot without a file is no error and gets no message.
    if (read == SAVEREAD_MISSING)
        return 0;
    if (read != SAVEREAD_OK) {
        ShowBox("ロードに失敗しました。", "エラー", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // A written slot starts with the bytes 01 00 00 00. The length is tested first, so that the
    // four bytes are there to be read.
    if (data.size() < 4 || GetLE32(data.data()) != 1) {
        ShowBox("データがセーブされていません。", "警告", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    SaveGameState state;
    if (!ParseSaveImage(data.data(), data.size(), &state)) {
        ShowBox("ロードに失敗しました。", "エラー", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // The script may have changed since the save was made; without the saved line there is no
    // place to go on from.
    if (!ScriptHasLine(state.scriptFile.c_str(), state.section.c_str(), state.line,
                       SavedScriptTextMode(state))) {
        ShowBox("ロードできませんでした。", "ロード", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (!RecordsFit(state)) {
        ShowBox("ロードに失敗しました。", "エラー", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // From here on there is no way back and no failure to report, which is why the result is a
    // fixed 1.
    RestoreState(state);
    return 1;
}
