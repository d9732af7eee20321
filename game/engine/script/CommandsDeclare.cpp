/*
 * Turns declaration lines into nodes of g_scriptVars and g_globalVars. debug, def, var and global
 * scan their text themselves, while the container commands load the argument slots and work from
 * those. A container is a SIGIL_LIST node whose value is the first node of a sub-list; elements
 * are added at its end and taken from either end. deque, pop and global hand their result to the
 * script through reg, and a global write also saves the globals.
 */
#include "game/engine/script/Commands.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/Sjis.h"
#include "game/engine/script/CommandTable.h"
#include "game/engine/script/CommandValues.h"
#include "game/engine/script/Evaluator.h"
#include "game/engine/script/Lexer.h"
#include "game/engine/script/ScriptContext.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/screens/GlobalVars.h"

// Declaration and container commands. They read the rest of their line at the root context's
// read position and leave it at the end of the line.

namespace {
const char kDebugCaption[] = "デバッグ";
const char kDebugCommandCaption[] = "debugコマンド実行";
// Longest part of a string variable that the debug message shows.
const size_t kDebugTextMax = 1024;

bool IsSigil(unsigned char c)
{
    return c == SIGIL_INT || c == SIGIL_FLOAT || c == SIGIL_STRING;
}

// The container's value field is itself the head pointer of its elements, so its address lets
// NodeAppend and NodeUnlink change the container in place. This holds for SIGIL_LIST nodes only;
// elsewhere value points at plain data.
ScriptNode** SubList(ScriptNode* container)
{
    return reinterpret_cast<ScriptNode**>(&container->value);
}

// Reads an argument list at the read position into the slots.
void ParseRawArguments()
{
    char*& cursor = RawTextCursor();
    const char* c = cursor;
    ParseArgumentList(c, g_argValues, g_argTypes);
    // The parser takes a const char* by reference, which the char* position cannot bind to, so a
    // copy is advanced and the distance added here.
    cursor += c - cursor;
}

void ShowDebugText(const char* text)
{
    ShowScriptMessage(text, kDebugCommandCaption);
}

void ShowDebugVariable(const char* name)
{
    char text[kTokenSize + kDebugTextMax + 64];
    const ScriptNode* var = LookupScriptVar(name);
    if (!var) {
        std::snprintf(text, sizeof(text), "変数 %s は宣言されていません。", name);
    } else if (var->sigil == SIGIL_INT && var->value) {
        std::snprintf(text, sizeof(text), "整数変数 %s の値は %d です。", name,
                      *static_cast<const int*>(var->value));
    } else if (var->sigil == SIGIL_FLOAT && var->value) {
        std::snprintf(text, sizeof(text), "実数変数 %s の値は %f です。", name,
                      static_cast<double>(*static_cast<const float*>(var->value)));
    } else if (var->sigil == SIGIL_STRING) {
        char value[kDebugTextMax + 1];
        SjisCopy(value, sizeof(value), NodeText(var));
        std::snprintf(text, sizeof(text), "文字列変数 %s の値は %s です。", name, value);
    } else {
        std::snprintf(text, sizeof(text), "%s は表示できません。", name);
    }
    ShowDebugText(text);
}

bool DebugSwitchOn()
{
    // Debug messages need an integer variable dbg with a nonzero value; undeclared, of another
    // type or 0, it keeps them off.
    const ScriptNode* dbg = LookupScriptVar("dbg");
    return dbg && dbg->sigil == SIGIL_INT && dbg->value && *static_cast<const int*>(dbg->value);
}

// Holds what differs between que, stack and pool, which is only text: the shared functions below
// work on the list in the same way for each kind.
struct ContainerKind {
    const char* element; // the elements' name, also the command in a bad-argument message
    const char* redeclared;
    const char* missing;
    const char* empty;
};

const ContainerKind kQueue = {"que", "キュー変数 %s が再宣言されました。",
                              "キュー変数 %s が宣言されていません。", "キュー変数 %s は空です。"};
const ContainerKind kStack = {"stack", "スタック変数 %s が再宣言されました。",
                              "スタック変数 %s が宣言されていません。",
                              "スタック変数 %s は空です。"};
const ContainerKind kPool = {"pool", "プール変数 %s が再宣言されました。",
                             "プール変数 %s が宣言されていません。", "プール変数 %s は空です。"};

void DeclareContainer(const ContainerKind& kind)
{
    ParseRawArguments();
    // The arguments are in the slots by now, so the position can move on before the checks, and
    // each return below leaves it at the line's end.
    EndRawText();
    if (!ArgIsText(0) || !ArgText(0)[0]) {
        ShowBadArgument(kind.element);
        return;
    }
    const char* name = ArgText(0);
    // A second declaration keeps the existing variable and its elements. The check covers the
    // whole of g_scriptVars, so a plain variable of that name blocks the container too.
    if (NodeFind(name, g_scriptVars)) {
        ShowScriptNameMessage(kind.redeclared, 0, name, kDebugCaption);
        return;
    }
    ScriptNode* container = NodeAppend(&g_scriptVars, name, SIGIL_LIST, nullptr);
    // The first element is the second argument as the list delivered it, typeless when there
    // was none (taking it leaves reg alone).
    if (container)
        NodeAppend(SubList(container), kind.element, g_argTypes[1], g_argValues[1]);
}

// The container variable named by the first slot, or null after its message. A variable of
// another type is no container: its value is no list to work on.
ScriptNode* FindContainer(const ContainerKind& kind)
{
    if (!ArgIsText(0)) {
        ShowBadArgument(kind.element);
        return nullptr;
    }
    ScriptNode* container = LookupScriptVar(ArgText(0));
    // Only the type is checked, not which command declared the variable, so push also works on a
    // container made by que.
    if (!container || container->sigil != SIGIL_LIST) {
        ShowScriptNameMessage(kind.missing, 0, ArgText(0), kDebugCaption);
        return nullptr;
    }
    return container;
}

void AppendToContainer(const ContainerKind& kind)
{
    ParseRawArguments();
    EndRawText();
    ScriptNode* container = FindContainer(kind);
    if (!container)
        return;
    // Slot 0 is the name, so up to nine values are added. The first empty slot ends them:
    // enque("q",1,2) appends 1 and 2 and stops at slot 3.
    for (int i = 1; i < kArgumentSlots && g_argTypes[i] != ARG_NONE; ++i)
        NodeAppend(SubList(container), kind.element, g_argTypes[i], g_argValues[i]);
}

// deque (the first element) and pop (the last): its value into reg, the element removed. An
// empty container gives its message and leaves reg as it was.
void TakeFromContainer(const ContainerKind& kind, bool last)
{
    ParseRawArguments();
    EndRawText();
    ScriptNode* container = FindContainer(kind);
    if (!container)
        return;
    ScriptNode** head = SubList(container);
    if (!*head) {
        ShowScriptNameMessage(kind.empty, 0, ArgText(0), kDebugCaption);
        return;
    }
    ScriptNode* element = last ? NodeLast(*head) : *head;
    // reg is set while the element is still in the list, because the source is the element's own
    // memory. A typeless element matches neither case and is removed without touching reg: after
    // que("q") and enque("q",7), the first deque leaves reg alone and the second gives 7.
    if (element->sigil == SIGIL_STRING)
        SetRegText(NodeText(element));
    else if (IsSigil(element->sigil) && element->value)
        SetRegValue(element->sigil, element->value);
    // The first element is unlinked through the container's own head pointer, so that the
    // container follows to the next one. For a later element the head does not change, and a local
    // pointer is enough.
    if (element == *head) {
        NodeUnlink(head);
    } else {
        ScriptNode* holder = element;
        NodeUnlink(&holder);
    }
}

// The value of a global command: by the sigil an integer, a float or a text.
struct GlobalValue {
    int number;
    float real;
    std::string text;
};

const void* ValueSource(int sigil, const GlobalValue& value)
{
    if (sigil == SIGIL_INT)
        return &value.number;
    if (sigil == SIGIL_FLOAT)
        return &value.real;
    return value.text.c_str();
}

bool AtValueEnd(const char* cursor)
{
    return *cursor == '\0' || *cursor == ')' || *cursor == '\r';
}

bool IsNumberStart(unsigned char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '~' || c == '.';
}

// A variable named after its sigil, of the type of that sigil; null after the message.
const ScriptNode* GlobalSourceVariable(const char*& cursor, unsigned char type)
{
    ++cursor;
    char name[kTokenSize];
    ReadIdentifier(cursor, name);
    const ScriptNode* var = LookupScriptVar(name);
    // A variable without a value block is refused too, so the callers can read through value
    // without a test.
    if (!var || var->sigil != type || !var->value) {
        ShowScriptMessage("globalコマンドの引数変数が存在しません。", kDebugCaption);
        return nullptr;
    }
    return var;
}

// False, after a message, for a value that is of no form the sigil takes: nothing is written.
bool ReadGlobalValue(unsigned char sigil, const char*& cursor, GlobalValue* value)
{
    // These defaults are what a missing value means: global(%n) writes 0 and global($s) an empty
    // text.
    value->number = 0;
    value->real = 0.0f;
    value->text.clear();
    if (AtValueEnd(cursor))
        return true;
    unsigned char first = static_cast<unsigned char>(*cursor);
    char literal[kTokenSize];
    if (sigil == SIGIL_INT && first == '%') {
        // When the variable is missing, its message has been shown and the default 0 stays as the
        // value; the command still goes on.
        if (const ScriptNode* var = GlobalSourceVariable(cursor, SIGIL_INT))
            value->number = *static_cast<const int*>(var->value);
        return true;
    }
    if (sigil == SIGIL_STRING && first == '$') {
        if (const ScriptNode* var = GlobalSourceVariable(cursor, SIGIL_STRING))
            value->text = NodeText(var);
        return true;
    }
    if (sigil == SIGIL_STRING && first == '"') {
        ++cursor;
        value->text = ReadStringLiteral(cursor, literal);
        return true;
    }
    if (sigil != SIGIL_STRING && IsNumberStart(first)) {
        char number[kNumberSize];
        ReadNumberLiteral(cursor, number);
        // The sigil picks the parser, not the form of the literal, so global(!x,3) stores the
        // float 3.0.
        if (sigil == SIGIL_INT)
            value->number = ParseIntLiteral(number, nullptr);
        else
            ParseFloatLiteral(number, &value->real);
        return true;
    }
    ShowBadArgument("global");
    return false;
}

void ReadGlobal(const char* name)
{
    const ScriptNode* global = NodeFind(name, g_globalVars);
    // reg receives an integer whatever the global's type is: a float 2.7 gives 2 and a text is
    // parsed as a number. A missing global gives -1, the same result as a stored -1.
    int value = -1;
    if (global && global->sigil == SIGIL_INT && global->value)
        value = *static_cast<const int*>(global->value);
    else if (global && global->sigil == SIGIL_FLOAT && global->value)
        value = FloatToInt(*static_cast<const float*>(global->value));
    else if (global && global->sigil == SIGIL_STRING)
        value = ParseIntLiteral(NodeText(global), nullptr);
    SetRegInt(value);
}

void WriteGlobal(const char* name, unsigned char sigil, const GlobalValue& value)
{
    const void* source = ValueSource(sigil, value);
    ScriptNode* global = NodeFind(name, g_globalVars);
    if (!global) {
        NodeAppend(&g_globalVars, name, sigil, source);
        // There was no earlier value to hand back, and -1 says so.
        SetRegInt(-1);
    } else {
        // The old value goes to reg, with its own type, before SetNodeValue frees it. With n at 3,
        // global(%n,8) leaves 3 in reg and 8 in the global.
        if (global->sigil == SIGIL_STRING)
            SetRegText(NodeText(global));
        else if (IsSigil(global->sigil) && global->value)
            SetRegValue(global->sigil, global->value);
        else
            SetRegInt(-1);
        // The global takes the written type with its value: a value of another type stored
        // into the old cell would be read back as garbage, or overrun a short text.
        SetNodeValue(global, sigil, source);
    }
    SaveGlobalVariables();
}
}

void CmdDebug()
{
    char*& cursor = RawTextCursor();
    if (!cursor)
        return;
    if (DebugSwitchOn() && *cursor == '(') {
        ++cursor;
        unsigned char first = static_cast<unsigned char>(*cursor);
        // Any of the three sigils will do: the message follows the variable's own type, not the
        // written sigil.
        if (IsSigil(first)) {
            ++cursor;
            char name[kTokenSize];
            ReadIdentifier(cursor, name);
            ShowDebugVariable(name);
        } else if (first == '"') {
            ++cursor;
            char text[kTokenSize];
            ShowDebugText(ReadStringLiteral(cursor, text));
        } else {
            // A number is read and shown as nothing.
            char number[kNumberSize];
            ReadNumberLiteral(cursor, number);
        }
    }
    EndRawText();
}

void CmdDef()
{
    char*& cursor = RawTextCursor();
    if (!cursor)
        return;
    // The name follows the command word directly, or inside parentheses: def(NAME,value).
    if (*cursor == '(')
        ++cursor;
    char name[kTokenSize];
    ReadIdentifier(cursor, name);
    if (*cursor == ',' || *cursor == '=')
        ++cursor;
    if (!name[0]) {
        ShowBadArgument("def");
    } else if (NodeFind(name, g_scriptVars)) {
        ShowScriptNameMessage("定数 %s が再宣言されているか、同じ名前の変数が存在します。", 0, name,
                              kDebugCaption);
    } else if (*cursor == '"') {
        ++cursor;
        char text[kTokenSize];
        NodeAppend(&g_scriptVars, name, SIGIL_STRING, ReadStringLiteral(cursor, text));
    } else {
        char number[kNumberSize];
        ReadNumberLiteral(cursor, number);
        // The type comes from the literal: def(A,10) makes an integer and def(A,1.5) a float.
        if (FindChar(number, '.') >= 0) {
            float value = 0.0f;
            ParseFloatLiteral(number, &value);
            NodeAppend(&g_scriptVars, name, SIGIL_FLOAT, &value);
        } else {
            int value = ParseIntLiteral(number, nullptr);
            NodeAppend(&g_scriptVars, name, SIGIL_INT, &value);
        }
    }
    EndRawText();
}

void CmdVar()
{
    char*& cursor = RawTextCursor();
    if (!cursor)
        return;
    if (*cursor == '(')
        ++cursor;
    for (;;) {
        unsigned char first = static_cast<unsigned char>(*cursor);
        if (first == '\0' || first == '\r' || first == ')')
            break;
        char written[kTokenSize + 2] = "";
        char name[kTokenSize];
        unsigned char sigil = 0;
        if (IsSigil(first)) {
            sigil = first;
            ++cursor;
        } else if (!IsIdentifierChar(first)) {
            // The bad character is kept for the message and stepped over, so that the name behind
            // it can be read and both are shown together.
            written[0] = static_cast<char>(first);
            written[1] = '\0';
            ++cursor;
        }
        ReadIdentifier(cursor, name);
        if (sigil && name[0]) {
            // Unlike the container declarations, a name that exists already gets its message and
            // is appended all the same.
            if (NodeFind(name, g_scriptVars))
                ShowScriptNameMessage("変数 %s が再宣言されました。", 0, name, kDebugCaption);
            NodeAppend(&g_scriptVars, name, sigil, nullptr);
        } else {
            if (sigil) {
                written[0] = static_cast<char>(sigil);
                written[1] = '\0';
            }
            std::strcat(written, name);
            ShowScriptNameMessage("変数%sの宣言に不正な識別子が使用されています。", 0, written,
                                  kDebugCaption);
        }
        // Names have to be joined by commas directly: var(%a,$b) declares a and b, and whatever
        // stands after the first other character is dropped with the line.
        if (*cursor != ',')
            break;
        ++cursor;
    }
    EndRawText();
}

void CmdArray()
{
    ParseRawArguments();
    EndRawText();
}

void CmdQue()
{
    DeclareContainer(kQueue);
}

void CmdStack()
{
    DeclareContainer(kStack);
}

void CmdPool()
{
    DeclareContainer(kPool);
}

void CmdEnque()
{
    AppendToContainer(kQueue);
}

void CmdDeque()
{
    // Taking the first element while enque adds at the end gives first in, first out; pop takes
    // the last instead.
    TakeFromContainer(kQueue, false);
}

void CmdPush()
{
    AppendToContainer(kStack);
}

void CmdPop()
{
    TakeFromContainer(kStack, true);
}

void CmdGlobal()
{
    char*& cursor = RawTextCursor();
    if (!cursor)
        return;
    const char* text = cursor;
    if (*text == '(')
        ++text;
    ExecGlobal(text);
    EndRawText();
}

void ExecGlobal(const char* text)
{
    if (!text)
        return;
    const char* cursor = text;
    SkipBlanks(cursor);
    unsigned char sigil = static_cast<unsigned char>(*cursor);
    char name[kTokenSize];
    if (!IsSigil(sigil)) {
        ReadIdentifier(cursor, name);
        ShowScriptNameMessage("グローバル変数%sの宣言に型識別子がありません。", 0, name,
                              kDebugCaption);
        return;
    }
    ++cursor;
    ReadIdentifier(cursor, name);
    if (!name[0]) {
        ShowBadArgument("global");
        return;
    }
    SkipBlanks(cursor);
    if (*cursor == ',') {
        ++cursor;
        SkipBlanks(cursor);
    } else if (!AtValueEnd(cursor)) {
        ShowBadArgument("global");
        return;
    }
    GlobalValue value;
    if (!ReadGlobalValue(sigil, cursor, &value))
        return;
    // For an integer, -1 is the request to read: global(%n,-1) puts n into reg and saves nothing.
    // It counts after evaluation, so a variable holding -1 reads as well, and -1 cannot be stored
    // through an integer global. A float -1.0 is written normally.
    if (sigil == SIGIL_INT && value.number == -1) {
        ReadGlobal(name);
        return;
    }
    WriteGlobal(name, sigil, value);
}
