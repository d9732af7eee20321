/*
 * Plays a movie through DirectShow's multimedia streaming and draws its frames from a worker
 * thread. Init starts the worker; Open builds the stream, the sample on the host's surface and,
 * for a movie with sound, the volume interface; Play sets the stream running. About every 30 ms
 * the worker calls UpdateFrame, which fetches a frame and has the host blit it. The playback calls
 * and the frame step share m_Lock and nest, so it must be re-entrant. Close shuts the worker out
 * through m_bActive and m_bBusy before it releases the interfaces.
 */
#include "game/sound/Movie.h"

#include <cstring>
#include <string>

#include "framework/AppServices.h"
#include "game/core/Settings.h"

namespace {

const char kInitFirst[] = "ムービーの初期化エラーです。\n";
const char kInitLast[] = "\nドライバを最新の物に更新してください。";
// The lowest volume IBasicAudio takes, in hundredths of a decibel; 0 is full volume.
const LONG kSilent = -10000;

CMovieHost s_builtInHost;
CMovieHost* s_pHost = &s_builtInHost;

// True when a filter of the graph that takes a volume has a connected pin: the graph itself
// takes a volume whether or not the movie has sound.
bool HasConnectedAudioRenderer(IGraphBuilder* graph)
{
    IEnumFilters* filters = nullptr;
    if (FAILED(graph->EnumFilters(&filters)) || !filters)
        return false;
    bool connected = false;
    IBaseFilter* filter = nullptr;
    while (!connected && filters->Next(1, &filter, NULL) == S_OK) {
        IBasicAudio* audio = nullptr;
        if (SUCCEEDED(filter->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio))) &&
            audio) {
            audio->Release();
            IEnumPins* pins = nullptr;
            if (SUCCEEDED(filter->EnumPins(&pins)) && pins) {
                IPin* pin = nullptr;
                while (!connected && pins->Next(1, &pin, NULL) == S_OK) {
                    IPin* other = nullptr;
                    if (SUCCEEDED(pin->ConnectedTo(&other)) && other) {
                        other->Release();
                        connected = true;
                    }
                    pin->Release();
                }
                pins->Release();
            }
        }
        filter->Release();
    }
    filters->Release();
    return connected;
}

template <typename T>
void ReleaseInterface(T** p)
{
    if (*p) {
        (*p)->Release();
        *p = nullptr;
    }
}

int ClampVolume(int v)
{
    return v < 0 ? 0 : (v > 100 ? 100 : v);
}

} // namespace

HRESULT CMovieHost::CreateStream(IAMMultiMediaStream** out)
{
    return CoCreateInstance(CLSID_AMMultiMediaStream, NULL, CLSCTX_INPROC_SERVER,
                            IID_IAMMultiMediaStream, reinterpret_cast<void**>(out));
}

// Null brings the built-in host back. The pointer is kept without ownership, so a host must
// outlive its use here; the returned one lets the caller restore it.
CMovieHost* SetMovieHost(CMovieHost* host)
{
    CMovieHost* previous = s_pHost;
    s_pHost = host ? host : &s_builtInHost;
    return previous;
}

CMovieHost* GetMovieHost()
{
    return s_pHost;
}

// Maps attenuation 0 (loudest) to 100 (silent) onto hundredths of a decibel along a square curve:
// 55 gives 3025 * 0.3, cut to -907, and 99 gives -2940. The curve would end at -3000, so 100 jumps
// to silence.
long MovieVolumeCurve(int attenuation)
{
    int v = ClampVolume(attenuation);
    if (v == 100)
        return kSilent;
    return static_cast<long>(-(v * v) * 0.3);
}

int IsFullSizeFrame(int width, int height)
{
    return (width >= MOVIE_FULL_WIDTH && height >= MOVIE_FULL_HEIGHT) ? 1 : 0;
}

CMovie::CMovie()
    : m_bBusy(0), m_bActive(1), m_hOwner(NULL), m_pAMMultiMediaStream(nullptr),
      m_pMultiMediaStream(nullptr), m_pMediaStream(nullptr), m_pDDStream(nullptr),
      m_pSample(nullptr), m_pBasicAudio(nullptr), m_llSavedTime(0), m_wszName(), m_szName(),
      m_bSampleMade(0), m_bFrameReady(0), m_bOpened(0), m_bPaused(0), m_bLoop(0),
      m_llTimePerFrame(0), m_bSampleReady(0), m_bHasAudio(0), m_nVolume(100), m_nX(0), m_nY(0),
      m_nWidth(0), m_nHeight(0), m_bFullSize(0), m_hActiveEvent(NULL)
{
}

CMovie::~CMovie()
{
    Close();
    // The worker has to be stopped before the event is closed, because ThreadMain waits on that
    // handle.
    Stop();
    if (m_hActiveEvent)
        CloseHandle(m_hActiveEvent);
}

void CMovie::Init(HWND hwnd)
{
    m_hOwner = hwnd;
    m_nVolume = ClampVolume(g_settings.musicLevel);
    // Manual-reset, so it stays signalled round after round while active; it starts out matching a
    // SetActive made before Init. Without it the worker is not started.
    if (!m_hActiveEvent)
        m_hActiveEvent = CreateEventA(NULL, TRUE, m_bActive ? TRUE : FALSE, NULL);
    if (m_hActiveEvent)
        CThread::Start();
}

void CMovie::Stop()
{
    CThread::Stop();
}

void CMovie::SetActive(int flag)
{
    // The flag drops before m_bBusy is read here, while the worker raises m_bBusy before it reads
    // the flag. One of the two therefore sees the other, and a deactivation from another thread
    // returns with no frame step running.
    InterlockedExchange(&m_bActive, flag ? 1 : 0);
    if (m_hActiveEvent) {
        if (flag)
            SetEvent(m_hActiveEvent);
        else
            ResetEvent(m_hActiveEvent);
    }
    // Never from the worker itself: it would wait for its own frame step.
    if (GetCurrentThreadId() == m_dwThreadId)
        return;
    while (InterlockedCompareExchange(&m_bBusy, 0, 0) == 1)
        Sleep(1);
}

DWORD CMovie::ThreadMain()
{
    for (;;) {
        // Held here while inactive, never suspended: a suspended thread may hold a lock.
        HANDLE wait[2] = {m_hStopEvent, m_hActiveEvent};
        // When both are signalled the lower index wins, so a stop request is seen before another
        // frame is drawn.
        DWORD woke = WaitForMultipleObjects(2, wait, FALSE, INFINITE);
        if (woke != WAIT_OBJECT_0 + 1)
            break;
        InterlockedExchange(&m_bBusy, 1);
        DWORD t0 = AppTime();
        if (InterlockedCompareExchange(&m_bActive, 0, 0) == 1) {
            // The flag is tested again under the lock, since it may have dropped while the worker
            // waited.
            CLockGuard guard(&m_Lock);
            if (m_bActive == 1 && !GetMovieHost()->IsAppDestroyed())
                UpdateFrame();
        }
        InterlockedExchange(&m_bBusy, 0);
        DWORD spent = AppTime() - t0;
        // A step of 12 ms leaves 18 to wait; one of 30 or more leaves 0, and the wait then only
        // polls the stop event.
        DWORD rest = 30 - (spent < 30 ? spent : 30);
        if (WaitForSingleObject(m_hStopEvent, rest) != WAIT_TIMEOUT)
            break;
    }
    return 0;
}

void CMovie::OpenError(const char* middle)
{
    std::string text = kInitFirst;
    text += middle;
    text += kInitLast;
    AppMessageBox(text.c_str(), 0);
}

// Returns 0 when the movie is ready for Play, else -1. A null name returns before Close and leaves
// the current movie as it is; any other failure leaves no movie open.
int CMovie::Open(const char* name)
{
    if (!name)
        return -1;
    Close();
    size_t length = std::strlen(name);
    int wide = length < sizeof(m_szName)
                   ? MultiByteToWideChar(CP_ACP, 0, name, -1, m_wszName, MOVIE_NAME_MAX)
                   : 0;
    if (wide <= 0) {
        // A name that does not fit is refused, never cut to another file's name.
        m_wszName[0] = 0;
        std::string text = "ムービーの読み込みエラーです。\n";
        text += name;
        AppMessageBox(text.c_str(), 0);
        return -1;
    }
    std::memcpy(m_szName, name, length + 1);

    HRESULT hr = GetMovieHost()->CreateStream(&m_pAMMultiMediaStream);
    if (FAILED(hr) || !m_pAMMultiMediaStream) {
        m_pAMMultiMediaStream = nullptr;
        Close();
        AppMessageBox("ムービーの初期化エラーです。 \nCoCreateInstance( CLSID_AMMultiMediaStream )\n"
                      "ドライバを最新の物に更新してください。",
                      0);
        return -1;
    }
    // Both helpers close and report their own failures. The streams must be there before OpenFile,
    // which connects the file to them.
    if (!InitStream() || !AddStreams())
        return -1;
    if (FAILED(m_pAMMultiMediaStream->OpenFile(m_wszName, 0))) {
        Close();
        std::string text = "ムービーの読み込みエラーです。\n";
        text += m_szName;
        AppMessageBox(text.c_str(), 0);
        return -1;
    }
    // CreateSample also returns 1 when the frame has no size or the host gave no surface;
    // m_bSampleMade stays 0 in those cases, and they fail the open too.
    if (!CreateSample() || !m_bSampleMade) {
        Close();
        return -1;
    }
    IGraphBuilder* graph = nullptr;
    // From here on nothing fails the open: without the graph or its volume interface, SetVolume
    // only stores the level.
    if (FAILED(m_pAMMultiMediaStream->GetFilterGraph(&graph)) || !graph) {
        graph = nullptr;
        AppMessageBox("ムービーの初期化エラーです。m_pAMMultiMediaStream->GetFilterGraph()\n"
                      "ドライバを最新の物に更新してください。",
                      0);
    } else {
        if (FAILED(graph->QueryInterface(IID_IBasicAudio,
                                         reinterpret_cast<void**>(&m_pBasicAudio)))) {
            m_pBasicAudio = nullptr;
            OpenError("pGB->QueryInterface( IID_IBasicAudio )");
        } else if (!HasConnectedAudioRenderer(graph)) {
            // A movie without sound: no volume to set.
            ReleaseInterface(&m_pBasicAudio);
        }
        graph->Release();
    }
    m_bHasAudio = m_pBasicAudio ? 1 : 0;
    m_bOpened = 1;
    // Stays 0 when the stream gives no frame time; GetFrameIndex tests for that before it divides.
    m_llTimePerFrame = 0;
    STREAM_TIME perFrame = 0;
    if (m_pDDStream && SUCCEEDED(m_pDDStream->GetTimePerFrame(&perFrame)) && perFrame > 0)
        m_llTimePerFrame = perFrame;
    return 0;
}

int CMovie::InitStream()
{
    if (FAILED(m_pAMMultiMediaStream->Initialize(STREAMTYPE_READ, 0, NULL))) {
        Close();
        OpenError("m_pAMMultiMediaStream->Initialize()");
        return 0;
    }
    return 1;
}

int CMovie::AddStreams()
{
    if (FAILED(m_pAMMultiMediaStream->AddMediaStream(NULL, &MSPID_PrimaryVideo, 0, NULL))) {
        Close();
        OpenError("m_pAMMultiMediaStream->AddMediaStream( &MSPID_PrimaryVideo )");
        return 0;
    }
    // Without a sound renderer the movie plays silent.
    if (FAILED(m_pAMMultiMediaStream->AddMediaStream(NULL, &MSPID_PrimaryAudio,
                                                     AMMSF_ADDDEFAULTRENDERER, NULL)))
        OpenError("m_pAMMultiMediaStream->AddMediaStream( &MSPID_PrimaryAudio )");
    if (FAILED(m_pAMMultiMediaStream->QueryInterface(
            IID_IMultiMediaStream, reinterpret_cast<void**>(&m_pMultiMediaStream))) ||
        !m_pMultiMediaStream) {
        m_pMultiMediaStream = nullptr;
        Close();
        OpenError("QueryInterface( IID_IMultiMediaStream, (void**)&m_pMultiMediaStream )");
        return 0;
    }
    if (FAILED(m_pMultiMediaStream->GetMediaStream(MSPID_PrimaryVideo, &m_pMediaStream)) ||
        !m_pMediaStream) {
        m_pMediaStream = nullptr;
        Close();
        OpenError("GetMediaStream( MSPID_PrimaryVideo, &m_pMediaStream )");
        return 0;
    }
    return 1;
}

int CMovie::CreateSample()
{
    m_bSampleMade = 0;
    if (FAILED(m_pMediaStream->QueryInterface(IID_IDirectDrawMediaStream,
                                              reinterpret_cast<void**>(&m_pDDStream))) ||
        !m_pDDStream) {
        m_pDDStream = nullptr;
        Close();
        OpenError("m_pMediaStream->QueryInterface( IID_IDirectDrawMediaStream )");
        return 0;
    }
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.dwSize = sizeof(desc);
    if (FAILED(m_pDDStream->GetFormat(&desc, NULL, NULL, NULL))) {
        Close();
        OpenError("m_pDDStream->GetFormat()");
        return 0;
    }
    int width = static_cast<int>(desc.dwWidth);
    int height = static_cast<int>(desc.dwHeight);
    m_nWidth = width > 0 ? width : 0;
    m_nHeight = height > 0 ? height : 0;
    m_bFullSize = IsFullSizeFrame(m_nWidth, m_nHeight);
    if (m_nWidth <= 0 || m_nHeight <= 0) {
        m_bFrameReady = 0;
        m_bSampleReady = 0;
        return 1;
    }
    CMovieHost* host = GetMovieHost();
    IDirectDrawSurface* surface = nullptr;
    // The surface stays the host's: the sample draws into it, and Close releases the sample, not
    // the surface.
    if (host->CreateMovieSurface(static_cast<DWORD>(m_nWidth), static_cast<DWORD>(m_nHeight)))
        surface = host->MovieSurface();
    if (!surface) {
        OpenError("m_pDirectDraw->CreateMovieSurface()");
        return 1;
    }
    RECT rc = {0, 0, m_nWidth, m_nHeight};
    if (FAILED(m_pDDStream->CreateSample(surface, &rc, 0, &m_pSample)) || !m_pSample) {
        m_pSample = nullptr;
        Close();
        OpenError("m_pDDStream->CreateSample()");
        return 0;
    }
    m_bSampleMade = 1;
    // Raised only now that the sample exists: UpdateFrame does nothing until both ready flags are
    // set.
    m_bFrameReady = 1;
    m_bSampleReady = 1;
    return 1;
}

void CMovie::Close()
{
    // A paused stream is not run again only to be stopped: after the end of a movie that seek
    // lies past its end and leaves the stream unusable for the next movie.
    if (m_pBasicAudio)
        m_pBasicAudio->put_Volume(kSilent);
    if (m_pMultiMediaStream)
        Sleep(50);
    // The worker stays outside its frame step until everything it uses is gone.
    int wasActive = m_bActive;
    // Must come before m_Lock is taken: a busy worker may be waiting for that lock, and SetActive
    // would then wait for the worker without end.
    if (wasActive)
        SetActive(0);
    {
        CLockGuard guard(&m_Lock);
        Pause();
        m_bFrameReady = 0;
        m_bOpened = 0;
        m_bSampleReady = 0;
        m_bHasAudio = 0;
        m_bSampleMade = 0;
        // Aborts a pending update and waits for it, so that no frame is still being written when
        // the sample is released.
        if (m_pSample)
            m_pSample->CompletionStatus(COMPSTAT_NOUPDATEOK | COMPSTAT_WAIT | COMPSTAT_ABORT,
                                        INFINITE);
        ReleaseInterface(&m_pSample);
        ReleaseInterface(&m_pDDStream);
        ReleaseInterface(&m_pBasicAudio);
        ReleaseInterface(&m_pMediaStream);
        ReleaseInterface(&m_pMultiMediaStream);
        ReleaseInterface(&m_pAMMultiMediaStream);
    }
    if (wasActive)
        SetActive(1);
}

int CMovie::Play()
{
    CLockGuard guard(&m_Lock);
    if (!m_pMultiMediaStream)
        return -1;
    // Stops a running stream before the seek. Pause also raises m_bPaused, which has to be cleared
    // below, or UpdateFrame would skip every frame.
    Pause();
    ApplyVolume();
    m_pMultiMediaStream->Seek(0);
    m_pMultiMediaStream->SetState(STREAMSTATE_RUN);
    m_bPaused = 0;
    return 0;
}

int CMovie::Resume()
{
    CLockGuard guard(&m_Lock);
    if (!m_pMultiMediaStream)
        return -1;
    if (m_bPaused) {
        m_bPaused = 0;
        if (!IsRunning()) {
            m_pMultiMediaStream->Seek(m_llSavedTime);
            m_pMultiMediaStream->SetState(STREAMSTATE_RUN);
        }
    }
    return 0;
}

// Returns -1 when the stream is not running and leaves the saved time alone, so a second Pause
// does not overwrite the place Resume goes back to.
int CMovie::Pause()
{
    CLockGuard guard(&m_Lock);
    if (!m_pMultiMediaStream || !IsRunning())
        return -1;
    m_bPaused = 1;
    STREAM_TIME now = 0;
    if (SUCCEEDED(m_pMultiMediaStream->GetTime(&now)))
        m_llSavedTime = now;
    m_pMultiMediaStream->SetState(STREAMSTATE_STOP);
    return 0;
}

int CMovie::StopPlayback()
{
    return Pause();
}

int CMovie::IsRunning()
{
    CLockGuard guard(&m_Lock);
    if (!m_pMultiMediaStream)
        return 0;
    STREAM_STATE state = STREAMSTATE_STOP;
    if (FAILED(m_pMultiMediaStream->GetState(&state)))
        return 0;
    return state == STREAMSTATE_RUN ? 1 : 0;
}

int CMovie::SetLoop(int flag)
{
    if (m_bLoop == flag)
        return 1;
    m_bLoop = flag;
    return 0;
}

int CMovie::GetPositionMs()
{
    CLockGuard guard(&m_Lock);
    STREAM_TIME now = 0;
    if (!m_pMultiMediaStream || FAILED(m_pMultiMediaStream->GetTime(&now)))
        return -1;
    // Stream time counts in units of 100 ns: 25000000 is 2500 ms.
    return static_cast<int>(now / 10000);
}

int CMovie::GetFrameIndex()
{
    CLockGuard guard(&m_Lock);
    STREAM_TIME now = 0;
    if (!m_pMultiMediaStream || FAILED(m_pMultiMediaStream->GetTime(&now)))
        return -1;
    // A stream that gave no frame time has no frame index but the first.
    if (m_llTimePerFrame <= 0)
        return 0;
    // At 400000 units a frame (25 frames a second), a time of 10000000 gives frame 25.
    return static_cast<int>(now / m_llTimePerFrame);
}

int CMovie::SeekMs(int ms)
{
    CLockGuard guard(&m_Lock);
    if (!m_pMultiMediaStream)
        return -1;
    // The stream is stopped for the seek and then put back in the state it had. The place reached
    // also becomes the saved time, or Resume would undo a seek made during a pause.
    STREAM_STATE state = STREAMSTATE_STOP;
    m_pMultiMediaStream->GetState(&state);
    m_pMultiMediaStream->SetState(STREAMSTATE_STOP);
    m_pMultiMediaStream->Seek(static_cast<STREAM_TIME>(ms < 0 ? 0 : ms) * 10000);
    STREAM_TIME now = 0;
    if (SUCCEEDED(m_pMultiMediaStream->GetTime(&now)))
        m_llSavedTime = now;
    m_pMultiMediaStream->SetState(state);
    return 0;
}

int CMovie::GetDurationMs()
{
    CLockGuard guard(&m_Lock);
    STREAM_TIME duration = 0;
    if (!m_pMultiMediaStream || FAILED(m_pMultiMediaStream->GetDuration(&duration)))
        return -1;
    return static_cast<int>(duration / 10000);
}

// Without sound the level is stored and -1 returned; with music off it is stored and 0 returned.
// If setting the volume fails, the old level stays and the HRESULT comes back.
int CMovie::SetVolume(int attenuation)
{
    CLockGuard guard(&m_Lock);
    int v = ClampVolume(attenuation);
    if (!m_pBasicAudio) {
        m_nVolume = v;
        return -1;
    }
    if (g_settings.musicOn == 1) {
        HRESULT hr = m_pBasicAudio->put_Volume(MovieVolumeCurve(v));
        if (FAILED(hr))
            return static_cast<int>(hr);
    }
    m_nVolume = v;
    return 0;
}

// Music off mutes the movie without touching m_nVolume, so the level is still there when music is
// on again.
void CMovie::ApplyVolume()
{
    CLockGuard guard(&m_Lock);
    if (g_settings.musicOn == 1)
        SetVolume(m_nVolume);
    else if (m_pBasicAudio)
        m_pBasicAudio->put_Volume(kSilent);
}

void CMovie::SetPosition(int x, int y)
{
    m_nX = x;
    m_nY = y;
}

// Right and bottom lie one past the frame: position 80, 60 and size 320 x 240 give 400 and 300.
void CMovie::GetRect(RECT* rc) const
{
    if (!rc)
        return;
    rc->left = m_nX;
    rc->top = m_nY;
    rc->right = m_nX + m_nWidth;
    rc->bottom = m_nY + m_nHeight;
}

// Returns 0 when paused, not ready or ended without a loop, else 1, even if no new frame was
// drawn.
int CMovie::UpdateFrame()
{
    CLockGuard guard(&m_Lock);
    if (m_bPaused || !m_bSampleReady || !m_bFrameReady || !m_pSample)
        return 0;
    HRESULT hr = m_pSample->Update(0, NULL, NULL, 0);
    // At most 256 tries in all; a frame still pending then is left for a later round, so the lock
    // is not held without end.
    for (int pending = 1; hr == MS_S_PENDING; ++pending) {
        if (pending >= 256)
            return 1;
        hr = m_pSample->Update(0, NULL, NULL, 0);
    }
    if (hr == S_OK) {
        BlitFrame();
        return 1;
    }
    if (hr == MS_S_ENDOFSTREAM) {
        if (m_bLoop) {
            // Pause stops the stream and raises m_bPaused, SeekMs rewinds, and Play clears the
            // flag and runs it again.
            Pause();
            SeekMs(0);
            Play();
            return 1;
        }
        // Raises m_bPaused on a running stream, so later rounds return at the first test.
        Pause();
        return 0;
    }
    return 1;
}

// Runs with m_Lock held and takes m_DrawLock inside it; code that needs both must take them in
// this order, or the two can deadlock.
void CMovie::BlitFrame()
{
    CMovieHost* host = GetMovieHost();
    CLockGuard guard(&m_DrawLock);
    host->BlitMovie(host->WindowDC(), m_nWidth, m_nHeight, m_nX, m_nY,
                    host->IsMenuBarOverFullScreen() ? 1 : 0);
}
