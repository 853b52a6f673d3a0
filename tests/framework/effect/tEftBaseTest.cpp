/*
 * Checks single effect elements: how they pass through their phases, how their texture layers
 * animate and how they are placed in the world. The life cycle tests spawn through the manager and
 * run whole frames, while the texture tests drive an animation object directly, one update at a
 * time. The placement tests build a group and an element by hand and call the matrix function,
 * passing the same matrix and placed flag again where the result should build on the last one.
 */
#include "effect/tEftBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/cEftTexAnim.h"
#include "math/cAttachment.h"

namespace {

using yoha::test::EffectFixture;
using yoha::test::EftElementDesc;
using yoha::test::makeEffect;

using EffectElements = EffectFixture;

const Vx::cAttachmentRot kHere(Vx::Vec3(1.0f, 2.0f, 3.0f), Vx::Vec3());

// What happens to an element of one timing, with one intervention at a given frame.
struct LifeCase {
    const char* name;
    EftElementDesc desc;
    // The action is done just before the frame with this index, so its effect first shows in the
    // entry of the same index.
    int actionFrame;  // -1: none
    enum Action { NONE, FADE_OUT, FREEZE } action;
    // Phase and phase rate after each frame.
    std::vector<int> phases;
    // May be shorter than phases; only as many rates as are listed here get compared.
    std::vector<float> rates;
};

// The early fade-out row shows the main rule. With a fade-in of 4 the rates are 0.25 and 0.5, then
// the fade is asked for and gives 0.75, 0.5, 0.25 and the end. It starts from full strength, not
// from the 0.5 reached so far, and takes its whole length whatever life was left.
TEST_F(EffectElements, LifeCycleTable) {
    const LifeCase cases[] = {
        // The fade's factor falls from 1 by one frame's share each frame.
        {"endless stays live and fades from full strength", {.fadeIn = 1, .life = -1, .fadeOut = 2}, 4,
         LifeCase::FADE_OUT, {2, 2, 2, 2, 3, 4}, {1.0f, 1.0f, 1.0f, 1.0f, 0.5f}},
        {"no fade-in is live at once", {.fadeIn = 0, .life = 2, .fadeOut = 2}, -1, LifeCase::NONE, {2, 3, 3, 4},
         {1.0f, 1.0f, 0.5f}},
        {"no fade-out dies at once", {.fadeIn = 0, .life = 2, .fadeOut = 0}, -1, LifeCase::NONE, {2, 4}, {1.0f}},
        {"early fade-out of a finite element lasts the fade length", {.fadeIn = 4, .life = 10, .fadeOut = 4}, 2,
         LifeCase::FADE_OUT, {1, 1, 3, 3, 3, 4}, {0.25f, 0.5f, 0.75f, 0.5f, 0.25f}},
        {"a waiting element faded out dies unseen", {.delay = 5, .fadeIn = 1, .life = 1, .fadeOut = 1}, 1,
         LifeCase::FADE_OUT, {0, 4}, {}},
        {"time scale 0 freezes", {.fadeIn = 4, .life = 4, .fadeOut = 4}, 1, LifeCase::FREEZE, {1, 1, 1, 1},
         {0.25f, 0.25f, 0.25f, 0.25f}},
    };
    for (const LifeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto effect = makeEffect({c.desc});
        Vx::cEftGroup* group = mEffect->spawn(effect.get(), kHere);
        ASSERT_NE(group, nullptr);
        const Vx::tEftBase* element = group->getElements()[0];
        std::vector<int> phases;
        std::vector<float> rates;
        for (size_t i = 0; i < c.phases.size(); ++i) {
            if (static_cast<int>(i) == c.actionFrame) {
                if (c.action == LifeCase::FADE_OUT) group->fadeOut();
                if (c.action == LifeCase::FREEZE) group->mTimeScale = 0.0f;
            }
            frame();
            phases.push_back(element->getPhase());
            // Stops at the expected length, so the size check below fails only when the element
            // ended too soon.
            if (rates.size() < c.rates.size()) rates.push_back(element->getPhaseRate());
            // An ended element is soon deleted by the scheduler, so its pointer is not followed
            // any further. Ending too early leaves phases too short and fails the comparison.
            if (element->getPhase() == Vx::tEftBase::PHASE_END) break;
        }
        EXPECT_EQ(phases, c.phases);
        ASSERT_EQ(rates.size(), c.rates.size());
        for (size_t i = 0; i < rates.size(); ++i) EXPECT_NEAR(rates[i], c.rates[i], 1e-5f) << "frame " << i;
        if (c.action == LifeCase::FADE_OUT && c.desc.delay > 0) {
            EXPECT_EQ(element->getUpdateCount(), 0);
        }
        if (c.action == LifeCase::FREEZE) {
            // The cast is needed because isHidden is not a const method.
            EXPECT_TRUE(const_cast<Vx::tEftBase*>(element)->isHidden());
        }
        // Ends the element and gives the scheduler time to delete it before this row's effect goes
        // out of scope and the next row starts.
        group->kill();
        frames(3);
    }
}

TEST_F(EffectElements, ADelayOfThirtyDrawsNothingForThirtyFrames) {
    const auto effect = makeEffect({{.delay = 30, .life = -1}});
    Vx::cEftGroup* group = mEffect->spawn(effect.get(), kHere);
    const Vx::tEftBase* element = group->getElements()[0];
    // The countdown reaches 0 in the 30th frame, which already runs.
    frames(29);
    EXPECT_EQ(element->getUpdateCount(), 0);
    frame();
    EXPECT_EQ(element->getUpdateCount(), 1);
}

// Both requests take effect in the same frame as the callback that makes them. Ending moves the
// element to its last phase, while hiding leaves the phase alone.
TEST_F(EffectElements, RequestBitsFromTheElementCallback) {
    const auto effect = makeEffect({{.life = -1}, {.life = -1}});
    Vx::cEftGroup* group = mEffect->spawn(effect.get(), kHere);
    const std::vector<Vx::tEftBase*> elements = group->getElements();
    group->onElementUpdate = [&](Vx::tEftBase* element) {
        if (element == elements[0]) element->setRequest(Vx::tEftBase::REQUEST_END);
        if (element == elements[1]) element->setRequest(Vx::tEftBase::REQUEST_HIDE);
    };
    frame();
    EXPECT_EQ(elements[0]->getPhase(), Vx::tEftBase::PHASE_END);
    EXPECT_NE(elements[1]->getPhase(), Vx::tEftBase::PHASE_END);
    EXPECT_FALSE(elements[1]->isVisible());
}

// ---- texture layers

Vx::EFT_TEXTURE_T layer(uint8_t type, uint8_t u, uint8_t v, uint8_t interval = 1, uint32_t id = 100) {
    Vx::EFT_TEXTURE_T t;
    // Comes first, as it would overwrite the fields set below.
    t.setDefaults(1.0f);
    // The default of 100 is an ordinary texture. Ids 1, 2 and 3 are used by the tests for screen
    // textures, which neither animate nor scroll.
    t.mHash = id;
    t.mAnmType = type;
    t.mAnmUFrame = u;
    t.mAnmVFrame = v;
    t.mAnmInterval = interval;
    t.mSize[0] = 0.5f;
    t.mSize[1] = 0.5f;
    return t;
}

// Returns one more value than the count, because the frame before the first update is included.
std::vector<int> runFrames(Vx::cEftTexAnim& anim, int count) {
    std::vector<int> frames{anim.mFrame};
    for (int i = 0; i < count; ++i) {
        anim.update(1.0f);
        frames.push_back(anim.mFrame);
    }
    return frames;
}

// A 2 x 2 grid has the cells 0 to 3. After 3, type 2 goes back to 0 and type 1 stays. An interval
// of 2 shows each cell for two updates, and an interval of 0 never leaves the first.
TEST_F(EffectElements, TextureCellsLoopHoldAndStayStillOnScreenTextures) {
    struct Case {
        const char* name;
        Vx::EFT_TEXTURE_T layer;
        std::vector<int> frames;
    } cases[] = {
        {"type 2 loops", layer(2, 2, 2), {0, 1, 2, 3, 0, 1}},
        {"type 1 holds at the last", layer(1, 2, 2), {0, 1, 2, 3, 3, 3}},
        {"interval 2 steps every other frame", layer(2, 2, 2, 2), {0, 0, 1, 1, 2, 2}},
        {"interval 0 stops", layer(2, 2, 2, 0), {0, 0, 0, 0, 0, 0}},
        {"zero frames count as one", layer(2, 0, 0), {0, 0, 0, 0, 0, 0}},
        {"id 1 does not animate", layer(2, 2, 2, 1, 1), {0, 0, 0, 0, 0, 0}},
        {"id 3 does not animate", layer(2, 2, 2, 1, 3), {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vx::cEftTexAnim anim;
        anim.reset(&c.layer, 0);
        EXPECT_EQ(runFrames(anim, 5), c.frames);
    }
    // The UV offset of frame 3 on a 2 x 2 grid of half-size cells.
    Vx::EFT_TEXTURE_T t = layer(2, 2, 2);
    Vx::cEftTexAnim anim;
    anim.reset(&t, 0);
    runFrames(anim, 3);
    // Frame 3 lies in column 3 % 2 = 1 and row 3 / 2 = 1, and each is multiplied by the cell size
    // of 0.5.
    EXPECT_FLOAT_EQ(anim.mUv[0], 0.5f);
    EXPECT_FLOAT_EQ(anim.mUv[1], 0.5f);
}

// One animation object is used for all parts. Each reset must therefore clear what the layer
// before it left behind, such as the scroll offset.
TEST_F(EffectElements, TextureScrollIntervalFromLifeRandomStartAndMaskOffset) {
    // Scrolling by the speed; a screen texture does not scroll.
    Vx::EFT_TEXTURE_T scroll = layer(0, 4, 4);
    scroll.mSpeed[0] = 0.25f;
    Vx::cEftTexAnim anim;
    anim.reset(&scroll, 0);
    runFrames(anim, 2);
    // Two updates at a speed of 0.25.
    EXPECT_FLOAT_EQ(anim.mUv[0], 0.5f);
    scroll.mHash = 2;
    anim.reset(&scroll, 0);
    runFrames(anim, 2);
    EXPECT_FLOAT_EQ(anim.mUv[0], 0.0f);

    // The interval from a duration of 40 over 4 cells is 10; a short duration gives 1.
    Vx::EFT_TEXTURE_T life = layer(2, 2, 2, 7);
    // The flag makes reset ignore the interval of 7 given above and divide the duration by the
    // number of cells.
    life.mbAnmIntervalLife = 1;
    anim.reset(&life, 40);
    EXPECT_EQ(anim.mInterval, 10);
    anim.reset(&life, 2);
    // 2 over 4 cells would round down to 0, which stops the animation, so the result is raised to
    // 1.
    EXPECT_EQ(anim.mInterval, 1);

    // A start offset of 1 or more: a random cell, or a random scroll start in [0, 1].
    Vx::EFT_TEXTURE_T random = layer(2, 4, 4);
    random.mPos[0] = 1.0f;
    bool sawOther = false;
    for (int i = 0; i < 50; ++i) {
        anim.reset(&random, 0);
        EXPECT_LT(anim.mFrame, 16);
        // One start other than 0 in fifty is enough; with sixteen cells, fifty zeros in a row
        // would practically never come from a random choice.
        sawOther = sawOther || anim.mPrevFrame != 0;
    }
    EXPECT_TRUE(sawOther);
    // Without cell animation the same start offset makes the scroll position random instead of the
    // cell.
    random.mAnmType = 0;
    anim.reset(&random, 0);
    EXPECT_GE(anim.mUv[0], 0.0f);
    EXPECT_LE(anim.mUv[0], 1.0f);

    // Random flips take both values.
    Vx::EFT_TEXTURE_T flip = layer(0, 1, 1);
    flip.mbRandomFlipU = 1;
    int flipped = 0;
    for (int i = 0; i < 100; ++i) {
        anim.reset(&flip, 0);
        if (anim.mFlip & Vx::cEftTexAnim::FLIP_U) ++flipped;
        // Only the U flip was asked for, so the V bit must stay clear in every run.
        EXPECT_EQ(anim.mFlip & Vx::cEftTexAnim::FLIP_V, 0);
    }
    // The limits are wide on purpose for a hundred even chances: the count varies from run to run,
    // but should never get near them by luck.
    EXPECT_GT(flipped, 10);
    EXPECT_LT(flipped, 90);

    // The mask offset eases from 127/127 to -127/127 over the duration, linearly for kind 0.
    Vx::EFT_TEXTURE_T mask = layer(0, 1, 1);
    mask.mMaskOffset[0] = 127;
    // The field is an unsigned byte, so -127 is stored as 129 and has to be read back as signed.
    mask.mMaskOffset[1] = static_cast<uint8_t>(-127);
    mask.mMaskOffset[2] = 0;
    anim.reset(&mask, 10);
    EXPECT_FLOAT_EQ(anim.mMaskOffset.mCurrent, 1.0f);
    for (int i = 0; i < 6; ++i) anim.update(1.0f);
    // Halfway between 1 and -1 is reached after six updates for a duration of 10, not five, so one
    // of them does not move the value. Twelve updates go past the end, where it holds at -1.
    EXPECT_NEAR(anim.mMaskOffset.mCurrent, 0.0f, 1e-5f);
    for (int i = 0; i < 6; ++i) anim.update(1.0f);
    EXPECT_FLOAT_EQ(anim.mMaskOffset.mCurrent, -1.0f);
}

// ---- placement

// An element made straight into a group, with its placement reachable.
class tPlaced : public Vx::tEftBase {
public:
    using tEftBase::tEftBase;
    using tEftBase::depthStencilEntry;
};

// Compares each axis with a small tolerance, because turns by 90 degrees leave rounding errors in
// the matrix.
bool near(const Vx::Vec3& a, const Vx::Vec3& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

// Drops w, so a matrix row can be compared as a direction.
Vx::Vec3 row(const Vx::Vec4& r) {
    return {r.x, r.y, r.z};
}

// Every row uses an offset of 10 along X. Bound, the owner's turn carries it to (100, 0, -10);
// with world axes or no owner it ends at (110, 0, 0). The X axis is checked separately, since some
// flags drop the owner's turn from the rotation but keep it for the offset.
TEST_F(EffectElements, PlacementByFlagsBoundAndUnbound) {
    // The owner stands at (100, 0, 0) turned 90 degrees about Y: its X axis points along -Z.
    Vx::Matrix owner = Vx::Matrix::fromEulerDegrees(Vx::Vec3(0.0f, 90.0f, 0.0f));
    owner.r3 = Vx::Vec4(100.0f, 0.0f, 0.0f, 1.0f);
    const Vx::Vec3 ownerX = row(owner.r0);
    struct Case {
        const char* name;
        uint32_t flags;
        bool bound;
        Vx::Vec3 position;
        Vx::Vec3 axisX;  // where the element's X axis points
    } cases[] = {
        {"bound: turned with the owner", 0, true, Vx::Vec3(100.0f, 0.0f, 0.0f) + ownerX * 10.0f, ownerX},
        {"bound, bit 2: only its own rotation", Vx::EFT_F_OWN_ROTATION, true,
         Vx::Vec3(100.0f, 0.0f, 0.0f) + ownerX * 10.0f, Vx::Vec3(1.0f, 0.0f, 0.0f)},
        {"bound, bit 3: position without the owner's turn", Vx::EFT_F_POSITION_ONLY, true,
         Vx::Vec3(100.0f, 0.0f, 0.0f) + ownerX * 10.0f, Vx::Vec3(1.0f, 0.0f, 0.0f)},
        {"bound, bit 6: offset in world axes", Vx::EFT_F_WORLD_OFFSET, true, Vx::Vec3(110.0f, 0.0f, 0.0f), ownerX},
        {"unbound", 0, false, Vx::Vec3(110.0f, 0.0f, 0.0f), Vx::Vec3(1.0f, 0.0f, 0.0f)},
        {"unbound, bit 0x41 from a file", 0x41, false, Vx::Vec3(110.0f, 0.0f, 0.0f), Vx::Vec3(1.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vx::EftParamPtr param = Vx::createEftParam(Vx::EFT_KIND_RING);
        param->mEftF = c.flags;
        param->mPos[0] = 10.0f;
        // The unbound form has the owner's position but no rotation, so any difference in the
        // result comes from the binding or the flags.
        const Vx::cAttachmentRot attachment =
            c.bound ? Vx::cAttachmentRot(&owner, Vx::Vec3(), Vx::Vec3())
                    : Vx::cAttachmentRot(Vx::Vec3(100.0f, 0.0f, 0.0f), Vx::Vec3());
        Vx::EFT_GROUP_T header;
        header.setDefaults();
        Vx::cEftGroup group(1, header, attachment);
        tPlaced element(param.get(), &group);
        Vx::Matrix m;
        // Goes in as 0 to ask for a first placement and comes back as 1. Later calls with the same
        // variable tell the function that the matrix already holds a place.
        uint8_t placed = 0;
        Vx::tEftBase::computeMatrix(&element, m, group.mAttachment, placed);
        EXPECT_EQ(placed, 1);
        EXPECT_TRUE(near(m.getTranslation(), c.position)) << m.r3.x << "," << m.r3.y << "," << m.r3.z;
        EXPECT_TRUE(near(row(m.r0), c.axisX)) << m.r0.x << "," << m.r0.y << "," << m.r0.z;
        group.removeElement(&element);
    }

    // Random orientation: a unit frame, kept while the element stays placed (unbound).
    Vx::EftParamPtr param = Vx::createEftParam(Vx::EFT_KIND_RING);
    param->mEftF = Vx::EFT_F_RANDOM_ROTATION;
    Vx::EFT_GROUP_T header;
    header.setDefaults();
    Vx::cEftGroup group(1, header, Vx::cAttachmentRot(Vx::Vec3(), Vx::Vec3()));
    tPlaced element(param.get(), &group);
    Vx::Matrix first;
    uint8_t placed = 0;
    Vx::tEftBase::computeMatrix(&element, first, group.mAttachment, placed);
    // A squared length of 1 shows that the random turn brings no scaling with it.
    EXPECT_NEAR(Vx::Vec3::lengthSq(row(first.r0)), 1.0f, 1e-4f);
    // Starts from the first result, since a placed, unbound element keeps the matrix it is given.
    // A second random draw would make the two differ.
    Vx::Matrix again = first;
    Vx::tEftBase::computeMatrix(&element, again, group.mAttachment, placed);
    EXPECT_TRUE(again == first);
    group.removeElement(&element);
}

TEST_F(EffectElements, APositionHookShiftsOnlyUnboundPlacementsAddingUp) {
    // Gives the same step of 1 in y on every call, so the final height counts how many times it
    // was applied.
    mEffect->addParticleForce = [](Vx::Vec3& out, const Vx::tEftBase*, float) { out = Vx::Vec3(0.0f, 1.0f, 0.0f); };
    Vx::Matrix owner;
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "bound" : "unbound");
        Vx::EftParamPtr param = Vx::createEftParam(Vx::EFT_KIND_RING);
        Vx::EFT_GROUP_T header;
        header.setDefaults();
        Vx::cEftGroup group(1, header,
                            bound ? Vx::cAttachmentRot(&owner, Vx::Vec3(), Vx::Vec3())
                                  : Vx::cAttachmentRot(Vx::Vec3(), Vx::Vec3()));
        tPlaced element(param.get(), &group);
        Vx::Matrix m;
        uint8_t placed = 0;
        // The matrix and the flag are carried from call to call, which is what lets the steps add
        // up to 3 when unbound. The bound element stays at its owner's height of 0.
        for (int i = 0; i < 3; ++i) Vx::tEftBase::computeMatrix(&element, m, group.mAttachment, placed);
        EXPECT_FLOAT_EQ(m.r3.y, bound ? 0.0f : 3.0f);
        group.removeElement(&element);
    }
    mEffect->addParticleForce = nullptr;
}

// The entry can be read as two bits: 1 for the depth test and 2 for blend 2. Depth test with blend
// 2 gives 3, and the no-depth-write flag takes the 2 away again and leaves 1.
TEST_F(EffectElements, DepthStencilEntriesAndCameraMasks) {
    struct Case {
        uint32_t flags;
        uint8_t blend;
        int entry;
    } cases[] = {
        {0, 3, 0},
        {Vx::EFT_F_DEPTH_TEST, 3, 1},
        {0, 2, 2},
        {Vx::EFT_F_DEPTH_TEST, 2, 3},
        {Vx::EFT_F_DEPTH_TEST | Vx::EFT_F_NO_DEPTH_WRITE, 2, 1},
    };
    for (const Case& c : cases) {
        Vx::EftParamPtr param = Vx::createEftParam(Vx::EFT_KIND_RING);
        param->mEftF = c.flags;
        param->mBlend = c.blend;
        // Needs only the parameters, so no group or element is built. The blend is cast to int
        // because a uint8_t would be printed as a character.
        EXPECT_EQ(tPlaced::depthStencilEntry(*param), c.entry) << c.flags << " " << int(c.blend);
    }
}

}  // namespace
