/*
 * Runs a script line by line: ScriptStep moves a context to its next line node, and RunLine picks
 * a handler by the line's first byte. Control flow works by placing: a handler puts the context on
 * a target line, and the following step runs the line after it. Macros run in child contexts
 * chained from g_rootContext, while section jumps and calls end those macros and act on the root.
 * Return points and loop records are kept as named nodes on call stacks. Errors show a message,
 * and many also stop the context by standing it on its last line.
 */
#include "game/engine/script/Interpreter.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "framework/AppServices.h"
#include "framework/Sjis.h"
#include "game/engine/links/AppLinks.h"
#include "game/engine/saves/CurrentReadMark.h"
#include "game/engine/script/CommandTable.h"
#include "game/engine/script/Evaluator.h"
#include "game/engine/script/Lexer.h"
#include "game/engine/script/ScriptHooks.h"
#include "game/engine/script/ScriptHost.h"
#include "game/engine/script/ScriptLoader.h"

const char* const g_controlKeywords[CW_COUNT + 1] = {
    "jp", "go", "jsb", "gsb", "ret", "if", "elif", "else", "endi", "sw", "case", "df",
    "ends", "wh", "cont", "brk", "endw", "for", "endf", "do", "untl", "macro", "endm", "",
};

namespace {
const char kScriptError[] = "スクリプトエラー";
const char kDebugCaption[] = "デバッグ";
const size_t kStringWorkSize = 65536; // longest text a string assignment builds, with the NUL

struct BlockWords {
    ControlWord open;
    ControlWord close;
};

// Indexed by BlockKind, so the rows must stay in the order of that enum.
const BlockWords kBlockWords[] = {
    {CW_IF, CW_ENDI}, {CW_SW, CW_ENDS}, {CW_WH, CW_ENDW},
    {CW_FOR, CW_ENDF}, {CW_DO, CW_UNTL}, {CW_MACRO, CW_ENDM},
};

// A line node carries its line number as decimal text in its name; a null node gives 0.
int LineNumber(const ScriptNode* node)
{
    return node ? ParseIntLiteral(node->name, nullptr) : 0;
}

// The control word of a line ("^word"), or -1; *after (when given) is left behind the word.
int LineWord(const ScriptNode* node, const char** after = nullptr)
{
    const char* text = NodeText(node);
    if (text[0] != '^')
        return -1;
    const char* cursor = text + 1;
    char word[kTokenSize];
    ReadIdentifier(cursor, word);
    if (after)
        *after = cursor;
    return StringTableIndex(word, g_controlKeywords);
}

// The text inside a control word's parentheses.
const char* ArgumentOf(const char* after)
{
    return *after == '(' ? after + 1 : after;
}

// A macro context keeps no pointer to the head of its lines, so the head is found by walking back
// from the current line. A macro context without a current line therefore has no list.
ScriptNode* LineListOf(ScriptContext* ctx)
{
    if (ctx == &g_rootContext)
        return g_scriptLines;
    ScriptNode* node = ctx->current;
    while (node && node->prev)
        node = node->prev;
    return node;
}

ScriptNode* FindLine(ScriptContext* ctx, int line)
{
    char number[kIntTextSize];
    return NodeFind(IntToText(number, line), LineListOf(ctx));
}

void GoToNode(ScriptContext* ctx, ScriptNode* node)
{
    ctx->current = node;
    ctx->line = LineNumber(node);
}

// Stops the context: it stands on its last line, so that its next step finds no line to run.
void StopContext(ScriptContext* ctx)
{
    if (ctx == &g_rootContext) {
        HaltScript();
        return;
    }
    ScriptNode* last = NodeLast(LineListOf(ctx));
    if (last)
        GoToNode(ctx, last);
}

// On failure the context has already been stopped, so callers only have to return.
bool GoToLine(ScriptContext* ctx, int line)
{
    ScriptNode* node = FindLine(ctx, line);
    if (!node) {
        char text[96];
        std::snprintf(text, sizeof(text), "%d 行目が見つかりません。", line);
        ShowScriptMessage(text, kScriptError);
        StopContext(ctx);
        return false;
    }
    GoToNode(ctx, node);
    return true;
}

// A block that nothing closes stops the context.
void MissingClose(ScriptContext* ctx, BlockKind kind)
{
    char text[128];
    std::snprintf(text, sizeof(text), "^%s に対応する ^%s が見つかりません。",
                  g_controlKeywords[kBlockWords[kind].open],
                  g_controlKeywords[kBlockWords[kind].close]);
    ShowScriptMessage(text, kScriptError);
    StopContext(ctx);
}

// The line that closes the block of the kind, searched from the line from; null after
// MissingClose when none does.
ScriptNode* CloseOfBlock(ScriptContext* ctx, ScriptNode* from, BlockKind kind)
{
    // SkipBlock moves its holder even when it finds no closing line, so it works on a copy and
    // from stays as it was.
    ScriptNode* holder = from;
    if (holder && SkipBlock(&holder, kind, 0))
        return holder;
    MissingClose(ctx, kind);
    return nullptr;
}

// Passes a nested block of the kind that opens at node: node becomes its closing line. False
// when nothing closes it.
bool PassNestedBlock(ScriptNode*& node, BlockKind kind)
{
    // The search starts behind the opening line, because that line would count as one more nested
    // block and its own closing word would then only bring the depth back to 0.
    ScriptNode* holder = node->next;
    if (!holder || !SkipBlock(&holder, kind, 0))
        return false;
    node = holder;
    return true;
}

void SetBlockLabel(const char* prefix, int line)
{
    std::snprintf(g_curLabel, kLabelSize, "%s%d", prefix, line);
}

void SetCurLabel(const char* label)
{
    SjisCopy(g_curLabel, kLabelSize, label);
}

bool HasTopNode(ScriptNode* list, const char* name)
{
    for (ScriptNode* node = list; node; node = node->next)
        if (std::strcmp(node->name, name) == 0)
            return true;
    return false;
}

// Removes a node of the list (the head variable is needed when it is the first one).
void RemoveNode(ScriptNode** head, ScriptNode* node)
{
    if (!node->prev) {
        NodeUnlink(head);
    } else {
        ScriptNode* holder = node;
        NodeUnlink(&holder);
    }
}

// Frees the context together with the macros nested in it, each with its variables and call stack.
// The caller must have cut it from the chain first. The macro's lines are not freed here.
void FreeContext(ScriptContext* ctx)
{
    while (ctx) {
        ScriptContext* child = ctx->child;
        NodeFreeList(&ctx->vars);
        NodeFreeList(&ctx->callStack);
        // The running context must not point at freed memory, so the root takes its place.
        if (g_pRunningContext == ctx)
            g_pRunningContext = &g_rootContext;
        HeapFree(GetProcessHeap(), 0, ctx);
        ctx = child;
    }
}

// A macro context at its end: its parent runs on.
void EndContext(ScriptContext* ctx)
{
    // The chain has no parent pointers, so the parent is found by walking down from the root. Its
    // child pointer is cleared before the memory goes, and contexts nested deeper go along with
    // ctx.
    for (ScriptContext* parent = &g_rootContext; parent; parent = parent->child) {
        if (parent->child == ctx) {
            parent->child = nullptr;
            FreeContext(ctx);
            return;
        }
    }
}

// Compares addresses along the chain and never reads through ctx, so ScriptStep can ask about a
// context that was freed while a line ran.
bool IsLiveContext(const ScriptContext* ctx)
{
    for (const ScriptContext* c = &g_rootContext; c; c = c->child)
        if (c == ctx)
            return true;
    return false;
}

// The target of a jump or call: the text up to ')', or the text of the string variable after '$'.
bool ReadTarget(const char* cursor, char* out, size_t size)
{
    if (*cursor == '$') {
        ++cursor;
        char name[kTokenSize];
        ReadIdentifier(cursor, name);
        ScriptNode* var = LookupScriptVar(name);
        if (!var) {
            ShowScriptNameMessage("変数%c%sは宣言されていません。", '$', name, kScriptError);
            return false;
        }
        if (var->sigil != SIGIL_STRING) {
            ShowScriptNameMessage("変数%c%sの型が不正です。", '$', name, kScriptError);
            return false;
        }
        SjisCopy(out, size, NodeText(var));
        return true;
    }
    std::string text;
    while (*cursor && *cursor != ')')
        text += *cursor++;
    SjisCopy(out, size, text.c_str());
    return true;
}

// Refuses blanks, control characters, dots and path characters, so a jump target can name a file
// but no folder, drive or extension. The byte is unsigned so that values from 0x80 up pass the
// first test.
bool IsFileNameChar(unsigned char c)
{
    return c > ' ' && c != '.' && c != '\\' && c != '/' && c != ':' && c != '*' && c != '?' &&
           c != '"' && c != '<' && c != '>' && c != '|';
}

// "FILE", "FILE.SECTION" or ".SECTION" (same file). False for any other form, or a name too long
// for the root context's file name or for g_curSection.
bool ParseJumpTarget(const char* target, char* file, char* section, bool* sameFile)
{
    // "ABC.DEF" gives file "ABC" and section "DEF"; "ABC" alone gives section "START"; ".DEF" has
    // file length 0 and means the same file. "A.B.C" is refused for its second dot, "ABC." for its
    // empty section.
    const char* dot = std::strchr(target, '.');
    size_t fileLength = dot ? static_cast<size_t>(dot - target) : std::strlen(target);
    const char* sectionText = dot ? dot + 1 : "START";
    size_t sectionLength = std::strlen(sectionText);
    if (fileLength >= kScriptFileSize || sectionLength == 0 || sectionLength >= kLabelSize)
        return false;
    if (std::strchr(sectionText, '.'))
        return false;
    for (size_t i = 0; i < fileLength; ++i)
        if (!IsFileNameChar(static_cast<unsigned char>(target[i])))
            return false;
    *sameFile = fileLength == 0;
    // An empty target would otherwise pass as section "START" of the same file.
    if (*sameFile && !dot)
        return false;
    std::memcpy(file, target, fileLength);
    file[fileLength] = '\0';
    std::memcpy(section, sectionText, sectionLength + 1);
    return true;
}

// Gathering starts on the line after the section's own label line; if that line is not found, the
// gatherer gets a null node.
void RebuildLocalLabels(int sectionLine)
{
    ScriptNode* node = FindLine(&g_rootContext, sectionLine);
    GatherLocalLabels(sectionLine, node ? node->next : nullptr);
}

// A label counts only when it is an integer node with a value, which LabelLine relies on when it
// reads the line number without a check.
ScriptNode* FindLabel(const char* name, ScriptNode* list)
{
    ScriptNode* label = NodeFind(name, list);
    if (!label || label->sigil != SIGIL_INT || !label->value) {
        ShowScriptNameMessage("ラベル %s が見つかりません。", 0, name, kScriptError);
        return nullptr;
    }
    return label;
}

int LabelLine(const ScriptNode* label)
{
    return *static_cast<const int*>(label->value);
}

// A section of the loaded script: the root goes to its label, its local labels are gathered.
bool EnterSection(const char* section)
{
    // An unknown section leaves position, section name and labels untouched. The names change only
    // after the root stands on the label line, so they do not name a section that was not entered.
    ScriptNode* label = NodeFind(section, g_sectionLabels);
    if (!label || label->sigil != SIGIL_INT || !label->value) {
        ShowScriptNameMessage("セクション %s は存在しません。", 0, section, kDebugCaption);
        return false;
    }
    if (!GoToLine(&g_rootContext, LabelLine(label)))
        return false;
    RebuildLocalLabels(LabelLine(label));
    SjisCopy(g_curSection, kLabelSize, section);
    g_curLabel[0] = '\0';
    return true;
}

// Jumps and calls always act on the root context: a macro that runs one ends first.
ScriptContext* LeaveMacros(ScriptContext* ctx)
{
    // The context passed in is freed here when it is a macro's, so callers must go on with the
    // returned root.
    if (ctx != &g_rootContext) {
        EndMacroContexts();
        g_pRunningContext = &g_rootContext;
    }
    return &g_rootContext;
}

// The value pointer of a frame is the head of the frame's own list; the cast lets NodeAppend grow
// that list in place.
void AppendFrameValue(ScriptNode* frame, const char* name, int sigil, const void* value)
{
    NodeAppend(reinterpret_cast<ScriptNode**>(&frame->value), name, sigil, value);
}

// Searches from the newest node backwards and passes over loop records, so a ^ret inside a loop
// still finds the call around it.
ScriptNode* NewestCallFrame()
{
    for (ScriptNode* node = NodeLast(g_callStack); node; node = node->prev)
        if (node->sigil == SIGIL_LIST &&
            (std::strcmp(node->name, "jsb") == 0 || std::strcmp(node->name, "gsb") == 0))
            return node;
    return nullptr;
}

// Takes the newest call frame off the stack and puts the root back on the line of the call; the
// next step runs the line after it. Frames of ^gsb hold file, section, line and label in that
// order, frames of ^jsb section and line.
void Return()
{
    ScriptNode* frame = NewestCallFrame();
    if (!frame) {
        ShowScriptMessage("^gsb / ^jsb のない ^ret が発行されました。\n"
                          "        スクリプトの実行を終了します。",
                          kDebugCaption);
        HaltScript();
        return;
    }
    bool gsb = std::strcmp(frame->name, "gsb") == 0;
    frame = NodePopTo(&g_callStack, frame->name);
    // The frame's values, in the order they were pushed.
    const ScriptNode* values[4] = {};
    // Collecting stops at four values; slots not filled stay null, which is why the count is
    // tested before an entry is read below.
    int count = 0;
    for (const ScriptNode* v = static_cast<const ScriptNode*>(frame->value); v && count < 4;
         v = v->next)
        values[count++] = v;
    char file[kScriptFileSize] = "";
    char section[kLabelSize] = "";
    char label[kLabelSize] = "";
    int line = 0;
    bool valid;
    if (gsb) {
        valid = count == 4 && values[2]->sigil == SIGIL_INT && values[2]->value;
        if (valid) {
            SjisCopy(file, sizeof(file), NodeText(values[0]));
            SjisCopy(section, sizeof(section), NodeText(values[1]));
            line = *static_cast<const int*>(values[2]->value);
            SjisCopy(label, sizeof(label), NodeText(values[3]));
        }
    } else {
        // Only the line is used here: a ^jsb stays within its section, so the section name in the
        // frame is not needed to come back.
        valid = count >= 2 && values[1]->sigil == SIGIL_INT && values[1]->value;
        if (valid)
            line = *static_cast<const int*>(values[1]->value);
    }
    // Everything needed from the frame was copied above, since neither the frame nor its values
    // may be used once it is removed.
    RemoveNode(&g_callStack, frame);
    if (!valid) {
        ShowScriptMessage("^ret の戻り先が壊れています。スクリプトの実行を終了します。",
                          kScriptError);
        HaltScript();
        return;
    }
    // No script has to be loaded for a ^jsb: the label is cleared and the root moves to the call
    // line.
    if (!gsb) {
        g_curLabel[0] = '\0';
        GoToLine(&g_rootContext, line);
        return;
    }
    // EnterScript places the root on the section's label line, so the move to the saved call line
    // has to come after it. If loading fails the script is already halted and the move is left
    // out.
    if (EnterScript(file, section, label))
        GoToLine(&g_rootContext, line);
}

// The local label a jump or subroutine call names (its name into label, kTokenSize bytes); the
// running macros end first. Null after a message.
ScriptNode* LocalJumpLabel(ScriptContext*& ctx, const char* arg, char* label)
{
    // The target is read while the macros still exist; if it cannot be read, they keep running.
    // ctx is passed by reference so that the caller goes on with the root.
    if (!ReadTarget(arg, label, kTokenSize))
        return nullptr;
    ctx = LeaveMacros(ctx);
    return FindLabel(label, g_localLabels);
}

void Jump(ScriptContext* ctx, const char* arg)
{
    char label[kTokenSize];
    ScriptNode* node = LocalJumpLabel(ctx, arg, label);
    if (!node || !GoToLine(ctx, LabelLine(node)))
        return;
    SetCurLabel(label);
    // A jump drops the ^jsb frames and loop records it leaves behind, but stops at a ^gsb frame if
    // there is one, so a later ^ret can still go back to that caller.
    NodePopTo(&g_callStack, HasTopNode(g_callStack, "gsb") ? "gsb" : "top");
}

void JumpSubroutine(ScriptContext* ctx, const char* arg)
{
    char label[kTokenSize];
    ScriptNode* node = LocalJumpLabel(ctx, arg, label);
    if (!node)
        return;
    // The label is looked up before the frame is pushed, so a call to an unknown label leaves no
    // frame behind. For a call made inside a macro, ctx is the root by now, and the saved line is
    // where the root stands, not a line of the macro.
    if (ScriptNode* frame = NodeAppend(&g_callStack, "jsb", SIGIL_LIST, nullptr)) {
        AppendFrameValue(frame, "jsb", SIGIL_STRING, g_curSection);
        AppendFrameValue(frame, "jsb", SIGIL_INT, &ctx->line);
    }
    if (GoToLine(ctx, LabelLine(node)))
        SetCurLabel(label);
}

// Serves both ^go and ^gsb. The target is parsed before the macros are ended, so a malformed one
// changes nothing but shows a message.
void GoOrCall(ScriptContext* ctx, const char* arg, bool call)
{
    char target[kTokenSize];
    if (!ReadTarget(arg, target, sizeof(target)))
        return;
    char file[kScriptFileSize];
    char section[kLabelSize];
    bool sameFile = false;
    if (!ParseJumpTarget(target, file, section, &sameFile)) {
        ShowScriptMessage(call ? "^gsb のジャンプ先指定が間違っています。"
                               : "^go のジャンプ先指定が間違っています。",
                          kScriptError);
        return;
    }
    ctx = LeaveMacros(ctx);
    if (call) {
        // In the same file a missing section can be detected in advance, which avoids pushing a
        // frame for a call that cannot happen.
        if (sameFile && !FindLabel(section, g_sectionLabels))
            return;
        if (ScriptNode* frame = NodeAppend(&g_callStack, "gsb", SIGIL_LIST, nullptr)) {
            // The order must match the one in which Return reads the values: file, section, line,
            // label.
            AppendFrameValue(frame, "gsb", SIGIL_STRING, ctx->file);
            AppendFrameValue(frame, "gsb", SIGIL_STRING, g_curSection);
            AppendFrameValue(frame, "gsb", SIGIL_INT, &ctx->line);
            AppendFrameValue(frame, "gsb", SIGIL_STRING, g_curLabel);
        }
        if (sameFile)
            EnterSection(section);
        else if (!EnterScript(file, section)) {
            // The failed EnterScript has halted the script and cleared the rerun flag. It is set
            // again before Return, not after, because Return may halt the script itself and clear
            // it for good reason.
            SetRerun(1);
            Return(); // a call into a missing section comes back at once
        }
        return;
    }
    if (sameFile)
        EnterSection(section);
    else
        EnterScript(file, section);
    // Unlike a ^jp, a ^go also drops the ^gsb frames, so a later ^ret does not go back to callers
    // from before it.
    NodePopTo(&g_callStack, "top");
}

// A true condition leaves the context on the ^if line, and the branch below runs next. A false one
// searches the following lines at the same nesting for the first ^elif that holds, else for the
// ^else or ^endi.
void If(ScriptContext* ctx, const char* arg)
{
    SetBlockLabel("^if", ctx->line);
    if (EvalCondition(arg))
        return;
    for (ScriptNode* node = ctx->current->next; node; node = node->next) {
        const char* after;
        int word = LineWord(node, &after);
        if (word == CW_IF) {
            // Nested blocks are passed whole, so their ^elif and ^else are not taken for branches
            // of this one.
            if (!PassNestedBlock(node, BLOCK_IF))
                break;
        } else if (word == CW_ELIF) {
            SetBlockLabel("^if", LineNumber(node));
            const char* condition = ArgumentOf(after);
            if (EvalCondition(condition)) {
                // The context stands on the ^elif line, so the next step starts inside the branch.
                // Running the line itself would mean the branch above is finished and skip to the
                // ^endi.
                GoToNode(ctx, node);
                return;
            }
        } else if (word == CW_ELSE || word == CW_ENDI) {
            SetBlockLabel("^if", LineNumber(node));
            GoToNode(ctx, node);
            return;
        }
    }
    MissingClose(ctx, BLOCK_IF);
}

// From a branch's end (elif, else, case, df) to the block's closing line.
void SkipToClose(ScriptContext* ctx, BlockKind kind, const char* prefix)
{
    // These words run only when the lines above them have been worked through, so the rest of the
    // block is passed over. That is also why a ^case does not fall through into the next one. The
    // search may start on the line itself, because a branch word does not change the nesting
    // depth.
    ScriptNode* close = CloseOfBlock(ctx, ctx->current, kind);
    if (!close)
        return;
    GoToNode(ctx, close);
    SetBlockLabel(prefix, ctx->line);
}

bool CaseMatches(const char* after, bool isString, const std::string& text, int value)
{
    const char* cursor = ArgumentOf(after);
    if (isString) {
        // A string switch matches only quoted literals; a case written as a number is passed over.
        if (*cursor != '"')
            return false;
        ++cursor;
        char literal[kTokenSize];
        return text == ReadStringLiteral(cursor, literal);
    }
    char literal[kNumberSize];
    ReadNumberLiteral(cursor, literal);
    // No number, or a bare sign, matches nothing, not even a variable holding 0.
    if (!literal[0] || std::strcmp(literal, "-") == 0 || std::strcmp(literal, "~") == 0)
        return false;
    return ParseIntLiteral(literal, nullptr) == value;
}

// Compares the variable with each ^case in line order and stops at the first match, or at the ^df
// or ^ends if that comes first. A ^case below the ^df is therefore not reached.
void Switch(ScriptContext* ctx, const char* arg)
{
    SetBlockLabel("^sw", ctx->line);
    bool isString;
    std::string text;
    int value = 0;
    char sigil = *arg;
    if (sigil != '$' && sigil != '%')
        return;
    ++arg;
    char name[kTokenSize];
    ReadIdentifier(arg, name);
    ScriptNode* var = LookupScriptVar(name);
    if (!var) {
        ShowScriptNameMessage("変数%c%sは宣言されていません。", sigil, name, kScriptError);
        // The context stays on the ^sw line. If a ^case follows directly, the next step runs it as
        // a finished branch and skips to the ^ends, so no branch is executed.
        return;
    }
    isString = sigil == '$';
    if (isString && var->sigil == SIGIL_STRING) {
        text = NodeText(var);
    } else if (!isString && var->sigil == SIGIL_INT && var->value) {
        value = *static_cast<const int*>(var->value);
    } else {
        ShowScriptNameMessage("変数%c%sの型が不正です。", sigil, name, kScriptError);
        return;
    }
    for (ScriptNode* node = ctx->current->next; node; node = node->next) {
        const char* after;
        int word = LineWord(node, &after);
        if (word == CW_SW) {
            if (!PassNestedBlock(node, BLOCK_SW))
                break;
            ctx->line = LineNumber(node);
            SetBlockLabel("^sw", ctx->line);
        } else if (word == CW_CASE) {
            // During the search the line number runs ahead of ctx->current; GoToNode, or
            // StopContext when nothing closes the block, brings the two together again.
            ctx->line = LineNumber(node);
            SetBlockLabel("^sw", ctx->line);
            if (CaseMatches(after, isString, text, value)) {
                GoToNode(ctx, node);
                return;
            }
        } else if (word == CW_DF || word == CW_ENDS) {
            GoToNode(ctx, node);
            SetBlockLabel("^sw", ctx->line);
            return;
        }
    }
    MissingClose(ctx, BLOCK_SW);
}

// Reads the condition afresh from the text of the ^wh line, so each turn sees the present values
// of the variables.
bool LoopCondition(const ScriptNode* whLine)
{
    const char* after;
    if (LineWord(whLine, &after) != CW_WH)
        return false;
    const char* condition = ArgumentOf(after);
    return EvalCondition(condition) != 0;
}

// From the line after a wh to its endw.
void LeaveLoop(ScriptContext* ctx, ScriptNode* from)
{
    if (ScriptNode* close = CloseOfBlock(ctx, from, BLOCK_WH))
        GoToNode(ctx, close);
}

// The newest loop record of the context's call stack and its wh line, or false after a message.
bool TakeLoopRecord(ScriptContext* ctx, ControlWord word, ScriptNode** record, ScriptNode** line)
{
    // The context's own stack is used, so a macro cannot continue or break a loop of its caller.
    if (!HasTopNode(ctx->callStack, "wh")) {
        char text[96];
        std::snprintf(text, sizeof(text), "^wh のない ^%s が発行されました。",
                      g_controlKeywords[word]);
        ShowScriptMessage(text, kScriptError);
        return false;
    }
    *record = NodePopTo(&ctx->callStack, "wh");
    *line = nullptr;
    // The record holds a line number, not a node, so the line is searched again and checked to be
    // a ^wh before anything trusts it.
    if ((*record)->sigil == SIGIL_INT && (*record)->value)
        *line = FindLine(ctx, *static_cast<const int*>((*record)->value));
    if (!*line || LineWord(*line) != CW_WH) {
        // A record that leads to no ^wh is useless for later words too, so it is removed before
        // the context stops.
        RemoveNode(&ctx->callStack, *record);
        ShowScriptMessage("^wh の行が見つかりません。", kScriptError);
        StopContext(ctx);
        return false;
    }
    return true;
}

// A true condition leaves a record with this line number for ^cont, ^brk and ^endw; a false one
// goes to the ^endw without leaving any.
void While(ScriptContext* ctx, const char* arg)
{
    if (EvalCondition(arg)) {
        NodeAppend(&ctx->callStack, "wh", SIGIL_INT, &ctx->line);
        return;
    }
    LeaveLoop(ctx, ctx->current->next);
}

void Continue(ScriptContext* ctx)
{
    ScriptNode* record;
    ScriptNode* whLine;
    if (!TakeLoopRecord(ctx, CW_CONT, &record, &whLine))
        return;
    // Standing on the ^wh line makes the next step run the first line of the body. The ^wh itself
    // is not run again, so no second record is pushed and the existing one serves all turns.
    GoToNode(ctx, whLine);
    if (LoopCondition(whLine))
        return;
    RemoveNode(&ctx->callStack, record);
    LeaveLoop(ctx, whLine->next);
}

void Break(ScriptContext* ctx)
{
    ScriptNode* record;
    ScriptNode* whLine;
    if (!TakeLoopRecord(ctx, CW_BRK, &record, &whLine))
        return;
    RemoveNode(&ctx->callStack, record);
    // The search starts on the ^brk line, already inside the loop, so the first unnested ^endw is
    // the loop's own. An ^if around the ^brk does not matter, since only ^wh and ^endw are
    // counted.
    LeaveLoop(ctx, ctx->current);
}

void EndWhile(ScriptContext* ctx)
{
    ScriptNode* endLine = ctx->current;
    ScriptNode* record;
    ScriptNode* whLine;
    if (!TakeLoopRecord(ctx, CW_ENDW, &record, &whLine))
        return;
    if (LoopCondition(whLine)) {
        GoToNode(ctx, whLine);
        return;
    }
    GoToNode(ctx, endLine);
    RemoveNode(&ctx->callStack, record);
}

void RunControlWord(ScriptContext* ctx, const ScriptNode* line)
{
    const char* after;
    int word = LineWord(line, &after);
    const char* arg = ArgumentOf(after);
    switch (word) {
    case CW_JP: Jump(ctx, arg); break;
    case CW_GO: GoOrCall(ctx, arg, false); break;
    case CW_JSB: JumpSubroutine(ctx, arg); break;
    case CW_GSB: GoOrCall(ctx, arg, true); break;
    case CW_RET:
        // The returned context can be ignored, because Return works on the root directly.
        LeaveMacros(ctx);
        Return();
        break;
    case CW_IF: If(ctx, arg); break;
    case CW_ELIF:
    case CW_ELSE: SkipToClose(ctx, BLOCK_IF, "^if"); break;
    case CW_ENDI: SetBlockLabel("^if", ctx->line); break;
    case CW_SW: Switch(ctx, arg); break;
    case CW_CASE:
    case CW_DF: SkipToClose(ctx, BLOCK_SW, "^sw"); break;
    case CW_ENDS: SetBlockLabel("^sw", ctx->line); break;
    case CW_WH: While(ctx, arg); break;
    case CW_CONT: Continue(ctx); break;
    case CW_BRK: Break(ctx); break;
    case CW_ENDW: EndWhile(ctx); break;
    default: break; // for, endf, do, untl, macro, endm and unknown words do nothing
    }
}

// A variable returned from here has the wanted type and a value that is not null, so the
// assignments can read and write it without further checks.
ScriptNode* FindAssignedVariable(char sigil, const char* name, unsigned char type)
{
    ScriptNode* var = LookupScriptVar(name);
    if (!var) {
        ShowScriptNameMessage("変数%c%sは宣言されていません。", sigil, name, kScriptError);
        return nullptr;
    }
    if (var->sigil != type || !var->value) {
        ShowScriptNameMessage("変数%c%sの型が不正です。", sigil, name, kScriptError);
        return nullptr;
    }
    return var;
}

// The head of an assignment line "<sigil>name<op>...": the variable (null after a message) and
// the operator's index in g_operators (-1 for none); cursor is left behind the operator.
ScriptNode* ReadAssignmentHead(const char*& cursor, unsigned char type, char* name, char* op,
                               int* index)
{
    char sigil = *cursor++;
    ReadIdentifier(cursor, name);
    ReadOperator(cursor, op);
    *index = StringTableIndex(op, g_operators);
    return FindAssignedVariable(sigil, name, type);
}

void IntegerAssignment(const char* text)
{
    const char* cursor = text;
    char name[kTokenSize];
    char op[4];
    int index;
    ScriptNode* var = ReadAssignmentHead(cursor, SIGIL_INT, name, op, &index);
    if (!var || index < 0)
        return;
    // The right side is computed completely before the cell is changed, so a variable used in its
    // own assignment contributes its old value.
    int value = ExprSum(cursor);
    int* cell = static_cast<int*>(var->value);
    switch (index) {
    case OP_ADD_ASSIGN: *cell = WrapAdd(*cell, value); break;
    case OP_SUB_ASSIGN: *cell = WrapSub(*cell, value); break;
    case OP_MUL_ASSIGN: *cell = WrapMul(*cell, value); break;
    case OP_DIV_ASSIGN: *cell = CheckedDivide(*cell, value); break;
    case OP_MOD_ASSIGN: *cell = CheckedRemainder(*cell, value); break;
    case OP_POW_ASSIGN: *cell = WrappedPower(*cell, value); break;
    case OP_AND_ASSIGN: *cell &= value; break;
    case OP_OR_ASSIGN: *cell |= value; break;
    case OP_XOR_ASSIGN: *cell ^= value; break;
    // The old value plays no part here: a right side of 5 stores -6.
    case OP_NOT_ASSIGN: *cell = ~value; break;
    case OP_ASSIGN: *cell = value; break;
    case OP_EQ:
    case OP_NE:
    case OP_LE:
    case OP_GE:
    case OP_LT:
    case OP_GT: {
        char message[64];
        std::snprintf(message, sizeof(message), "不正なオペレータ【%s】が指定されています。", op);
        AppMessageBox(message, 0);
        break;
    }
    // Plain operators that assign nothing, such as OP_ADD, leave the variable as it was, without a
    // message.
    default: break;
    }
}

// Appends text to out, keeping out below kStringWorkSize bytes; false once it had to be cut.
bool AppendBounded(std::string& out, const char* text)
{
    // out must not be longer than 65535 bytes on entry, because the subtraction is unsigned. With
    // 65530 bytes in out the room is 5, so of a 7-byte text at most 5 bytes are taken and the
    // result is false.
    size_t room = kStringWorkSize - 1 - out.size();
    size_t length = std::strlen(text);
    size_t take = SjisCutLength(text, length, room);
    out.append(text, take);
    return take == length;
}

void StringAssignment(const char* text)
{
    const char* cursor = text;
    char name[kTokenSize];
    char op[4];
    int index;
    ScriptNode* var = ReadAssignmentHead(cursor, SIGIL_STRING, name, op, &index);
    if (!var)
        return;
    // The text is built apart from the variable, which may thus appear on its own right side: if
    // $a holds "y", $a="x"+$a gives "xy".
    std::string built;
    bool whole = true;
    for (;;) {
        char token[kTokenSize];
        if (*cursor == '$') {
            ++cursor;
            ReadIdentifier(cursor, token);
            ScriptNode* source = FindAssignedVariable('$', token, SIGIL_STRING);
            // A source that is missing or of another type adds nothing; its message has been shown
            // and the remaining parts are still joined.
            if (source)
                whole &= AppendBounded(built, NodeText(source));
        } else if (*cursor == '"') {
            ++cursor;
            whole &= AppendBounded(built, ReadStringLiteral(cursor, token));
        } else {
            // Anything without '$' or a quote is read as the name of a constant, and an empty name
            // ends the expression. Integer and float constants are added as text.
            ReadIdentifier(cursor, token);
            if (!token[0])
                break;
            ScriptNode* constant = NodeFind(token, g_namedConsts);
            if (!constant) {
                ShowScriptNameMessage("名前付き定数 %s は定義されていません。", 0, token,
                                      kDebugCaption);
            } else if (constant->sigil == SIGIL_STRING) {
                whole &= AppendBounded(built, NodeText(constant));
            } else if (constant->sigil == SIGIL_INT && constant->value) {
                char number[kIntTextSize];
                whole &= AppendBounded(built,
                                       IntToText(number, *static_cast<int*>(constant->value)));
            } else if (constant->sigil == SIGIL_FLOAT && constant->value) {
                char number[kFloatTextSize];
                whole &= AppendBounded(built,
                                       FloatToText(number, *static_cast<float*>(constant->value)));
            }
        }
        if (*cursor != '+')
            break;
        ++cursor;
    }
    // The old text goes in front, so when the limit is reached the end of the new part is lost,
    // not the beginning.
    if (index == OP_ADD_ASSIGN) {
        std::string joined = NodeText(var);
        whole &= AppendBounded(joined, built.c_str());
        built.swap(joined);
    } else if (index != OP_ASSIGN) {
        // Other operators store nothing, although messages about the right side may already have
        // appeared.
        return;
    }
    if (!whole)
        ShowScriptNameMessage("文字列変数 %s に入りきらない部分は捨てられました。", 0, name,
                              kScriptError);
    SetNodeText(var, built.data(), built.size());
}

// Creates a child context for the macro and returns; its lines are run by later steps.
void StartMacro(ScriptContext* ctx, ScriptNode* macro)
{
    // Counts the macro contexts already in the chain: a call from the root with no macro running
    // finds 0. The limit also ends a macro that keeps calling itself.
    int depth = 0;
    for (const ScriptContext* c = &g_rootContext; c->child; c = c->child)
        ++depth;
    if (depth >= kMaxMacroDepth) {
        ShowScriptNameMessage("マクロ %s の呼び出しが深すぎます。", 0, macro->name, kScriptError);
        return;
    }
    ScriptNode* first = static_cast<ScriptNode*>(macro->value);
    if (!first)
        return;
    // The zeroed memory gives the new context empty variable and call stack lists and no child.
    ScriptContext* child = static_cast<ScriptContext*>(
        HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ScriptContext)));
    if (!child)
        return;
    child->line = 1;
    child->msgStart = g_msgBuffer;
    child->msgPos = g_msgBuffer;
    // The context stands on the first stored line, so its first step runs the second one.
    child->current = first;
    // A context has one child slot, so an older child is freed before the slot is overwritten;
    // otherwise it could no longer be reached from the root.
    if (ctx->child)
        FreeContext(ctx->child);
    ctx->child = child;
}

// A word that is neither a command nor a macro: named once for the line where it stands, so a
// loop over it does not stop the game again on every turn.
void ReportUnknownWord(ScriptContext* ctx, const ScriptNode* line, const char* word)
{
    static std::set<std::string> reported;
    ScriptPlace place = {g_rootContext.file, 0};
    if (ctx == &g_rootContext) {
        int number = LineNumber(line);
        place.line = ScriptSourceLine(number);
        // If no source line is known for the root's line, the number of the loaded line is shown
        // instead.
        if (place.line <= 0)
            place.line = number;
    } else if (!MacroLinePlace(line, &place)) {
        place.line = ctx->line;
    }
    if (!reported.insert(place.file + '\n' + std::to_string(place.line)).second)
        return;
    char file[kScriptFileSize * 4];
    SjisCopy(file, sizeof(file), place.file.c_str());
    char shownWord[kCommandWordMax + 1];
    SjisCopy(shownWord, sizeof(shownWord), word);
    char text[256];
    std::snprintf(text, sizeof(text), "%s(%d行目): %s は命令でもマクロでもありません。", file,
                  place.line, shownWord);
    ShowScriptMessage(text, kDebugCaption);
}

// The index decides how a command gets its input: below kFirstArgumentCommand the rest of the line
// is handed over as raw text in g_msgBuffer, from there on as parsed arguments in g_argValues and
// g_argTypes. A negative index leads to the macros.
void CommandOrMacro(ScriptContext* ctx, const ScriptNode* line, const char* text)
{
    const char* cursor = text;
    char word[kCommandWordMax + 1];
    int batchEnd = 0;
    int index = LookupCommand(word, cursor, &batchEnd);
    g_commandIndex = index;
    // The flag is cleared before the handler runs, so a handler can still set it again.
    if (batchEnd)
        SetRerun(0);
    if (index >= 0 && index < kFirstArgumentCommand) {
        if (g_msgBuffer)
            SjisCopy(g_msgBuffer, kMsgBufferSize, cursor);
        ctx->msgPos = g_msgBuffer;
        g_rootContext.msgPos = g_msgBuffer;
        // ctx must not be used after a handler returns: one that enters another script through
        // EnterScript frees the macro contexts.
        g_commands[index].handler();
        return;
    }
    if (index >= kFirstArgumentCommand) {
        ParseArgumentList(cursor, g_argValues, g_argTypes);
        g_commands[index].handler();
        return;
    }
    // A macro is called by the command word: its name is what LookupCommand read.
    ScriptNode* macro = word[0] ? NodeFind(word, g_macros) : nullptr;
    if (macro && macro->sigil == SIGIL_LIST)
        StartMacro(ctx, macro);
    else
        ReportUnknownWord(ctx, line, word);
}

void RunLine(ScriptContext* ctx, const ScriptNode* line)
{
    const char* text = NodeText(line);
    // Unsigned, so that the lead bytes of two-byte characters, which lie above 0x7F, do not turn
    // negative in the comparisons.
    unsigned char first = static_cast<unsigned char>(text[0]);
    if (first == '\\' || first == '@' || first == '[' || IsSjisLeadByte(first)) {
        StepTextLine(ctx, text);
    } else if (first == '\0') {
        StepEmptyLine(ctx);
    } else if (first == '$') {
        StringAssignment(text);
    } else if (first == '%') {
        IntegerAssignment(text);
    } else if (first == '/') {
        StepChoiceLine(ctx, text);
    } else if (first == ':') {
        // A line ":abc" makes "abc" the current label; a line starting with "::" leaves the label
        // alone.
        if (text[1] != ':')
            SetCurLabel(text + 1);
    } else if (first == '>') {
        StepWindowSelection(ctx, text);
    } else if (first == '^') {
        RunControlWord(ctx, line);
    } else if ((first >= '0' && first <= '9') || (first >= 'A' && first <= 'Z') ||
               (first >= 'a' && first <= 'z') || first == '_') {
        CommandOrMacro(ctx, line, text);
    }
    // "!" lines and any other first byte do nothing.
}
}

// Searches from the line in *holder for the word that closes the kind at depth 0; words of other
// kinds are ignored. Starting inside an ^if, a nested ^if raises the depth to 1, its ^endi lowers
// it to 0, and the next ^endi is the result. On failure *holder becomes the last line of the list,
// or stays null if it was null.
bool SkipBlock(ScriptNode** holder, BlockKind kind, int stopAtElse)
{
    const BlockWords& words = kBlockWords[kind];
    ScriptNode* node = *holder;
    ScriptNode* last = node;
    int depth = 0;
    for (; node; last = node, node = node->next) {
        int word = LineWord(node);
        if (word < 0)
            continue;
        if (word == words.close) {
            if (depth == 0) {
                *holder = node;
                return true;
            }
            --depth;
        } else if (word == words.open) {
            ++depth;
        } else if (stopAtElse && kind == BLOCK_IF && depth == 0 &&
                   (word == CW_ELSE || word == CW_ELIF)) {
            *holder = node->prev ? node->prev : node;
            // The holder is left on the line before the branch word, so that a context placed
            // there would run that word next; a branch word without a predecessor is given itself.
            return true;
        }
    }
    *holder = last;
    return false;
}

void ScriptStep(ScriptContext* ctx)
{
    if (!ctx)
        return;
    // Set as the default for the step; the end of the script, HaltScript or a batch-ending command
    // clears it again.
    SetRerun(1);
    // A root without a current node stands before the first line and starts with the head of the
    // script. A macro context without one has nothing to run and is ended.
    ScriptNode* next = ctx->current ? ctx->current->next
                                    : (ctx == &g_rootContext ? g_scriptLines : nullptr);
    if (!next) {
        if (ctx == &g_rootContext)
            SetRerun(0);
        else
            EndContext(ctx);
        return;
    }
    // Number and node move on before the line runs, because the handlers store ctx->line as return
    // point or loop record and search from ctx->current.
    ++ctx->line;
    ctx->current = next;
    ctx->msgPos = g_msgBuffer;
    // While a page still holds text, the start of the message stays where it was.
    if (!g_pageText || !g_pageText[0])
        ctx->msgStart = g_msgBuffer;
    MarkCurrentLineRead();

    ScriptContext* outer = g_pRunningContext;
    g_pRunningContext = ctx;
    RunLine(ctx, next);
    // The line may have freed the context that was running before, so it is restored only if it is
    // still in the chain. From here on ctx may be gone too.
    g_pRunningContext = IsLiveContext(outer) ? outer : nullptr;
}

int EnterScript(const char* file, const char* section, const char* label)
{
    // The macros end before the root changes scripts, so any pointer to a macro context is invalid
    // after this call.
    EndMacroContexts();
    SjisCopy(g_rootContext.file, kScriptFileSize, file ? file : "");
    // A null or empty section means "START". The names are set before loading, because the loader
    // is given these globals, and they keep the new values even if loading fails.
    SjisCopy(g_curSection, kLabelSize, section && section[0] ? section : "START");
    SjisCopy(g_curLabel, kLabelSize, label ? label : "");
    // The loader places the root context on the section's label line.
    bool entered = LoadScript(g_rootContext.file, g_curSection) > 0 && g_rootContext.current;
    // On failure the root is left with no line to run, and the 0 returned lets a ^gsb go back to
    // its caller.
    if (!entered)
        HaltScript();
    MarkCurrentLineRead();
    return entered ? 1 : 0;
}

void EndMacroContexts()
{
    // The chain is cut at the root before anything is freed, so a walk along it meets no freed
    // context. If the running context was among them, FreeContext makes the root the running one.
    ScriptContext* child = g_rootContext.child;
    g_rootContext.child = nullptr;
    FreeContext(child);
}

// Ends the macros and stands the root on the last line, where the next step finds nothing after it
// and clears the rerun flag again. The script's lines stay loaded.
void HaltScript()
{
    EndMacroContexts();
    ScriptNode* last = NodeLast(g_scriptLines);
    if (last) {
        GoToNode(&g_rootContext, last);
    } else {
        // No lines: nothing to stand on, and a null line would mean "before the first line".
        g_rootContext.line = 0;
        g_rootContext.current = nullptr;
    }
    SetRerun(0);
}
