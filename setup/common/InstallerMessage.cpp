/*
 * Shows the installers' message boxes under one shared caption, with a default icon for plain OK
 * boxes.
 */
#include "setup/common/InstallerMessage.h"

#include "framework/MessageBox.h"

static const char* s_caption = "インストール";

void SetInstallerCaption(const char* caption)
{
    // Only the pointer is kept, so the caption must outlive its use; null brings the default back.
    s_caption = caption ? caption : "インストール";
}

const char* GetInstallerCaption()
{
    return s_caption;
}

int InstallerMessageBox(HWND owner, const char* text, const char* caption, UINT flags)
{
    if (owner && IsWindow(owner)) {
        SetForegroundWindow(owner);
        SetFocus(owner);
    }
    return ShowSystemMessageBox(owner, text, caption, flags);
}

int InstallerMessageBox(HWND owner, const char* text, UINT flags)
{
    // MB_OK is 0, so flags of 0 get the icon, while MB_YESNO or a box with its own icon stays as
    // given.
    if ((flags & MB_TYPEMASK) == MB_OK && (flags & MB_ICONMASK) == 0)
        flags |= MB_ICONEXCLAMATION;
    return InstallerMessageBox(owner, text, s_caption, flags);
}
