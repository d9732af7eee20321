#pragma once
// The four game screens in flat colours, a fake clock for the effect engine and a core for its
// flags, for the effect and transition command tests.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/Settings.h"
#include "game/engine/effects/Effects.h"
#include "game/engine/events/EventMode.h"
#include "game/engine/KVT.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/VirtualScreen.h"
#include "game/graphics/WindowRecords.h"
#include "game/shell/GameApp.h"
#include "tests/game/GameScreens.h"

namespace effects_test {

// Scene (the new picture) and backup (the old one) in colours of their own, as 0xRRGGBB.
const DWORD kNew = 0x2080C0;
const DWORD kOld = 0x604020;

inline DWORD PixelOf(const VirtualScreen* s, int x, int y)
{
    return reinterpret_cast<const DWORD*>(VsGetBits(s))[static_cast<size_t>(y) * 800 + x] &
           0xFFFFFF;
}

inline COLORREF Ref(DWORD rgb)
{
    return RGB((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
}

class CFakeEffectLinks : public CEffectLinks {
public:
    DWORD now = 50000;
    std::vector<std::string> log;
    int redrawPending = -1;
    DWORD Now() override { return now; }
    void DrawMessageWindow(MessageWindow*, int source, int present) override
    {
        log.push_back("window" + std::to_string(source) + std::to_string(present));
    }
    // The page and, when it ends inside a message, that message's rest after "|".
    void LayoutPage(MessageWindow*, const char* text, const char* rest) override
    {
        log.push_back(std::string("page:") + text + (rest ? std::string("|") + rest : ""));
    }
    void LayOutChoices(int source) override { log.push_back("choices" + std::to_string(source)); }
    void RedrawBacklogPage() override { log.push_back("backlog"); }
    void SetWindowRedrawPending(int v) override { redrawPending = v; }
    void RedrawWindowsAndLayers(int hidden) override
    {
        log.push_back("redrawLayers" + std::to_string(hidden));
    }
    void UpdateMessageText() override { log.push_back("print"); }
    void EnableSlotMenus() override { log.push_back("slotMenus"); }
    void Present(int, int, int, int) override { log.push_back("present"); }
    bool Logged(const std::string& entry) const
    {
        for (const std::string& e : log)
            if (e == entry)
                return true;
        return false;
    }
};

// A flat picture of the given size and colour (kind 24, 32-bit pixels), shown under name.
struct CFlatPicture : Graphic {
    CFlatPicture(int w, int h, DWORD rgb, const char* shownName = "pic")
    {
        std::memset(static_cast<Graphic*>(this), 0, sizeof(Graphic));
        kind = 24;
        width = static_cast<short>(w);
        height = static_cast<short>(h);
        pixels = static_cast<BYTE*>(std::calloc(static_cast<size_t>(w) * h, 4));
        for (int i = 0; i < w * h; ++i)
            reinterpret_cast<DWORD*>(pixels)[i] = rgb;
        std::strncpy(name, shownName, sizeof(name) - 1);
    }
    ~CFlatPicture() { FreeGraphic(this); }
    CFlatPicture(const CFlatPicture&) = delete;
    CFlatPicture& operator=(const CFlatPicture&) = delete;
};

// The screens, clock and core around a test of base Base (a plain test or a command test).
template <class Base>
class EffectTestOf : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        ASSERT_TRUE(MakeGameScreens());
        m_pPreviousLinks = SetEffectLinks(&m_links);
        m_pPreviousCore = GetApp()->m_pCore;
        GetApp()->m_pCore = &m_core;
        m_settings = g_settings;
        g_settings.effectsOff = 0;
        g_advanceMode = ADV_NORMAL;
        g_pending = PND_EFFECT;
        g_pendingSaved = PND_NONE;
        g_curWindow = -1;
        ClearEffects();
        ResetEffectState();
        Paint(kNew, kOld);
    }
    void TearDown() override
    {
        ClearEffects();
        ResetEffectState();
        SetEffectLinks(m_pPreviousLinks);
        GetApp()->m_pCore = m_pPreviousCore;
        g_settings = m_settings;
        g_advanceMode = ADV_NORMAL;
        g_pending = PND_NONE;
        g_ppSprites = nullptr;
        FreeWindows();
        g_curWindow = -1;
        FreeGameScreens();
        Base::TearDown();
    }
    // The new picture in the scene and layer screens, the old one in backup and display.
    void Paint(DWORD newColour, DWORD oldColour)
    {
        VsFill(g_pVsScene, Ref(newColour));
        VsFill(g_pVsLayer, Ref(newColour));
        VsFill(g_pVsBackup, Ref(oldColour));
        VsFill(g_pVsDisplay, Ref(oldColour));
    }
    // One EventTick's worth of the effect engine, 33 ms after the last one.
    int Tick()
    {
        m_links.now += 33;
        return UpdateAnimations();
    }
    // Ticks until slot 0 no longer holds type (at most limit); the number of ticks, or -1.
    int TicksUntilGone(DWORD type, int limit = 2000)
    {
        for (int n = 1; n <= limit; ++n) {
            Tick();
            if (g_effectSlots[0].type != type)
                return n;
        }
        return -1;
    }
    void Sprites(std::initializer_list<Graphic*> list)
    {
        m_sprites.assign(list);
        m_sprites.push_back(GRAPHIC_LIST_END(Graphic*));
        g_ppSprites = m_sprites.data();
    }

    CFakeEffectLinks m_links;
    CKVT m_core;

private:
    CEffectLinks* m_pPreviousLinks = nullptr;
    CKVT* m_pPreviousCore = nullptr;
    SystemSettings m_settings = {};
    std::vector<Graphic*> m_sprites;
};

using EffectTest = EffectTestOf<testing::Test>;

} // namespace effects_test
