#pragma once
#include <windows.h>
#include <ddraw.h>
#include <mmstream.h>
#include <amstream.h>
#include <ddstream.h>
#include <control.h>

#include "framework/Lock.h"
#include "framework/Thread.h"

// What the movie player needs of the application: the DirectDraw object with its movie surface,
// the window DC and the application's state. The built-in host has no DirectDraw object; the
// engine installs the application's own at start-up.
class CMovieHost {
public:
    virtual ~CMovieHost() {}

    // The multimedia stream object (the tests hand in their own).
    virtual HRESULT CreateStream(IAMMultiMediaStream** out);
    // The movie surface of the given size: 1 made, 0 not (the DirectDraw object shows why).
    virtual int CreateMovieSurface(DWORD, DWORD) { return 0; }
    virtual IDirectDrawSurface* MovieSurface() { return nullptr; }
    // Copies the frame into the window; menuShift 1 takes the source one menu height lower.
    virtual void BlitMovie(HDC, int, int, int, int, int) {}
    // The main window's DC kept from start-up (null: none).
    virtual HDC WindowDC() { return NULL; }
    // True once the application is being destroyed: no more frames.
    virtual bool IsAppDestroyed() { return false; }
    // True when the game is full screen with its menu bar shown.
    virtual bool IsMenuBarOverFullScreen() { return false; }
};

// Installs the host (null restores the built-in one); returns the previous one.
CMovieHost* SetMovieHost(CMovieHost* host);
CMovieHost* GetMovieHost();

const int MOVIE_NAME_MAX = 260;
// Widths and heights at which a movie covers the whole screen.
const int MOVIE_FULL_WIDTH = 800;
const int MOVIE_FULL_HEIGHT = 600;

// The audio volume of an attenuation 0..100 (100 silent).
long MovieVolumeCurve(int attenuation);
// 1 when a frame of this size covers the whole screen.
int IsFullSizeFrame(int width, int height);

// An MPEG movie through multimedia streaming: the video into a stream sample on the movie
// surface, the audio to the default renderer. A worker thread updates the sample and copies the
// frame into the owner window every 30 ms.
class CMovie : public CThread {
public:
    CMovie();
    ~CMovie() override;

    // Owner window, volume from the music level; starts the worker.
    void Init(HWND hwnd);
    // 0 opened; -1 after the failing step's message, the player closed.
    virtual int Open(const char* name);
    virtual void Close();
    virtual int Play();
    virtual int Resume();
    virtual int Pause();
    virtual int StopPlayback();
    virtual int IsRunning();
    virtual int GetLoop() const { return m_bLoop; }
    // 1 when the flag already had that value; else stores it, 0.
    virtual int SetLoop(int flag);
    virtual int GetPositionMs();
    virtual int GetFrameIndex();
    virtual int SeekMs(int ms);
    virtual int GetDurationMs();
    virtual int SetVolume(int attenuation);
    virtual int GetVolume() const { return m_nVolume; }
    void ApplyVolume();
    virtual volatile LONG& FrameReadyFlag() { return m_bFrameReady; }
    virtual int IsSampleReady() const { return m_bSampleReady; }
    virtual int HasAudio() const { return m_bHasAudio; }
    virtual int IsPaused() const { return m_bPaused; }
    virtual int IsFullSize() const { return m_bFullSize; }
    virtual void SetPosition(int x, int y);
    virtual void GetRect(RECT* rc) const;
    // Lets the worker update frames (1) or holds it outside a frame step (0).
    void SetActive(int flag);
    int IsActive() const { return m_bActive; }
    int IsOpened() const { return m_bOpened; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Held around every drawing into the owner window, by the worker and by the screen.
    CLock* GetDrawLock() { return &m_DrawLock; }
    // One frame step as the worker runs it: 1 went on, 0 nothing more to show.
    int UpdateFrame();

    // Ends the worker (after SetActive(1), as the screen's destructor does).
    void Stop() override;

protected:
    DWORD ThreadMain() override;

private:
    CMovie(const CMovie&) = delete;
    CMovie& operator=(const CMovie&) = delete;

    int InitStream();
    int AddStreams();
    int CreateSample();
    void BlitFrame();
    void ReleaseAll();
    void OpenError(const char* middle);

    volatile LONG m_bBusy;
    volatile LONG m_bActive;
    HWND m_hOwner;
    IAMMultiMediaStream* m_pAMMultiMediaStream;
    IMultiMediaStream* m_pMultiMediaStream;
    IMediaStream* m_pMediaStream;
    IDirectDrawMediaStream* m_pDDStream;
    IDirectDrawStreamSample* m_pSample;
    IBasicAudio* m_pBasicAudio;
    LONGLONG m_llSavedTime;
    WCHAR m_wszName[MOVIE_NAME_MAX];
    char m_szName[MOVIE_NAME_MAX];
    int m_bSampleMade;
    volatile LONG m_bFrameReady;
    int m_bOpened;
    int m_bPaused;
    int m_bLoop;
    LONGLONG m_llTimePerFrame;
    int m_bSampleReady;
    int m_bHasAudio;
    int m_nVolume;
    int m_nX;
    int m_nY;
    int m_nWidth;
    int m_nHeight;
    int m_bFullSize;
    // Signalled while the worker may update frames; it waits on it instead of being suspended.
    HANDLE m_hActiveEvent;
    CLock m_DrawLock;
};
