/*
 * Checks that adding draw entries to a renderer as one batch leaves the same draw lists as adding
 * them singly. The first test fills two renderers, one each way, and compares snapshots of their
 * lists layer by layer, both outside jobs and in the draw phase. The second fills one list to
 * capacity and checks that a refusal there does not stop the rest of the batch.
 */
#include "graphics/DrawBatch.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "graphics/sRenderer.h"
#include "system/JobScope.h"
#include "system/sLogger.h"

namespace {

void drawA(void*) {}
void drawB(void*) {}

using Entry = std::tuple<uint32_t, uint32_t, Vx::cDrawList::Callback, void*>;

// Copies a layer's entries in list order, so comparing two results checks order as well as
// content.
std::vector<Entry> entries(Vx::sRenderer& renderer, uint8_t layer) {
    std::vector<Entry> out;
    const Vx::cDrawList& list = renderer.getDrawList(layer);
    for (uint16_t i = 0; i < list.getCount(); ++i) {
        const Vx::cDrawList::ENTRY_T& e = list.getEntry(i);
        out.emplace_back(e.mKey, e.mCameraMask, e.mpCallback, e.mpObject);
    }
    return out;
}

// A batch lands in the lists exactly as the same entries added one by one: keys, masks,
// callbacks and objects, a layer out of range refused with addDraw's warning while the rest go
// in, outside jobs and (after the merge) from the draw phase.
TEST(DrawBatch, AddsAsAddDrawDoesOneByOne) {
    Vx::sLogger logger("T");
    static char a[] = "a";
    static char b[] = "b";
    // The refused layer 12 entry comes before the layer 9 one, so a batch that stopped at the
    // first refusal would fail the comparison.
    const std::vector<Vx::DRAW_ENTRY_T> batch = {
        {2, 7, 0x1u, &drawA, a},  {3, 7, 0x6u, &drawB, a}, {2, 1, 0x1u, &drawB, b},
        {12, 7, 0x1u, &drawA, a}, {9, 7, 0x1u, &drawA, b},
    };
    for (const uint32_t position : {Vx::JobScope::kNone, Vx::JobScope::kDrawPhase}) {
        SCOPED_TRACE(position == Vx::JobScope::kNone ? "outside jobs" : "draw phase");
        Vx::sRenderer single;
        single.getDrawList(2).add(0, 1, &drawA, b);  // an entry already there shifts the keys
        for (const Vx::DRAW_ENTRY_T& e : batch)
            single.addDraw(e.mLayer, e.mPriority, e.mCameraMask, e.mpCallback, e.mpObject);

        Vx::sRenderer batched;
        batched.getDrawList(2).add(0, 1, &drawA, b);
        // Read after the single adds, whose own layer 12 refusal would otherwise be counted.
        const uint32_t before = logger.getLineNumber();
        const uint32_t was = Vx::JobScope::exchange(position);
        EXPECT_FALSE(Vx::addDraws(batched, batch)) << "layer 12 refused";
        Vx::JobScope::exchange(was);
        EXPECT_EQ(logger.getLineNumber(), before + 1);
        if (position != Vx::JobScope::kNone) {
            EXPECT_EQ(batched.getDrawList(3).getCount(), 0) << "held until the merge";
            batched.mergeHeldDraws();
        }
        for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer)
            EXPECT_EQ(entries(batched, layer), entries(single, layer)) << "layer " << int(layer);
        // One entry added beforehand plus two from the batch; equal but empty lists would pass the
        // loop above.
        EXPECT_EQ(batched.getDrawList(2).getCount(), 3);
        // Must follow the comparison, as it adds another entry to layer 3.
        EXPECT_TRUE(Vx::addDraws(batched, std::vector<Vx::DRAW_ENTRY_T>{batch[1]}));
        EXPECT_TRUE(Vx::addDraws(batched, {}));
    }
}

TEST(DrawBatch, AFullListRefusesTheEntryAndTakesTheOthers) {
    Vx::sLogger logger("T");
    Vx::sRenderer renderer;
    static char a[] = "a";
    for (int i = 0; i < Vx::cDrawList::kCapacity; ++i) renderer.getDrawList(2).add(0, 1, &drawA, a);
    const std::vector<Vx::DRAW_ENTRY_T> batch = {{2, 7, 1u, &drawB, a}, {3, 7, 1u, &drawB, a}};
    // False means at least one entry was refused, not that none went in.
    EXPECT_FALSE(Vx::addDraws(renderer, batch));
    EXPECT_EQ(renderer.getDrawList(2).getCount(), Vx::cDrawList::kCapacity);
    EXPECT_EQ(renderer.getDrawList(3).getCount(), 1);
}

}  // namespace
