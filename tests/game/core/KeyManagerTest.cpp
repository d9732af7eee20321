/*
 * Feeds made-up keyboard, mouse and cursor states to the key manager and checks which game codes
 * it reports as down. CFakeKeyManager replaces the three device reads, so IsKey runs its own
 * mapping, picture test and cursor latch on tables the test fills in. The wheel takes another
 * path: it arrives as a window message and stays set until SetWheel clears it. Some state lasts
 * from one IsKey call to the next, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/core/KeyManager.h"

namespace {

// A key manager whose devices are tables set by the test.
class CFakeKeyManager : public CKeyManager {
public:
    CFakeKeyManager()
    {
        std::memset(m_keys, 0, sizeof(m_keys));
        std::memset(&m_mouse, 0, sizeof(m_mouse));
        // A position inside the picture, so that mouse buttons count unless a test moves the
        // cursor out.
        m_cursor.x = 100;
        m_cursor.y = 100;
    }
    BYTE m_keys[256];
    DIMOUSESTATE m_mouse;
    POINT m_cursor;
    bool m_bDevicesLost = false;

protected:
    bool ReadKeyboard(BYTE state[256]) override
    {
        // False stands for a lost device; the buffer is then left unwritten.
        if (m_bDevicesLost)
            return false;
        std::memcpy(state, m_keys, 256);
        return true;
    }
    bool ReadMouse(DIMOUSESTATE* state) override
    {
        if (m_bDevicesLost)
            return false;
        *state = m_mouse;
        return true;
    }
    void ReadCursor(POINT* pt) override { *pt = m_cursor; }
};

struct KeyCase {
    unsigned code;
    unsigned dik;
};

// Several physical keys may share a code, such as both Enter keys for KEY_OK, and each has its own
// row.
const KeyCase kKeyCases[] = {
    {KEY_OK, DIK_RETURN},     {KEY_OK, DIK_NUMPADENTER}, {KEY_CANCEL, DIK_SPACE},
    {KEY_UP, DIK_UP},         {KEY_UP, DIK_NUMPAD8},     {KEY_DOWN, DIK_DOWN},
    {KEY_DOWN, DIK_NUMPAD2},  {KEY_LEFT, DIK_LEFT},      {KEY_LEFT, DIK_NUMPAD4},
    {KEY_RIGHT, DIK_RIGHT},   {KEY_RIGHT, DIK_NUMPAD6},  {KEY_SHIFT, DIK_LSHIFT},
    {KEY_SHIFT, DIK_RSHIFT},  {KEY_CTRL, DIK_LCONTROL},  {KEY_CTRL, DIK_RCONTROL},
    {KEY_PAGE_UP, DIK_PRIOR}, {KEY_PAGE_DOWN, DIK_NEXT}, {KEY_HOME, DIK_HOME},
    {KEY_END, DIK_END},       {KEY_Z, DIK_Z},            {KEY_X, DIK_X},
    {KEY_C, DIK_C},           {KEY_V, DIK_V},
};

// KEY_WHEEL is included although no key drives it, so every key is also checked not to turn the
// wheel.
const unsigned kAllCodes[] = {KEY_OK,    KEY_CANCEL,    KEY_UP,   KEY_DOWN, KEY_LEFT,
                              KEY_RIGHT, KEY_SHIFT,     KEY_CTRL, KEY_PAGE_UP,
                              KEY_PAGE_DOWN, KEY_HOME,  KEY_END,  KEY_WHEEL,
                              KEY_Z,     KEY_X,         KEY_C,    KEY_V};

TEST(KeyManager, EachKeyDrivesExactlyItsCode)
{
    for (const KeyCase& c : kKeyCases) {
        // A fresh manager per row keeps one key's state out of the next.
        CFakeKeyManager km;
        // DirectInput marks a pressed key by the high bit of its byte.
        km.m_keys[c.dik] = 0x80;
        // With only DIK_NUMPAD8 down, KEY_UP must give 1 and the other 16 codes 0.
        for (unsigned code : kAllCodes)
            EXPECT_EQ(code == c.code ? 1 : 0, km.IsKey(code, nullptr))
                << "dik " << c.dik << " code " << code;
    }
}

TEST(KeyManager, UnknownCodesAndCombinedCodesAreNeverDown)
{
    CFakeKeyManager km;
    // All keys are down, so each 0 below comes from the code or index being refused, not from an
    // idle keyboard.
    std::memset(km.m_keys, 0x80, sizeof(km.m_keys));
    EXPECT_EQ(0, km.IsKey(0, nullptr));
    EXPECT_EQ(0, km.IsKey(KEY_UP | KEY_DOWN, nullptr));
    EXPECT_EQ(0, km.IsKey(0x2000, nullptr));
    // The key table has 256 entries, so 256 is the first index past its end.
    EXPECT_EQ(0, km.IsKeyDown(256));
    EXPECT_EQ(0, km.IsKeyDown(0xFFFFFFFFu));
    // DIMOUSESTATE has four buttons, 0 to 3.
    EXPECT_EQ(0, km.IsMouseButtonDown(4));
}

TEST(KeyManager, MouseButtonsCountOnlyInsideThePicture)
{
    struct Case {
        int x, y;
        int down;
    };
    // The edges belong to the picture: 800 and 600 still count, while 801, 601 and -1 do not.
    const Case cases[] = {{0, 0, 1},   {800, 600, 1}, {400, 300, 1}, {-1, 10, 0},
                          {801, 10, 0}, {10, -1, 0},  {10, 601, 0}};
    for (const Case& c : cases) {
        CFakeKeyManager km;
        km.m_cursor.x = c.x;
        km.m_cursor.y = c.y;
        km.m_mouse.rgbButtons[0] = 0x80;
        EXPECT_EQ(c.down, km.IsKey(KEY_OK, nullptr)) << c.x << "," << c.y;
    }
    CFakeKeyManager km;
    km.m_mouse.rgbButtons[1] = 0x80;
    EXPECT_EQ(1, km.IsKey(KEY_CANCEL, nullptr));
    EXPECT_EQ(0, km.IsKey(KEY_OK, nullptr));
}

TEST(KeyManager, CursorStaysWhereTheButtonWentDown)
{
    CFakeKeyManager km;
    km.m_mouse.rgbButtons[0] = 0x80;
    POINT pt;
    EXPECT_EQ(1, km.IsKey(KEY_OK, &pt));
    EXPECT_EQ(100, pt.x);
    // The cursor moves while the button is held; the next call must still report the press
    // position.
    km.m_cursor.x = 300;
    EXPECT_EQ(1, km.IsKey(KEY_OK, &pt));
    EXPECT_EQ(100, pt.x); // latched while held
    km.m_mouse.rgbButtons[0] = 0;
    EXPECT_EQ(0, km.IsKey(KEY_OK, &pt)); // the release is still seen at the press position
    EXPECT_EQ(100, pt.x);
    // Only the second call after the release lets go of the latch and gives the live position,
    // 300.
    EXPECT_EQ(0, km.IsKey(KEY_OK, &pt));
    EXPECT_EQ(300, pt.x);
}

TEST(KeyManager, WheelIsDownUntilConsumedAndLostDevicesReadAsUp)
{
    CFakeKeyManager km;
    EXPECT_EQ(0, km.IsKey(KEY_WHEEL, nullptr));
    // The high word FF88 is -120, one notch towards the user; 0078 further down is +120. Either
    // direction counts as down.
    km.OnMessage(NULL, WM_MOUSEWHEEL, 0xFF880000u, 0);
    EXPECT_EQ(1, km.IsKey(KEY_WHEEL, nullptr));
    EXPECT_EQ(0xFF880000u, km.GetWheel());
    // Reading the wheel does not clear it; the caller has to set it to 0.
    km.SetWheel(0);
    EXPECT_EQ(0, km.IsKey(KEY_WHEEL, nullptr));
    km.OnMessage(NULL, WM_MOUSEWHEEL, 0x00780000u, 0);
    EXPECT_EQ(1, km.IsKey(KEY_WHEEL, nullptr));
    EXPECT_EQ(0, km.OnMessage(NULL, WM_LBUTTONUP, 0, 0));

    // Return is held in the table, but the failed read must win and make the key read as up.
    km.m_keys[DIK_RETURN] = 0x80;
    km.m_bDevicesLost = true;
    EXPECT_EQ(0, km.IsKey(KEY_OK, nullptr));
}

} // namespace
