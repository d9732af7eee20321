#include <gtest/gtest.h>

#include "game/engine/KVT.h"
#include "game/graphics/SceneGlobals.h"
#include "game/graphics/VirtualScreen.h"

namespace {

// The core's raster state and variant are the ones the raster steps and the scene drawing move:
// what the core sets (back to title, a load) the steps see, and what the steps set the core and
// a save see.
TEST(RasterState, TheCoreAndTheRasterStepsShareOneState)
{
    g_rasterState = 2;
    CoreRasterVariant() = 1;
    CKVT core;
    EXPECT_EQ(0, core.m_nRasterState) << "a new core starts with the raster off";
    EXPECT_EQ(0, g_rasterState);
    EXPECT_EQ(0, CoreRasterVariant());

    const int states[] = {1, 2, 3, 0};
    for (int state : states) {
        core.m_nRasterState = state;
        EXPECT_EQ(state, g_rasterState);
        g_rasterState = (state + 1) % 4;
        EXPECT_EQ((state + 1) % 4, core.m_nRasterState);
    }
    core.m_nRasterVariant = 1;
    EXPECT_EQ(1, CoreRasterVariant());
    CoreRasterVariant() = 0;
    EXPECT_EQ(0, core.m_nRasterVariant);

    // A raster step that finds the wave died out turns the core's state off.
    VirtualScreen* src = VsCreate(800, 600);
    ASSERT_NE(nullptr, src);
    core.m_nRasterState = 3;
    int done = 0;
    for (int i = 0; i < 200 && !done; ++i)
        done = VsRasterWave(0, src);
    VsRelease(src);
    EXPECT_EQ(1, done);
    EXPECT_EQ(0, core.m_nRasterState);
    g_rasterState = 0;
}

} // namespace
