/*
 * Gives the screens that open over the backup buffer their common run, fades and chip button
 * drawing. Run wraps the three caller buffers as views, has the derived screen list its work
 * surfaces, creates them, and only then calls Start. Afterwards it undoes the set-up and leaves
 * the final display to EndRun. Derived screens hook in through the virtual methods and draw into
 * m_Display.
 */
#include "game/screens/BackupScreen.h"

#include "game/screens/ScreenLinks.h"

int CBackupScreen::Run(const ScreenBufferDesc* display, const ScreenBufferDesc* picture,
                       const ScreenBufferDesc* backup, HWND hwnd, CKeyManager* keys,
                       CMessageListenerList* listeners)
{
    if (!Attach(display, hwnd, keys, listeners))
        return -1;
    MakeView(&m_Display, display);
    MakeView(&m_Picture, picture);
    MakeView(&m_BackupBuffer, backup);
    // The picture on display at entry is saved before anything here draws over it.
    m_Picture.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
    BeforeWorkSurfaces();
    WorkSurface surfaces[MAX_WORK_SURFACES];
    int count = ListWorkSurfaces(surfaces);
    // A failure returns before the font is selected, so neither RestoreScreenFont nor EndRun is
    // due.
    if (!CreateWorkSurfaces(surfaces, count))
        return -1;
    SelectScreenFont(BACKUP_SCREEN_FONT_HEIGHT);
    // The message windows vanish at once.
    ShowBackupBuffer();
    BeforeStart();
    int result = Start();
    GetScreenLinks()->StopSoundChannel(SCREEN_CHANNEL_VOICE);
    RestoreScreenFont();
    ReleaseWorkSurfaces(surfaces, count);
    // The work surfaces are already released, so an override may draw only from the views and from
    // surfaces it did not list.
    EndRun();
    return result;
}

CScreen::WorkSurface CBackupScreen::BackSurface(CSurface* surface)
{
    WorkSurface s = {surface, 800, 600, "Back Surface の作成に失敗しました。"};
    return s;
}

CScreen::WorkSurface CBackupScreen::BackupSurface(CSurface* surface)
{
    WorkSurface s = {surface, 800, 600, "Backup Surface の作成に失敗しました。"};
    return s;
}

int CBackupScreen::CopyWorkSurfaces(WorkSurface* list, const WorkSurface* from, int count)
{
    // Entries beyond the array's size are dropped, and the returned count is cut to match.
    for (int i = 0; i < count && i < MAX_WORK_SURFACES; ++i)
        list[i] = from[i];
    return count < MAX_WORK_SURFACES ? count : MAX_WORK_SURFACES;
}

void CBackupScreen::ShowBackupBuffer()
{
    m_Display.Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_BackupBuffer, 0, 0);
    PresentAll();
}

FadeResult CBackupScreen::FadeDisplayOut(CSurface* copy, const FadeVariant& variant,
                                         unsigned flags)
{
    copy->Copy(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, &m_Display, 0, 0);
    // The fade reads from copy while writing the display, so copy must be a different surface.
    return RunFade(variant, flags, &m_Display, copy, 0, 0, nullptr);
}

FadeResult CBackupScreen::FadeBackupBufferIn()
{
    return FadeInFromBlack(&m_Display, &m_BackupBuffer, FADE_IN_32, FADE_NO_END_STATE);
}

void CBackupScreen::ShowPressed(int index)
{
    DrawButton(index, 1);
    PresentAll();
    WaitKeyRelease(KEY_OK);
}

void CBackupScreen::DrawChipButton(CSurface* target, const CSurface* back, const CSurface* chip,
                                   const ScreenButton& b, POINT src)
{
    // The background goes back first; otherwise repeated alpha blends would pile up on the old
    // button.
    target->Copy(b.x, b.y, b.w, b.h, back, b.x, b.y);
    target->BlendAlpha(b.x, b.y, b.w, b.h, chip, src.x, src.y);
}

void CBackupScreen::BlendNormalChip(CSurface* target, const CSurface* chip, const ScreenButton& b)
{
    target->BlendAlpha(b.x, b.y, b.w, b.h, chip, b.normalX, b.normalY);
}
