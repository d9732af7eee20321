/*
 * Describes a virtual screen or a surface as a plain record of device context, pixels, size and
 * depth; the record only borrows the pixels and the context, so it must not outlive its source.
 */
#include "game/engine/links/ScreenBuffers.h"

#include "game/graphics/Surface.h"
#include "game/graphics/VirtualScreen.h"

ScreenBufferDesc DescOf(const VirtualScreen* screen)
{
    ScreenBufferDesc desc = {NULL, nullptr, 0, 0, 32};
    if (!screen)
        return desc;
    desc.dc = screen->m_hDC;
    desc.bits = screen->m_pPixels;
    desc.width = screen->m_Header.biWidth;
    // A top-down bitmap stores a negative height, so -480 is handed on as 480.
    desc.height = screen->m_Header.biHeight < 0 ? -screen->m_Header.biHeight
                                                : screen->m_Header.biHeight;
    desc.bitsPerPixel = screen->m_Header.biBitCount;
    return desc;
}

ScreenBufferDesc DescOf(const CSurface* surface)
{
    ScreenBufferDesc desc = {NULL, nullptr, 0, 0, 32};
    if (!surface)
        return desc;
    desc.dc = surface->GetDC();
    desc.bits = surface->GetPixels();
    desc.width = surface->GetWidth();
    desc.height = surface->GetHeight();
    desc.bitsPerPixel = 32;
    return desc;
}
