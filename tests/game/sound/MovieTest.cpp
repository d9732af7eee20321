/*
 * Tests a movie player against a fake multimedia stream that fails at a chosen step, and by
 * playing real MPEG files through DirectDraw. In both, the player reaches its surroundings through
 * a movie host, which CHostScope installs and later replaces with the previous one. The failure
 * tests check the message boxes, reference counts and file opens that an attempt leaves behind.
 * The playback tests poll a count of copied frames, which the player's worker raises, and read a
 * pixel back from the movie surface. The tests between them need no host: they check a closed
 * player and two small calculations. A host has to outlive both the scope that installs it and the
 * player that uses it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/DirectDraw.h"
#include "game/core/Settings.h"
#include "game/sound/Movie.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestFiles.h"

namespace {

std::string MovieFile(const char* name)
{
    return HostPath(std::string(VELMORA_SOURCE_DIR) + "/tests/game/sound/data/" + name);
}

// The steps of opening at which the fake stream fails.
enum FailStep {
    // Opening does not succeed even with this value, because the fake's OpenFile fails under every
    // step.
    FAIL_NONE,
    FAIL_INITIALIZE,
    FAIL_ADD_VIDEO,
    FAIL_ADD_AUDIO,
    FAIL_QUERY_STREAM,
    FAIL_GET_VIDEO,
    // No method of the fake tests for this value. It lets every earlier step pass, so that the
    // failure comes from OpenFile.
    FAIL_OPEN_FILE,
};

// The video media stream of the fake: only counted.
class CFakeMediaStream : public IMediaStream {
public:
    // Starts at 1 for the test's own hold on the object. A player that gives back what it took
    // brings the count back to 1.
    LONG m_nRefs = 1;
    STDMETHOD(QueryInterface)(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++m_nRefs); }
    // Release only counts and deletes nothing: the object is a member of CFakeStream, which itself
    // lives on the test's stack. The count can therefore still be read after the player has let
    // go.
    STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--m_nRefs); }
    STDMETHOD(GetMultiMediaStream)(IMultiMediaStream**) override { return E_NOTIMPL; }
    STDMETHOD(GetInformation)(MSPID*, STREAM_TYPE*) override { return E_NOTIMPL; }
    STDMETHOD(SetSameFormat)(IMediaStream*, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(AllocateSample)(DWORD, IStreamSample**) override { return E_NOTIMPL; }
    STDMETHOD(CreateSharedSample)(IStreamSample*, DWORD, IStreamSample**) override { return E_NOTIMPL; }
    STDMETHOD(SendEndOfStream)(DWORD) override { return E_NOTIMPL; }
};

// A multimedia stream that fails at one step and counts its references.
class CFakeStream : public IAMMultiMediaStream {
public:
    explicit CFakeStream(FailStep fail) : m_fail(fail) {}
    FailStep m_fail;
    LONG m_nRefs = 1;
    CFakeMediaStream m_Video;
    int m_nOpens = 0;
    std::wstring m_strOpened;

    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        *out = nullptr;
        // This has to come before the general match below, which would otherwise hand out the
        // interface that this step withholds.
        if (iid == IID_IMultiMediaStream && m_fail == FAIL_QUERY_STREAM)
            return E_NOINTERFACE;
        // IAMMultiMediaStream derives from IMultiMediaStream, which derives from IUnknown, so one
        // pointer serves all three ids. As COM requires, the reference is added on the caller's
        // behalf.
        if (iid == IID_IUnknown || iid == IID_IMultiMediaStream || iid == IID_IAMMultiMediaStream) {
            *out = static_cast<IAMMultiMediaStream*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return static_cast<ULONG>(++m_nRefs); }
    STDMETHOD_(ULONG, Release)() override { return static_cast<ULONG>(--m_nRefs); }
    STDMETHOD(GetInformation)(DWORD*, STREAM_TYPE*) override { return E_NOTIMPL; }
    STDMETHOD(GetMediaStream)(REFMSPID, IMediaStream** out) override
    {
        *out = nullptr;
        // Fails before the AddRef below, so a refused request leaves the video stream's count at
        // 1.
        if (m_fail == FAIL_GET_VIDEO)
            return MS_E_NOSTREAM;
        // The caller owns this reference. If the player forgot to release it, the test would find
        // 2 instead of 1.
        m_Video.AddRef();
        *out = &m_Video;
        return S_OK;
    }
    STDMETHOD(EnumMediaStreams)(LONG, IMediaStream**) override { return E_NOTIMPL; }
    STDMETHOD(GetState)(STREAM_STATE* state) override
    {
        *state = STREAMSTATE_STOP;
        return S_OK;
    }
    STDMETHOD(SetState)(STREAM_STATE) override { return S_OK; }
    STDMETHOD(GetTime)(STREAM_TIME* t) override
    {
        *t = 0;
        return S_OK;
    }
    STDMETHOD(GetDuration)(STREAM_TIME*) override { return E_NOTIMPL; }
    STDMETHOD(Seek)(STREAM_TIME) override { return S_OK; }
    STDMETHOD(GetEndOfStreamEventHandle)(HANDLE*) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(STREAM_TYPE, DWORD, IGraphBuilder*) override
    {
        return m_fail == FAIL_INITIALIZE ? E_FAIL : S_OK;
    }
    STDMETHOD(GetFilterGraph)(IGraphBuilder**) override { return E_NOTIMPL; }
    STDMETHOD(GetFilter)(IMediaStreamFilter**) override { return E_NOTIMPL; }
    STDMETHOD(AddMediaStream)(IUnknown*, const MSPID* purpose, DWORD, IMediaStream**) override
    {
        // The two kinds of stream fail separately, because the player treats them differently:
        // without video it gives up, without audio it warns and goes on.
        if (*purpose == MSPID_PrimaryVideo && m_fail == FAIL_ADD_VIDEO)
            return E_FAIL;
        if (*purpose == MSPID_PrimaryAudio && m_fail == FAIL_ADD_AUDIO)
            return E_FAIL;
        return S_OK;
    }
    STDMETHOD(OpenFile)(LPCWSTR name, DWORD) override
    {
        // Counted before the failure, so m_nOpens tells whether an attempt got as far as the file.
        // The name is kept for comparing the wide string the player made from its narrow one.
        ++m_nOpens;
        m_strOpened = name;
        return E_FAIL;
    }
    STDMETHOD(OpenMoniker)(IBindCtx*, IMoniker*, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Render)(DWORD) override { return E_NOTIMPL; }
};

// Hands the player the fake stream (null: creation fails).
class CFakeHost : public CMovieHost {
public:
    CFakeStream* m_pStream = nullptr;
    HRESULT CreateStream(IAMMultiMediaStream** out) override
    {
        *out = nullptr;
        // REGDB_E_CLASSNOTREG is what CoCreateInstance returns for a class that is not registered,
        // so the player sees the error of a machine without the component.
        if (!m_pStream)
            return REGDB_E_CLASSNOTREG;
        // The new reference belongs to the player. The count goes from 1 to 2 here and has to be
        // back at 1 when the player is done.
        m_pStream->AddRef();
        *out = m_pStream;
        return S_OK;
    }
};

// Installs a host for as long as the scope lives. SetMovieHost returns the host it replaces, and
// the destructor puts that one back, so a test that leaves early through an ASSERT does not leave
// a dangling host behind.
class CHostScope {
public:
    explicit CHostScope(CMovieHost* host) : m_pPrevious(SetMovieHost(host)) {}
    ~CHostScope() { SetMovieHost(m_pPrevious); }

private:
    CMovieHost* m_pPrevious;
};

const char kInit[] = "ムービーの初期化エラーです。\n";
const char kLast[] = "\nドライバを最新の物に更新してください。";

// Builds the text shared by the initialisation errors. The line breaks sit at the end of kInit and
// the start of kLast, so the middle part is passed without any.
std::string InitMessage(const char* middle)
{
    return std::string(kInit) + middle + kLast;
}

TEST(Movie, OpenFailuresShowTheirMessageAndLeaveThePlayerClosed)
{
    const std::string load = "ムービーの読み込みエラーです。\nmovie\\x.mpg";
    struct Case {
        const char* what;
        bool noStream;
        FailStep fail;
        // The boxes expected, in order. The audio case has two: the warning, then the load error
        // from the step after it.
        std::vector<std::string> messages;
        // 1 when opening got as far as OpenFile, 0 when it stopped before.
        int opens;
    } cases[] = {
        {"no stream object", true, FAIL_NONE,
         {"ムービーの初期化エラーです。 \nCoCreateInstance( CLSID_AMMultiMediaStream )\n"
          "ドライバを最新の物に更新してください。"},
         0},
        {"initialise", false, FAIL_INITIALIZE, {InitMessage("m_pAMMultiMediaStream->Initialize()")}, 0},
        {"video stream", false, FAIL_ADD_VIDEO,
         {InitMessage("m_pAMMultiMediaStream->AddMediaStream( &MSPID_PrimaryVideo )")}, 0},
        // Only a warning: opening goes on (and here fails at the file).
        {"audio stream", false, FAIL_ADD_AUDIO,
         {InitMessage("m_pAMMultiMediaStream->AddMediaStream( &MSPID_PrimaryAudio )"), load}, 1},
        {"stream interface", false, FAIL_QUERY_STREAM,
         {InitMessage("QueryInterface( IID_IMultiMediaStream, (void**)&m_pMultiMediaStream )")}, 0},
        {"video media stream", false, FAIL_GET_VIDEO,
         {InitMessage("GetMediaStream( MSPID_PrimaryVideo, &m_pMediaStream )")}, 0},
        {"the file", false, FAIL_OPEN_FILE, {load}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFakeStream stream(c.fail);
        CFakeHost host;
        host.m_pStream = c.noStream ? nullptr : &stream;
        CHostScope scope(&host);
        CMessageBoxRecorder boxes;
        {
            // The inner block destroys the player before the counts are read, so references it
            // drops only in its destructor are included.
            CMovie movie;
            EXPECT_EQ(-1, movie.Open("movie\\x.mpg"));
            EXPECT_EQ(0, movie.IsOpened());
            EXPECT_EQ(0, movie.IsSampleReady());
            EXPECT_EQ(0, movie.FrameReadyFlag());
            EXPECT_EQ(-1, movie.Play());
            EXPECT_EQ(-1, movie.GetPositionMs());
            EXPECT_EQ(-1, movie.GetFrameIndex());
        }
        std::vector<std::string> texts;
        for (const auto& box : boxes.Boxes())
            texts.push_back(box.text);
        EXPECT_EQ(c.messages, texts);
        EXPECT_EQ(c.opens, stream.m_nOpens);
        // Every reference the player took is given back.
        EXPECT_EQ(1, stream.m_nRefs);
        EXPECT_EQ(1, stream.m_Video.m_nRefs);
    }
}

TEST(Movie, AFileThatDoesNotOpenIsNamedAndANameTooLongIsRefused)
{
    CFakeStream stream(FAIL_OPEN_FILE);
    CFakeHost host;
    host.m_pStream = &stream;
    CHostScope scope(&host);
    CMessageBoxRecorder boxes;
    CMovie movie;
    EXPECT_EQ(-1, movie.Open("movie\\gone.mpg"));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("ムービーの読み込みエラーです。\nmovie\\gone.mpg", boxes.Boxes()[0].text);
    EXPECT_EQ(L"movie\\gone.mpg", stream.m_strOpened);
    // The player is still alive here, so the failed Open itself has given the references back, not
    // the destructor.
    EXPECT_EQ(1, stream.m_nRefs);

    // 260 bytes with the NUL do not fit: refused before any stream is made, never cut.
    std::string longName(MOVIE_NAME_MAX, 'a');
    boxes.Reset();
    EXPECT_EQ(-1, movie.Open(longName.c_str()));
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("ムービーの読み込みエラーです。\n" + longName, boxes.Boxes()[0].text);
    // Still 1 from the first name: the long one did not reach OpenFile.
    EXPECT_EQ(1, stream.m_nOpens);
    EXPECT_EQ(-1, movie.Open(nullptr));
    // The null name is refused without a box, so the count stays at the one shown for the long
    // name.
    EXPECT_EQ(1u, boxes.Boxes().size());
}

TEST(Movie, SetLoopReportsWhetherTheFlagAlreadyHadTheValue)
{
    CMovie movie;
    // The result is 0 when the call changes the flag and 1 when it does not. The first step sets 1
    // and expects 0, so a new player starts with looping off.
    struct Step {
        int flag;
        int result;
        int after;
    } steps[] = {{1, 0, 1}, {1, 1, 1}, {0, 0, 0}, {0, 1, 0}, {1, 0, 1}};
    for (const Step& s : steps) {
        EXPECT_EQ(s.result, movie.SetLoop(s.flag)) << s.flag;
        EXPECT_EQ(s.after, movie.GetLoop());
    }
}

TEST(Movie, VolumeCurveFullSizeAndAClosedPlayer)
{
    // Larger inputs are quieter. The values from 0 to 99 fit -(3 * v * v) / 10 cut toward zero: 1
    // gives 0, 50 gives -750 and 99 gives -2940. At 100 the curve drops to -10000, and inputs
    // outside 0 to 100 give the value of the nearer end.
    struct Curve {
        int v;
        long volume;
    } curve[] = {{0, 0}, {1, 0}, {10, -30}, {50, -750}, {99, -2940}, {100, -10000},
                 {-5, 0}, {250, -10000}};
    for (const Curve& c : curve)
        EXPECT_EQ(c.volume, MovieVolumeCurve(c.v)) << c.v;
    // Both sides have to reach 800 by 600: one pixel less in either, as in 799x600 or 800x599, is
    // not full size.
    struct Size {
        int w, h, full;
    } sizes[] = {{640, 480, 0}, {800, 600, 1}, {799, 600, 0}, {800, 599, 0}, {1024, 768, 1}, {0, 0, 0}};
    for (const Size& s : sizes)
        EXPECT_EQ(s.full, IsFullSizeFrame(s.w, s.h)) << s.w << "x" << s.h;

    CMovie movie;
    EXPECT_EQ(100, movie.GetVolume());
    // No audio: -1, but the volume is kept.
    EXPECT_EQ(-1, movie.SetVolume(30));
    EXPECT_EQ(30, movie.GetVolume());
    EXPECT_EQ(-1, movie.Pause());
    EXPECT_EQ(-1, movie.Resume());
    EXPECT_EQ(-1, movie.SeekMs(100));
    EXPECT_EQ(-1, movie.GetDurationMs());
    EXPECT_EQ(0, movie.IsRunning());
    EXPECT_EQ(0, movie.UpdateFrame());
    movie.SetPosition(12, 34);
    // With no movie open the width and height are zero, so the right and bottom edges equal the
    // left and top.
    RECT rc;
    movie.GetRect(&rc);
    EXPECT_EQ(12, rc.left);
    EXPECT_EQ(34, rc.top);
    EXPECT_EQ(12, rc.right);
    EXPECT_EQ(34, rc.bottom);
    movie.Close();
    EXPECT_EQ(0, movie.IsOpened());
}

// The application's DirectDraw object on a test window; the frames it is asked to copy are
// counted and the movie surface is read back.
class CRealHost : public CMovieHost {
public:
    CRealHost()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(NULL);
        wc.lpszClassName = "VelmoraMovieTest";
        // The class stays registered after the first host, so later calls in the same process
        // fail. The result is not checked, since CreateWindowExA finds the class either way.
        RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "VelmoraMovieTest", "", WS_POPUP, 0, 0, 800, 600, NULL, NULL,
                                 wc.hInstance, NULL);
        // DirectDraw is initialised only if the window exists. The playback tests assert m_bReady
        // before they use anything else.
        m_bReady = m_hWnd && m_DirectDraw.Init(m_hWnd);
    }
    ~CRealHost() override
    {
        // DirectDraw was initialised with this window, so it is released while the window still
        // exists.
        m_DirectDraw.Release();
        if (m_hWnd)
            DestroyWindow(m_hWnd);
    }
    int CreateMovieSurface(DWORD w, DWORD h) override { return m_DirectDraw.CreateMovieSurface(w, h); }
    IDirectDrawSurface* MovieSurface() override { return m_DirectDraw.GetMovieSurface().pSurface; }
    // Nothing is drawn, the call is only counted. The increment is interlocked because the
    // player's worker makes it while the test's thread reads the count.
    void BlitMovie(HDC, int, int, int, int, int) override { InterlockedIncrement(&m_nBlits); }
    // The colour at (x, y) of the movie surface (24-bit, B G R).
    COLORREF SurfacePixel(int x, int y)
    {
        IDirectDrawSurface* s = MovieSurface();
        if (!s)
            return CLR_INVALID;
        DDSURFACEDESC desc = {};
        desc.dwSize = sizeof(desc);
        if (FAILED(s->Lock(NULL, &desc, DDLOCK_WAIT, NULL)))
            return CLR_INVALID;
        // Rows are lPitch bytes apart, which may be more than width * 3, so the row offset must
        // not be worked out from the width.
        const BYTE* p = static_cast<const BYTE*>(desc.lpSurface) + y * desc.lPitch + x * 3;
        COLORREF c = RGB(p[2], p[1], p[0]);
        s->Unlock(NULL);
        return c;
    }

    HWND m_hWnd = NULL;
    CDirectDraw m_DirectDraw;
    bool m_bReady = false;
    volatile LONG m_nBlits = 0;
};

bool Near(COLORREF c, int r, int g, int b)
{
    // MPEG compression and colour conversion shift the values a little, hence the margin of 24: a
    // green of 192 accepts 168 to 216. CLR_INVALID reads as 255 in each channel, so a failed
    // surface read does not pass for the colours tested here.
    return std::abs(GetRValue(c) - r) <= 24 && std::abs(GetGValue(c) - g) <= 24 &&
           std::abs(GetBValue(c) - b) <= 24;
}

// Polls about every 10 ms until check() holds or more than ms milliseconds have passed. The check
// comes first, so a condition that already holds returns at once. The unsigned subtraction stays
// right when GetTickCount wraps round to zero.
template <typename Check>
bool WaitFor(Check check, DWORD ms)
{
    DWORD start = GetTickCount();
    while (!check()) {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(10);
    }
    return true;
}

class MoviePlayback : public testing::Test {
protected:
    void SetUp() override
    {
        // COM has to be ready on this thread before a player creates its stream, and it is closed
        // last in TearDown.
        CoInitialize(NULL);
        m_pHost = new CRealHost;
        m_pScope = new CHostScope(m_pHost);
        // The setting is global, so the old value is kept and put back for the tests that follow.
        m_nMusicOn = g_settings.musicOn;
        g_settings.musicOn = 1;
    }
    void TearDown() override
    {
        g_settings.musicOn = m_nMusicOn;
        // The scope goes first, so the previous host is installed again before this one is
        // destroyed.
        delete m_pScope;
        delete m_pHost;
        CoUninitialize();
    }
    CRealHost* m_pHost = nullptr;
    CHostScope* m_pScope = nullptr;
    int m_nMusicOn = 0;
};

TEST_F(MoviePlayback, OpenReadsTheSizeTheSoundAndTheFullSizeFlag)
{
    ASSERT_TRUE(m_pHost->m_bReady);
    struct Case {
        const char* file;
        int w, h, full, audio;
    } cases[] = {
        {"blue640.mpg", 640, 480, 0, 0},
        {"red800.mpg", 800, 600, 1, 1},
        {"green160.mpg", 160, 120, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CMessageBoxRecorder boxes;
        CMovie movie;
        ASSERT_EQ(0, movie.Open(MovieFile(c.file).c_str()));
        // The streamed text is evaluated only when the check fails, that is when there is a box,
        // so the index is valid.
        EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].text;
        EXPECT_EQ(1, movie.IsOpened());
        EXPECT_EQ(c.w, movie.GetWidth());
        EXPECT_EQ(c.h, movie.GetHeight());
        EXPECT_EQ(c.full, movie.IsFullSize());
        EXPECT_EQ(c.audio, movie.HasAudio());
        EXPECT_EQ(1, movie.IsSampleReady());
        EXPECT_EQ(1, movie.FrameReadyFlag());
        // Opening already leaves the first frame ready: index 0, before any call to Play.
        EXPECT_EQ(0, movie.GetFrameIndex());
        int duration = movie.GetDurationMs();
        EXPECT_GT(duration, 800);
        EXPECT_LT(duration, 6000);
        movie.Close();
        EXPECT_EQ(0, movie.IsOpened());
        EXPECT_EQ(0, movie.IsSampleReady());
        EXPECT_EQ(0, movie.FrameReadyFlag());
        EXPECT_EQ(0, movie.HasAudio());
    }
}

TEST_F(MoviePlayback, FramesReachTheSurfaceAndTheEndLeavesThePlayerPaused)
{
    ASSERT_TRUE(m_pHost->m_bReady);
    CMovie movie;
    movie.Init(m_pHost->m_hWnd);
    ASSERT_EQ(0, movie.Open(MovieFile("green160.mpg").c_str()));
    ASSERT_EQ(0, movie.Play());
    EXPECT_EQ(1, movie.IsRunning());
    EXPECT_EQ(0, movie.IsPaused());
    EXPECT_TRUE(WaitFor([&]() { return m_pHost->m_nBlits >= 3; }, 5000)) << m_pHost->m_nBlits;
    // The middle of the 160x120 picture, read only after frames have been copied.
    EXPECT_TRUE(Near(m_pHost->SurfacePixel(80, 60), 0x20, 0xC0, 0x40)) << std::hex
                                                                        << m_pHost->SurfacePixel(80, 60);
    // Five seconds of movie end with the player paused and the stream stopped.
    EXPECT_TRUE(WaitFor([&]() { return movie.IsPaused() == 1; }, 10000));
    EXPECT_EQ(0, movie.IsRunning());
    EXPECT_EQ(1, movie.IsOpened());
    // Taken once the player reports itself paused, so a frame copied later would show as a
    // difference.
    LONG blits = m_pHost->m_nBlits;
    Sleep(200);
    EXPECT_EQ(blits, m_pHost->m_nBlits) << "no frames after the end";
    movie.Close();
    EXPECT_EQ(0, movie.IsOpened());
    // Stop is called on a player that is already closed, which it has to survive.
    movie.Stop();
}

TEST_F(MoviePlayback, ALoopingMovieStartsAgainAndInactiveMeansNoFrames)
{
    ASSERT_TRUE(m_pHost->m_bReady);
    CMovie movie;
    movie.Init(m_pHost->m_hWnd);
    // Set before Open, so the flag has to outlast the opening.
    movie.SetLoop(1);
    ASSERT_EQ(0, movie.Open(MovieFile("blue640.mpg").c_str()));
    ASSERT_EQ(0, movie.Play());
    // 1.2 s of movie, looked at for three seconds: never left paused, frames keep coming.
    DWORD start = GetTickCount();
    int pausedSeen = 0;
    while (GetTickCount() - start < 3000) {
        pausedSeen += movie.IsPaused() && movie.IsRunning() == 0 ? 1 : 0;
        Sleep(20);
    }
    // A movie of 1.2 s reaches its end about twice in three seconds, near 1.2 and 2.4. Two samples
    // may therefore catch the moment between the end and the restart.
    EXPECT_LE(pausedSeen, 2);
    EXPECT_EQ(1, movie.IsRunning());
    // A loaded machine decodes fewer frames a second: wait for them rather than count a window.
    EXPECT_TRUE(WaitFor([&]() { return m_pHost->m_nBlits > 20; }, 10000)) << m_pHost->m_nBlits;
    LONG blits = m_pHost->m_nBlits;
    // Held, the worker copies nothing however long it waits.
    movie.SetActive(0);
    // Read again after the hold, because the worker may have copied frames since the first
    // reading. The comparison below also relies on no copy being under way once SetActive(0) has
    // returned.
    blits = m_pHost->m_nBlits;
    Sleep(300);
    EXPECT_EQ(blits, m_pHost->m_nBlits);
    movie.SetActive(1);
    EXPECT_TRUE(WaitFor([&]() { return m_pHost->m_nBlits > blits; }, 3000));
    movie.Close();
    EXPECT_EQ(0, movie.IsOpened());
    movie.Stop();
}

} // namespace
