#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/TestBitmaps.h"
#include "support/TestFiles.h"
#include "whole/Driver.h"
#include "whole/Fixtures.h"
#include "whole/Player.h"
#include "whole/SoundCapture.h"

// The save-anywhere sweep: a table of motions (transitions, fades, mosaics, slides, shakes, box
// zooms, the typewriter, music fades, a choice), each played in a plain window and in the
// sample's frame window, with and without a line on the page before it. One game run per row
// saves from the menu at several moments of the motion, plays on to take the reference (the
// same game without a load), then loads each save in turn and judges the loaded game against
// it: at the motion's end, after the next text line and after the next click, by the whole
// screen, the sound it plays and the prompt it waits at.
//
// With SAVE_SWEEP=full in the environment the table runs whole (tools/save-sweep spreads it over
// several sessions); without it, the few rows of the short form run with the moments that
// matter for them. Every row prints one line ("save-sweep: ...") and every difference one line
// ("save-sweep-diff: ...") with its figure.

namespace {

// The moments of a motion at which the menu saves; each is one slot.
enum Moment {
    MOMENT_FIRST,  // its first tick
    MOMENT_MIDDLE, // half way
    MOMENT_LAST,   // near its end; a typed line: its last character typed, its end not reached
    MOMENT_AFTER,  // the wait (or prompt) right after it
    MOMENT_REDRAW, // during the load's own redraw of the earliest moment's save
    MOMENT_INTO,   // at the prompt before it, loaded while the motion runs
    MOMENT_COUNT
};
const char* const kMomentNames[MOMENT_COUNT] = {"first", "middle", "last", "after", "redraw", "into"};
const unsigned ALL_MOMENTS = (1u << MOMENT_COUNT) - 1;

// What the motion is, which tells how the game goes on after it.
enum MotionKind {
    MOTION_EFFECT, // an effect; "ended" follows in a wait
    MOTION_SOUND,  // a sound fade; "ended" follows in a wait, the sound is judged too
    MOTION_TYPE,   // a typed line; its click wait follows
    MOTION_CHOICE, // a choice; its pick follows
};

// A message window: its lines and where its text rows lie on the screen.
struct Layout {
    const char* name;
    const char* lines;
    int textX, textY, rowHeight;
    bool frame; // the before-text and the next text carry speakers (the name window shows)
};

const Layout kPlain = {"Plain",
                       "wnd(1,NUM)\r\nwnd(0,POS,100,380)\r\nwnd(0,SIZE,600,200)\r\n"
                       "wnd(0,CEL,0,0,600,200,0x000000)\r\nwnd(0,TXT,20,20,2,4,6,20)\r\n",
                       120, 400, 24, false};
// The sample game's window, without its button and gauge.
const Layout kFrame = {"Frame",
                       "wnd(1,NUM)\r\nwnd(0,POS,100,390)\r\nwnd(0,SIZE,600,200)\r\n"
                       "wnd(0,TXT,24,52,4,0,4,26)\r\nwnd(0,CEL,8,40,584,152,0x203070)\r\n"
                       "wnd(0,FRM,\"wframe.pxl\",0,36)\r\n",
                       124, 442, 20, true};
// Three rows of ten characters.
const Layout kSmall = {"Small",
                       "wnd(1,NUM)\r\nwnd(0,POS,100,380)\r\nwnd(0,SIZE,600,200)\r\n"
                       "wnd(0,CEL,0,0,600,200,0x000000)\r\nwnd(0,TXT,20,20,2,4,3,10)\r\n",
                       120, 400, 24, false};

struct Motion {
    const char* name;
    MotionKind kind;
    const char* lines;  // the motion (CRLF between lines)
    int ms;             // about how long it runs
    bool pageMode;      // mode(2) before it
    bool hides;         // takes the window away until the next text line
    const char* setup;  // lines before the page's text (e.g. the music that a fade ends)
    const char* before; // the page's text before it in place of the layout's usual line, or null
    const char* unkept; // why no save can hold it, or null
    bool onlyWithText;  // rows only with the page text before it (before is its point)
    const Layout* layout; // the only layout it runs in, or null for both
};

// A row: a motion in a window, with or without the page's text before it.
struct Row {
    std::string name;
    const Motion* motion;
    const Layout* layout;
    bool text;
    unsigned moments; // the moments this run saves at
};

const char kNoSetup[] = "";

const CClickPace kPace = {150, 250, 0};

// The table. Timed motions run about 1.2 s (the out-and-in kinds and the mask wipe end at half
// their time, so they get twice as much); step-counted ones get the counts that make about as
// long where their count is free.
const Motion kMotions[] = {
    {"Ud0", MOTION_EFFECT, "ud(0)", 30, true, false, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud1", MOTION_EFFECT, "ud(1,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud2", MOTION_EFFECT, "ud(2,\"wipe\",2400)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud3", MOTION_EFFECT, "ud(3)", 30, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud4", MOTION_EFFECT, "ud(4)", 30, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud5", MOTION_EFFECT, "ud(5)", 30, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud6", MOTION_EFFECT, "ud(6)", 30, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud7", MOTION_EFFECT, "ud(7)", 30, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud8", MOTION_EFFECT, "ud(8)", 30, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud9", MOTION_EFFECT, "ud(9)", 30, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud10", MOTION_EFFECT, "ud(10,36)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud11", MOTION_EFFECT, "ud(11,36)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud12", MOTION_EFFECT, "ud(12,36)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud13", MOTION_EFFECT, "ud(13,36)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud14", MOTION_EFFECT, "ud(14)", 30, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud15", MOTION_EFFECT, "ud(15,24)", 1500, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud16", MOTION_EFFECT, "ud(16,24)", 1500, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud17", MOTION_EFFECT, "ud(17,24)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud18", MOTION_EFFECT, "ud(18,24)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud19", MOTION_EFFECT, "ud(19,1200)", 1200, true, true, kNoSetup, nullptr,
     "it ends on the old scene magnified, a picture the save file does not keep", false, nullptr},
    {"Ud20", MOTION_EFFECT, "ud(20,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud21", MOTION_EFFECT, "ud(21,1200)", 1200, true, true, kNoSetup, nullptr,
     "it ends on what its shrinking left of the old scene, a picture the save file does not keep", false, nullptr},
    {"Ud22", MOTION_EFFECT, "ud(22,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud23", MOTION_EFFECT, "ud(23,1200)", 1200, true, true, kNoSetup, nullptr,
     "it ends on the old scene magnified and turned, a picture the save file does not keep", false, nullptr},
    {"Ud24", MOTION_EFFECT, "ud(24,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud25", MOTION_EFFECT, "ud(25,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud26", MOTION_EFFECT, "ud(26,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud27", MOTION_EFFECT, "ud(27,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud28", MOTION_EFFECT, "ud(28,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud29", MOTION_EFFECT, "ud(29,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud30", MOTION_EFFECT, "ud(30,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud31", MOTION_EFFECT, "ud(31,2400)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud32", MOTION_EFFECT, "ud(32,2400)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud33", MOTION_EFFECT, "ud(33,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud34", MOTION_EFFECT, "ud(34,2400)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud35", MOTION_EFFECT, "ud(35,2400)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud36", MOTION_EFFECT, "ud(36,2400)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ud37", MOTION_EFFECT, "ud(37)", 30, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Bout", MOTION_EFFECT, "bout(1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Wout", MOTION_EFFECT, "wout(1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Bin", MOTION_EFFECT, "bin(1200)", 1200, true, true, "bout(100)\r\n", nullptr, nullptr, false, nullptr},
    {"Win", MOTION_EFFECT, "win(1200)", 1200, true, true, "wout(100)\r\n", nullptr, nullptr, false, nullptr},
    {"Mosout", MOTION_EFFECT, "mosout", 260, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Mosin", MOTION_EFFECT, "mosin", 260, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef1", MOTION_EFFECT, "ef(1,1,200,100,300,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef2", MOTION_EFFECT, "ef(1,2,500,100,300,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef3", MOTION_EFFECT, "ef(1,3,300,0,200,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef4", MOTION_EFFECT, "ef(1,4,300,200,200,1200)", 1200, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef11", MOTION_EFFECT, "ef(1,11)", 200, true, false, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef12", MOTION_EFFECT, "ef(1,12)", 200, true, false, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef16", MOTION_EFFECT, "ef(1,16)", 130, true, false, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef17", MOTION_EFFECT, "ef(1,17)", 160, true, false, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef18", MOTION_EFFECT, "ef(1,18,8,8,1500)", 1500, true, false, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef19", MOTION_EFFECT, "ef(-1,19,8,8,1500)", 1500, true, false, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef20", MOTION_EFFECT, "ef(1,20)", 530, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef21", MOTION_EFFECT, "ef(1,21)", 530, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef22", MOTION_EFFECT, "ef(1,22)", 530, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef23", MOTION_EFFECT, "ef(1,23)", 530, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef24", MOTION_EFFECT, "ef(1,24)", 530, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef25", MOTION_EFFECT, "ef(1,25)", 530, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef26", MOTION_EFFECT, "ef(1,26)", 530, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef27", MOTION_EFFECT, "ef(1,27)", 530, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Ef28", MOTION_EFFECT, "ef(1,28)", 530, true, true, kNoSetup, nullptr, nullptr, false, nullptr},
    {"Bgmoff", MOTION_SOUND, "bgmoff(0,1500)", 1500, true, false, "bgmon(\"theme\",0)\r\n", nullptr,
     nullptr, false, nullptr},
    {"Envoff", MOTION_SOUND, "envoff(0,1500)", 1500, true, false, "envon(\"wind\",0)\r\n", nullptr,
     nullptr, false, nullptr},
    // The typewriter at the slow text speed (90 ms a character).
    {"TypePage", MOTION_TYPE, "まみむめもやゆよらり", 900, true, false, kNoSetup, nullptr, nullptr, false, nullptr},
    {"TypeNormal", MOTION_TYPE, "まみむめもやゆよらり", 900, false, false, kNoSetup, nullptr, nullptr, false, nullptr},
    {"TypeSpeakerPage", MOTION_TYPE, "[アキ]あ", 180, true, false, kNoSetup, nullptr, nullptr, false, nullptr},
    {"TypeSpeakerNormal", MOTION_TYPE, "[アキ]あ", 180, false, false, kNoSetup, nullptr, nullptr, false, nullptr},
    {"TypeLongSpeakerPage", MOTION_TYPE, "[ハル]まみむめもやゆよ", 720, true, false, kNoSetup, nullptr, nullptr,
     false, nullptr},
    // A message that fills the three rows, an empty line, then the typed line.
    {"TypeAfterAFullPage", MOTION_TYPE, "まみむ", 270, true, false, kNoSetup,
     "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ\r\n\r\n", nullptr, true, &kSmall},
    // Lines of the normal mode that join, then the page mode.
    {"ModeChange", MOTION_TYPE, "まみむめもやゆよらり", 900, false, false, kNoSetup,
     "あいうえお\r\nかきくけこ\r\n\r\nmode(2)\r\n", nullptr, true, nullptr},
    {"ChoicePage", MOTION_CHOICE, "/いち/にい//", 100, true, false, kNoSetup, nullptr, nullptr, false, nullptr},
    {"ChoiceNormal", MOTION_CHOICE, "/いち/にい//", 100, false, false, kNoSetup, nullptr, nullptr, false, nullptr},
};

// The short form: the rows that catch the faults a load has shown, and a spread of the rest,
// each with the moments that matter for it.
struct ShortRow {
    const char* name;
    unsigned moments;
};
const ShortRow kShortRows[] = {
    {"Ef18_Plain_Text", 1u << MOMENT_INTO},
    {"Mosout_Plain_Text", (1u << MOMENT_FIRST) | (1u << MOMENT_REDRAW)},
    {"TypeLongSpeakerPage_Plain_None", 1u << MOMENT_LAST},
    {"Ud1_Frame_Text", 1u << MOMENT_MIDDLE},
    {"Bout_Plain_Text", 1u << MOMENT_AFTER},
    {"TypeAfterAFullPage_Small_Text", 1u << MOMENT_AFTER},
    {"ModeChange_Plain_Text", 1u << MOMENT_AFTER},
    {"Bgmoff_Plain_None", 1u << MOMENT_MIDDLE},
};

const unsigned kPendingEffect = 1, kPendingClick = 8, kPendingPage = 0x10, kPendingChoice = 0x20,
               kPendingFade = 0x2000;

bool FullSweep()
{
    const char* v = std::getenv("SAVE_SWEEP");
    return v && std::strcmp(v, "full") == 0;
}

std::vector<Row> SweepRows()
{
    std::vector<Row> all;
    for (const Motion& m : kMotions)
        for (const Layout* layout : {&kPlain, &kFrame, &kSmall}) {
            if (m.layout ? m.layout != layout : layout == &kSmall)
                continue;
            for (bool text : {false, true}) {
                if (m.onlyWithText && !text)
                    continue;
                unsigned moments = ALL_MOMENTS;
                if (!text)
                    moments &= ~(1u << MOMENT_INTO); // no prompt before it
                // A choice, or a cut over within a tick, has no middle; a shake of a few ticks no
                // last apart from its middle.
                if (m.kind == MOTION_CHOICE || m.ms < 100)
                    moments &= ~((1u << MOMENT_MIDDLE) | (1u << MOMENT_LAST));
                // Nor can a load come while a motion of a few ticks runs.
                if (m.ms < 250 && m.kind != MOTION_TYPE)
                    moments &= ~((1u << MOMENT_LAST) | (1u << MOMENT_INTO));
                all.push_back({std::string(m.name) + "_" + layout->name + (text ? "_Text" : "_None"),
                               &m, layout, text, moments});
            }
        }
    if (FullSweep())
        return all;
    std::vector<Row> rows;
    for (const ShortRow& s : kShortRows)
        for (const Row& r : all)
            if (r.name == s.name) {
                rows.push_back(r);
                rows.back().moments = s.moments;
            }
    return rows;
}

const std::string kTitle = "sweep";

std::string Marker(const char* memo)
{
    return kTitle + " － " + memo;
}

// The row's START script. The memo is the marker the caption shows (a load brings back the memo
// of its save): "first" at the page's text, "ready" and "running" before the motion, "ended" in
// the wait after it, "text" at the next line's click wait, "clicked" at the line after that.
// A caption as the lines name it: its marker, or the whole text.
std::string Shown(const std::string& caption)
{
    const std::string prefix = Marker("");
    return caption.compare(0, prefix.size(), prefix) == 0 ? caption.substr(prefix.size()) : caption;
}

std::string RowScript(const Row& row)
{
    const Motion& m = *row.motion;
    const Layout& w = *row.layout;
    std::string s = "::START\r\nreadal(0)\r\nsaveenable\r\nloadenable\r\ntitle(\"" + kTitle +
                    "\")\r\nspr(3)\r\nbgon(\"bg01\",0,0)\r\nchon(1,\"ch01\",300,100,0,0)\r\nud(0)\r\n";
    s += w.lines;
    s += "fnt(20,0xFFFFFF,0,0)\r\ncls(0)\r\n";
    if (m.pageMode)
        s += "mode(2)\r\n";
    s += m.setup;
    if (row.text) {
        s += "memo(\"first\")\r\n";
        s += m.before ? m.before : (w.frame ? "[アキ]あいうえお\r\n#\r\n" : "あいうえお\r\n#\r\n");
    }
    s += "memo(\"ready\")\r\nwait(300)\r\nmemo(\"running\")\r\n";
    s += std::string(m.lines) + "\r\n";
    if (m.kind == MOTION_TYPE)
        s += "#\r\n";
    if (m.kind == MOTION_EFFECT || m.kind == MOTION_SOUND)
        s += "memo(\"ended\")\r\nwait(1200)\r\n";
    s += "memo(\"text\")\r\n";
    s += w.frame ? "[ハル]かきくけこ\r\n#\r\n" : "かきくけこ\r\n#\r\n";
    s += "memo(\"clicked\")\r\nさしすせそ\r\n#\r\nmemo(\"end\")\r\nwait(60000)\r\n::END\r\n";
    return s;
}

// A mask wipe's mask: dark on the left, changing first.
BYTE MaskLevel(int x, int)
{
    return static_cast<BYTE>(x * 255 / 799);
}

const size_t kBytesPerSecond = 48000 * 8;

// A load from the menu redraws for half a second; the rest is a margin for a loaded machine.
const DWORD kRedrawMs = 700;

// What the game without a load shows at one point.
struct Point {
    std::vector<COLORREF> screen;
    bool loud = false;
};

std::vector<COLORREF> Screen(HWND hwnd)
{
    return ClientPixels(hwnd, 0, 0, 800, 600);
}

// With SAVE_SWEEP_SHOTS naming a folder, the screens judged are written there as pictures.
void Shoot(const std::string& name, const std::vector<COLORREF>& screen)
{
    const char* folder = std::getenv("SAVE_SWEEP_SHOTS");
    if (!folder || screen.size() != 800 * 600)
        return;
    WriteFileBytes(std::string(folder) + "\\" + name + ".bmp",
                   PixelBmp(800, 600, [&](int x, int y) { return screen[y * 800 + x]; }));
}

// One row's game and its judgement.
class CSweepRun {
public:
    explicit CSweepRun(const Row& row) : m_row(row), m_motion(*row.motion), m_notBefore(GetTickCount()) {}

    void Run()
    {
        if (!Start())
            return;
        Reference();
        // The first load judged also takes the save during its redraw.
        m_redrawAfter = -1;
        for (int moment = 0; moment < MOMENT_COUNT && m_redrawAfter < 0; ++moment)
            if (m_bSaved[moment] && moment != MOMENT_REDRAW && moment != MOMENT_INTO)
                m_redrawAfter = moment;
        for (int moment = 0; moment < MOMENT_COUNT; ++moment)
            if (m_bSaved[moment] && moment != MOMENT_REDRAW)
                JudgeLoad(moment);
        if (m_bSaved[MOMENT_REDRAW])
            JudgeLoad(MOMENT_REDRAW);
        if (m_hwnd && IsWindow(m_hwnd))
            QuitGame(&m_game, m_hwnd);
    }

    // The row's line and its differences, printed; the number of moments that differ.
    void Report()
    {
        std::string judged, missed, differ;
        int differing = 0;
        for (int moment = 0; moment < MOMENT_COUNT; ++moment) {
            if (!(m_row.moments & (1u << moment)))
                continue;
            if (!m_bSaved[moment]) {
                missed += std::string(missed.empty() ? "" : ",") + kMomentNames[moment];
                continue;
            }
            judged += std::string(judged.empty() ? "" : ",") + kMomentNames[moment];
            if (!m_diffs[moment].empty()) {
                ++differing;
                differ += std::string(differ.empty() ? "" : ",") + kMomentNames[moment];
            }
        }
        int judgedCount = 0;
        for (int moment = 0; moment < MOMENT_COUNT; ++moment)
            judgedCount += m_bSaved[moment] ? 1 : 0;
        std::string line = "save-sweep: " + m_row.name + " | moments " + std::to_string(judgedCount) +
                           " (" + judged + ") | differ " + std::to_string(differing) +
                           (differ.empty() ? "" : " (" + differ + ")");
        if (!missed.empty())
            line += " | missed " + missed;
        if (!m_unjudged.empty()) {
            line += " | gone on before its screen settled:";
            for (const std::string& u : m_unjudged)
                line += " [" + u + "]";
        }
        if (m_motion.unkept)
            line += std::string(" | unkept: ") + m_motion.unkept + "; not judged at the motion's end";
        if (!m_failure.empty()) {
            line += " | row failed: " + m_failure;
            ++differing;
        }
        std::printf("%s\n", line.c_str());
        for (int moment = 0; moment < MOMENT_COUNT; ++moment)
            for (const std::string& d : m_diffs[moment])
                std::printf("save-sweep-diff: %s @%s %s\n", m_row.name.c_str(), kMomentNames[moment],
                            d.c_str());
        std::fflush(stdout);
        for (int moment = 0; moment < MOMENT_COUNT; ++moment)
            for (const std::string& d : m_diffs[moment])
                ADD_FAILURE() << m_row.name << " saved at " << kMomentNames[moment] << ": " << d;
        if (!m_failure.empty())
            ADD_FAILURE() << m_row.name << ": " << m_failure;
    }

private:
    bool Wants(int moment) const { return (m_row.moments & (1u << moment)) != 0; }
    bool Sound() const { return m_motion.kind == MOTION_SOUND; }

    bool Start()
    {
        std::string exe = CopyGameTo(m_dir.Path());
        // The sample's scene, character and frame window.
        auto folder = [&](const char* name) {
            return CreateDirectoryA(m_dir.File(name).c_str(), NULL) || GetLastError() == ERROR_ALREADY_EXISTS;
        };
        bool laid = !exe.empty() && folder("grp");
        for (const char* picture : {"bg01.bmp", "ch01.pxl", "wframe.pxl"})
            laid = laid && CopyFileA(SourcePath(std::string("sample/grp/") + picture).c_str(),
                                     m_dir.File(std::string("grp\\") + picture).c_str(), FALSE);
        laid = laid && WriteFileBytes(m_dir.File("grp\\wipe.msk"), GreyBmp(800, 600, MaskLevel)) &&
               folder("save") && PutGameScript(m_dir.Path(), "START", RowScript(m_row));
        if (laid && Sound())
            laid = CopySampleSoundsTo(m_dir.Path());
        if (!laid) {
            m_failure = "the game could not be laid out";
            return false;
        }
        if (Sound()) {
            m_pCapture.reset(new CSoundCapture("sweep"));
            m_hwnd = m_pCapture->Start(&m_game, exe) ? m_game.WaitForWindow("KVT", 20000) : NULL;
        } else {
            m_hwnd = RunGame(&m_game, exe);
        }
        if (!m_hwnd) {
            m_failure = "the game did not start";
            return false;
        }
        SetForegroundWindow(m_hwnd);
        MoveMouseTo(m_hwnd, 400, 100);
        if (m_motion.kind == MOTION_TYPE)
            CProgramDriver::Post(m_hwnd, WM_COMMAND, 32981); // the menu's slow text
        return true;
    }

    // The menu saves the moment's slot; false (the moment missed) when the save holds another
    // state than the moment's.
    bool Save(int moment, std::string* file = nullptr)
    {
        std::string data = SaveFromMenu(&m_game, m_hwnd, m_dir, moment);
        if (file)
            *file = data;
        return !data.empty();
    }

    bool SavedWhileRunning(const std::string& data) const
    {
        unsigned pending = SavedPending(data);
        switch (m_motion.kind) {
        case MOTION_EFFECT: return pending == kPendingEffect;
        case MOTION_SOUND: return pending == kPendingFade;
        case MOTION_TYPE: return (pending & (kPendingClick | kPendingPage)) == 0;
        case MOTION_CHOICE: return true;
        }
        return false;
    }

    void SaveRunning(int moment)
    {
        std::string data;
        m_bSaved[moment] = Save(moment, &data) && SavedWhileRunning(data);
    }

    // The last character typed, the end not reached: saved again and again while the line types.
    void SaveLastCharacter()
    {
        DWORD start = GetTickCount();
        while (GetTickCount() - start < 15000) {
            std::string data;
            if (!Save(MOMENT_LAST, &data))
                return;
            if (!SavedWhileRunning(data))
                return; // the line's end came first
            int length = SavedMessageLength(data);
            if (length > 0 && SavedMessageOffset(data) >= length) {
                m_bSaved[MOMENT_LAST] = true;
                return;
            }
        }
    }

    // The game played without a load; the saves made on the way.
    void Reference()
    {
        if (m_row.text) {
            if (!WaitForCaption(m_hwnd, Marker("first"))) {
                m_failure = "the page's text never came: " + Shown(CProgramDriver::WindowText(m_hwnd));
                return;
            }
            SettledClientPixels(m_hwnd, 0, 0, 800, 600);
            if (Wants(MOMENT_INTO))
                m_bSaved[MOMENT_INTO] = Save(MOMENT_INTO);
            Click(m_hwnd, 400, 100, kPace);
        }
        // A cut is over within a tick: its end may be the first caption seen after "ready".
        auto startedOrEnded = [&]() { return StartedOrEnded(); };
        if (!WaitForCaption(m_hwnd, Marker("ready")) || !CProgramDriver::WaitUntil(startedOrEnded, 15000)) {
            m_failure = "the motion never started: " + Shown(CProgramDriver::WindowText(m_hwnd));
            return;
        }
        DWORD started = GetTickCount();
        DWORD frozen = 0;
        auto saveAt = [&](int moment, int ms) {
            if (!Wants(moment))
                return;
            DWORD at = started + frozen + ms;
            if (static_cast<int>(at - GetTickCount()) > 0)
                Sleep(at - GetTickCount());
            DWORD before = GetTickCount();
            if (moment == MOMENT_LAST && m_motion.kind == MOTION_TYPE)
                SaveLastCharacter();
            else
                SaveRunning(moment);
            frozen += GetTickCount() - before;
        };
        saveAt(MOMENT_FIRST, 0);
        saveAt(MOMENT_MIDDLE, m_motion.ms / 2);
        saveAt(MOMENT_LAST, m_motion.kind == MOTION_TYPE ? m_motion.ms / 2 : m_motion.ms * 85 / 100);

        // At the motion's end.
        if (!ReachEnd(&m_ref[0])) {
            m_failure = "the motion's end never came: " + Shown(CProgramDriver::WindowText(m_hwnd));
            return;
        }
        m_refMotionMs = static_cast<int>(m_motionEnded - started) - static_cast<int>(frozen);
        PassMotionPrompt();
        if (!TakePoint(Marker("text"), &m_ref[1])) {
            m_failure = "the next text never came: " + Shown(CProgramDriver::WindowText(m_hwnd));
            return;
        }
        Click(m_hwnd, 400, 100, kPace);
        if (!TakePoint(Marker("clicked"), &m_ref[2])) {
            m_failure = "the click after the next text passed nothing: " + Shown(CProgramDriver::WindowText(m_hwnd));
            return;
        }
    }

    // The motion's end: "ended" for an effect or a fade, its prompt typed for a line or a choice;
    // the save after it comes first there, so that most of the wait after the motion is left to
    // judge once the load's redraw is over.
    bool ReachEnd(Point* point)
    {
        if (m_motion.kind == MOTION_EFFECT || m_motion.kind == MOTION_SOUND) {
            if (!WaitForCaption(m_hwnd, Marker("ended"), 20000))
                return false;
            m_motionEnded = GetTickCount();
            SaveAfter();
            point->screen = SettledClientPixels(m_hwnd, 0, 0, 800, 600);
        } else {
            point->screen = SettledClientPixels(m_hwnd, 0, 0, 800, 600);
            m_motionEnded = GetTickCount();
            SaveAfter();
        }
        point->loud = Loud();
        Shoot(m_row.name + "-reference-end", point->screen);
        return true;
    }

    void SaveAfter()
    {
        if (!Wants(MOMENT_AFTER))
            return;
        std::string data;
        m_bSaved[MOMENT_AFTER] = Save(MOMENT_AFTER, &data) &&
                                 (m_motion.kind == MOTION_CHOICE ? SavedPending(data) == kPendingChoice
                                                                 : !SavedWhileRunning(data));
    }

    // Past the motion's own prompt: a click on the line's wait or on the first choice.
    void PassMotionPrompt()
    {
        if (m_motion.kind == MOTION_TYPE)
            Click(m_hwnd, 400, 100, kPace);
        if (m_motion.kind == MOTION_CHOICE) {
            const Layout& w = *m_row.layout;
            int row = m_row.text ? 1 : 0;
            Click(m_hwnd, w.textX + 20, w.textY + w.rowHeight * row + w.rowHeight / 2, kPace);
            MoveMouseTo(m_hwnd, 400, 100);
        }
    }

    // A prompt of the game without a load: the caption, the settled screen, the sound.
    bool TakePoint(const std::string& caption, Point* point)
    {
        if (!WaitForCaption(m_hwnd, caption, 20000))
            return false;
        point->screen = SettledClientPixels(m_hwnd, 0, 0, 800, 600);
        point->loud = Loud();
        Shoot(m_row.name + "-reference-" + caption.substr(Marker("").size()), point->screen);
        return true;
    }

    // Whether the device plays something audible now.
    bool Loud()
    {
        if (!m_pCapture)
            return false;
        size_t from = m_pCapture->Size();
        size_t want = from + kBytesPerSecond * 3 / 10;
        CProgramDriver::WaitUntil([&]() { return m_pCapture->Size() >= want; }, 3000);
        std::vector<float> s = m_pCapture->Samples(from, m_pCapture->Size());
        return Rms(s, 0, s.size()) > 0.003;
    }

    void Differ(int moment, const std::string& what)
    {
        m_diffs[moment].push_back(what);
    }

    // A box the load showed: named as a difference and answered.
    bool AnswerBoxes(int moment)
    {
        bool any = false;
        for (HWND box : m_game.FindDialogs()) {
            Differ(moment, "a box: \"" + CProgramDriver::DialogText(box) + "\"");
            CProgramDriver::PressButton(box, IDOK);
            CProgramDriver::WaitUntil([&]() { return !IsWindow(box); }, 5000);
            any = true;
        }
        return any;
    }

    // The screen against the point of the game without the load.
    int Differs(const std::vector<COLORREF>& now, const std::vector<COLORREF>& want)
    {
        if (now.size() != want.size() || want.empty())
            return 800 * 600;
        return CountChanged(now, want, 8);
    }

    // The loaded game at one point against the game without the load: once its caption shows
    // (within timeoutMs), its screen when it no longer changes, read again once where it differs
    // (a loaded machine may be slow to draw), and its sound.
    bool JudgePoint(int moment, const char* where, const std::string& caption, const Point& want,
                    DWORD timeoutMs)
    {
        bool shown = CProgramDriver::WaitUntil(
            [&]() {
                AnswerBoxes(moment);
                return CProgramDriver::WindowText(m_hwnd) == caption;
            },
            timeoutMs);
        if (!shown) {
            Differ(moment, std::string(where) + ": the game is at \"" +
                               Shown(CProgramDriver::WindowText(m_hwnd)) + "\", not at \"" +
                               Shown(caption) + "\"");
            return false;
        }
        // Nothing is read inside the load's redraw: it runs under the caption the load brings
        // back, and where the old scene and the loaded one are alike it stands still for half
        // a second without the window the loaded game draws at its end.
        bool standing = CProgramDriver::WaitUntil(
                            [&]() {
                                return CProgramDriver::WindowText(m_hwnd) != caption ||
                                       static_cast<int>(GetTickCount() - m_notBefore) >= 0;
                            },
                            3000) &&
                        CProgramDriver::WindowText(m_hwnd) == caption;
        std::vector<COLORREF> screen;
        int figure = 800 * 600;
        bool judged = false;
        if (standing) {
            screen = Screen(m_hwnd);
            figure = Differs(screen, want.screen);
            judged = figure == 0;
        }
        // A screen unlike the reference counts only once it no longer changes with the caption
        // standing before and after.
        for (int read = 0; read < 2 && standing && figure != 0; ++read) {
            std::vector<COLORREF> settled = SettledClientPixels(m_hwnd, 0, 0, 800, 600);
            if (CProgramDriver::WindowText(m_hwnd) != caption)
                break;
            screen = settled;
            figure = Differs(settled, want.screen);
            judged = true;
        }
        // The screen judged, not a later one.
        Shoot(m_row.name + "-" + kMomentNames[moment] + "-" + where, screen);
        if (!judged)
            m_unjudged.push_back(std::string(kMomentNames[moment]) + " " + where);
        else if (figure != 0)
            Differ(moment, std::string(where) + ": " + std::to_string(figure) +
                               " pixels differ from the game without the load");
        if (m_pCapture) {
            bool loud = Loud();
            if (loud != want.loud)
                Differ(moment, std::string(where) + (loud ? ": sound plays" : ": silent") +
                                   " where the game without the load is " +
                                   (want.loud ? "playing" : "silent"));
        }
        return true;
    }

    // The prompt waits for the player: the caption stays.
    void JudgeHolds(int moment, const char* where, const std::string& caption)
    {
        if (CProgramDriver::WindowText(m_hwnd) != caption)
            return;
        bool moved = CProgramDriver::WaitUntil(
            [&]() { return CProgramDriver::WindowText(m_hwnd) != caption; }, 500);
        if (moved)
            Differ(moment, std::string(where) + ": the prompt passed by itself, to \"" +
                               Shown(CProgramDriver::WindowText(m_hwnd)) + "\"");
    }

    void Load(int moment)
    {
        m_beforeLoad = CProgramDriver::WindowText(m_hwnd);
        CProgramDriver::Post(m_hwnd, WM_COMMAND, 32881 + moment);
    }

    // The load has shown (its caption came): no screen counts until its redraw is over.
    void AwaitLoaded()
    {
        CProgramDriver::WaitUntil([&]() { return CProgramDriver::WindowText(m_hwnd) != m_beforeLoad; }, 5000);
        m_notBefore = GetTickCount() + kRedrawMs;
    }

    bool StartedOrEnded() const
    {
        std::string now = CProgramDriver::WindowText(m_hwnd);
        return now == Marker("running") || now == Marker("ended");
    }

    void JudgeLoad(int moment)
    {
        auto startedOrEnded = [&]() { return StartedOrEnded(); };
        if (!m_hwnd || !IsWindow(m_hwnd) || !m_failure.empty())
            return;
        MoveMouseTo(m_hwnd, 400, 100);
        const bool timed = m_motion.kind == MOTION_EFFECT || m_motion.kind == MOTION_SOUND;
        DWORD motionStart = 0;
        if (moment == MOMENT_INTO) {
            // Back at the prompt before the motion; on, and loaded again while it runs.
            Load(moment);
            Sleep(700);
            AnswerBoxes(moment);
            SettledClientPixels(m_hwnd, 0, 0, 800, 600);
            Click(m_hwnd, 400, 100, kPace);
            if (!CProgramDriver::WaitUntil(startedOrEnded, 10000)) {
                Differ(moment, "the loaded prompt before the motion did not go on: at \"" +
                                   Shown(CProgramDriver::WindowText(m_hwnd)) + "\"");
                return;
            }
            Sleep(m_motion.ms * 3 / 4);
            Load(moment);
            Sleep(700);
            AnswerBoxes(moment);
            SettledClientPixels(m_hwnd, 0, 0, 800, 600);
            Click(m_hwnd, 400, 100, kPace);
            if (!WaitForCaption(m_hwnd, Marker("running"), 10000)) {
                Differ(moment, "the prompt loaded during the motion did not go on: at \"" +
                                   Shown(CProgramDriver::WindowText(m_hwnd)) + "\"");
                return;
            }
            motionStart = GetTickCount();
        } else {
            Load(moment);
            if (moment == m_redrawAfter && Wants(MOMENT_REDRAW)) {
                std::string data;
                // The save follows the load at once, well inside its half-second redraw (the
                // file holds the prompt the redraw will give back, not the redraw).
                m_bSaved[MOMENT_REDRAW] = Save(MOMENT_REDRAW, &data);
            }
            AwaitLoaded();
        }
        const bool unkept = m_motion.unkept != nullptr;
        // At the motion's end.
        if (timed) {
            if (!WaitForCaption(m_hwnd, Marker("ended"), 15000)) {
                AnswerBoxes(moment);
                Differ(moment, "the motion's end never came: the game is at \"" +
                                   Shown(CProgramDriver::WindowText(m_hwnd)) + "\"");
                return;
            }
            if (motionStart && m_refMotionMs > 300) {
                int ms = static_cast<int>(GetTickCount() - motionStart);
                if (ms < m_refMotionMs * 7 / 10 - 100)
                    Differ(moment, "the motion ended " + std::to_string(ms) + " ms after it began, " +
                                       std::to_string(m_refMotionMs) + " ms without the load");
            }
            if (!unkept && !JudgePoint(moment, "at the motion's end", Marker("ended"), m_ref[0], 1000))
                return;
        } else {
            std::string caption = Marker("running");
            if (!unkept && !JudgePoint(moment, "at the motion's end", caption, m_ref[0], 10000))
                return;
            JudgeHolds(moment, "at the motion's end", caption);
            if (moment == MOMENT_AFTER || CProgramDriver::WindowText(m_hwnd) == caption)
                PassMotionPrompt();
        }
        AnswerBoxes(moment);
        // After the next text line, and after the click on it.
        if (!JudgePoint(moment, "after the next text", Marker("text"), m_ref[1], 10000))
            return;
        JudgeHolds(moment, "after the next text", Marker("text"));
        if (CProgramDriver::WindowText(m_hwnd) == Marker("text"))
            Click(m_hwnd, 400, 100, kPace);
        JudgePoint(moment, "after the next click", Marker("clicked"), m_ref[2], 10000);
    }

    const Row& m_row;
    const Motion& m_motion;
    CTempDir m_dir;
    CProgramDriver m_game;
    std::unique_ptr<CSoundCapture> m_pCapture;
    HWND m_hwnd = NULL;
    Point m_ref[3];
    bool m_bSaved[MOMENT_COUNT] = {};
    std::vector<std::string> m_diffs[MOMENT_COUNT];
    std::string m_failure;
    DWORD m_motionEnded = 0;
    int m_refMotionMs = 0;
    int m_redrawAfter = -1;
    std::string m_beforeLoad;
    DWORD m_notBefore;
    std::vector<std::string> m_unjudged;
};

// gtest names a row by its name, not its bytes.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

class SaveSweep : public testing::TestWithParam<Row> {};

TEST_P(SaveSweep, TheLoadedGameGoesOnAsTheGameWithoutTheLoad)
{
    CSweepRun run(GetParam());
    run.Run();
    run.Report();
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveSweep, testing::ValuesIn(SweepRows()),
                         [](const testing::TestParamInfo<Row>& info) { return info.param.name; });

} // namespace
