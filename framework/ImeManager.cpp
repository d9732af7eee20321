/*
 * Opens the Japanese input method for a window, sets its composition font and tracks whether a
 * composition is under way. The open and font requests go through the object s_pCalls points at,
 * which is the system's own unless SetImeCalls has installed another. Those two look up the imm32
 * functions on first use and borrow the window's input context for a single call.
 */
#include "framework/ImeManager.h"

#include <imm.h>
#include <winnls32.h>

#include <cstring>

namespace {
CImeCalls s_systemCalls;
CImeCalls* s_pCalls = &s_systemCalls;

const char kCompositionFace[] = "ＭＳ ゴシック";
} // namespace

BOOL CImeCalls::EnableIme(HWND hwnd, BOOL enable)
{
    return WINNLSEnableIME(hwnd, enable);
}

namespace {

// The input-method library is looked up when first needed, so that the programs that never show
// an edit box do not depend on it.
struct ImmApi {
    HIMC(WINAPI* getContext)(HWND);
    BOOL(WINAPI* releaseContext)(HWND, HIMC);
    BOOL(WINAPI* setOpenStatus)(HIMC, BOOL);
    BOOL(WINAPI* setCompositionFont)(HIMC, LPLOGFONTA);
    bool Usable() const { return getContext && releaseContext && setOpenStatus && setCompositionFont; }
};

template <typename F>
void Bind(HMODULE module, const char* name, F* out)
{
    *out = module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                  : nullptr;
}

const ImmApi& Imm()
{
    // Filled once, on the first call; a failed lookup is kept too and not tried again. The library
    // is not unloaded, so the pointers stay valid.
    static ImmApi api = [] {
        ImmApi a = {};
        HMODULE module = LoadLibraryA("imm32.dll");
        Bind(module, "ImmGetContext", &a.getContext);
        Bind(module, "ImmReleaseContext", &a.releaseContext);
        Bind(module, "ImmSetOpenStatus", &a.setOpenStatus);
        Bind(module, "ImmSetCompositionFontA", &a.setCompositionFont);
        return a;
    }();
    return api;
}

// Runs call on the window's input context, released again afterwards; FALSE without one.
template <typename F>
BOOL WithContext(HWND hwnd, F call)
{
    const ImmApi& imm = Imm();
    // One absent function rules out all four, so no context is taken that could not be given back.
    if (!imm.Usable())
        return FALSE;
    HIMC context = imm.getContext(hwnd);
    if (!context)
        return FALSE;
    BOOL result = call(imm, context);
    imm.releaseContext(hwnd, context);
    return result;
}

} // namespace

BOOL CImeCalls::SetOpenStatus(HWND hwnd, BOOL open)
{
    return WithContext(hwnd, [open](const ImmApi& imm, HIMC context) {
        return imm.setOpenStatus(context, open);
    });
}

BOOL CImeCalls::SetCompositionFont(HWND hwnd, LOGFONTA* font)
{
    return WithContext(hwnd, [font](const ImmApi& imm, HIMC context) {
        return imm.setCompositionFont(context, font);
    });
}

// The caller keeps ownership of calls and must keep it alive while it is installed. Since null
// selects the system's object, s_pCalls can be used without a check.
CImeCalls* SetImeCalls(CImeCalls* calls)
{
    CImeCalls* previous = s_pCalls;
    s_pCalls = calls ? calls : &s_systemCalls;
    return previous;
}

CImeCalls* GetImeCalls()
{
    return s_pCalls;
}

CImeManager::CImeManager() : m_hWnd(NULL), m_bComposing(0) {}

CImeManager::~CImeManager() {}

int CImeManager::Init(HWND hwnd)
{
    m_hWnd = hwnd;
    s_pCalls->SetOpenStatus(hwnd, TRUE);
    PostMessageA(hwnd, WM_IME_NOTIFY, IMN_OPENSTATUSWINDOW, 0);
    LOGFONTA font;
    std::memset(&font, 0, sizeof(font));
    font.lfHeight = 16;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = SHIFTJIS_CHARSET;
    // At most LF_FACESIZE - 1 bytes of a longer name are copied (31 of 32), so the last byte stays
    // zero from the memset and ends the name.
    std::memcpy(font.lfFaceName, kCompositionFace, sizeof(kCompositionFace) < LF_FACESIZE
                                                       ? sizeof(kCompositionFace)
                                                       : LF_FACESIZE - 1);
    s_pCalls->SetCompositionFont(hwnd, &font);
    return 1;
}

LRESULT CImeManager::OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    CLockGuard guard(&m_Lock);
    switch (msg) {
    case WM_ACTIVATE:
        // The high word tells whether the window is minimized, so only the low word is compared.
        // WA_INACTIVE posts nothing.
        if (LOWORD(wParam) == WA_ACTIVE || LOWORD(wParam) == WA_CLICKACTIVE)
            PostMessageA(hwnd, WM_IME_NOTIFY, IMN_OPENSTATUSWINDOW, 0);
        break;
    case WM_IME_STARTCOMPOSITION:
        m_bComposing = 1;
        break;
    case WM_IME_ENDCOMPOSITION:
        m_bComposing = 0;
        break;
    default:
        break;
    }
    return 0;
}
