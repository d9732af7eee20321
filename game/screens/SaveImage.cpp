/*
 * Turns a SaveGameState into the byte image of a saved game and back. BuildSaveImage writes a
 * header in fixed order and then sections opened by tag words, using CImage; ParseSaveImage takes
 * the same order through CParser and gives up at the first value it refuses. The two must change
 * together, because lists without a count end only where the reader recognises the next tag. Two
 * header words pack several fields and can be decoded only after the text mode and the pending
 * state are known. Slot numbering, slot file names and colour packing live here too.
 */
#include "game/screens/SaveImage.h"

#include <cstdio>
#include <cstring>

#include "framework/Sjis.h"
#include "game/core/SaveFile.h"
#include "game/sound/SoundByKind.h"

char g_saveComment[SAVE_COMMENT_SIZE] = "";

namespace {
// Packs the first character into the lowest byte, so that a little-endian word shows the letters
// in reading order with a zero behind them: 'S', 'T', 'K' gives 0x004B5453. A three-letter name
// with its NUL has the same four bytes, which is why the readers often look further ahead than the
// tag.
constexpr unsigned Tag(char a, char b, char c)
{
    return static_cast<unsigned>(static_cast<unsigned char>(a)) |
           (static_cast<unsigned>(static_cast<unsigned char>(b)) << 8) |
           (static_cast<unsigned>(static_cast<unsigned char>(c)) << 16);
}

const unsigned TAG_STK = Tag('S', 'T', 'K');
const unsigned TAG_VAR = Tag('V', 'A', 'R');
const unsigned TAG_DEF = Tag('D', 'E', 'F');
const unsigned TAG_SEL = Tag('S', 'E', 'L');
const unsigned TAG_WND = Tag('W', 'N', 'D');
const unsigned TAG_FRM = Tag('F', 'R', 'M');
const unsigned TAG_FP = Tag('F', 'P', '\0');
const unsigned TAG_PP = Tag('P', 'P', '\0');
const unsigned TAG_BTN = Tag('B', 'T', 'N');
const unsigned TAG_SPR = Tag('S', 'P', 'R');
const unsigned TAG_BUF = Tag('B', 'U', 'F');
const unsigned TAG_ANM = Tag('A', 'N', 'M');
const unsigned TAG_GG = Tag('G', 'G', '\0');

// The index is the frame kind: BuildSaveImage looks the name up by kind and GetFrames turns the
// name back into its index, so the order must agree with the FRAME_ constants. GetFrames also
// refuses names longer than three bytes.
const char* const kFrameNames[] = {"top", "jsb", "gsb", "wh"};
const char* const kElementNames[] = {"que", "stack", "pool"};

// Sign-extends the character to a full word. The sigils used here are ASCII, so '%' simply gives
// 0x25.
unsigned TypeWord(char sigil)
{
    return static_cast<unsigned>(static_cast<int>(static_cast<signed char>(sigil)));
}

bool IsValueType(unsigned type)
{
    return type == TypeWord('%') || type == TypeWord('!') || type == TypeWord('$');
}

// A container ('*') is a record but not a value, which keeps containers from nesting: GetValues
// accepts only value types as elements.
bool IsRecordType(unsigned type) { return IsValueType(type) || type == TypeWord('*'); }

bool IsElementName(const std::string& name)
{
    for (const char* e : kElementNames)
        if (name == e)
            return true;
    return false;
}

// A name that is a file in its folder: no drive, no folder, no way up.
bool IsBareName(const std::string& name)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(name.c_str());
    size_t n = name.size();
    for (size_t i = 0; i < n; ++i) {
        // The second byte of a Shift-JIS character can be 0x5C, the code of the backslash. The
        // pair is therefore skipped as a whole, and 0x83 0x5C passes while a lone 0x5C is refused.
        if (IsSjisLeadByte(p[i]) && i + 1 < n) {
            ++i;
            continue;
        }
        if (p[i] == '\\' || p[i] == '/' || p[i] == ':' || p[i] < 0x20)
            return false;
        // One dot is fine, two in a row are not: "a.bmp" passes and "a..bmp" does not.
        if (p[i] == '.' && i + 1 < n && p[i + 1] == '.')
            return false;
    }
    // An empty name gets here as well, so a caller that needs a name has to test for that itself.
    return true;
}

// A sound name as playing it accepts (a folder below the kind's folder is allowed), or none.
bool IsSavedSoundName(const std::string& name)
{
    return name.empty() || IsSoundNameInFolder(name.c_str());
}

// The image stores these numbers as 32-bit words, so the reader checks with FitsShort and FitsChar
// that they keep to the 16-bit or 8-bit range.
bool FitsShort(int v) { return v >= -32768 && v <= 32767; }
bool FitsChar(int v) { return v >= -128 && v <= 127; }

std::string Cut(const std::string& text, size_t max)
{
    return text.substr(0, SjisCutLength(text.c_str(), text.size(), max));
}

// Gathers the image in memory. Padded and Fixed have counterparts of the same name in CParser that
// must take exactly the bytes written here. Bytes refers to the writer's own buffer, so it is good
// only while the CImage lives; BuildSaveImage returns a copy.
class CImage {
public:
    void Int(int v) { m_out.PutInt(v); }
    void UInt(unsigned v) { m_out.PutUInt(v); }
    void Float(float v) { m_out.PutFloat(v); }
    void Padded(const std::string& text, size_t max = SAVE_TEXT_MAX)
    {
        // Cut before writing because CParser::Padded refuses a text longer than its limit, and one
        // refused text makes the whole image unreadable.
        m_out.PutPaddedString(Cut(text, max).c_str());
    }
    // A fixed slot of size bytes: the text (cut to size - 1) and zero bytes.
    void Fixed(const std::string& text, size_t size)
    {
        // One byte is held back for the NUL that CParser::Fixed searches for. The size should be a
        // multiple of 4, since whole words are written: a size of 6 would take 8 bytes.
        std::string cut = Cut(text, size - 1);
        for (size_t i = 0; i < size; i += 4) {
            unsigned char b[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < 4; ++k)
                if (i + k < cut.size())
                    b[k] = static_cast<unsigned char>(cut[i + k]);
            UInt(GetLE32(b));
        }
    }
    const std::vector<unsigned char>& Bytes() const { return m_out.Bytes(); }

private:
    CRecordWriter m_out;
};

// Writes the name, the type word and then the value in the form its type asks for. A container
// stores no element count; its elements just follow it, and GetValues finds the end by the first
// record that does not fit. Only value types recurse, so the recursion goes one level deep at
// most.
void PutValue(CImage* out, const SavedValue& v)
{
    out->Padded(v.name, SAVE_NAME_MAX);
    out->UInt(v.type);
    if (v.type == TypeWord('%')) {
        out->Int(v.intValue);
    } else if (v.type == TypeWord('!')) {
        out->Float(v.floatValue);
    } else if (v.type == TypeWord('$')) {
        out->Padded(v.text);
    } else if (v.type == TypeWord('*')) {
        for (const SavedValue& e : v.elements) {
            if (IsValueType(e.type)) {
                PutValue(out, e);
            } else {
                out->Padded(e.name, SAVE_NAME_MAX);
                out->UInt(e.type);
            }
        }
    }
}

// A picture's name slot and its place; an unnamed entry keeps no place.
void PutNamedPlace(CImage* out, const std::string& name, int x, int y)
{
    bool named = !name.empty();
    out->Fixed(name, SAVE_PICTURE_SIZE);
    out->Int(named ? x : 0);
    out->Int(named ? y : 0);
}

// The reader: every step checks what is left of the data and the shape of what it takes.
class CParser {
public:
    // m_pData points into the caller's buffer, which must outlive the parser. A copied parser has
    // its own position, and GetValues relies on that to try a record and step back.
    CParser(const unsigned char* data, size_t size) : m_in(data, size), m_pData(data), m_nSize(size) {}

    bool Int(int* v) { return m_in.GetInt(v); }
    bool UInt(unsigned* v) { return m_in.GetUInt(v); }
    bool Float(float* v) { return m_in.GetFloat(v); }
    bool Skip(size_t n)
    {
        unsigned v = 0;
        // Moves in whole words, so the count is rounded up to a multiple of 4. When the data ends
        // on the way, the words before that are already taken.
        for (size_t i = 0; i < n; i += 4)
            if (!m_in.GetUInt(&v))
                return false;
        return true;
    }
    // The word at k words ahead, without taking anything.
    bool Peek(size_t k, unsigned* v) const
    {
        size_t at = m_in.Position() + k * 4;
        // The first test keeps the unsigned subtraction from wrapping round. With 40 bytes and the
        // position at 36, k = 0 still finds a word, while k = 1 puts at on 40, leaves 0 bytes and
        // fails.
        if (at > m_nSize || m_nSize - at < 4)
            return false;
        *v = GetLE32(m_pData + at);
        return true;
    }
    bool Expect(unsigned tag)
    {
        // The word is taken even when it is not the tag, so a false result has to end the parse,
        // as it does at each call here.
        unsigned v = 0;
        return m_in.GetUInt(&v) && v == tag;
    }
    bool Padded(std::string* text, size_t max)
    {
        size_t before = m_in.Position();
        if (!m_in.GetPaddedText(text) || text->size() > max)
            return false;
        // The padding belongs to the string: a file that lost it is cut short.
        return m_in.Position() - before == PaddedStringSize(text->size());
    }
    // A fixed slot: its NUL within it, zero bytes behind.
    bool Fixed(std::string* text, size_t size)
    {
        // Checked before the search, so that memchr stays inside the data.
        if (m_in.Remaining() < size)
            return false;
        const char* p = reinterpret_cast<const char*>(m_pData + m_in.Position());
        const void* nul = std::memchr(p, 0, size);
        if (!nul)
            return false;
        text->assign(p, static_cast<const char*>(nul) - p);
        // Takes the whole slot and not just the text, so that the next read starts at the next
        // field.
        return Skip(size);
    }
    bool AtEnd() const { return m_in.AtEnd(); }
    size_t Remaining() const { return m_in.Remaining(); }

private:
    CRecordReader m_in;
    const unsigned char* m_pData;
    size_t m_nSize;
};

// Resets the value fields before reading, so a record of one type leaves those of the others at
// zero or empty. A record without a name or with an unknown type word fails.
bool GetRecordHead(CParser* in, SavedValue* v)
{
    v->type = 0;
    v->intValue = 0;
    v->floatValue = 0.0f;
    v->text.clear();
    v->elements.clear();
    return in->Padded(&v->name, SAVE_NAME_MAX) && !v->name.empty() && in->UInt(&v->type) &&
           IsRecordType(v->type);
}

bool GetRecordValue(CParser* in, SavedValue* v)
{
    if (v->type == TypeWord('%'))
        return in->Int(&v->intValue);
    if (v->type == TypeWord('!'))
        return in->Float(&v->floatValue);
    if (v->type == TypeWord('$'))
        return in->Padded(&v->text, SAVE_TEXT_MAX);
    // A container has no value of its own; GetValues collects its elements afterwards.
    return true;
}

// Records up to the end tag. A record whose name reads as the tag is told from the tag by the
// type word behind it: after the real tag stands a name or the next tag, never a type word.
bool GetValues(CParser* in, unsigned endTag, std::vector<SavedValue>* out)
{
    out->clear();
    for (;;) {
        unsigned word = 0;
        unsigned next = 0;
        if (!in->Peek(0, &word))
            return false;
        // A '%' variable named DEF begins with the same word as the DEF tag, 0x00464544, but has
        // the type word 0x25 behind it, so it is read as a record. The real tag is taken here, and
        // callers must not expect it again.
        if (word == endTag && !(in->Peek(1, &next) && IsRecordType(next)))
            return in->Skip(4);
        SavedValue v;
        if (!GetRecordHead(in, &v) || !GetRecordValue(in, &v))
            return false;
        if (v.type == TypeWord('*')) {
            // Elements bear the kind's name; an empty container is followed by anything else.
            std::string elementName;
            for (;;) {
                // The next record is tried on a copy. If it is no element, the copy is dropped and
                // the outer loop reads the same bytes again as a record of its own.
                CParser probe = *in;
                SavedValue e;
                if (!GetRecordHead(&probe, &e) || !IsValueType(e.type) || !IsElementName(e.name))
                    break;
                // The first element fixes the name for the rest: after a "que" element, a record
                // named "stack" ends this container.
                if (!elementName.empty() && e.name != elementName)
                    break;
                // Once the head has passed as an element's, a value that cannot be read fails the
                // whole list instead of ending the container.
                if (!GetRecordValue(&probe, &e))
                    return false;
                elementName = e.name;
                *in = probe;
                v.elements.push_back(e);
            }
        }
        out->push_back(v);
    }
}

bool GetFrames(CParser* in, std::vector<SavedFrame>* out)
{
    out->clear();
    for (;;) {
        unsigned word = 0;
        if (!in->Peek(0, &word))
            return false;
        // Takes the VAR tag, so the values can be read straight after. A call stack without any
        // frame is refused.
        if (word == TAG_VAR)
            return in->Skip(4) && !out->empty();
        std::string name;
        if (!in->Padded(&name, 3))
            return false;
        SavedFrame f;
        f.kind = -1;
        f.line = 0;
        for (int k = 0; k < 4; ++k)
            if (name == kFrameNames[k])
                f.kind = k;
        // The top frame must come first and only there: a "jsb" on an empty list fails, and so
        // does a second "top".
        if (f.kind < 0 || (out->empty() != (f.kind == FRAME_TOP)))
            return false;
        switch (f.kind) {
        case FRAME_JSB:
            if (!in->Padded(&f.section, SAVE_LABEL_SIZE - 1) || !in->Int(&f.line))
                return false;
            break;
        case FRAME_GSB:
            // The file has to be named, while the section and the label may be empty. The order of
            // the four fields is the one BuildSaveImage writes.
            if (!in->Padded(&f.file, SAVE_FILE_SIZE - 1) || f.file.empty() || !IsBareName(f.file) ||
                !in->Padded(&f.section, SAVE_LABEL_SIZE - 1) || !in->Int(&f.line) ||
                !in->Padded(&f.label, SAVE_LABEL_SIZE - 1))
                return false;
            break;
        case FRAME_WH:
            if (!in->Int(&f.line))
                return false;
            break;
        default:
            break;
        }
        // Also covers the top frame, which stores no line and keeps the 0 set above.
        if (f.line < 0)
            return false;
        out->push_back(f);
    }
}

// Reads what the three window icons have in common. The strip count and the follows word differ
// between them, so GetWindow reads those itself.
bool GetIcon(CParser* in, SavedIcon* icon)
{
    icon->present = true;
    return in->Fixed(&icon->name, SAVE_PICTURE_SIZE) && IsBareName(icon->name) && in->Int(&icon->x) &&
           in->Int(&icon->y) && FitsShort(icon->x) && FitsShort(icon->y);
}

// A button picture named SPR has the rest of its name slot zero and its keyword behind; after
// the SPR tag stands a named sprite's name or, for an unnamed one, zeros up to its frame word.
bool IsButtonNamedSpr(const CParser& in)
{
    // Word 0 is SPR itself, words 1 to 7 are the rest of the name slot, and word 8 is the first of
    // the keyword. Data that ends before word 8 does not count as a button.
    unsigned v = 0;
    for (size_t k = 1; k < 8; ++k)
        if (!in.Peek(k, &v) || v != 0)
            return false;
    return in.Peek(8, &v) && v != 0;
}

// Fields are known by position alone, so their order must match the head and tail arrays in
// BuildSaveImage. The parts behind them are optional.
bool GetWindow(CParser* in, SavedWindow* w)
{
    unsigned packed = 0;
    if (!in->UInt(&packed))
        return false;
    UnpackSaveColor(packed, w->tintColor);
    int* shorts[] = {&w->x, &w->y, &w->width, &w->height};
    for (int* p : shorts)
        if (!in->Int(p) || !FitsShort(*p))
            return false;
    if (!in->Int(&w->tintPercent) || !FitsChar(w->tintPercent))
        return false;
    int* plate[] = {&w->plateX, &w->plateY, &w->plateWidth, &w->plateHeight};
    for (int* p : plate)
        if (!in->Int(p) || !FitsShort(*p))
            return false;
    if (!in->UInt(&packed))
        return false;
    UnpackSaveColor(packed, w->plateColor);
    if (!in->Int(&w->plateOpacity) || !in->Int(&w->originX) || !in->Int(&w->originY) ||
        !FitsShort(w->originX) || !FitsShort(w->originY))
        return false;
    int* chars[] = {&w->lineSpacing, &w->charSpacing, &w->lines, &w->charsPerLine};
    for (int* p : chars)
        if (!in->Int(p) || !FitsChar(*p))
            return false;
    // FRM, FP, PP and BTN may each be absent but must keep this order. A tag out of turn is not
    // recognised here, and the caller would go on to read it as the start of the next window.
    unsigned word = 0;
    if (in->Peek(0, &word) && word == TAG_FRM) {
        // Cannot fail, because Peek has just seen this word.
        in->Skip(4);
        if (!GetIcon(in, &w->frame))
            return false;
    }
    if (in->Peek(0, &word) && word == TAG_FP) {
        in->Skip(4);
        if (!GetIcon(in, &w->pageIcon) || !in->Int(&w->pageIcon.stripsMinus1) ||
            !FitsChar(w->pageIcon.stripsMinus1) || !in->Int(&w->pageIcon.follows))
            return false;
    }
    if (in->Peek(0, &word) && word == TAG_PP) {
        in->Skip(4);
        if (!GetIcon(in, &w->clickIcon) || !in->Int(&w->clickIcon.stripsMinus1) ||
            !FitsChar(w->clickIcon.stripsMinus1))
            return false;
    }
    if (in->Peek(0, &word) && word == TAG_BTN) {
        in->Skip(4);
        w->hasButtons = true;
        // A window button always has a picture name, while the next window's entry begins with
        // its tint word, whose first byte (the colour's fourth) is 0: that ends the list.
        for (;;) {
            if (!in->Peek(0, &word))
                return false;
            // The low byte decides: a tint word of 0x80402000 ends the list, while a picture
            // called "ok.bmp" starts with 0x6F and is read as a button.
            if ((word & 0xFF) == 0 || (word == TAG_SPR && !IsButtonNamedSpr(*in)))
                break;
            SavedWindowButton b;
            if (!in->Fixed(&b.name, SAVE_BUTTON_NAME_SIZE) || !IsBareName(b.name) ||
                !in->Fixed(&b.keyword, SAVE_BUTTON_NAME_SIZE) || !in->Int(&b.x) || !in->Int(&b.y) ||
                !FitsShort(b.x) || !FitsShort(b.y))
                return false;
            w->buttons.push_back(b);
        }
    }
    return true;
}

// Compares whole values and not bits, so a combination such as 3 is refused although 1 and 2 are
// both known.
bool KnownPending(unsigned p)
{
    static const unsigned kStates[] = {0, 1, 2, 4, 8, 0x10, 0x20, 0x40, 0x80, 0x1000, 0x2000,
                                       0x10000, 0x20000, 0x80000000u};
    for (unsigned s : kStates)
        if (p == s)
            return true;
    return false;
}

// The third reserved word: how the effect that ran at the save ends.
const unsigned kEndMosaic = 1;
const unsigned kEndWindowHidden = 2;
const unsigned kEndWindowShown = 4;

unsigned EffectEndWord(const SaveGameState& s)
{
    // With the mosaic held and the window to end hidden the word is 1 | 2 = 3. If the pending
    // state does not hold the window state, only the mosaic bit is written and the same save gives
    // 1.
    unsigned word = s.mosaicHeld == 1 ? kEndMosaic : 0;
    if (!SavedWindowStateHeld(s.pending))
        return word;
    if (s.windowAtEnd == SAVE_WINDOW_HIDDEN)
        word |= kEndWindowHidden;
    else if (s.windowAtEnd == SAVE_WINDOW_SHOWN)
        word |= kEndWindowShown;
    return word;
}

// The first reserved word: the held fade, and whether the script was numbered with the other
// join of text lines than the saved text mode's.
const unsigned kOtherJoin = 0x100;

// Modes 0 and 1 count as the same join; only 2 differs.
bool PageMode(int textMode) { return textMode == 2; }

unsigned ScreenWord(const SaveGameState& s)
{
    unsigned word = s.fadedOut == 1 || s.fadedOut == 2 ? static_cast<unsigned>(s.fadedOut) : 0;
    // Script mode 2 with text mode 0 sets the bit, so together with fade 1 the word is 0x101.
    // Modes 0 and 1 against each other set nothing, nor does a script mode of -1.
    if (s.scriptTextMode >= 0 && PageMode(s.scriptTextMode) != PageMode(s.textMode))
        word |= kOtherJoin;
    return word;
}

void ReadScreenWord(unsigned word, SaveGameState* s)
{
    unsigned fade = word & ~kOtherJoin;
    // An unknown fade drops the join bit too: 0x103 reads as no fade and no other join.
    if (fade > 2)
        word = fade = 0;
    s->fadedOut = static_cast<int>(fade);
    // The bit says only that the joins differ, so a mode of the other kind is chosen: text mode 2
    // gives 0, while 0 or 1 gives 2. A script mode of 1 saved against text mode 2 therefore comes
    // back as 0, which joins lines the same way. s->textMode must be set before this.
    s->scriptTextMode = (word & kOtherJoin) ? (PageMode(s->textMode) ? 0 : 2) : -1;
}

// After the pending state is read: the window bits count only where a save writes them.
void ReadEffectEndWord(unsigned word, SaveGameState* s)
{
    const unsigned window = kEndWindowHidden | kEndWindowShown;
    // Hidden and shown together contradict each other, so they clear the word just as unknown bits
    // do, the mosaic bit included: 7 reads as 0, while 5 is a held mosaic with the window shown.
    if ((word & ~(kEndMosaic | window)) != 0 || (word & window) == window)
        word = 0;
    if (!SavedWindowStateHeld(s->pending))
        word &= ~window;
    s->mosaicHeld = (word & kEndMosaic) ? 1 : 0;
    s->windowAtEnd = (word & kEndWindowHidden)  ? SAVE_WINDOW_HIDDEN
                     : (word & kEndWindowShown) ? SAVE_WINDOW_SHOWN
                                                : SAVE_WINDOW_BY_PAGE;
}
} // namespace

// Used on both sides, by EffectEndWord when saving and ReadEffectEndWord when loading, so both
// agree on when the window bits count. Of the values KnownPending accepts, 8, 0x10, 0x20, 0x80 and
// 0x80000000 give false here.
bool SavedWindowStateHeld(unsigned pending)
{
    // No wait: the script runs on; an effect's wait (held or not); a timed wait, pause, button
    // wait, movie, sound fade or hold.
    static const unsigned kStates[] = {0, 1, 2, 4, 0x40, 0x1000, 0x2000, 0x10000, 0x20000};
    for (unsigned state : kStates)
        if (pending == state)
            return true;
    return false;
}

// The two -1 values mean none: curWindow selects no window, and scriptTextMode makes
// SavedScriptTextMode fall back to textMode.
SaveGameState::SaveGameState()
    : line(0), messageOffset(0), musicMode(0), musicKeep(0), seMode(0), envMode(0), colorFilter(0),
      curWindow(-1), textMode(0), pending(0), windowRedrawPending(0), rasterState(0),
      rasterVariant(0), fillColour(0), readTextColour(0), fadedOut(0), scriptTextMode(-1),
      waitLeft(0),
      mosaicHeld(0), windowAtEnd(SAVE_WINDOW_BY_PAGE)
{
}

int SavedScriptTextMode(const SaveGameState& s)
{
    return s.scriptTextMode >= 0 ? s.scriptTextMode : s.textMode;
}

// Slot 0 has number 1 and the last slot wraps round to 0, so that with slots 0-99 every number
// fits the two digits of the file name.
int SaveSlotNumber(int slot) { return slot == SAVE_SLOT_COUNT - 1 ? 0 : slot + 1; }

bool SlotFileName(int slot, bool thumbnail, char* out, size_t size)
{
    if (!out || size == 0)
        return false;
    // Emptied before the slot is checked, so a refused slot leaves an empty name in the buffer and
    // no old text.
    out[0] = '\0';
    if (slot < 0 || slot >= SAVE_SLOT_COUNT)
        return false;
    // Slot 4 gives "file05.dat", and "file05c.dat" for its thumbnail.
    std::snprintf(out, size, thumbnail ? "file%02dc.dat" : "file%02d.dat", SaveSlotNumber(slot));
    return true;
}

std::string SaveSlotPath(int slot, bool thumbnail)
{
    char name[32];
    // A slot out of range gives an empty path, which the caller has to test for before opening
    // anything.
    if (!SlotFileName(slot, thumbnail, name, sizeof(name)))
        return std::string();
    return SaveFolderPath(name);
}

// The first byte goes to the top: {0x11, 0x22, 0x33, 0x00} gives 0x11223300. The fourth byte thus
// becomes the low byte of the word, the one GetWindow tests to find the end of a button list.
// UnpackSaveColor is the exact inverse.
unsigned PackSaveColor(const BYTE* b)
{
    return (static_cast<unsigned>(b[0]) << 24) | (static_cast<unsigned>(b[1]) << 16) |
           (static_cast<unsigned>(b[2]) << 8) | b[3];
}

void UnpackSaveColor(unsigned packed, BYTE* b)
{
    b[0] = static_cast<BYTE>(packed >> 24);
    b[1] = static_cast<BYTE>(packed >> 16);
    b[2] = static_cast<BYTE>(packed >> 8);
    b[3] = static_cast<BYTE>(packed);
}

std::vector<unsigned char> BuildSaveImage(const SaveGameState& s)
{
    CImage out;
    // ParseSaveImage refuses an image whose first word is not 1.
    out.UInt(1);
    out.UInt(ScreenWord(s));
    // A wait above the limit is written as 0, the same value the reader would make of it.
    out.UInt(s.waitLeft <= SAVE_WAIT_MAX ? s.waitLeft : 0);
    out.UInt(EffectEndWord(s));
    out.Fixed(s.memo, SAVE_MEMO_SIZE);
    out.Fixed(s.comment, SAVE_COMMENT_SIZE);
    out.Fixed(s.voice, SAVE_VOICE_SIZE);
    out.Fixed(s.scriptFile, SAVE_FILE_SIZE);
    out.Fixed(s.section, SAVE_LABEL_SIZE);
    out.Fixed(s.label, SAVE_LABEL_SIZE);
    out.Int(s.line);
    out.Int(s.messageOffset);
    out.Padded(s.pageText);
    out.Padded(s.messageText);
    out.Int(s.musicMode);
    out.Int(s.musicKeep);
    out.Fixed(s.musicName, SAVE_PICTURE_SIZE);
    out.Int(s.seMode);
    out.Fixed(s.seName, SAVE_PICTURE_SIZE);
    out.Int(s.envMode);
    out.Fixed(s.envName, SAVE_PICTURE_SIZE);
    out.Int(s.colorFilter);
    out.Int(s.curWindow);
    out.Int(s.textMode);
    out.UInt(s.pending);
    // The reader keeps nothing of this word, but it holds the place of the fields behind it.
    out.UInt(1);
    out.Int(s.windowRedrawPending);

    out.UInt(TAG_STK);
    for (const SavedFrame& f : s.callStack) {
        // Left out because the kind is used as an index into kFrameNames just below.
        if (f.kind < FRAME_TOP || f.kind > FRAME_WH)
            continue;
        out.Padded(kFrameNames[f.kind]);
        switch (f.kind) {
        case FRAME_JSB:
            out.Padded(f.section, SAVE_LABEL_SIZE - 1);
            out.Int(f.line);
            break;
        case FRAME_GSB:
            out.Padded(f.file, SAVE_FILE_SIZE - 1);
            out.Padded(f.section, SAVE_LABEL_SIZE - 1);
            out.Int(f.line);
            out.Padded(f.label, SAVE_LABEL_SIZE - 1);
            break;
        case FRAME_WH:
            out.Int(f.line);
            break;
        default:
            break;
        }
    }
    out.UInt(TAG_VAR);
    for (const SavedValue& v : s.vars)
        PutValue(&out, v);
    // Closes the variables and opens the constants in one; likewise SEL below closes the
    // constants.
    out.UInt(TAG_DEF);
    for (const SavedValue& v : s.consts)
        PutValue(&out, v);
    out.UInt(TAG_SEL);
    // The choices are the one list written with a count. Those beyond the limit are dropped, since
    // the reader refuses a larger count.
    size_t choices = s.choices.size() < SAVE_CHOICE_MAX ? s.choices.size() : SAVE_CHOICE_MAX;
    out.UInt(static_cast<unsigned>(choices));
    for (size_t i = 0; i < choices; ++i) {
        const SavedChoice& c = s.choices[i];
        out.Int(c.x);
        out.Int(c.y);
        out.Int(c.w);
        out.Int(c.h);
        out.Padded(c.text, 255);
    }
    out.UInt(TAG_WND);
    for (const SavedWindow& w : s.windows) {
        out.UInt(PackSaveColor(w.tintColor));
        // GetWindow reads these arrays back by position, so a new field has to go in at the same
        // place there.
        const int head[] = {w.x, w.y, w.width, w.height, w.tintPercent, w.plateX, w.plateY,
                            w.plateWidth, w.plateHeight};
        for (int v : head)
            out.Int(v);
        out.UInt(PackSaveColor(w.plateColor));
        const int tail[] = {w.plateOpacity, w.originX, w.originY, w.lineSpacing,
                            w.charSpacing, w.lines, w.charsPerLine};
        for (int v : tail)
            out.Int(v);
        // An icon without a name is left out with its tag and comes back with present unset.
        if (w.frame.present && !w.frame.name.empty()) {
            out.UInt(TAG_FRM);
            PutNamedPlace(&out, w.frame.name, w.frame.x, w.frame.y);
        }
        if (w.pageIcon.present && !w.pageIcon.name.empty()) {
            out.UInt(TAG_FP);
            PutNamedPlace(&out, w.pageIcon.name, w.pageIcon.x, w.pageIcon.y);
            out.Int(w.pageIcon.stripsMinus1);
            out.Int(w.pageIcon.follows);
        }
        if (w.clickIcon.present && !w.clickIcon.name.empty()) {
            out.UInt(TAG_PP);
            PutNamedPlace(&out, w.clickIcon.name, w.clickIcon.x, w.clickIcon.y);
            out.Int(w.clickIcon.stripsMinus1);
        }
        // The BTN tag is written only with at least one button behind it, so a window with
        // hasButtons set and an empty list loads with it cleared.
        if (w.hasButtons && !w.buttons.empty()) {
            out.UInt(TAG_BTN);
            for (const SavedWindowButton& b : w.buttons) {
                out.Fixed(b.name, SAVE_BUTTON_NAME_SIZE);
                out.Fixed(b.keyword, SAVE_BUTTON_NAME_SIZE);
                out.Int(b.x);
                out.Int(b.y);
            }
        }
    }
    out.UInt(TAG_SPR);
    // Unnamed sprites are written too, with zeros for place, strips and frame, so the ones behind
    // them keep their index in the list.
    for (const SavedSprite& g : s.sprites) {
        bool named = !g.name.empty();
        PutNamedPlace(&out, g.name, g.x, g.y);
        out.Int(named ? g.stripsMinus1 : 0);
        out.Int(named ? g.frame : 0);
        out.Int(g.displayMode);
        out.Int(g.blend);
        out.Int(g.anchor);
        out.Int(g.sequence);
    }
    out.UInt(TAG_BUF);
    // These four words put the BTN tag five words after BUF, where ParseSaveImage looks for it.
    // Another word here would need that distance changed as well.
    out.Int(s.rasterState);
    out.Int(s.rasterVariant);
    out.UInt(s.fillColour);
    out.Int(s.readTextColour);
    out.UInt(TAG_BTN);
    for (const SavedButton& b : s.buttons) {
        PutNamedPlace(&out, b.name, b.x, b.y);
    }
    // The reader ends the button list only at ANM with GG right behind it, so nothing may be
    // written between the two.
    out.UInt(TAG_ANM);
    out.UInt(TAG_GG);
    for (const SavedGauge& g : s.gauges) {
        // One colour and nine numbers make 10 words, the 40 bytes by which the reader divides what
        // is left.
        out.UInt(PackSaveColor(g.color));
        const int v[] = {g.x, g.y, g.width, g.height, g.tintPercent, g.shown, g.direction,
                         g.maximum, g.value};
        for (int x : v)
            out.Int(x);
    }
    return out.Bytes();
}

// The state is reset first and then filled while reading, so after false it may hold part of a
// save; use it only after true.
bool ParseSaveImage(const unsigned char* data, size_t size, SaveGameState* s)
{
    *s = SaveGameState();
    if (!data || size > SAVE_IMAGE_MAX)
        return false;
    CParser in(data, size);
    unsigned valid = 0;
    unsigned faded = 0;
    unsigned waitLeft = 0;
    unsigned effectEnd = 0;
    if (!in.UInt(&valid) || valid != 1 || !in.UInt(&faded) || !in.UInt(&waitLeft) ||
        !in.UInt(&effectEnd))
        return false;
    // Reserved words: anything but the two fades reads as none, no wait is longer than a script
    // can ask for, and an effect's end of unknown bits as no effect. The first word's join bit
    // reads against the text mode further on, the third word's window bits against the pending
    // state.
    s->waitLeft = waitLeft <= SAVE_WAIT_MAX ? waitLeft : 0;
    if (!in.Fixed(&s->memo, SAVE_MEMO_SIZE) || !in.Fixed(&s->comment, SAVE_COMMENT_SIZE) ||
        !in.Fixed(&s->voice, SAVE_VOICE_SIZE) || !in.Fixed(&s->scriptFile, SAVE_FILE_SIZE) ||
        !in.Fixed(&s->section, SAVE_LABEL_SIZE) || !in.Fixed(&s->label, SAVE_LABEL_SIZE))
        return false;
    // The script file must be named, whereas an empty voice is accepted.
    if (s->scriptFile.empty() || !IsBareName(s->scriptFile) || !IsSavedSoundName(s->voice))
        return false;
    if (!in.Int(&s->line) || s->line < 0 || !in.Int(&s->messageOffset) ||
        !in.Padded(&s->pageText, SAVE_TEXT_MAX) || !in.Padded(&s->messageText, SAVE_TEXT_MAX))
        return false;
    unsigned one = 0;
    if (!in.Int(&s->musicMode) || !in.Int(&s->musicKeep) ||
        !in.Fixed(&s->musicName, SAVE_PICTURE_SIZE) || !in.Int(&s->seMode) ||
        !in.Fixed(&s->seName, SAVE_PICTURE_SIZE) || !in.Int(&s->envMode) ||
        !in.Fixed(&s->envName, SAVE_PICTURE_SIZE) || !in.Int(&s->colorFilter) ||
        !in.Int(&s->curWindow) || !in.Int(&s->textMode) || !in.UInt(&s->pending) ||
        !in.UInt(&one) || !in.Int(&s->windowRedrawPending))
        return false;
    if (s->musicMode < 0 || s->musicMode > 2 || s->seMode < 0 || s->seMode > 3 || s->envMode < 0 ||
        s->envMode > 2 || !IsSavedSoundName(s->musicName) || !IsSavedSoundName(s->seName) ||
        !IsSavedSoundName(s->envName) || s->colorFilter < 0 || s->colorFilter > 8 ||
        s->textMode < 0 || s->textMode > 2 || !KnownPending(s->pending) || s->curWindow < -1)
        return false;
    // These two wait until here because they depend on the text mode and the pending state, which
    // were read and range-checked just above.
    ReadScreenWord(faded, s);
    ReadEffectEndWord(effectEnd, s);

    if (!in.Expect(TAG_STK) || !GetFrames(&in, &s->callStack))
        return false;
    // Each list takes its own end tag: GetFrames took VAR, and these calls take DEF and SEL, so
    // the choice count comes next.
    if (!GetValues(&in, TAG_DEF, &s->vars) || !GetValues(&in, TAG_SEL, &s->consts))
        return false;

    unsigned count = 0;
    if (!in.UInt(&count) || count > static_cast<unsigned>(SAVE_CHOICE_MAX))
        return false;
    for (unsigned i = 0; i < count; ++i) {
        SavedChoice c;
        if (!in.Int(&c.x) || !in.Int(&c.y) || !in.Int(&c.w) || !in.Int(&c.h) ||
            !in.Padded(&c.text, 255))
            return false;
        s->choices.push_back(c);
    }

    if (!in.Expect(TAG_WND))
        return false;
    for (;;) {
        unsigned word = 0;
        if (!in.Peek(0, &word))
            return false;
        // One word is enough here: a tint word has 0 in its low byte, while SPR has 0x53, its 'S'.
        if (word == TAG_SPR) {
            in.Skip(4);
            break;
        }
        SavedWindow w = SavedWindow();
        if (!GetWindow(&in, &w))
            return false;
        s->windows.push_back(w);
    }
    // Possible only now that the windows are counted: with three of them, -1 to 2 pass. The cast
    // keeps the comparison signed; otherwise -1 would turn into a huge number and be refused.
    if (s->curWindow >= static_cast<int>(s->windows.size()))
        return false;

    // Sprites run to the BUF tag; a sprite named BUF has a name word of zeros behind it where the
    // buffer state has its raster state, so the BTN tag five words on tells them apart.
    for (;;) {
        unsigned word = 0;
        unsigned after = 0;
        if (!in.Peek(0, &word))
            return false;
        if (word == TAG_BUF && in.Peek(5, &after) && after == TAG_BTN)
            break;
        SavedSprite g;
        if (!in.Fixed(&g.name, SAVE_PICTURE_SIZE) || !IsBareName(g.name) || !in.Int(&g.x) ||
            !in.Int(&g.y) || !in.Int(&g.stripsMinus1) || !in.Int(&g.frame) ||
            !in.Int(&g.displayMode) || !in.Int(&g.blend) || !in.Int(&g.anchor) ||
            !in.Int(&g.sequence))
            return false;
        if (!FitsShort(g.x) || !FitsShort(g.y) || !FitsChar(g.stripsMinus1) || !FitsChar(g.frame) ||
            g.displayMode < 0 || g.displayMode > 255 || g.blend < 0 || g.blend > 3 ||
            g.anchor < 0 || g.anchor > 255 || g.sequence < 0 || g.sequence > 65535)
            return false;
        s->sprites.push_back(g);
    }
    in.Skip(4);
    int fill = 0;
    if (!in.Int(&s->rasterState) || !in.Int(&s->rasterVariant) || !in.Int(&fill) ||
        !in.Int(&s->readTextColour) || !in.Expect(TAG_BTN))
        return false;
    // Read as a signed number and cast back, which keeps all 32 bits, the top one included.
    s->fillColour = static_cast<DWORD>(fill);

    // Buttons run to ANM, which the GG tag follows at once.
    for (;;) {
        unsigned word = 0;
        unsigned after = 0;
        if (!in.Peek(0, &word))
            return false;
        // A button whose picture is named ANM has the zeros of its name slot behind that word and
        // not GG, so it is read as a button.
        if (word == TAG_ANM && in.Peek(1, &after) && after == TAG_GG)
            break;
        SavedButton b;
        if (!in.Fixed(&b.name, SAVE_PICTURE_SIZE) || !IsBareName(b.name) || !in.Int(&b.x) ||
            !in.Int(&b.y) || !FitsShort(b.x) || !FitsShort(b.y))
            return false;
        s->buttons.push_back(b);
    }
    // Takes ANM and GG, two words.
    in.Skip(8);

    // Gauges fill the rest in whole entries.
    if (in.Remaining() % 40 != 0)
        return false;
    // An image that ends right after GG is valid and has no gauges.
    while (!in.AtEnd()) {
        SavedGauge g;
        unsigned packed = 0;
        if (!in.UInt(&packed))
            return false;
        UnpackSaveColor(packed, g.color);
        int* v[] = {&g.x, &g.y, &g.width, &g.height, &g.tintPercent, &g.shown, &g.direction,
                    &g.maximum, &g.value};
        for (int* p : v)
            if (!in.Int(p))
                return false;
        if (!FitsShort(g.x) || !FitsShort(g.y) || !FitsShort(g.width) || !FitsShort(g.height) ||
            !FitsChar(g.tintPercent) || g.shown < 0 || g.shown > 255 || g.direction < 0 ||
            g.direction > 65535 || g.maximum < 0 || g.maximum > 65535 || g.value < 0 ||
            g.value > 65535)
            return false;
        s->gauges.push_back(g);
    }
    return true;
}
