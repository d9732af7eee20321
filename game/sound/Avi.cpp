#include "game/sound/Avi.h"

#include <digitalv.h>
#include <vfw.h>

#include <cstring>

#include "framework/AppServices.h"
#include "framework/MessageBox.h"

MCIDEVICEID g_aviDevice = 0;

namespace {
const char* const CAPTION_WARNING = "警告";

// Whether the device says it plays; a device that cannot tell is taken as playing.
bool DevicePlays(MCIDEVICEID device)
{
    MCI_STATUS_PARMS status = {};
    status.dwItem = MCI_STATUS_MODE;
    if (mciSendCommandA(device, MCI_STATUS, MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&status)) != 0)
        return true;
    return status.dwReturn == MCI_MODE_PLAY;
}
}

int PlayAvi(const char* path)
{
    OpenAvi(&g_aviDevice, GetMainHwnd(), path);
    return 0;
}

void OpenAvi(MCIDEVICEID* device, HWND parent, const char* path)
{
    if (!device || !path || std::strlen(path) > AVI_PATH_MAX)
        return;
    char element[AVI_PATH_MAX + 1];
    std::strcpy(element, path);
    MCI_ANIM_OPEN_PARMSA open = {};
    open.dwCallback = reinterpret_cast<DWORD_PTR>(parent);
    open.lpstrDeviceType = "avivideo";
    open.lpstrElementName = element;
    open.dwStyle = WS_CHILD;
    open.hWndParent = parent;
    if (mciSendCommandA(0, MCI_OPEN,
                        MCI_OPEN_ELEMENT | MCI_OPEN_TYPE | MCI_ANIM_OPEN_PARENT | MCI_ANIM_OPEN_WS,
                        reinterpret_cast<DWORD_PTR>(&open)) != 0)
        return;
    *device = open.wDeviceID;

    RECT client = {0, 0, 0, 0};
    if (parent)
        GetClientRect(parent, &client);
    MCI_DGV_PUT_PARMS put = {};
    put.rc.left = 0;
    put.rc.top = 0;
    put.rc.right = client.right - client.left; // the put command takes a width and a height here
    put.rc.bottom = client.bottom - client.top;
    MCIERROR error = mciSendCommandA(*device, MCI_PUT,
                                     MCI_DGV_RECT | MCI_DGV_PUT_WINDOW | MCI_DGV_PUT_CLIENT,
                                     reinterpret_cast<DWORD_PTR>(&put));
    // A driver that does not know the client form places the child window by the same
    // rectangle without it, and is told to stretch the frames over that rectangle, or they
    // would stay at their own size in its corner. Frames it will not stretch still play.
    if (error == MCIERR_UNRECOGNIZED_COMMAND) {
        error = mciSendCommandA(*device, MCI_PUT, MCI_DGV_RECT | MCI_DGV_PUT_WINDOW,
                                reinterpret_cast<DWORD_PTR>(&put));
        if (error == 0)
            mciSendCommandA(*device, MCI_PUT, MCI_DGV_RECT | MCI_DGV_PUT_DESTINATION,
                            reinterpret_cast<DWORD_PTR>(&put));
    }
    if (error != 0) {
        // A device that cannot be placed is closed, not left open and forgotten.
        mciSendCommandA(*device, MCI_CLOSE, 0, 0);
        *device = 0;
        return;
    }
    MCI_PLAY_PARMS play = {};
    play.dwCallback = reinterpret_cast<DWORD_PTR>(parent);
    mciSendCommandA(*device, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&play));
}

MCIERROR StopAvi()
{
    if (g_aviDevice == 0)
        return 0;
    MCI_GENERIC_PARMS stop = {};
    stop.dwCallback = reinterpret_cast<DWORD_PTR>(GetMainHwnd());
    MCIERROR error = mciSendCommandA(g_aviDevice, MCI_STOP, 0, reinterpret_cast<DWORD_PTR>(&stop));
    // A driver may fail the stop of a movie without sound (it resets a sound device it never
    // opened) and still have stopped it: a device that no longer plays is closed all the same.
    if (error != 0 && DevicePlays(g_aviDevice)) {
        ShowSystemMessageBox(GetMainHwnd(), "AVI 再生の中断に失敗しました。", CAPTION_WARNING, MB_OK);
        return error;
    }
    MCI_GENERIC_PARMS close = {};
    close.dwCallback = reinterpret_cast<DWORD_PTR>(GetMainHwnd());
    error = mciSendCommandA(g_aviDevice, MCI_CLOSE, 0, reinterpret_cast<DWORD_PTR>(&close));
    if (error != 0) {
        ShowSystemMessageBox(GetMainHwnd(), "AVI デバイスのクローズに失敗しました。", CAPTION_WARNING, MB_OK);
        return error;
    }
    g_aviDevice = 0;
    return 0;
}
