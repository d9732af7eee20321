#include "game/engine/script/ScriptLoader.h"

#include <windows.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <map>
#include <memory>
#include <new>
#include <set>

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
int g_scriptTextMode = -1;

namespace {
const char kFallbackScript[] = "::START\r\n^ret\r\n::END\r\n";
const int kLastLocalLabelLine = 65535;

// The bytes of the line end at p: 2 for CR LF, 1 for a lone LF or a lone CR (scripts saved by
// editors that end lines so), 0 for none. No trail byte of a double-byte character is a CR or LF.
size_t LineEndAt(const char* p, const char* end)
{
    if (p >= end)
        return 0;
    if (*p == '\r')
        return (p + 1 < end && p[1] == '\n') ? 2 : 1;
    return *p == '\n' ? 1 : 0;
}

bool IsLineEnd(const char* p, const char* end)
{
    return LineEndAt(p, end) != 0;
}

// Past the line end at p, when one stands there.
void PassLineEnd(const char*& p, const char* end)
{
    p += LineEndAt(p, end);
}

// The loader's own line messages are held back while a script that is not Shift-JIS is read
// (its file has been named once, and every garbled line would show one more box) and while a
// script is only probed before LoadScript reads it.
bool g_bQuietLines = false;

void ShowLineMessage(const char* text, const char* caption)
{
    if (!g_bQuietLines)
        ShowScriptMessage(text, caption);
}

class CQuietLines {
public:
    explicit CQuietLines(bool quiet) { g_bQuietLines = quiet; }
    ~CQuietLines() { g_bQuietLines = false; }
    CQuietLines(const CQuietLines&) = delete;
    CQuietLines& operator=(const CQuietLines&) = delete;
};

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

// To the next line end (not taking it), or to the end.
void SkipToLineEnd(const char*& p, const char* end)
{
    while (p < end && !IsLineEnd(p, end))
        ++p;
}

// Past the rest of the physical line and its line end.
void SkipPastLine(const char*& p, const char* end)
{
    SkipToLineEnd(p, end);
    PassLineEnd(p, end);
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
    PIECE_LINE_END,  // a line end, or a comment and its line end, was passed
    PIECE_CHARACTER, // p stands on a character of the line
};

// Past blanks, then past a line end or a comment when one follows.
LinePiece NextPiece(const char*& p, const char* end)
{
    SkipBlanksTo(p, end);
    if (p >= end)
        return PIECE_END;
    if (IsLineEnd(p, end)) {
        PassLineEnd(p, end);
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

// A text line goes on over a line end when the next physical line is neither empty nor a comment.
bool NextLineJoins(const char* p, const char* end)
{
    SkipBlanksTo(p, end);
    return p < end && !IsLineEnd(p, end) && *p != '#';
}

// Copies the single-byte name of a voice or string-variable escape.
void CopyEscapeName(CLineOut& out, const char*& p, const char* end)
{
    while (p < end && !IsLineEnd(p, end) && *p != '\\' && *p != '@' && *p != '[' &&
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
        if (IsLineEnd(p, end)) {
            ShowLineMessage("名前表示指定が不正です。", "デバッグ");
            PassLineEnd(p, end);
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
        if (IsLineEnd(p, end)) {
            PassLineEnd(p, end);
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
            if (IsLineEnd(p, end)) {
                PassLineEnd(p, end);
            } else if (*p == '#') {
                SkipPastLine(p, end);
            } else if (!IsDouble(p, end)) {
                ShowLineMessage("名前表示指定が不正です。", "デバッグ");
            }
            continue;
        }
        if (c == '\\' || c == '@') {
            char letter = (p + 1 < end) ? p[1] : '\0';
            if (!IsAsciiAlnum(letter) || !std::strchr("cCsSiInNpPfFhHtTvV0123456789", letter)) {
                // The line ends before the escape; the line end stays for the next line.
                SkipToLineEnd(p, end);
                ShowLineMessage(out.Text(), "表示文字列が不正です");
                return;
            }
            if (letter == 'c' || letter == 'C') {
                out.Put(p, 2);
                p += 2;
                CopyEscapeName(out, p, end);
                PassLineEnd(p, end); // the voice name ends the physical line: the text goes on unbroken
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
        ShowLineMessage(out.Text(), "表示文字列が不正です。");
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

// The text of script name into g_scriptText; length receives its size and source the file it
// came from, as a game maker names it. False when no source has it (a packed source that does not
// decode counts as missing, so the next source is tried).
bool ReadScriptSource(const char* name, size_t* length, std::string* source)
{
    char path[MAX_PATH + 1];
    CFileHandle file;
    if (BuildPath(path, sizeof(path), "%s\\txt\\%s.TXT", name) &&
        file.Open(path, FILE_MODE_READ)) {
        *length = file.Read(g_scriptText, static_cast<DWORD>(kLooseScriptLimit));
        *source = std::string("txt\\") + name + ".TXT";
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
            *source = std::string("SCR\\") + name + ".scr";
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
                *source = std::string("SCR.VPK\\") + entry;
                return true;
            }
        }
    }
    return false;
}

const unsigned char kUtf8Bom[] = {0xEF, 0xBB, 0xBF};

bool HasUtf8Bom(const char* text, size_t length)
{
    return length >= 3 && std::memcmp(text, kUtf8Bom, 3) == 0;
}

// The codes of Shift-JIS (code page 932) that stand for a character, by lead byte: the trail
// ranges of each row.
struct SjisRow {
    unsigned char lead;
    unsigned char ranges[7][2];
};
const SjisRow kSjisRows[] = {
    {0x81, {{0x40, 0x7E}, {0x80, 0xAC}, {0xB8, 0xBF}, {0xC8, 0xCE}, {0xDA, 0xE8}, {0xF0, 0xF7}, {0xFC, 0xFC}}},
    {0x82, {{0x4F, 0x58}, {0x60, 0x79}, {0x81, 0x9A}, {0x9F, 0xF1}}},
    {0x83, {{0x40, 0x7E}, {0x80, 0x96}, {0x9F, 0xB6}, {0xBF, 0xD6}}},
    {0x84, {{0x40, 0x60}, {0x70, 0x7E}, {0x80, 0x91}, {0x9F, 0xBE}}},
    {0x87, {{0x40, 0x5D}, {0x5F, 0x75}, {0x7E, 0x7E}, {0x80, 0x9C}}},
    {0x88, {{0x9F, 0xFC}}},
    {0x98, {{0x40, 0x72}, {0x9F, 0xFC}}},
    {0xEA, {{0x40, 0x7E}, {0x80, 0xA4}}},
    {0xEE, {{0x40, 0x7E}, {0x80, 0xEC}, {0xEF, 0xFC}}},
    {0xFC, {{0x40, 0x4B}}},
};

bool IsAssignedSjis(unsigned char lead, unsigned char trail)
{
    for (const SjisRow& row : kSjisRows) {
        if (row.lead != lead)
            continue;
        for (const auto& r : row.ranges) {
            if (r[1] && trail >= r[0] && trail <= r[1])
                return true;
        }
        return false;
    }
    // The rows of kanji, extensions and the user's own characters are full; the others empty.
    bool full = (lead >= 0x89 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xE9) || lead == 0xED ||
                (lead >= 0xF0 && lead <= 0xFB);
    return full && trail >= 0x40 && trail <= 0xFC && trail != 0x7F;
}

// How much a double-byte Shift-JIS character speaks for Japanese text: kana, the first level
// of kanji, the punctuation and the full-width letters and digits count for it, the rare
// second level against it, a code with no character more so. What UTF-8 turns into when read
// as Shift-JIS is mostly second-level kanji and half-width kana.
int JapaneseWeight(unsigned char lead, unsigned char trail)
{
    if (!IsAssignedSjis(lead, trail))
        return -2;
    unsigned code = (static_cast<unsigned>(lead) << 8) | trail;
    if ((code >= 0x8140 && code <= 0x817A) || (code >= 0x824F && code <= 0x82F1) ||
        (code >= 0x8340 && code <= 0x8396) || (code >= 0x889F && code <= 0x9872))
        return 1;
    if (code >= 0x989F && code <= 0xEAA4)
        return -1;
    return 0;
}

// The text read as Shift-JIS: false when a byte cannot stand there; weight sums its characters.
bool ReadAsShiftJis(const unsigned char* p, size_t length, int* weight)
{
    *weight = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = p[i];
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF))
            continue;
        if (!IsSjisLeadByte(c) || i + 1 >= length)
            return false;
        unsigned char t = p[++i];
        if (t < 0x40 || t > 0xFC || t == 0x7F)
            return false;
        *weight += JapaneseWeight(c, t);
    }
    return true;
}

// The same weight for a character read as UTF-8, by its Shift-JIS code; one that Shift-JIS
// lacks weighs nothing.
int JapaneseWeightOf(unsigned long cp)
{
    if (cp > 0xFFFF)
        return 0;
    WCHAR wide = static_cast<WCHAR>(cp);
    char sjis[2];
    BOOL lossy = FALSE;
    int n = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &wide, 1, sjis, sizeof(sjis), nullptr, &lossy);
    if (n != 2 || lossy)
        return 0;
    return JapaneseWeight(static_cast<unsigned char>(sjis[0]), static_cast<unsigned char>(sjis[1]));
}

// Well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF); multiByte is
// set when a character of more than one byte was met, weight sums their weights.
bool ReadAsUtf8(const unsigned char* p, size_t length, bool* multiByte, int* weight)
{
    *multiByte = false;
    *weight = 0;
    for (size_t i = 0; i < length;) {
        unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        unsigned long cp;
        unsigned long least;
        if (c >= 0xC2 && c <= 0xDF) {
            n = 2, cp = c & 0x1F, least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 3, cp = c & 0x0F, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 4, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (length - i < n)
            return false;
        for (size_t k = 1; k < n; ++k) {
            unsigned char t = p[i + k];
            if ((t & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        *multiByte = true;
        *weight += JapaneseWeightOf(cp);
        i += n;
    }
    return true;
}

// Counts the line ends between the counted position and each line's first byte, so that a line
// can be shown by the physical line a game maker's editor shows.
class CLinePlaces {
public:
    explicit CLinePlaces(const char* start) : m_pCounted(start), m_nEnds(0) {}

    // The physical line (1 = first) of the byte at first, which lies at or after the last one.
    int At(const char* first)
    {
        while (m_pCounted < first) {
            size_t n = LineEndAt(m_pCounted, first);
            if (n) {
                m_pCounted += n;
                ++m_nEnds;
            } else {
                ++m_pCounted;
            }
        }
        return m_nEnds + 1;
    }

private:
    const char* m_pCounted;
    int m_nEnds;
};

std::vector<int> g_sourceLines;            // physical line of each line of the loaded script
std::map<const ScriptNode*, ScriptPlace> g_macroPlaces; // where each macro line was written
std::set<std::string> g_reportedCharsets;  // script files already named for their charset
std::string g_strLoading;                  // the script whose lines are being read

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

namespace {
// ReadScriptLine; first receives where the line's own text begins (behind blanks and comment
// lines).
char* ReadLineAt(char* line, const char*& cursor, const char* end, const char** first)
{
    CLineOut out(line);
    const char*& p = cursor;
    for (;;) {
        SkipBlanksTo(p, end);
        if (first)
            *first = p;
        if (p >= end)
            return line;
        char c = *p;
        if (IsSjisLeadByte(static_cast<unsigned char>(c)) || c == '[' || c == '\\' || c == '@') {
            ReadTextLine(out, p, end);
        } else if (IsStatementStart(c)) {
            ReadStatementLine(out, p, end);
        } else if (c == '/') {
            ReadChoiceLine(out, p, end);
        } else if (IsLineEnd(p, end)) {
            PassLineEnd(p, end);
        } else if (c == '#') {
            SkipPastLine(p, end);
            continue;
        } else {
            SkipToLineEnd(p, end);
        }
        return line;
    }
}

void DefineMacroAt(const char* name, const char*& cursor, const char* end, CLinePlaces* places)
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
        const char* first = cursor;
        ReadLineAt(line.get(), cursor, end, &first);
        char number[kIntTextSize];
        ScriptNode* node = body.Append(IntToText(number, n), SIGIL_STRING, line.get());
        if (node) {
            // A node of a freed macro may have had this address: its place is replaced.
            g_macroPlaces[node] = {g_strLoading, places ? places->At(first) : 0};
        }
        if (std::strncmp(line.get(), "^endm", 5) == 0)
            break;
    }
}
}

char* ReadScriptLine(char* line, const char*& cursor, const char* end)
{
    return ReadLineAt(line, cursor, end, nullptr);
}

void DefineMacro(const char* name, const char*& cursor, const char* end)
{
    DefineMacroAt(name, cursor, end, nullptr);
}

bool IsUtf8ScriptText(const char* text, size_t length)
{
    if (HasUtf8Bom(text, length))
        return true;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    bool multiByte = false;
    int utf8Weight = 0;
    if (!ReadAsUtf8(p, length, &multiByte, &utf8Weight) || !multiByte)
        return false;
    // Bytes that read both ways: the reading that gives more Japanese wins, Shift-JIS on a tie.
    int sjisWeight = 0;
    if (!ReadAsShiftJis(p, length, &sjisWeight))
        return true;
    return utf8Weight > 0 && utf8Weight > sjisWeight;
}

int ScriptSourceLine(int line)
{
    if (line <= 0 || static_cast<size_t>(line) >= g_sourceLines.size())
        return 0;
    return g_sourceLines[static_cast<size_t>(line)];
}

bool MacroLinePlace(const ScriptNode* line, ScriptPlace* place)
{
    auto it = g_macroPlaces.find(line);
    if (it == g_macroPlaces.end())
        return false;
    *place = it->second;
    return true;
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
    std::string source;
    bool utf8 = false;
    if (!IsSafeScriptName(name) || !ReadScriptSource(name, &length, &source)) {
        ShowScriptNameMessage("「 %s 」スクリプトファイルは存在しません。", 0, name, "エラー");
        length = sizeof(kFallbackScript) - 1;
        std::memcpy(g_scriptText, kFallbackScript, length);
    } else if (IsUtf8ScriptText(g_scriptText, length)) {
        // Named once a run, however often it is loaded; its lines are read as they stand.
        utf8 = true;
        if (g_reportedCharsets.insert(source).second) {
            ShowScriptNameMessage("「 %s 」スクリプトファイルが UTF-8 で保存されています。"
                                  "Shift-JIS で保存してください。",
                                  0, source.c_str(), "デバッグ");
        }
    }
    g_scriptText[length] = '\0';

    NodeFreeList(&g_scriptLines);
    NodeFreeList(&g_sectionLabels);
    NodeFreeList(&g_localLabels);
    g_sourceLines.assign(1, 0);
    // A later mode command leaves the numbering as it is; a saved game counts its line in it.
    g_scriptTextMode = g_textMode;

    const char* cursor = g_scriptText;
    const char* end = g_scriptText + length;
    if (utf8 && HasUtf8Bom(cursor, length))
        cursor += sizeof(kUtf8Bom);
    CQuietLines quiet(utf8);
    g_strLoading = name ? name : "";
    CLinePlaces places(g_scriptText);
    int counter = 1;
    CNodeAppender lines(&g_scriptLines);
    CNodeAppender sections(&g_sectionLabels);
    while (cursor < end) {
        const char* first = cursor;
        ReadLineAt(line.get(), cursor, end, &first);
        if (std::strncmp(line.get(), "^macro", 6) == 0) {
            char macroName[kNodeNameSize];
            CutMacroName(line.get(), macroName);
            DefineMacroAt(macroName, cursor, end, &places);
            continue;
        }
        char number[kIntTextSize];
        lines.Append(IntToText(number, counter), SIGIL_STRING, line.get());
        g_sourceLines.push_back(places.At(first));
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

namespace {
// The text mode the lines are read in, for one probe; the running game's afterwards.
class CTextModeFor {
public:
    explicit CTextModeFor(int mode) : m_nOld(g_textMode) { g_textMode = mode; }
    ~CTextModeFor() { g_textMode = m_nOld; }
    CTextModeFor(const CTextModeFor&) = delete;
    CTextModeFor& operator=(const CTextModeFor&) = delete;

private:
    int m_nOld;
};
} // namespace

int LoadScriptInTextMode(const char* name, const char* label, int textMode)
{
    CTextModeFor mode(textMode);
    return LoadScript(name, label);
}

bool ScriptHasLine(const char* name, const char* section, int line, int textMode)
{
    std::unique_ptr<char[]> text(new (std::nothrow) char[kScriptLineSize]);
    size_t length = 0;
    std::string source;
    if (!g_scriptText || !text || !name || !IsSafeScriptName(name) ||
        !ReadScriptSource(name, &length, &source))
        return false;
    g_scriptText[length] = '\0';
    // A probe: the load that follows reads the script with LoadScript, which names its charset
    // and its bad lines once.
    bool utf8 = IsUtf8ScriptText(g_scriptText, length);
    CQuietLines quiet(true);
    // A saved game is loaded in its own text mode, which decides whether text lines join.
    CTextModeFor mode(textMode);
    // The lines are counted as LoadScript numbers them; a macro that it would refuse stays a
    // run of script lines.
    std::vector<std::string> macros;
    const char* wanted = (section && section[0]) ? section : "START";
    bool sectionFound = false;
    const char* cursor = g_scriptText;
    const char* end = g_scriptText + length;
    if (utf8 && HasUtf8Bom(cursor, length))
        cursor += sizeof(kUtf8Bom);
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

