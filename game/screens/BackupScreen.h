#pragma once
#include "game/graphics/Surface.h"
#include "game/screens/Screen.h"

// The font height of the screens that open over the backup buffer.
const int BACKUP_SCREEN_FONT_HEIGHT = 16;

// A screen that opens over the backup buffer, the scene without its message windows: the music
// room, the CG album and the scene replay. They share the three views, the run around Start and
// the drawing of their chip buttons.
class CBackupScreen : public CScreen {
public:
    // The screen to its end over the display, picture and backup buffers: attach, the views,
    // the entry picture kept, the work surfaces, the screen font, the backup shown; Start; the
    // voice stopped, the font and the surfaces given back; EndRun. Its result (−1 when it could
    // not start).
    int Run(const ScreenBufferDesc* display, const ScreenBufferDesc* picture,
            const ScreenBufferDesc* backup, HWND hwnd, CKeyManager* keys,
            CMessageListenerList* listeners);

    void Present(int sx, int sy, int w, int h, int dx, int dy, HDC hdc) override
    {
        PresentWithMenuShift(sx, sy, w, h, dx, dy, hdc);
    }

protected:
    CBackupScreen() {}

    // The most work surfaces a screen lists.
    static const int MAX_WORK_SURFACES = 8;
    // Writes the screen's work surfaces in their order into list; their count.
    virtual int ListWorkSurfaces(WorkSurface* list) = 0;
    // The 800×600 Back and Backup surfaces every one of these screens makes, and the copy of a
    // screen's list; its count.
    static WorkSurface BackSurface(CSurface* surface);
    static WorkSurface BackupSurface(CSurface* surface);
    static int CopyWorkSurfaces(WorkSurface* list, const WorkSurface* from, int count);

    // What a screen adds to its run: before its work surfaces are made, just before Start, and
    // once they are released again (by default the backup buffer goes back on screen).
    virtual void BeforeWorkSurfaces() {}
    virtual void BeforeStart() {}
    virtual void EndRun() { ShowBackupBuffer(); }

    // The backup buffer into the display, presented.
    void ShowBackupBuffer();
    // The display copied into copy and faded out from it (the fade writes the display).
    FadeResult FadeDisplayOut(CSurface* copy, const FadeVariant& variant, unsigned flags = 0);
    // The backup buffer faded in from black; its last step stays on screen.
    FadeResult FadeBackupBufferIn();
    // The button drawn pressed and shown, then the OK key's release.
    void ShowPressed(int index);

    // A chip button's rectangle restored from back and its picture at src alpha-blended over it.
    static void DrawChipButton(CSurface* target, const CSurface* back, const CSurface* chip,
                               const ScreenButton& b, POINT src);
    // The normal picture of a chip button alpha-blended into target.
    static void BlendNormalChip(CSurface* target, const CSurface* chip, const ScreenButton& b);

    CSurface m_Display, m_Picture, m_BackupBuffer;
};
