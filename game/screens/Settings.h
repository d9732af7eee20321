#pragma once

// The player's settings; g_settings holds the live values.
struct SystemSettings {
    int windowed;    // 1 windowed, 0 full screen
    int filterLevel; // 0-100: brightness filter of the message windows, opacity of display mode 2
};

extern SystemSettings g_settings;
