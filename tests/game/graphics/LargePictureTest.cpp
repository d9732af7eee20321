#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PxlFixtures.h"
#include "game/graphics/Graphic.h"
#include "game/graphics/PictureFile.h"

using namespace pxl;

namespace {

const int kMost = 65535;

// A kind-2 picture of 4 × 4 with one 1 × 1 part per group, as many groups as the format holds;
// sequence s lists part s, every third one voice-driven. records < groups leaves the last
// sequences without a record; badFrame makes the last record list a part the file lacks.
std::string ManyGroups(int groups, int records, bool badFrame = false)
{
    std::vector<Part> parts;
    const std::string stream = ByteRuns(Solid(1, {10, 20, 30, 255}));
    for (int s = 0; s < groups; ++s)
        parts.push_back({s % 4, (s / 4) % 4, s == 0 ? 4 : 1, s == 0 ? 4 : 1, s & 0xFF,
                         s == 0 ? ByteRuns(Solid(16, {10, 20, 30, 255})) : stream});
    std::string table;
    for (int s = 0; s < records; ++s)
        table += Sequence(s % 3 == 2 ? 2 : 0, {badFrame && s == records - 1 ? groups : s});
    return Parts(4, 4, groups, parts, table);
}

// A kind-3 picture of one 1 × 1 frame and as many sequences as the format holds; sequence s
// lists frame 0 (s % 3) + 1 times.
std::string ManySequences(int sequences, bool badFrame = false)
{
    std::string table;
    for (int s = 0; s < sequences; ++s) {
        std::string record = Bytes({0, s & 0xFF}) + U16(static_cast<unsigned>(s % 3 + 1));
        for (int i = 0; i <= s % 3; ++i)
            record += U16(badFrame && s == sequences - 1 ? 1 : 0);
        table += record;
    }
    return Animated(3, 1, 1, sequences, {ByteRuns(Solid(1, {1, 2, 3, 255}))}, table);
}

TEST(LargePicture, EveryGroupOfTheLargestPartsPictureKeepsItsSequence)
{
    const std::string file = ManyGroups(kMost, kMost);
    CGraphic g;
    g.Load(file);
    ASSERT_EQ(g.kind, PIC_PARTS);
    ASSERT_EQ(g.sequenceCount, kMost);
    ASSERT_EQ(g.frameCount, kMost);
    ASSERT_NE(g.partStates, nullptr);
    int wrong = 0;
    for (int s = 0; s < kMost; ++s) {
        const PartState* p = g.partStates[s];
        bool voice = s % 3 == 2;
        int x = s == 0 ? 0 : s % 4, y = s == 0 ? 0 : (s / 4) % 4, side = s == 0 ? 4 : 1;
        if (p->stepCount != 1 || p->step != 0 || p->enabled != (voice ? 0u : 1u) ||
            p->rect[0] != x || p->rect[1] != y || p->rect[2] != side || p->rect[3] != side)
            ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(g.partStates[kMost], GRAPHIC_LIST_END(PartState*));
    EXPECT_EQ(GetGraphicSequenceType(&g, 2), 2);
    EXPECT_EQ(static_cast<WORD>(GetGraphicSequenceFrame(&g, kMost - 1, 0)), kMost - 1);
}

TEST(LargePicture, PartsPictureTableCheckedToItsLastRecord)
{
    // A table that ends one record early: the last sequence has no steps and animates.
    CGraphic shorter;
    shorter.Load(ManyGroups(kMost, kMost - 1));
    EXPECT_EQ(shorter.partStates[kMost - 2]->stepCount, 1);
    EXPECT_EQ(shorter.partStates[kMost - 1]->stepCount, 0);
    EXPECT_EQ(shorter.partStates[kMost - 1]->enabled, 1u);

    // Only the last record lists a part the file lacks: the picture is refused.
    const std::string bad = ManyGroups(kMost, kMost, true);
    Graphic g = {};
    EXPECT_FALSE(DecodeGraphic(&g, B(bad), bad.size(), 0));
    FreeGraphic(&g);
}

TEST(LargePicture, FilterOfTheLargestPartsPictureTakesEveryPartOnce)
{
    CGraphic g;
    g.Load(ManyGroups(kMost, kMost));
    FilterGraphicParts(&g, FILTER_NEGATIVE);
    // Filtered twice, a part would show its own pixels again.
    int wrong = 0;
    const int entries = kMost + kMost - 1;
    // Entry 0, the base, has its groups cut out; the parts and the restore buffers are whole.
    for (int i = 1; i < entries; ++i) {
        const BYTE* pixels = g.partBuffers[i];
        if (!pixels || pixels[0] != 255 - 10 || pixels[1] != 255 - 20 || pixels[2] != 255 - 30)
            ++wrong;
    }
    EXPECT_EQ(g.partBuffers[entries], GRAPHIC_LIST_END(BYTE*));
    EXPECT_EQ(wrong, 0);
}

TEST(LargePicture, EverySequenceOfTheLargestFramesPictureIsKept)
{
    CGraphic g;
    g.Load(ManySequences(kMost));
    ASSERT_EQ(g.kind, PIC_ANIM_FRAMES);
    ASSERT_EQ(g.sequenceCount, kMost);
    for (int s : {0, 1, 2, 3, 32768, kMost - 2, kMost - 1}) {
        SCOPED_TRACE(s);
        EXPECT_EQ(GetGraphicSequenceLength(&g, s), s % 3 + 1);
        EXPECT_EQ(GetGraphicSequenceType(&g, s), s & 0xFF);
        EXPECT_EQ(GetGraphicSequenceFrame(&g, s, static_cast<WORD>(s % 3)), 0);
    }
    // The whole table in one walk: every record where the one before it ends.
    size_t pos = 0;
    AnimRecord record;
    int count = 0;
    while (NextAnimRecord(g.animTable, SIZE_MAX, &pos, &record) && count < kMost) {
        if (record.count != count % 3 + 1 || record.type != (count & 0xFF))
            break;
        ++count;
    }
    EXPECT_EQ(count, kMost);

    // Only the last record lists a frame the file lacks: the picture is refused.
    const std::string bad = ManySequences(kMost, true);
    Graphic refused = {};
    EXPECT_FALSE(DecodeGraphic(&refused, B(bad), bad.size(), 0));
    FreeGraphic(&refused);
}

TEST(AnimTable, NextRecordStopsAtACutRecord)
{
    const std::string table = Sequence(1, {4, 5}) + Sequence(2, {6}) + Bytes({0, 3, 2, 0, 7, 0});
    const BYTE* t = B(table);
    size_t pos = 0;
    AnimRecord r;
    ASSERT_TRUE(NextAnimRecord(t, table.size(), &pos, &r));
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(AnimRecordFrame(r.frames - 4, 1), 5);
    EXPECT_EQ(pos, 8u);
    ASSERT_TRUE(NextAnimRecord(t, table.size(), &pos, &r));
    EXPECT_EQ(r.type, 2);
    EXPECT_EQ(pos, 14u);
    // The third record claims two frames and holds one: nothing is taken, pos stays.
    EXPECT_FALSE(NextAnimRecord(t, table.size(), &pos, &r));
    EXPECT_EQ(pos, 14u);
    EXPECT_FALSE(NextAnimRecord(nullptr, table.size(), &pos, &r));
    // The same answers as the record-by-number lookup.
    EXPECT_TRUE(FindAnimRecord(t, table.size(), 1, &r));
    EXPECT_EQ(r.type, 2);
    EXPECT_FALSE(FindAnimRecord(t, table.size(), 2, &r));
    EXPECT_TRUE(CheckAnimTable(t, table.size(), 3, 8));
    EXPECT_FALSE(CheckAnimTable(t, table.size(), 3, 6));
}

} // namespace
