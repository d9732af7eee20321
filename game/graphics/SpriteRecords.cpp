/*
 * Builds and frees the arrays of picture records for the sprites and the wipe mask, each closed by
 * an end marker. A new sprite array is finished before it replaces the old one.
 */
#include "game/graphics/SpriteRecords.h"

#include <cstdlib>

#include "game/graphics/Graphic.h"
#include "game/graphics/SceneGlobals.h"

namespace {
void FreeRecordArray(Graphic** records)
{
    if (!records)
        return;
    for (int i = 0; records[i] != GRAPHIC_LIST_END(Graphic*); ++i) {
        FreeGraphic(records[i]);
        std::free(records[i]);
    }
    std::free(records);
}

Graphic* NewSprite()
{
    Graphic* g = static_cast<Graphic*>(std::calloc(1, sizeof(Graphic)));
    if (!g)
        return nullptr;
    g->pixels = static_cast<BYTE*>(std::calloc(1, 1));
    g->palette = static_cast<RGBQUAD*>(std::calloc(256, sizeof(RGBQUAD)));
    g->alpha = static_cast<BYTE*>(std::calloc(1, 1));
    if (!g->pixels || !g->palette || !g->alpha) {
        FreeGraphic(g);
        std::free(g);
        return nullptr;
    }
    return g;
}
} // namespace

bool MakeSpriteRecords(int count)
{
    if (count < 1)
        return false;
    Graphic** sprites =
        static_cast<Graphic**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(Graphic*)));
    if (!sprites)
        return false;
    for (int i = 0; i < count; ++i) {
        sprites[i] = NewSprite();
        if (!sprites[i]) {
            // The failed slot becomes the end marker, so just the records already made are freed:
            // a failure at i = 3 frees 0 to 2.
            sprites[i] = GRAPHIC_LIST_END(Graphic*);
            FreeRecordArray(sprites);
            return false;
        }
    }
    sprites[count] = GRAPHIC_LIST_END(Graphic*);
    // From here nothing can fail, so the old records may go.
    FreeRecordArray(g_ppSprites);
    g_ppSprites = sprites;
    return true;
}

void FreeSpriteRecords()
{
    FreeRecordArray(g_ppSprites);
    g_ppSprites = nullptr;
}

bool MakeMaskRecord()
{
    // An existing mask record is kept with its picture, unlike the sprites, which each successful
    // call replaces.
    if (g_ppMaskPicture)
        return true;
    Graphic** table = static_cast<Graphic**>(std::calloc(2, sizeof(Graphic*)));
    Graphic* mask = static_cast<Graphic*>(std::calloc(1, sizeof(Graphic)));
    if (!table || !mask) {
        // One of the two may have been allocated; free accepts null for the other.
        std::free(table);
        std::free(mask);
        return false;
    }
    table[0] = mask;
    table[1] = GRAPHIC_LIST_END(Graphic*);
    g_ppMaskPicture = table;
    return true;
}

void FreeMaskRecord()
{
    FreeRecordArray(g_ppMaskPicture);
    g_ppMaskPicture = nullptr;
}
