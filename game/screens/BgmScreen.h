#pragma once
#include "game/graphics/Surface.h"
#include "game/screens/BackupScreen.h"

const int BGM_TRACKS = 31;
const int BGM_BUTTONS = 35;
const int BGM_PLAY_ALL = 0;
const int BGM_REPEAT_ONE = 1;
const int BGM_STOP = 2;
const int BGM_RETURN = 3;
const int BGM_FIRST_TRACK = 4;

extern const ScreenButton kBgmButtons[BGM_BUTTONS];

// The music room's cursor keys: the target of a key from the hover index, or SCREEN_NO_HOVER.
int BgmNavigationTarget(int hover, unsigned key);
// The track that play-all takes after track t.
inline int NextBgmTrack(int t)
{
    return (t + 1) % BGM_TRACKS;
}

// The music room: the game's 31 tracks in two columns, played once, all in turn or one
// repeated; entering and leaving fade scene and music.
class CBgmScreen : public CBackupScreen {
public:
    CBgmScreen();
    ~CBgmScreen() override;

    void Init() override;
    void Frame() override;
    void OnDecide() override;
    void OnCancel() override;
    void OnUp() override { Navigate(KEY_UP, true); }
    void OnDown() override { Navigate(KEY_DOWN, true); }
    void OnLeft() override { Navigate(KEY_LEFT, true); }
    void OnRight() override { Navigate(KEY_RIGHT, true); }

    // m = 1 (play all) or 2 (repeat one): a mode already set goes back to 0.
    void SetPlayMode(int m);
    void PlayTrack(int t);
    // The frame's part that follows the play mode and the end of a track.
    void FollowPlayMode();

    int m_nPlayingTrack;
    char m_szGameMusic[64];
    int m_nPlayMode;
    int m_bPlaying;
    // Tracks in a row that could not be played (play all stops after a whole failed cycle).
    int m_nFailedInRow;

protected:
    int ListWorkSurfaces(WorkSurface* list) override;
    void DrawButton(int index, int pressed) override;
    int NavigationTarget(int hover, unsigned key) override { return BgmNavigationTarget(hover, key); }

private:
    void RedrawAll();
    void StopTrack();
    void Leave();

    CSurface m_Back, m_Chip, m_Labels, m_Backup;
};
