/*
 * Lets the player set the filter level with a trackbar and previews its effect on the centre of
 * the screen. Init views the screen buffer and builds a 24-bit DIB that stays selected in a memory
 * DC; RenderPreview blends screen and cell pixels into it and hands the picture control a separate
 * copy. OnInitDialog and the end of each trackbar move trigger the rendering. m_nLevel carries the
 * level in and out, and cancelling puts the saved one back.
 */
#include "game/screens/FilterDialog.h"

#include <commctrl.h>

#include <cstring>

#include "game/screens/Screen.h"

namespace {

const int FILTER_TEMPLATE = 139;
const int ID_LEVEL_TRACKBAR = 1030;
const int ID_PREVIEW = 1031;

void FillPreviewInfo(BITMAPINFO* info)
{
    std::memset(info, 0, sizeof(*info));
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = FILTER_PREVIEW_WIDTH;
    // A negative height makes the DIB top-down, so row 0 of the bits is the top row, as
    // RenderPreview assumes.
    info->bmiHeader.biHeight = -FILTER_PREVIEW_HEIGHT;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 24;
    info->bmiHeader.biCompression = BI_RGB;
}

// A pixel of a surface with at least three colour bytes, or null outside it.
const BYTE* ColourPixel(const CSurface* surface, int x, int y)
{
    if (!surface || !surface->GetPixels() || surface->GetBytesPerPixel() < 3)
        return nullptr;
    if (x < 0 || y < 0 || x >= surface->GetWidth() || y >= surface->GetHeight())
        return nullptr;
    return surface->PixelAt(x, y);
}

} // namespace

CFilterDialog::CFilterDialog(CWindow* owner)
    : CDialog(owner, FILTER_TEMPLATE), m_nLevel(0), m_nSavedLevel(0),
      m_nPreviewWidth(FILTER_PREVIEW_WIDTH), m_nPreviewHeight(-FILTER_PREVIEW_HEIGHT),
      m_pPreviewBits(nullptr), m_hPreviewDC(NULL), m_hPreviewBitmap(NULL), m_hOldBitmap(NULL),
      m_pCell(nullptr), m_bCellSet(0)
{
}

CFilterDialog::~CFilterDialog()
{
    ReleasePreview();
    m_Screen.Release();
}

void CFilterDialog::ReleasePreview()
{
    // A bitmap cannot be deleted while it is selected in a DC, so the old one goes back in first,
    // then the bitmap and the DC are deleted. Clearing each member lets this run again on a
    // preview already released.
    if (m_hPreviewDC && m_hOldBitmap)
        SelectObject(m_hPreviewDC, m_hOldBitmap);
    m_hOldBitmap = NULL;
    if (m_hPreviewBitmap)
        DeleteObject(m_hPreviewBitmap);
    m_hPreviewBitmap = NULL;
    m_pPreviewBits = nullptr;
    if (m_hPreviewDC)
        DeleteDC(m_hPreviewDC);
    m_hPreviewDC = NULL;
}

int CFilterDialog::Init(const ScreenBufferDesc* screen)
{
    if (screen)
        m_Screen.AttachBits(screen->width, screen->height, screen->bitsPerPixel, screen->bits);
    return CreatePreviewDib();
}

int CFilterDialog::CreatePreviewDib()
{
    // Calling this again replaces the preview; when creation fails the members stay null and
    // RenderPreview does nothing.
    ReleasePreview();
    HWND owner = OwnerHwnd();
    HDC windowDC = GetDC(owner);
    if (!windowDC)
        return 0;
    BITMAPINFO info;
    FillPreviewInfo(&info);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(windowDC, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    HDC memoryDC = bitmap ? CreateCompatibleDC(windowDC) : NULL;
    ReleaseDC(owner, windowDC);
    // Any of the three may be missing, so what was created is freed here before the members are
    // set.
    if (!bitmap || !bits || !memoryDC) {
        if (bitmap)
            DeleteObject(bitmap);
        if (memoryDC)
            DeleteDC(memoryDC);
        return 0;
    }
    m_hPreviewBitmap = bitmap;
    m_pPreviewBits = static_cast<BYTE*>(bits);
    m_hPreviewDC = memoryDC;
    m_hOldBitmap = SelectObject(memoryDC, bitmap);
    // A row has 278 * 3 = 834 bytes of colour and is padded to a pitch of 836, the DWORD alignment
    // a DIB needs.
    std::memset(m_pPreviewBits, 0, static_cast<size_t>(PreviewPitch()) * FILTER_PREVIEW_HEIGHT);
    return 1;
}

void CFilterDialog::SetCell(int loaded, CSurface* cell)
{
    // The cell is kept by pointer, so it must outlive its use here or be replaced by another call.
    m_bCellSet = loaded == 1 && cell ? 1 : 0;
    m_pCell = m_bCellSet ? cell : nullptr;
}

void CFilterDialog::RenderPreview(int level)
{
    if (!m_pPreviewBits)
        return;
    if (level < 0)
        level = 0;
    if (level > 100)
        level = 100;
    // Maps 0-100 to 0-255 for the shift by 8 below: level 50 gives 127.
    const int k = level * 255 / 100;
    // The preview is centred: on an 800 x 600 screen it starts at 261, 253. A smaller screen gives
    // negative offsets, and the pixels outside it come out black.
    const int left = (m_Screen.GetWidth() - FILTER_PREVIEW_WIDTH) / 2;
    const int top = (m_Screen.GetHeight() - FILTER_PREVIEW_HEIGHT) / 2;
    const CSurface* cell = m_bCellSet ? m_pCell : nullptr;
    // GDI may still hold batched drawing for this bitmap; it has to finish before the bits are
    // written directly.
    GdiFlush();
    for (int row = 0; row < FILTER_PREVIEW_HEIGHT; ++row) {
        BYTE* out = m_pPreviewBits + static_cast<size_t>(row) * PreviewPitch();
        for (int column = 0; column < FILTER_PREVIEW_WIDTH; ++column, out += 3) {
            const BYTE* source = ColourPixel(&m_Screen, left + column, top + row);
            if (!source) {
                out[0] = out[1] = out[2] = 0;
                continue;
            }
            // Where the cell picture ends (it may be smaller than the preview) the plate darkens.
            const BYTE* target = ColourPixel(cell, column, row);
            for (int i = 0; i < 3; ++i) {
                int c = source[i];
                // With k = 127, a source of 200 moves towards a target of 100 by -12700 >> 8 = -50
                // and gives 150; without a target it drops by 25400 >> 8 = 99 and gives 101.
                int value = target ? c + (((target[i] - c) * k) >> 8) : c - ((c * k) >> 8);
                out[i] = static_cast<BYTE>(value);
            }
        }
    }
    // Without an open dialog the pixels are still rendered and can be read through PreviewPixels.
    if (!m_hDlg)
        return;
    BITMAPINFO info;
    FillPreviewInfo(&info);
    void* bits = nullptr;
    // The control gets its own copy, because ShowImage deletes the image it replaces and the
    // preview DIB must live on.
    HBITMAP copy = CreateDIBSection(m_hPreviewDC, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!copy || !bits) {
        if (copy)
            DeleteObject(copy);
        return;
    }
    std::memcpy(bits, m_pPreviewBits, static_cast<size_t>(PreviewPitch()) * FILTER_PREVIEW_HEIGHT);
    ShowImage(m_hDlg, copy);
}

void CFilterDialog::ShowImage(HWND dialog, HBITMAP image)
{
    if (!dialog)
        return;
    HANDLE old = reinterpret_cast<HANDLE>(SendDlgItemMessageA(
        dialog, ID_PREVIEW, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image)));
    // STM_SETIMAGE returns the image shown before, which is ours to delete unless it was set
    // again.
    if (old && old != image)
        DeleteObject(old);
}

int CFilterDialog::OnInitDialog()
{
    // Kept for OnCancel, since trackbar moves write straight to m_nLevel.
    m_nSavedLevel = m_nLevel;
    HWND trackbar = GetDlgItem(m_hDlg, ID_LEVEL_TRACKBAR);
    SendMessageA(trackbar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageA(trackbar, TBM_SETPOS, TRUE, m_nLevel);
    SendMessageA(trackbar, TBM_CLEARSEL, TRUE, 0);
    RenderPreview(m_nLevel);
    return CDialog::OnInitDialog();
}

void CFilterDialog::OnCancel()
{
    m_nLevel = m_nSavedLevel;
    Close(0);
}

INT_PTR CFilterDialog::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_HSCROLL) {
        HWND trackbar = reinterpret_cast<HWND>(lParam);
        // The level follows when a trackbar move ends; the messages during a drag are consumed
        // without a redraw.
        if (trackbar && GetDlgCtrlID(trackbar) == ID_LEVEL_TRACKBAR && LOWORD(wParam) == TB_ENDTRACK) {
            m_nLevel = static_cast<int>(SendMessageA(trackbar, TBM_GETPOS, 0, 0));
            RenderPreview(m_nLevel);
        }
        return 1;
    }
    if (msg == WM_DESTROY) {
        // The picture control does not free the image it was given.
        ShowImage(hwnd, NULL);
        return 0;
    }
    return CDialog::OnMessage(hwnd, msg, wParam, lParam);
}
