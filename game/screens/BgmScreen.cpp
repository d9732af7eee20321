/*
 * Runs the music room: 31 track buttons in two columns and four chip buttons for play all, repeat
 * one, stop and return. Init remembers the game's music, stops it and fades the page in; Leave
 * fades out and starts that music again. In between, Frame updates the hover and calls
 * FollowPlayMode, which notices when a track has ended and moves on or stops. m_nPlayingTrack,
 * m_nPlayMode and m_bPlaying link the two sides: decisions change them, while drawing and
 * FollowPlayMode read them.
 */
#include "game/screens/BgmScreen.h"

#include <cstdio>
#include <cstring>

#include "game/graphics/PictureFile.h"
#include "game/screens/ScreenLinks.h"

namespace {

// Tracks 0 to 15 fill the left column and 16 to 30 the right. Track 17 is column 1, row 1: drawn
// at (410, 133) from (360, 24) in the label picture. The source position is the same for every
// state because DrawButton shows state by tint instead.
ScreenButton Track(int t)
{
    int col = t < 16 ? 0 : 1;
    int row = t - 16 * col;
    int sx = 360 * col, sy = 24 * row;
    return {30 + 380 * col, 107 + 26 * row, 360, 24, sx, sy, sx, sy, sx, sy, sx, sy, 0};
}

// The chip states lie in rows 32 pixels high, at source y 0, 32 and 64; selectedY picks the row
// used while a play mode is on.
ScreenButton Chip(int x, int y, int w, int sx, int selectedY)
{
    return {x, y, w, 32, sx, 0, sx, 32, sx, 64, sx, selectedY, 0};
}

const int N = SCREEN_NO_HOVER;

int TrackButton(int t)
{
    return BGM_FIRST_TRACK + t;
}

} // namespace

// The order is fixed by the indices: the four chips come first, and track t must sit at
// BGM_FIRST_TRACK + t.
const ScreenButton kBgmButtons[BGM_BUTTONS] = {
    Chip(420, 44, 80, 1, 64), Chip(510, 44, 80, 81, 64), Chip(600, 44, 80, 161, 0),
    {642, 550, 128, 32, 241, 0, 241, 32, 241, 64, 241, 0, 0},
    Track(0), Track(1), Track(2), Track(3), Track(4), Track(5), Track(6), Track(7),
    Track(8), Track(9), Track(10), Track(11), Track(12), Track(13), Track(14), Track(15),
    Track(16), Track(17), Track(18), Track(19), Track(20), Track(21), Track(22), Track(23),
    Track(24), Track(25), Track(26), Track(27), Track(28), Track(29), Track(30),
};

int BgmNavigationTarget(int hover, unsigned key)
{
    // The result is the column in the tables below: up, down, left, right. Another key has no
    // target.
    int k = key == KEY_UP ? 0 : key == KEY_DOWN ? 1 : key == KEY_LEFT ? 2 : key == KEY_RIGHT ? 3 : -1;
    if (k < 0)
        return N;
    // With nothing hovered, any arrow key enters the grid at the first track.
    if (hover == N)
        return TrackButton(0);
    // One row for each chip in button order; the columns are up, down, left, right.
    static const int kChips[4][4] = {
        {N, TrackButton(0), N, BGM_REPEAT_ONE},
        {N, TrackButton(0), BGM_PLAY_ALL, BGM_STOP},
        {N, TrackButton(0), BGM_REPEAT_ONE, BGM_RETURN},
        {TrackButton(30), N, N, N},
    };
    if (hover >= 0 && hover < BGM_FIRST_TRACK)
        return kChips[hover][k];
    if (hover < BGM_FIRST_TRACK || hover >= BGM_BUTTONS)
        return N;
    int t = hover - BGM_FIRST_TRACK;
    // The top of either column leads up to the play-all chip, and the bottom of either leads down
    // to the return chip.
    int up = t == 0 || t == 16 ? BGM_PLAY_ALL : TrackButton(t - 1);
    int down = t == 15 || t == 30 ? BGM_RETURN : TrackButton(t + 1);
    int left = N, right = N;
    if (t == 16)
        left = TrackButton(0);
    else if (t == 30)
        left = TrackButton(14);
    else if (t > 16)
        left = TrackButton(t - 16);
    // Neighbours in a row are 16 apart, so track 14 leads to track 30. Track 15 has none, since
    // the right column is one row shorter.
    if (t < 15)
        right = TrackButton(t + 16);
    const int targets[4] = {up, down, left, right};
    return targets[k];
}

CBgmScreen::CBgmScreen()
    : m_nPlayingTrack(N), m_szGameMusic(), m_nPlayMode(0), m_bPlaying(0), m_nFailedInRow(0)
{
    SetButtons(kBgmButtons, BGM_BUTTONS);
}

CBgmScreen::~CBgmScreen() {}

int CBgmScreen::ListWorkSurfaces(WorkSurface* list)
{
    const WorkSurface surfaces[] = {
        BackSurface(&m_Back),
        {&m_Chip, 376, 96, "Chip Surface の作成に失敗しました。"},
        {&m_Labels, 720, 384, "BGMボタン Surface の作成に失敗しました。"},
        BackupSurface(&m_Backup),
    };
    return CopyWorkSurfaces(list, surfaces, sizeof(surfaces) / sizeof(surfaces[0]));
}

void CBgmScreen::DrawButton(int index, int pressed)
{
    if (index < 0 || index >= BGM_BUTTONS)
        return;
    const ScreenButton& b = kBgmButtons[index];
    bool hovered = index == m_nHover;
    if (index < BGM_FIRST_TRACK) {
        POINT src = ChipSource(b, hovered, pressed != 0);
        // A mode that is on overrides the hovered and pressed pictures, so its chip looks selected
        // whatever the cursor does.
        if ((index == BGM_PLAY_ALL && m_nPlayMode == 1) ||
            (index == BGM_REPEAT_ONE && m_nPlayMode == 2)) {
            src.x = b.selectedX;
            src.y = b.selectedY;
        }
        DrawChipButton(&m_Display, &m_Back, &m_Chip, b, src);
        return;
    }
    m_Display.Copy(b.x, b.y, b.w, b.h, &m_Back, b.x, b.y);
    bool playing = index - BGM_FIRST_TRACK == m_nPlayingTrack;
    // Hover takes precedence over playing, so a hovered playing track is told apart by its frame.
    // The value goes into the top byte: 0x40 becomes 0x40000000.
    int strength = hovered ? (pressed ? 0 : 0x40) : (playing ? 0x60 : 0x80);
    m_Display.DrawTinted(b.x, b.y, b.w, b.h, &m_Labels, b.normalX, b.normalY,
                         static_cast<DWORD>(strength) << 24, 0);
    if (playing) {
        DrawFocusFrame(ButtonRect(b), &m_Display, 0xFFFFFF);
        // Drawing the playing track is what sets this flag. Until then FollowPlayMode does not
        // check whether the channel has gone quiet, so PlayTrack must draw the new button.
        m_bPlaying = 1;
    }
}

void CBgmScreen::Init()
{
    m_nHover = m_nLastDrawnHover = m_nPlayingTrack = N;
    m_bRunning = 1;
    m_nResult = 0;
    m_nPlayMode = 0;
    m_bPlaying = 0;
    m_nFailedInRow = 0;
    // The pictures load before the music is touched, so a failure ends the screen with the game's
    // music still as it was.
    if (!LoadScreenBmp("bgmm_bk.bmp", &m_Back) || !LoadScreenPxl("bgmm_cp.pxl", &m_Chip) ||
        !LoadScreenBmp("bgmm000.bmp", &m_Labels)) {
        m_bRunning = 0;
        m_nResult = -1;
        return;
    }
    CScreenLinks* links = GetScreenLinks();
    // The name has to be fetched before the fade below stops the music; Leave needs it.
    links->GetBgmText(m_szGameMusic, sizeof(m_szGameMusic));
    FadeOutWithMusic(&m_Display, &m_BackupBuffer, FADE_OUT_MUSIC_32, FADE_STOP_MUSIC);
    // The whole page is composed off screen in m_Backup, so the fade-in starts from a finished
    // picture.
    m_Backup.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Back, 0, 0);
    for (int t = 0; t < BGM_TRACKS; ++t) {
        const ScreenButton& b = kBgmButtons[TrackButton(t)];
        m_Backup.CopyTinted(b.x, b.y, b.w, b.h, &m_Labels, b.normalX, b.normalY, 0, 0, 0, 128);
    }
    for (int i = 0; i < BGM_FIRST_TRACK; ++i)
        BlendNormalChip(&m_Backup, &m_Chip, kBgmButtons[i]);
    FadeInFromBlack(&m_Display, &m_Backup);
}

void CBgmScreen::RedrawAll()
{
    for (int i = 0; i < BGM_BUTTONS; ++i)
        DrawButton(i, 0);
}

void CBgmScreen::SetPlayMode(int m)
{
    // Choosing the active mode again turns it off: 1 then 1 gives 0, while 1 then 2 gives 2. Both
    // chips are redrawn because switching one on can switch the other off.
    m_nPlayMode = m_nPlayMode == m ? 0 : m;
    DrawButton(BGM_PLAY_ALL, 0);
    DrawButton(BGM_REPEAT_ONE, 0);
}

void CBgmScreen::PlayTrack(int t)
{
    if (t < 0 || t >= BGM_TRACKS)
        return;
    int old = m_nPlayingTrack;
    m_nPlayingTrack = t;
    char name[8];
    // Tracks count from 0 but file names from 1: track 0 is "bgm01" and track 30 "bgm31".
    std::snprintf(name, sizeof(name), "bgm%02d", t + 1);
    if (GetScreenLinks()->PlayMusic(name, m_nPlayMode == 2 ? 1 : 0))
        m_nFailedInRow = 0;
    else
        ++m_nFailedInRow;
    // The old button is redrawn only after m_nPlayingTrack has changed; before that it would still
    // be drawn as playing.
    if (old != N)
        DrawButton(TrackButton(old), 0);
    DrawButton(TrackButton(t), 0);
}

void CBgmScreen::StopTrack()
{
    GetScreenLinks()->StopSoundChannel(SCREEN_CHANNEL_MUSIC);
    // Nothing is drawn here, so each caller follows with RedrawAll to remove the frame from the
    // old track.
    m_nPlayingTrack = N;
    m_bPlaying = 0;
}

void CBgmScreen::Frame()
{
    UpdateHover();
    FollowPlayMode();
}

void CBgmScreen::FollowPlayMode()
{
    CScreenLinks* links = GetScreenLinks();
    // The music was switched off while a track was chosen: the track and the play mode are both
    // dropped. The switch below then sees mode 0 with nothing playing and does no more.
    if (!links->MusicOn() && m_nPlayingTrack != N) {
        StopTrack();
        m_nPlayMode = 0;
        RedrawAll();
        PresentAll();
    }
    char name[64];
    switch (m_nPlayMode) {
    case 0:
    case 1:
        // Keeps the loop state in step when the mode changes during a track: modes 0 and 1 turn 2
        // into 1, and mode 2 does the reverse. Other states are left alone.
        if (links->GetMusicLoopState() == 2)
            links->SetMusicLoopState(1);
        if (!m_bPlaying)
            break;
        links->GetChannelSound(SCREEN_CHANNEL_MUSIC, name, sizeof(name));
        // A name still on the channel means the track has not ended.
        if (name[0])
            break;
        // Play all goes on with the next track unless a whole cycle of tracks failed.
        if (m_nPlayMode == 1 && m_nPlayingTrack != N && m_nFailedInRow < BGM_TRACKS) {
            // PlayTrack resets the failure count on success and raises it on failure, so
            // unplayable tracks are skipped one per call until the limit is reached.
            PlayTrack(NextBgmTrack(m_nPlayingTrack));
        } else {
            StopTrack();
            RedrawAll();
        }
        PresentAll();
        break;
    case 2:
        if (links->GetMusicLoopState() == 1)
            links->SetMusicLoopState(2);
        break;
    default:
        break;
    }
}

void CBgmScreen::Leave()
{
    // The room's music stops with this fade, before the game's music starts and the scene fades
    // in.
    FadeDisplayOut(&m_Backup, FADE_OUT_MUSIC_32, FADE_STOP_MUSIC);
    // Only a game music that was playing is started again.
    if (m_szGameMusic[0])
        GetScreenLinks()->PlayMusic(m_szGameMusic, 1);
    FadeBackupBufferIn();
    m_bRunning = 0;
}

void CBgmScreen::OnDecide()
{
    int hover = m_nHover;
    // The local copy keeps the choice steady, since ShowPressed waits for the key's release and
    // m_nHover may change by then.
    if (hover != N)
        ShowPressed(hover);
    switch (hover) {
    case N: break;
    case BGM_PLAY_ALL: SetPlayMode(1); break;
    case BGM_REPEAT_ONE: SetPlayMode(2); break;
    case BGM_STOP:
        // The play mode is kept, so the next track chosen still plays under it.
        StopTrack();
        RedrawAll();
        break;
    case BGM_RETURN: Leave(); break;
    default: PlayTrack(hover - BGM_FIRST_TRACK); break;
    }
    PresentAll();
    WaitKeyRelease(KEY_OK);
}

void CBgmScreen::OnCancel()
{
    WaitKeyRelease(KEY_CANCEL);
    Leave();
    // Absorbs a cancel press made during the fades in Leave.
    WaitKeyRelease(KEY_CANCEL);
}
