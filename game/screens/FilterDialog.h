#pragma once
#include <windows.h>

#include "framework/Dialog.h"
#include "game/graphics/Surface.h"

struct ScreenBufferDesc;

const int FILTER_PREVIEW_WIDTH = 278;
const int FILTER_PREVIEW_HEIGHT = 94;

// The brightness filter of the message windows (dialog 139) with a preview of the screen's
// centre; made once at start-up and run modally for each use.
class CFilterDialog : public CDialog {
public:
    explicit CFilterDialog(CWindow* owner);
    ~CFilterDialog() override;

    // Views the screen buffer (nothing copied) and makes the preview; 1 when the preview exists.
    int Init(const ScreenBufferDesc* screen);
    int CreatePreviewDib();
    // Draws the preview for level (0-100) and shows a copy of it in the picture control.
    void RenderPreview(int level);
    // The message cell's picture, blended into the preview (null or loaded 0: none).
    void SetCell(int loaded, CSurface* cell);

    int OnInitDialog() override;
    void OnCancel() override;
    INT_PTR OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    const BYTE* PreviewPixels() const { return m_pPreviewBits; }
    static int PreviewPitch() { return (FILTER_PREVIEW_WIDTH * 3 + 3) & ~3; }

    CSurface m_Screen;
    int m_nLevel;
    int m_nSavedLevel;
    int m_nPreviewWidth;
    int m_nPreviewHeight;
    BYTE* m_pPreviewBits;
    HDC m_hPreviewDC;
    HBITMAP m_hPreviewBitmap;
    HGDIOBJ m_hOldBitmap;
    CSurface* m_pCell;
    int m_bCellSet;

private:
    void ReleasePreview();
    // Gives the picture control an image and frees the one it showed.
    void ShowImage(HWND dialog, HBITMAP image);
};
