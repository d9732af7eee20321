#pragma once

// The player's settings; g_settings holds the live values.
struct SystemSettings {
    int windowed; // 1 windowed, 0 full screen
};

extern SystemSettings g_settings;
