/*
 * Loads the text window's pictures into 32-bit surfaces, blends them onto pixels that the caller
 * owns, and gathers changed rectangles into one present. Both Create methods go through Prepare,
 * which attaches the destination and makes a picture of the size in the file's headers; they then
 * decode the file into it, and drawing needs both surfaces. CDirtyRect works apart from this:
 * Reset, then Add for each change, then Flush through a presenter shared by all its objects.
 */
#include "game/graphics/WindowPart.h"

#include <cstring>

#include "framework/MessageBox.h"
#include "game/graphics/PictureFile.h"
#include "game/graphics/Surface.h"
#include "game/graphics/VirtualScreen.h"

namespace {

const char kCaption[] = "メッセージ";
const char kNameWindowFile[] = "namewnd1.pxl";

CDirtyRect::Presenter s_presenter = PresentRect;

} // namespace

CWindowPart::CWindowPart()
    : m_pDestination(nullptr), m_pPicture(nullptr), m_FileHeader(), m_InfoHeader(), m_bHeaders(false)
{
}

CWindowPart::~CWindowPart()
{
    if (m_pPicture) {
        m_pPicture->Release();
        delete m_pPicture;
    }
    // The destination's pixels are the screen's.
    delete m_pDestination;
}

int CWindowPart::Prepare(HWND hwnd, void* bits, int width, int height, int bpp, const char* file,
                         const char* surfaceError, const char* loadError)
{
    // A repeated call keeps the destination object and points it at the bits passed this time.
    if (!m_pDestination)
        m_pDestination = new CSurface;
    m_pDestination->AttachBits(width, height, bpp, bits);
    m_pDestination->SetMMXFlag(VsMMXFlag());

    DWORD size = 0;
    BYTE* data = ReadGraphicFile(file, &size);
    if (!data)
        return -1;
    // The headers, and a picture size the decoders accept, or nothing is made from the file.
    PictureHeader header;
    // The size test comes first, so the header is parsed only when PIC_HEADER_SIZE bytes are
    // there.
    bool usable = size >= PIC_HEADER_SIZE && ReadPictureHeader(data, size, &header);
    if (usable) {
        std::memcpy(&m_FileHeader, data, sizeof(m_FileHeader));
        // The info header starts at byte 14, which is not a multiple of 4, so it is copied out
        // rather than read through a cast pointer.
        std::memcpy(&m_InfoHeader, data + sizeof(m_FileHeader), sizeof(m_InfoHeader));
        m_bHeaders = true;
    }
    delete[] data;
    if (!usable) {
        ShowSystemMessageBox(hwnd, loadError, kCaption, MB_OK);
        return 0;
    }
    // The old picture goes only after the new headers were accepted; an unusable file leaves it in
    // place.
    if (m_pPicture) {
        m_pPicture->Release();
        delete m_pPicture;
    }
    m_pPicture = new CSurface;
    if (m_pPicture->Create(hwnd, HeaderWidth(), HeaderHeight(), 32, SURFACE_HEAP, VsMMXFlag(), 0) !=
            SURFACE_OK ||
        !m_pPicture->HasPixels()) {
        ShowSystemMessageBox(hwnd, surfaceError, kCaption, MB_OK);
        return 0;
    }
    return 1;
}

int CWindowPart::CreateNameWindow(HWND hwnd, int, void* bits, int width, int height, int bpp)
{
    const char* loadError = "名前ウインドウデータの読み込みに失敗しました。";
    int made = Prepare(hwnd, bits, width, height, bpp, kNameWindowFile,
                       "NameWnd Surface の作成に失敗しました。", loadError);
    if (made != 1)
        return 0;
    // Prepare used the file for its headers only; the pixels come from this second read by name.
    if (!LoadPxlFile(kNameWindowFile, m_pPicture)) {
        ShowSystemMessageBox(hwnd, loadError, kCaption, MB_OK);
        return 0;
    }
    return 1;
}

int CWindowPart::CreateCell(HWND hwnd, int, void* bits, int width, int height, int bpp,
                            const char* file)
{
    const char* loadError = "セルＢＭＰデータの読み込みに失敗しました。";
    int made = Prepare(hwnd, bits, width, height, bpp, file ? file : "",
                       "セル Surface の作成に失敗しました。", loadError);
    if (made != 1)
        return 0;
    if (!LoadBmp24File(file, m_pPicture)) {
        ShowSystemMessageBox(hwnd, loadError, kCaption, MB_OK);
        return 0;
    }
    return 1;
}

bool CWindowPart::CanDraw() const
{
    // HasPixels matters besides the null tests: a failed Create in Prepare leaves a picture object
    // behind.
    return m_pDestination && m_pPicture && m_pDestination->HasPixels() && m_pPicture->HasPixels();
}

int CWindowPart::DrawWhole(int x, int y)
{
    if (!CanDraw())
        return 0;
    m_pDestination->BlendAlpha(x, y, m_pPicture->GetWidth(), m_pPicture->GetHeight(), m_pPicture, 0, 0);
    return 1;
}

int CWindowPart::DrawClipped(int x, int y, const RECT* r, int alpha)
{
    if (!CanDraw() || !r)
        return 0;
    // Only the part of r that the placed picture covers has source pixels.
    long long left = r->left > x ? r->left : x;
    long long top = r->top > y ? r->top : y;
    long long right = r->right;
    long long bottom = r->bottom;
    // Widened before adding, so a large x cannot overflow. The corner is inclusive: x 40 and width
    // 248 give 287.
    long long pictureRight = static_cast<long long>(x) + m_pPicture->GetWidth() - 1;
    long long pictureBottom = static_cast<long long>(y) + m_pPicture->GetHeight() - 1;
    if (right > pictureRight)
        right = pictureRight;
    if (bottom > pictureBottom)
        bottom = pictureBottom;
    // No overlap still counts as drawn; 0 is kept for missing surfaces or a null rectangle.
    if (left > right || top > bottom)
        return 1;
    // With x 40, width 248 and r from 100 to 300, columns 100 to 287 are blended: 188 columns,
    // starting at picture column 60.
    m_pDestination->BlendConst(static_cast<int>(left), static_cast<int>(top),
                               static_cast<int>(right - left + 1), static_cast<int>(bottom - top + 1),
                               m_pPicture, static_cast<int>(left - x), static_cast<int>(top - y),
                               alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
    return 1;
}

// There is no constructor, so this must run before the first Add or Flush of a local object.
void CDirtyRect::Reset()
{
    std::memset(&m_Source, 0, sizeof(m_Source));
    std::memset(&m_Destination, 0, sizeof(m_Destination));
    m_bDirty = 0;
}

void CDirtyRect::Add(int dx, int dy, int sx, int sy, int w, int h)
{
    // Right and bottom are exclusive here, unlike in DrawClipped, so widths are plain differences.
    RECT source = {sx, sy, sx + w, sy + h};
    RECT destination = {dx, dy, dx + w, dy + h};
    if (!m_bDirty) {
        m_Source = source;
        m_Destination = destination;
        m_bDirty = 1;
        return;
    }
    RECT united;
    // The union also covers gaps: x 0 to 10 and 20 to 30 become 0 to 30.
    UnionRect(&united, &m_Source, &source);
    m_Source = united;
    UnionRect(&united, &m_Destination, &destination);
    m_Destination = united;
}

void CDirtyRect::Flush()
{
    if (!m_bDirty)
        return;
    // The size comes from the destination union and the source gives only its corner, so the two
    // agree only while every Add keeps the same shift between source and destination.
    s_presenter(m_Destination.left, m_Destination.top, m_Source.left, m_Source.top,
                m_Destination.right - m_Destination.left, m_Destination.bottom - m_Destination.top,
                NULL);
}

CDirtyRect::Presenter CDirtyRect::SetPresenter(Presenter presenter)
{
    Presenter previous = s_presenter;
    // Null selects PresentRect, so Flush always has a function to call.
    s_presenter = presenter ? presenter : PresentRect;
    return previous;
}
