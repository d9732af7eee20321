/*
 * Checks the staff roll screen against real picture files and a clock that moves only when the
 * screen sleeps. The fixture writes the three pictures into a temporary program folder, installs
 * recording links and lends the screen two buffers between guard bytes. Tests then run the whole
 * of Start, or Init followed by a single drawing step, and compare roll positions, times, volumes
 * and pixels with values worked out here from the blend formulas. A test that needs another
 * picture must write it before Init or Start. TearDown puts the global folder, settings and links
 * back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ScreenTestKit.h"
#include "framework/ProgramFolder.h"
#include "game/core/Settings.h"
#include "game/screens/StaffRollScreen.h"
#include "support/TestFiles.h"
#include "tests/game/graphics/PxlFixtures.h"

namespace {

const size_t kScreenBytes = static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT * 4;
const size_t kGuard = 256;
const BYTE kCanary = 0xA5;

// The background, 32 × 600, written by ImageMagick (convert -size 32x600
// 'gradient:rgb(200,40,10)-rgb(20,160,240)' -type TrueColor BMP3:birthbg_32x600.bmp): a vertical
// gradient from the top row to the bottom row; black beyond its 32 columns once loaded.
std::string ImageMagickBackground()
{
    std::string bytes;
    ReadFileBytes(HostPath(VELMORA_SOURCE_DIR "/tests/game/screens/data/birthbg_32x600.bmp"),
                  &bytes);
    return bytes;
}

// A kind-32 picture of w × h pixels given by f, in literal, zero and pair runs.
std::string RgbaPicture(int w, int h, const std::function<pxl::Px(int, int)>& f)
{
    // At most one of literal and zeros holds anything, because each is flushed before the other
    // grows; that keeps the runs in pixel order. Both count colour bytes, three to a pixel, so a
    // full run of 255 covers 85 pixels.
    std::string stream;
    std::string literal;
    size_t zeros = 0;
    auto flushLiteral = [&]() {
        while (!literal.empty()) {
            size_t n = std::min<size_t>(255, literal.size());
            stream += static_cast<char>(0xFF);
            stream += static_cast<char>(n);
            stream += literal.substr(0, n);
            literal.erase(0, n);
        }
    };
    auto flushZeros = [&]() {
        while (zeros > 0) {
            size_t n = std::min<size_t>(255, zeros);
            stream += static_cast<char>(0);
            stream += static_cast<char>(n);
            zeros -= n;
        }
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            pxl::Px p = f(x, y);
            if (p.a == 255) {
                flushZeros();
                literal += pxl::Bytes({p.b, p.g, p.r});
            } else if (p.a == 0) {
                flushLiteral();
                zeros += 3;
            } else {
                flushLiteral();
                flushZeros();
                // Alpha goes before each colour byte. It lies between 1 and 254 here, so it cannot
                // be taken for the 0 or 0xFF that opens a run.
                stream += pxl::Bytes({p.a, p.b, p.a, p.g, p.a, p.r});
            }
        }
    flushLiteral();
    flushZeros();
    return pxl::Rgba32(w, h, stream);
}

// Credits: opaque, blue = row % 256 and green = 100 + row / 256 inside the first 800 columns,
// magenta beyond them.
pxl::Px CreditPixel(int x, int y)
{
    if (x >= SCREEN_WIDTH)
        return {255, 0, 255, 255};
    // Blue and green together tell the rows apart: row 300 has blue 44 and green 101, row 44 has
    // blue 44 and green 100.
    return {y % 256, 100 + y / 256, 50, 255};
}

// The closing picture: 100 × 50, half transparent white.
pxl::Px LastPixel(int, int)
{
    return {255, 255, 255, 128};
}

// A byte of a picture blended over another by alpha: d + ((s − d) × α >> 8).
int Mix(int s, int d, int alpha)
{
    // Alpha 255 does not quite reach a brighter source: 255 over 0 gives 65025 >> 8 = 254. A
    // darker one is met exactly, since the shift rounds a negative product down: 50 over 100 gives
    // 100 - 50 = 50.
    return d + (((s - d) * alpha) >> 8);
}

// The fade table and the cross-fade bytes, from their formulas.
int T(int a, int b)
{
    return b * (a + 1) / 256;
}
int CrossByte(int k, int in, int out)
{
    // Equal bytes skip the formula, whose two roundings could lose one: for 7 and 7 at k 127 it
    // gives 3 + 3 = 6. At k 0 the result is out itself, as T(0, in) is 0 and T(255, out) is out.
    if (in == out)
        return in;
    return std::min(255, T(k, in) + T(255 - k, out));
}

class CStaffRollLinks : public CFakeScreenLinks {
public:
    std::vector<std::pair<std::string, int>> m_music;
    int PlayMusic(const char* name, int loop) override
    {
        m_music.push_back(std::make_pair(std::string(name), loop));
        return 1;
    }
};

// The staff roll with its display and picture buffers handed over by the test, recording the
// top of the credits at every picture it shows.
class CStaffRollProbe : public CStaffRollScreen {
public:
    struct Shown {
        int rollTop;
        DWORD time;
    };

    bool Open(CScreenTestWindow* window, const ScreenBufferDesc* display,
              const ScreenBufferDesc* picture)
    {
        if (!Attach(display, window->m_hWnd, nullptr, &window->m_Listeners))
            return false;
        MakeView(&m_Display, display);
        MakeView(&m_Picture, picture);
        return true;
    }
    void Present(int sx, int sy, int w, int h, int dx, int dy, HDC hdc) override
    {
        // Recorded before the callback runs, so the callback finds this picture already in the
        // list.
        m_shown.push_back({GetRollTop(), GetScreenLinks()->Now()});
        if (m_onPresent)
            m_onPresent();
        CStaffRollScreen::Present(sx, sy, w, h, dx, dy, hdc);
    }
    // The tops of the credits in the order the roll showed them.
    std::vector<int> RollTops() const
    {
        std::vector<int> tops;
        // Starting from SCREEN_HEIGHT leaves out pictures shown before the credits move, and
        // repeats of one top count once, so the size is the number of roll steps.
        int last = SCREEN_HEIGHT;
        for (const Shown& s : m_shown)
            if (s.rollTop != last) {
                tops.push_back(s.rollTop);
                last = s.rollTop;
            }
        return tops;
    }
    using CStaffRollScreen::ComposeClosing;
    using CStaffRollScreen::DrawRollStep;
    const CSurface& Background() const { return m_Background; }
    const CSurface& Compose() const { return m_Compose; }
    void SetRunning(int running) { m_bRunning = running; }

    std::vector<Shown> m_shown;
    std::function<void()> m_onPresent;
};

class StaffRollScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(m_savedFolder, g_programFolder, sizeof(m_savedFolder));
        std::snprintf(g_programFolder, sizeof(g_programFolder), "%s", m_dir.Path().c_str());
        m_savedSettings = g_settings;
        g_settings.musicLevel = 20;
        g_settings.effectsOff = 1; // the staff roll's fades run all the same
        CreateDirectoryA(m_dir.File("grp").c_str(), NULL);
        std::string background = ImageMagickBackground();
        // 54 header bytes and 600 rows of 32 × 3 bytes, which need no padding: 54 + 57600 = 57654.
        // A missing or cut source picture is noticed here.
        ASSERT_EQ(57654u, background.size());
        ASSERT_TRUE(Put("BirthBG.bmp", background));
        ASSERT_TRUE(Put("Birth00.pxl", RgbaPicture(800, 40, CreditPixel)));
        ASSERT_TRUE(Put("Birth01.pxl", RgbaPicture(100, 50, LastPixel)));
        m_pPrevious = SetScreenLinks(&m_links);
        for (std::vector<BYTE>* buffer : {&m_display, &m_picture}) {
            // The guards keep the canary, and the pixels start as 7, by which a test can tell that
            // nothing was drawn. The descriptors below point into these vectors, so they must not
            // be resized afterwards.
            buffer->assign(kScreenBytes + 2 * kGuard, kCanary);
            std::fill(buffer->begin() + kGuard, buffer->end() - kGuard, 7);
        }
        m_displayDesc = {NULL, &m_display[kGuard], SCREEN_WIDTH, SCREEN_HEIGHT, 32};
        m_pictureDesc = {NULL, &m_picture[kGuard], SCREEN_WIDTH, SCREEN_HEIGHT, 32};
        ASSERT_TRUE(m_roll.Open(&m_window, &m_displayDesc, &m_pictureDesc));
    }
    void TearDown() override
    {
        // Detached while the window, its listener list and the fake links are still in place.
        m_roll.Detach();
        SetScreenLinks(m_pPrevious);
        g_settings = m_savedSettings;
        std::memcpy(g_programFolder, m_savedFolder, sizeof(m_savedFolder));
    }
    bool Put(const std::string& name, const std::string& bytes)
    {
        return WriteFileBytes(m_dir.File("grp\\" + name), bytes);
    }
    const BYTE* Shown(int x, int y) const
    {
        return &m_display[kGuard + (static_cast<size_t>(y) * SCREEN_WIDTH + x) * 4];
    }
    bool GuardsIntact() const
    {
        for (const std::vector<BYTE>* buffer : {&m_display, &m_picture})
            for (size_t i = 0; i < kGuard; ++i)
                if ((*buffer)[i] != kCanary || (*buffer)[buffer->size() - 1 - i] != kCanary)
                    return false;
        return true;
    }
    // Init with Ctrl held: every phase of it ends at its first step.
    void QuickInit()
    {
        m_links.m_down.insert(KEY_CTRL);
        m_roll.Init();
        m_links.m_down.clear();
        // Ctrl cuts the phases short without ending the screen. A failed ASSERT here leaves only
        // this helper, and the calling test goes on.
        ASSERT_EQ(1, m_roll.IsRunning());
        ASSERT_EQ(0, m_roll.GetResult());
    }

    CTempDir m_dir;
    char m_savedFolder[kProgramFolderSize];
    SystemSettings m_savedSettings;
    CStaffRollLinks m_links;
    CScreenLinks* m_pPrevious = nullptr;
    CScreenTestWindow m_window;
    std::vector<BYTE> m_display, m_picture;
    ScreenBufferDesc m_displayDesc, m_pictureDesc;
    // Declared last, so it is destroyed before the window, buffers and links it uses.
    CStaffRollProbe m_roll;
};

// Step times of the whole timeline: Init's fade-in, hold and cross-fade; the roll; the closing
// picture's cross-fade, hold and cross-fade back; the fade-out with music.
DWORD TimelineMs(int rollSteps)
{
    // For 320 roll steps: 1830 + 28800 + 5190 + 1890 = 37710 ms.
    return (31 + 60 + 31) * 15 + rollSteps * 90 + (31 + 300 + 15) * 15 + 63 * 30;
}

} // namespace

TEST_F(StaffRollScreenTest, WithoutInputTheWholeRollRunsAndTheMusicStaysAtItsLastLevel)
{
    DWORD start = m_links.m_now;
    EXPECT_EQ(0, m_roll.Start());
    DWORD elapsed = m_links.m_now - start;
    // The credits' top starts at the bottom edge and moves 2 rows a step until all 40 rows of
    // them have left the screen.
    std::vector<int> expectedTops;
    // 598 down to -40 in twos makes 320 steps; at -40 the last of the 40 rows is just above the
    // screen.
    for (int y = SCREEN_HEIGHT - 2; y >= -40; y -= 2)
        expectedTops.push_back(y);
    EXPECT_EQ(expectedTops, m_roll.RollTops());
    const int steps = static_cast<int>(expectedTops.size());
    // All phases together have 122 + 320 + 346 + 63 = 851 steps, so the 1500 ms allowed above the
    // sum leave room for one extra millisecond in each.
    EXPECT_GE(elapsed, TimelineMs(steps));
    // A pump of a message step before each step's clock starts.
    EXPECT_LT(elapsed, TimelineMs(steps) + 1500);
    // Each roll step takes its 90 ms at least.
    DWORD previous = 0;
    int previousTop = SCREEN_HEIGHT;
    for (const CStaffRollProbe::Shown& s : m_roll.m_shown) {
        if (s.rollTop == previousTop)
            continue;
        // The first top has no roll step before it to measure.
        if (previousTop != SCREEN_HEIGHT) {
            EXPECT_GE(s.time - previous, 90u) << s.rollTop;
        }
        previous = s.time;
        previousTop = s.rollTop;
    }
    ASSERT_EQ(1u, m_links.m_music.size());
    EXPECT_EQ("bgm18", m_links.m_music[0].first);
    EXPECT_EQ(1, m_links.m_music[0].second);
    // The fade-out with music: 63 steps, the last at amount 251, and the music is not stopped.
    ASSERT_EQ(63u, m_links.m_volumes.size());
    // Amounts 4 apart give the 63 steps: 3 + 62 × 4 = 251. The links record raw volumes, which are
    // the squares of the fade's levels.
    int first = MusicFadeVolume(20, 3);
    int last = MusicFadeVolume(20, 251);
    EXPECT_EQ(first * first, m_links.m_volumes.front());
    EXPECT_EQ(last * last, m_links.m_volumes.back());
    EXPECT_EQ(std::vector<int>{SCREEN_CHANNEL_VOICE}, m_links.m_stops);
    // The screen ends on black.
    EXPECT_EQ(0, Shown(5, 5)[0] | Shown(5, 5)[1] | Shown(5, 5)[2]);
    EXPECT_EQ(0, Shown(799, 599)[0] | Shown(400, 300)[2]);
    EXPECT_EQ(0, m_roll.IsRunning());
    EXPECT_TRUE(GuardsIntact());
}

TEST_F(StaffRollScreenTest, InitDarkensTheImageMagickBackgroundToHalfBrightness)
{
    QuickInit();
    // Read upright, then mixed towards black with strength 128: s + ((0 - s) × 128 >> 8).
    auto half = [](int s) { return s + ((-s * 128) >> 8); };
    const CSurface& bg = m_roll.Background();
    const BYTE* top = bg.PixelAt(0, 0);
    // Pixels lie as blue, green, red, so the top colour rgb(200,40,10) is read as 10, 40, 200 and
    // halves to 5, 20, 100.
    EXPECT_EQ(half(10), top[0]);
    EXPECT_EQ(half(40), top[1]);
    EXPECT_EQ(half(200), top[2]);
    const BYTE* bottom = bg.PixelAt(31, 599);
    EXPECT_EQ(half(240), bottom[0]);
    EXPECT_EQ(half(160), bottom[1]);
    EXPECT_EQ(half(20), bottom[2]);
    const BYTE* beyond = bg.PixelAt(32, 300);
    EXPECT_EQ(0, beyond[0] | beyond[1] | beyond[2]);
    // The cross-fade's end state shows it.
    EXPECT_EQ(top[2], Shown(0, 0)[2]);
    EXPECT_EQ(bottom[0], Shown(31, 599)[0]);
}

TEST_F(StaffRollScreenTest, TheBandsBlendTheCreditsIntoTheBackgroundRowByRow)
{
    // Taller than the screen: from -50 the 700 rows reach down to row 649, so both bands have
    // credits to blend.
    ASSERT_TRUE(Put("Birth00.pxl", RgbaPicture(800, 700, CreditPixel)));
    QuickInit();
    const int y = -50; // credits row 50 at screen row 0, row 649 at the bottom
    m_roll.DrawRollStep(y);
    const CSurface& bg = m_roll.Background();
    for (int x : {0, 17, 31, 100, 799}) {
        for (int row = 0; row < SCREEN_HEIGHT; ++row) {
            pxl::Px credit = CreditPixel(x, row - y);
            // Distance from the nearer screen edge, 0 to 63 in the two bands and -1 between them:
            // rows 0 and 599 give 0, rows 63 and 536 give 63.
            int band = row < 64 ? row : (row >= SCREEN_HEIGHT - 64 ? SCREEN_HEIGHT - 1 - row : -1);
            const BYTE* shown = Shown(x, row);
            const BYTE* out = bg.PixelAt(x, row);
            const int in[3] = {Mix(credit.b, out[0], 255), Mix(credit.g, out[1], 255),
                               Mix(credit.r, out[2], 255)};
            for (int c = 0; c < 3; ++c) {
                // The middle shows the credits without any cross-fade. In a band k grows by 4 per
                // row: at row 10 it is 40, so the credits weigh 41/256 and the background 216/256.
                int expected = band < 0 ? in[c] : CrossByte(4 * band, in[c], out[c]);
                ASSERT_EQ(expected, shown[c]) << "x " << x << " row " << row << " byte " << c;
            }
        }
    }
    // The edge rows show the background itself, the rows next to the middle the credits.
    EXPECT_EQ(bg.PixelAt(10, 0)[2], Shown(10, 0)[2]);
    EXPECT_EQ(bg.PixelAt(10, 599)[0], Shown(10, 599)[0]);
    EXPECT_TRUE(GuardsIntact());
}

TEST_F(StaffRollScreenTest, TinyAndOversizedCreditsAreClippedToTheScreen)
{
    struct Case {
        int w, h;
    };
    // At 1000 columns, 200 are magenta and lie beyond the screen. Red is at most 100 in the halved
    // background and 50 in the other credits, so a red of 200 or more could only come from them.
    const Case cases[] = {{3, 2}, {1000, 700}, {1, 1}, {800, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ASSERT_TRUE(Put("Birth00.pxl", RgbaPicture(c.w, c.h, CreditPixel)));
        QuickInit();
        const CSurface& bg = m_roll.Background();
        const CSurface& compose = m_roll.Compose();
        // Just below the screen, the first roll step, the middle, around the top edge, the last
        // row still visible, just gone, and far outside either way.
        for (int y : {SCREEN_HEIGHT, 598, 300, 1, 0, -1, -(c.h - 1), -c.h, -100000, 100000}) {
            SCOPED_TRACE(y);
            m_roll.DrawRollStep(y);
            for (int row : {0, 63, 64, 299, 300, 301, 535, 536, 599}) {
                for (int x : {0, 2, 3, 400, 799}) {
                    bool covered = x < c.w && row >= y && row < y + c.h;
                    // Read from the composed picture, which holds the credits before the bands are
                    // applied, so one blend formula serves the rows inside the bands too.
                    const BYTE* got = compose.PixelAt(x, row);
                    if (covered) {
                        pxl::Px p = CreditPixel(x, row - y);
                        const BYTE* under = bg.PixelAt(x, row);
                        ASSERT_EQ(Mix(p.b, under[0], 255), got[0]) << x << "," << row;
                        ASSERT_EQ(Mix(p.g, under[1], 255), got[1]) << x << "," << row;
                        ASSERT_EQ(Mix(p.r, under[2], 255), got[2]) << x << "," << row;
                    } else {
                        ASSERT_EQ(0, std::memcmp(bg.PixelAt(x, row), got, 3)) << x << "," << row;
                    }
                    // Column 800 and beyond of the credits (red 255) never reach the screen.
                    ASSERT_LT(Shown(x, row)[2], 200) << x << "," << row;
                }
            }
        }
        EXPECT_TRUE(GuardsIntact());
    }
}

TEST_F(StaffRollScreenTest, TheClosingPictureOfAnySizeIsClippedToTheScreen)
{
    struct Case {
        int w, h;
    };
    const Case cases[] = {{1, 1}, {100, 50}, {800, 600}, {900, 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ASSERT_TRUE(Put("Birth01.pxl", RgbaPicture(c.w, c.h, LastPixel)));
        QuickInit();
        m_roll.ComposeClosing();
        const CSurface& bg = m_roll.Background();
        const CSurface& compose = m_roll.Compose();
        // Rows 49 and 50 and columns 99 and 100 straddle the edges of the 100 × 50 picture, which
        // lies in the top left corner.
        for (int row : {0, 1, 49, 50, 599})
            for (int x : {0, 1, 31, 99, 100, 799}) {
                const BYTE* under = bg.PixelAt(x, row);
                const BYTE* got = compose.PixelAt(x, row);
                bool covered = x < c.w && row < c.h;
                // Half alpha: white over a background byte of 100 gives 100 + (155 × 128 >> 8) =
                // 177.
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(covered ? Mix(255, under[k], 128) : under[k], got[k])
                        << x << "," << row;
            }
    }
}

TEST_F(StaffRollScreenTest, CtrlHeldEndsEveryPhaseAtItsFirstStep)
{
    m_links.m_down.insert(KEY_CTRL);
    DWORD start = m_links.m_now;
    EXPECT_EQ(0, m_roll.Start());
    // Ctrl ends a phase but not the screen, so one roll step still takes place, from 600 to 598.
    // The bound below comes to 258 ms: each step's own time, one extra millisecond for each and 40
    // to spare.
    EXPECT_EQ(std::vector<int>{598}, m_roll.RollTops());
    // Init's three phases, one roll step, the closing picture's three phases, the fade-out.
    EXPECT_LT(m_links.m_now - start, 3u * 16 + 91 + 3 * 16 + 31 + 40);
    EXPECT_EQ(1u, m_links.m_volumes.size());
    EXPECT_EQ(0, Shown(400, 300)[0] | Shown(400, 300)[1] | Shown(400, 300)[2]);
    EXPECT_EQ(0, m_roll.IsRunning());
}

TEST_F(StaffRollScreenTest, CtrlDuringTheRollEndsOnlyTheRoll)
{
    // Ctrl is down for a single poll. The top stays at 500 after the roll ends, so without the
    // flag the closing phases would be cut short as well.
    bool pressed = false;
    m_links.m_keys = [&](unsigned code) {
        if (code != KEY_CTRL || pressed || m_roll.GetRollTop() != 500)
            return 0;
        pressed = true;
        return 1;
    };
    DWORD rollEnd = 0;
    m_roll.m_onPresent = [&]() {
        // Later pictures also have the top at 500, so only the first time is kept.
        if (m_roll.GetRollTop() == 500 && rollEnd == 0)
            rollEnd = m_links.m_now;
    };
    EXPECT_EQ(0, m_roll.Start());
    std::vector<int> tops = m_roll.RollTops();
    ASSERT_FALSE(tops.empty());
    EXPECT_EQ(500, tops.back());
    // (598 - 500) / 2 + 1 = 50. The sum below begins with 90 for the last of these steps, whose
    // time still runs after rollEnd is taken.
    EXPECT_EQ(50u, tops.size());
    // The closing picture, its hold, the way back and the fade-out all ran in full.
    EXPECT_GE(m_links.m_now - rollEnd, 90u + (31 + 300 + 15) * 15 + 63 * 30);
    EXPECT_EQ(63u, m_links.m_volumes.size());
}

TEST_F(StaffRollScreenTest, CancelEndsTheScreenWithoutTheFadeOut)
{
    struct Case {
        const char* what;
        std::function<bool()> when; // whether cancel is down at this poll
        size_t rollSteps;
    };
    CStaffRollProbe* roll = &m_roll;
    DWORD* now = &m_links.m_now;
    DWORD holdFrom = 0;
    const Case cases[] = {
        {"from the start", [] { return true; }, 0},
        {"during the roll", [roll] { return roll->GetRollTop() <= 500; }, 50},
        {"during the last hold",
         [roll, now, &holdFrom] {
             // -40 is the last top, and a holdFrom of 0 means not yet noted, as the clock starts
             // at 5000. The last roll step (90 ms) and the cross-fade (31 × 15 = 465 ms) come
             // before a hold of 4500 ms, so 1500 ms falls inside the hold.
             if (roll->GetRollTop() != -40)
                 return false;
             if (holdFrom == 0)
                 holdFrom = *now;
             return *now - holdFrom > 1500;
         },
         320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One screen serves all the cases, so the records and the shared start time are cleared
        // before each.
        holdFrom = 0;
        m_roll.m_shown.clear();
        m_links.m_volumes.clear();
        m_links.m_stops.clear();
        m_links.m_keys = [&](unsigned code) { return code == KEY_CANCEL && c.when() ? 1 : 0; };
        EXPECT_EQ(0, m_roll.Start());
        m_links.m_keys = nullptr;
        EXPECT_EQ(0, m_roll.IsRunning());
        EXPECT_EQ(c.rollSteps, m_roll.RollTops().size());
        EXPECT_TRUE(m_links.m_volumes.empty());
        EXPECT_EQ(0, std::count(m_links.m_stops.begin(), m_links.m_stops.end(),
                                SCREEN_CHANNEL_MUSIC));
    }
}

TEST_F(StaffRollScreenTest, DecideOnlyWaitsForItsRelease)
{
    QuickInit();
    // Down for three polls, then up: held falls to 0 only when the handler has asked about the key
    // three times.
    int held = 3;
    m_links.m_keys = [&](unsigned code) { return code == KEY_OK && held-- > 0 ? 1 : 0; };
    size_t shown = m_roll.m_shown.size();
    m_roll.OnDecide();
    EXPECT_LE(held, 0);
    EXPECT_EQ(shown, m_roll.m_shown.size());
    EXPECT_EQ(1, m_roll.IsRunning());
}

TEST_F(StaffRollScreenTest, ClosingTheWindowEndsTheRollWithMinusOne)
{
    m_roll.m_onPresent = [&]() {
        // Posted, not sent: the message waits until the screen next pumps the queue, then reaches
        // it through the window's listener list. No further roll step may follow, so 500 must stay
        // the last top.
        if (m_roll.GetRollTop() == 500)
            PostMessageA(m_window.m_hWnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(-1, m_roll.Start());
    EXPECT_EQ(1, m_roll.IsClosing());
    std::vector<int> tops = m_roll.RollTops();
    ASSERT_FALSE(tops.empty());
    EXPECT_EQ(500, tops.back());
    EXPECT_TRUE(m_links.m_volumes.empty());
}

TEST_F(StaffRollScreenTest, APictureThatCannotBeLoadedEndsWithMinusOne)
{
    std::string roll = RgbaPicture(800, 40, CreditPixel);
    struct Case {
        const char* what;
        const char* file;
        std::string bytes; // empty: the file is missing
    };
    // Missing files, damaged ones and files whose format does not fit the name. The fourth case
    // drops the last 7 bytes, the sixth keeps only the first 40.
    const Case cases[] = {
        {"no background", "BirthBG.bmp", ""},
        {"no credits", "Birth00.pxl", ""},
        {"no closing picture", "Birth01.pxl", ""},
        {"credits cut short", "Birth00.pxl", roll.substr(0, roll.size() - 7)},
        {"credits without alpha", "Birth00.pxl", ImageMagickBackground()},
        {"credits header only", "Birth00.pxl", roll.substr(0, 40)},
        {"background of another kind", "BirthBG.bmp", RgbaPicture(8, 8, LastPixel)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string saved;
        ASSERT_TRUE(ReadFileBytes(m_dir.File(std::string("grp\\") + c.file), &saved));
        if (c.bytes.empty())
            DeleteFileA(m_dir.File(std::string("grp\\") + c.file).c_str());
        else
            ASSERT_TRUE(Put(c.file, c.bytes));
        m_links.m_music.clear();
        m_roll.m_shown.clear();
        EXPECT_EQ(-1, m_roll.Start());
        EXPECT_EQ(0, m_roll.IsRunning());
        // The failure must come before the screen gives any sign of itself: no music, no picture,
        // and a display that still holds the 7 from SetUp.
        EXPECT_TRUE(m_links.m_music.empty());
        EXPECT_TRUE(m_roll.m_shown.empty());
        EXPECT_EQ(7, Shown(400, 300)[0]);
        // Put back so that the next case has only one bad file.
        ASSERT_TRUE(Put(c.file, saved));
    }
    EXPECT_TRUE(GuardsIntact());
}
