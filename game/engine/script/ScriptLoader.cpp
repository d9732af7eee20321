#include "game/engine/script/ScriptLoader.h"

#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <memory>
#include <new>

#include "framework/FileHandle.h"
#include "framework/Sjis.h"
#include "game/engine/script/Huffman.h"
#include "game/engine/script/Lexer.h"
#include "game/engine/script/ScriptContext.h"
#include "game/engine/script/ScriptGlobals.h"
#include "game/graphics/Vpk.h"

ScriptNode* g_scriptLines = nullptr;
ScriptNode* g_sectionLabels = nullptr;
ScriptNode* g_localLabels = nullptr;
ScriptNode* g_macros = nullptr;

namespace {
const char kFallbackScript[] = "::START\r\n^ret\r\n::END\r\n";
const int kLastLocalLabelLine = 65535;

bool IsCrLf(const char* p, const char* end)
{
    return p + 1 < end && p[0] == '\r' && p[1] == '\n';
}

bool IsBlankByte(char c)
{
    return c == ' ' || c == '\t';
}

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void SkipBlanksTo(const char*& p, const char* end)
{
    while (p < end && IsBlankByte(*p))
        ++p;
}

// To the CR of the next CR LF pair (not taking it), or to the end.
void SkipToCrLf(const char*& p, const char* end)
{
    while (p < end && !IsCrLf(p, end))
        ++p;
}

// Past the rest of the physical line and its CR LF.
void SkipPastLine(const char*& p, const char* end)
{
    SkipToCrLf(p, end);
    if (IsCrLf(p, end))
        p += 2;
}

// 2 for a lead byte with a valid trail byte before the end, else 1.
size_t CharLen(const char* p, const char* end)
{
    if (IsSjisLeadByte(static_cast<unsigned char>(*p)) && p + 1 < end) {
        unsigned char t = static_cast<unsigned char>(p[1]);
        if (t >= 0x40 && t <= 0xFC && t != 0x7F)
            return 2;
    }
    return 1;
}

bool IsDouble(const char* p, const char* end)
{
    return CharLen(p, end) == 2;
}

// The normalised line. Once a piece does not fit, everything after it is dropped too, so a long
// line is cut cleanly at a whole character or escape.
class CLineOut {
public:
    explicit CLineOut(char* buffer) : m_pBuffer(buffer), m_nLength(0), m_bFull(false)
    {
        m_pBuffer[0] = '\0';
    }

    void Put(const char* bytes, size_t n)
    {
        if (m_bFull)
            return;
        if (m_nLength + n > kScriptLineSize - 1) {
            m_bFull = true;
            return;
        }
        std::memcpy(m_pBuffer + m_nLength, bytes, n);
        m_nLength += n;
        m_pBuffer[m_nLength] = '\0';
    }

    void Put(char c) { Put(&c, 1); }
    const char* Text() const { return m_pBuffer; }

private:
    char* m_pBuffer;
    size_t m_nLength;
    bool m_bFull;
};

enum LinePiece {
    PIECE_END,       // the end of the text
    PIECE_LINE_END,  // a CR LF, or a comment and its CR LF, was passed
    PIECE_CHARACTER, // p stands on a character of the line
};

// Past blanks, then past a line end or a comment when one follows.
LinePiece NextPiece(const char*& p, const char* end)
{
    SkipBlanksTo(p, end);
    if (p >= end)
        return PIECE_END;
    if (IsCrLf(p, end)) {
        p += 2;
        return PIECE_LINE_END;
    }
    if (*p == '#') {
        SkipPastLine(p, end);
        return PIECE_LINE_END;
    }
    return PIECE_CHARACTER;
}

void ReadStatementLine(CLineOut& out, const char*& p, const char* end)
{
    while (NextPiece(p, end) == PIECE_CHARACTER) {
        size_t n = CharLen(p, end);
        out.Put(p, n);
        p += n;
    }
}

void ReadChoiceLine(CLineOut& out, const char*& p, const char* end)
{
    out.Put(*p++);
    for (;;) {
        LinePiece piece = NextPiece(p, end);
        if (piece == PIECE_END)
            return;
        if (piece == PIECE_LINE_END)
            continue; // a choice line goes on over line ends up to its "//"
        if (IsDouble(p, end)) {
            out.Put(p, 2);
            p += 2;
            continue;
        }
        if (*p == '/') {
            out.Put(*p++);
            SkipBlanksTo(p, end);
            if (p < end && *p == '/') {
                out.Put(*p++);
                SkipPastLine(p, end);
                return;
            }
            continue;
        }
        ++p;
    }
}

// A text line goes on over a CR LF when the next physical line is neither empty nor a comment.
bool NextLineJoins(const char* p, const char* end)
{
    SkipBlanksTo(p, end);
    return p < end && !IsCrLf(p, end) && *p != '#';
}

// Copies the single-byte name of a voice or string-variable escape.
void CopyEscapeName(CLineOut& out, const char*& p, const char* end)
{
    while (p < end && !IsCrLf(p, end) && *p != '\\' && *p != '@' && *p != '[' &&
           !IsDouble(p, end)) {
        if (!IsBlankByte(*p))
            out.Put(*p);
        ++p;
    }
}

// The speaker tag at p ("["). Returns false when the text ended inside it.
bool ReadSpeakerTag(CLineOut& out, const char*& p, const char* end)
{
    out.Put(*p++);
    for (;;) {
        if (p >= end)
            return false;
        if (IsCrLf(p, end)) {
            ShowScriptMessage("名前表示指定が不正です。", "デバッグ");
            p += 2;
            continue;
        }
        if (*p == ']') {
            out.Put(*p++);
            return true;
        }
        size_t n = CharLen(p, end);
        out.Put(p, n);
        p += n;
    }
}

void ReadTextLine(CLineOut& out, const char*& p, const char* end)
{
    bool join = g_textMode != 2;
    while (p < end) {
        char c = *p;
        if (IsDouble(p, end)) {
            out.Put(p, 2);
            p += 2;
            SkipBlanksTo(p, end);
            continue;
        }
        if (IsBlankByte(c)) {
            ++p;
            continue;
        }
        if (IsCrLf(p, end)) {
            p += 2;
            if (join && NextLineJoins(p, end)) {
                out.Put("\\n", 2);
                continue;
            }
            return;
        }
        if (c == '#') {
            SkipPastLine(p, end);
            return;
        }
        if (c == '[') {
            if (!ReadSpeakerTag(out, p, end))
                return;
            SkipBlanksTo(p, end);
            join = true;
            if (p >= end)
                return;
            if (IsCrLf(p, end)) {
                p += 2;
            } else if (*p == '#') {
                SkipPastLine(p, end);
            } else if (!IsDouble(p, end)) {
                ShowScriptMessage("名前表示指定が不正です。", "デバッグ");
            }
            continue;
        }
        if (c == '\\' || c == '@') {
            char letter = (p + 1 < end) ? p[1] : '\0';
            if (!IsAsciiAlnum(letter) || !std::strchr("cCsSiInNpPfFhHtTvV0123456789", letter)) {
                // The line ends before the escape; the CR LF stays for the next line.
                SkipToCrLf(p, end);
                ShowScriptMessage(out.Text(), "表示文字列が不正です");
                return;
            }
            if (letter == 'c' || letter == 'C') {
                out.Put(p, 2);
                p += 2;
                CopyEscapeName(out, p, end);
                if (IsCrLf(p, end))
                    p += 2; // the voice name ends the physical line: the text goes on unbroken
                continue;
            }
            if (letter == 's' || letter == 'S') {
                out.Put(p, 2);
                p += 2;
                CopyEscapeName(out, p, end);
                continue;
            }
            if (std::strchr("hHtTvV", letter)) {
                // Accepted, but they mean nothing to the printer.
                p += 2;
                continue;
            }
            out.Put(p, 2);
            p += 2;
            continue;
        }
        out.Put(c);
        ++p;
        ShowScriptMessage(out.Text(), "表示文字列が不正です。");
        return;
    }
}

bool IsStatementStart(char c)
{
    return IsAsciiAlnum(c) || (c != '\0' && std::strchr("_^:$%!>", c));
}

bool BuildPath(char* path, size_t size, const char* format, const char* name)
{
    int n = std::snprintf(path, size, format, g_programFolder, name);
    return n > 0 && static_cast<size_t>(n) < size && static_cast<size_t>(n) < MAX_PATH;
}

// The text of script name into g_scriptText; length receives its size. False when no source has
// it (a packed source that does not decode counts as missing, so the next source is tried).
bool ReadScriptSource(const char* name, size_t* length)
{
    char path[MAX_PATH + 1];
    CFileHandle file;
    if (BuildPath(path, sizeof(path), "%s\\txt\\%s.TXT", name) &&
        file.Open(path, FILE_MODE_READ)) {
        *length = file.Read(g_scriptText, static_cast<DWORD>(kLooseScriptLimit));
        return true;
    }
    const size_t textRoom = kScriptBufferSize - 1; // one byte for the NUL behind the text
    if (g_pFileBuffer && BuildPath(path, sizeof(path), "%s\\SCR\\%s.scr", name) &&
        file.Open(path, FILE_MODE_READ)) {
        DWORD got = file.Read(g_pFileBuffer, static_cast<DWORD>(kLooseScriptLimit));
        file.Close();
        int n = HuffmanDecode(reinterpret_cast<unsigned char*>(g_scriptText), textRoom,
                              g_pFileBuffer, got);
        if (n >= 0) {
            *length = static_cast<size_t>(n);
            return true;
        }
    }
    char entry[kVpkPathSize];
    int n = std::snprintf(entry, sizeof(entry), "%s.SCR", name);
    if (g_pScrArchive && g_pFileBuffer && n > 0 && static_cast<size_t>(n) < sizeof(entry)) {
        int size = VpkGetEntryInfo(entry, VPK_INFO_SIZE, g_pScrArchive);
        if (size > 0 && static_cast<size_t>(size) <= kScriptBufferSize &&
            VpkReadEntry(entry, g_pFileBuffer, 0, g_pScrArchive) == static_cast<DWORD>(size)) {
            int decoded = HuffmanDecode(reinterpret_cast<unsigned char*>(g_scriptText), textRoom,
                                        g_pFileBuffer, static_cast<size_t>(size));
            if (decoded >= 0) {
                *length = static_cast<size_t>(decoded);
                return true;
            }
        }
    }
    return false;
}

// The macro name of a definition line: from its ninth byte to the next double quote or ")".
void CutMacroName(const char* line, char* name)
{
    size_t len = 0;
    if (std::strlen(line) >= 8) {
        const char* p = line + 8;
        const char* end = p + std::strlen(p);
        while (p < end && *p != '"' && *p != ')') {
            size_t n = CharLen(p, end);
            if (len + n > kNodeNameSize - 1)
                break;
            std::memcpy(name + len, p, n);
            len += n;
            p += n;
        }
    }
    name[len] = '\0';
}

// The name a "^macro" line defines: a "$name" given stands for that string variable's text.
void ResolveMacroName(const char* given, char* name)
{
    SjisCopy(name, kNodeNameSize, given);
    if (given[0] == '$') {
        ScriptNode* var = NodeFind(given + 1, g_scriptVars);
        if (var && var->sigil == SIGIL_STRING && var->value)
            SjisCopy(name, kNodeNameSize, static_cast<const char*>(var->value));
    }
}
}

bool IsSafeScriptName(const char* name)
{
    if (!name || !name[0] || name[0] == '\\' || name[0] == '/')
        return false;
    return std::strchr(name, ':') == nullptr && std::strstr(name, "..") == nullptr;
}

char* ReadScriptLine(char* line, const char*& cursor, const char* end)
{
    CLineOut out(line);
    const char*& p = cursor;
    for (;;) {
        SkipBlanksTo(p, end);
        if (p >= end)
            return line;
        char c = *p;
        if (IsSjisLeadByte(static_cast<unsigned char>(c)) || c == '[' || c == '\\' || c == '@') {
            ReadTextLine(out, p, end);
        } else if (IsStatementStart(c)) {
            ReadStatementLine(out, p, end);
        } else if (c == '/') {
            ReadChoiceLine(out, p, end);
        } else if (IsCrLf(p, end)) {
            p += 2;
        } else if (c == '#') {
            SkipPastLine(p, end);
            continue;
        } else {
            SkipToCrLf(p, end);
        }
        return line;
    }
}

void DefineMacro(const char* name, const char*& cursor, const char* end)
{
    char macroName[kNodeNameSize];
    ResolveMacroName(name ? name : "", macroName);
    if (StringTableIndex(macroName, g_commandNames) >= 0) {
        ShowScriptNameMessage("マクロ名にキーワード %s は使用できません。", 0, macroName,
                              "マクロ名設定エラー");
        return;
    }
    if (NodeFind(macroName, g_macros)) {
        ShowScriptNameMessage("マクロ名 %s は既に使用されています。", 0, macroName,
                              "マクロ名設定エラー");
        return;
    }
    ScriptNode* macro = NodeAppend(&g_macros, macroName, SIGIL_LIST, nullptr);
    std::unique_ptr<char[]> line(new (std::nothrow) char[kScriptLineSize]);
    if (!macro || !line)
        return;
    CNodeAppender body(reinterpret_cast<ScriptNode**>(&macro->value));
    for (int n = 1; cursor < end; ++n) {
        ReadScriptLine(line.get(), cursor, end);
        char number[kIntTextSize];
        body.Append(IntToText(number, n), SIGIL_STRING, line.get());
        if (std::strncmp(line.get(), "^endm", 5) == 0)
            break;
    }
}

void GatherLocalLabels(int sectionLine, ScriptNode* first)
{
    NodeFreeList(&g_localLabels);
    CNodeAppender labels(&g_localLabels);
    for (int number = sectionLine + 1; first && number <= kLastLocalLabelLine;
         first = first->next, ++number) {
        const char* text = NodeText(first);
        if (text[0] == ':' && text[1] == ':')
            break;
        if (text[0] == ':')
            labels.Append(text + 1, SIGIL_INT, &number);
    }
}

int LoadScript(const char* name, const char* label)
{
    std::unique_ptr<char[]> line(new (std::nothrow) char[kScriptLineSize]);
    if (!g_scriptText || !line)
        return 0;
    size_t length = 0;
    if (!IsSafeScriptName(name) || !ReadScriptSource(name, &length)) {
        ShowScriptNameMessage("「 %s 」スクリプトファイルは存在しません。", 0, name, "エラー");
        length = sizeof(kFallbackScript) - 1;
        std::memcpy(g_scriptText, kFallbackScript, length);
    }
    g_scriptText[length] = '\0';

    NodeFreeList(&g_scriptLines);
    NodeFreeList(&g_sectionLabels);
    NodeFreeList(&g_localLabels);

    const char* cursor = g_scriptText;
    const char* end = g_scriptText + length;
    int counter = 1;
    CNodeAppender lines(&g_scriptLines);
    CNodeAppender sections(&g_sectionLabels);
    while (cursor < end) {
        ReadScriptLine(line.get(), cursor, end);
        if (std::strncmp(line.get(), "^macro", 6) == 0) {
            char macroName[kNodeNameSize];
            CutMacroName(line.get(), macroName);
            DefineMacro(macroName, cursor, end);
            continue;
        }
        char number[kIntTextSize];
        lines.Append(IntToText(number, counter), SIGIL_STRING, line.get());
        if (line[0] == ':' && line[1] == ':')
            sections.Append(line.get() + 2, SIGIL_INT, &counter);
        if (std::strcmp(line.get(), "::END") == 0)
            break;
        ++counter;
    }

    const char* section = (label && label[0]) ? label : "START";
    ScriptNode* sectionNode = NodeFind(section, g_sectionLabels);
    int entered = 0;
    ScriptNode* lineNode = nullptr;
    if (sectionNode) {
        entered = *static_cast<int*>(sectionNode->value);
        char number[kIntTextSize];
        lineNode = NodeFind(IntToText(number, entered), g_scriptLines);
    } else {
        ShowScriptNameMessage("セクション %s は存在しません。", 0, section, "デバッグ");
    }
    PositionRootContext(entered, lineNode);

    GatherLocalLabels(entered, lineNode ? lineNode->next : g_scriptLines);
    return entered;
}

bool ScriptHasLine(const char* name, const char* section, int line)
{
    std::unique_ptr<char[]> text(new (std::nothrow) char[kScriptLineSize]);
    size_t length = 0;
    if (!g_scriptText || !text || !name || !IsSafeScriptName(name) || !ReadScriptSource(name, &length))
        return false;
    g_scriptText[length] = '\0';
    // The lines are counted as LoadScript numbers them; a macro that it would refuse stays a
    // run of script lines.
    std::vector<std::string> macros;
    const char* wanted = (section && section[0]) ? section : "START";
    bool sectionFound = false;
    const char* cursor = g_scriptText;
    const char* end = g_scriptText + length;
    int counter = 1;
    int last = 0;
    while (cursor < end) {
        ReadScriptLine(text.get(), cursor, end);
        if (std::strncmp(text.get(), "^macro", 6) == 0) {
            char cut[kNodeNameSize];
            char given[kNodeNameSize];
            CutMacroName(text.get(), cut);
            ResolveMacroName(cut, given);
            bool refused = StringTableIndex(given, g_commandNames) >= 0 ||
                           NodeFind(given, g_macros) ||
                           std::find(macros.begin(), macros.end(), given) != macros.end();
            if (!refused) {
                macros.push_back(given);
                while (cursor < end) {
                    ReadScriptLine(text.get(), cursor, end);
                    if (std::strncmp(text.get(), "^endm", 5) == 0)
                        break;
                }
            }
            continue;
        }
        last = counter;
        if (text[0] == ':' && text[1] == ':' && std::strcmp(text.get() + 2, wanted) == 0)
            sectionFound = true;
        if (std::strcmp(text.get(), "::END") == 0)
            break;
        ++counter;
    }
    return sectionFound && line >= 0 && line <= last;
}

