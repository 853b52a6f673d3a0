/*
 * Drives the game's effect manager through its filters, its frame step and its hooks without a
 * GPU. The fixture builds the framework's managers first and the game's manager last, and each
 * test then calls createFilters or setup only when it needs filters or render targets. Most checks
 * set public state, run updateFrame once or more and read back the filter, the draw list or the
 * easing that the step wrote. The hook tests instead go through the callbacks that the manager's
 * construction leaves in the framework.
 */
#include "particle/sEffect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/RenderTarget.h"
#include "effect/cEftGroup.h"
#include "flow/iGame.h"
#include "framework/effect/EffectTestSupport.h"
#include "graphics/cColorCinesco.h"
#include "graphics/cDepthOfField.h"
#include "graphics/cFxaa.h"
#include "graphics/cToneMap.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "model/cModelOptionEffect.h"
#include "system/sPause.h"

namespace {

using yoha::test::makeEffect;

// SetUp registers the ring effect under this key. The model option test also registers kEffectHash
// + 1 and relies on 0x999 staying unregistered, so a new value must not collide with either.
constexpr uint32_t kEffectHash = 0x4711u;

// Both effect managers (no GPU objects), a renderer and a camera: what the game's effect
// manager needs for its filters, its frame step and its hooks.
class GameEffectFrameTest : public yoha::test::EffectFixture {
protected:
    // The base fixture comes first because it provides mEffect, into which the game's manager
    // installs its visibility hook on construction. That is also why mGame is built after the
    // graphics, camera, renderer and pause objects. The game process is left null, and tests that
    // need one create it themselves.
    void SetUp() override {
        EffectFixture::SetUp();
        mGraphics = std::make_unique<Vx::sGraphics>(64, 64);
        mCameras = std::make_unique<Vx::sCamera>(64, 64);
        mRenderer = std::make_unique<Vx::sRenderer>();
        mPause = std::make_unique<Vx::sPause>();
        mGame = std::make_unique<::sEffect>();
        mGame->addResource(kEffectHash, makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}}));
    }
    // Releases in the reverse order of SetUp. The game's manager has to go while mEffect still
    // exists, since its destruction clears the hook held there. Without these resets the members
    // would outlive the base TearDown.
    void TearDown() override {
        mGameProcess.reset();
        mGame.reset();
        mPause.reset();
        mRenderer.reset();
        mCameras.reset();
        mGraphics.reset();
        EffectFixture::TearDown();
    }
    // Gives null when the slot is empty or holds another filter type, so tests assert on it once
    // after createFilters before they dereference it.
    Vx::cDepthOfField* dof() const {
        return dynamic_cast<Vx::cDepthOfField*>(mGame->findSlotFilter(::sEffect::kDofSlot));
    }
    // The depth-of-field easings placed at near and far at once.
    void placeDof(float nearValue, float farValue) {
        // Only near and far get new targets. Fade and gauss keep their defaults of 0.1 and 0.2,
        // which the frame step test expects to find in the filter.
        mGame->mDof.mTargets[cDofUtility::NEAR] = nearValue;
        mGame->mDof.mTargets[cDofUtility::FAR] = farValue;
        // A duration of zero moves the current value straight to the target, so no update is
        // needed. The call also puts mNearLimit back to 1.0, so a test that wants a limit must set
        // it afterwards.
        mGame->mDof.startEasing(0.0f);
    }

    std::unique_ptr<Vx::sGraphics> mGraphics;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::sRenderer> mRenderer;
    std::unique_ptr<Vx::sPause> mPause;
    std::unique_ptr<::sEffect> mGame;
    std::unique_ptr<iGame> mGameProcess;
};

// Walks the slots against two parallel tables, names and enabled states, then looks at the
// starting parameters of three filters by their concrete type.
TEST_F(GameEffectFrameTest, FilterSlotsAreMadeInOrderWithTheirStartingValues) {
    mGame->createFilters();
    const char* expected[::sEffect::kFilterSlots] = {"GodRay",       "",
                                                     "ToneMap",      "",
                                                     "ColorCinesco", "ColorGradient",
                                                     "ColorUniform", "Fxaa",
                                                     "DepthOfField", "RasterScroll",
                                                     "SrgbToLinear", "ScreenColorDiff"};
    const bool enabled[::sEffect::kFilterSlots] = {false, false, true,  false, false, false,
                                                   false, true,  false, false, false, false};
    // Starting from 0 makes the first filter's id positive as well, which keeps it distinct from
    // the 0 that an empty slot reports.
    int32_t lastId = 0;
    for (uint32_t slot = 0; slot < ::sEffect::kFilterSlots; ++slot) {
        Vx::iFilter* filter = mGame->findSlotFilter(slot);
        // An unnamed entry stands for a slot without a filter. The loop leaves here because the
        // checks below dereference the pointer.
        if (expected[slot][0] == '\0') {
            EXPECT_EQ(mGame->getFilterId(slot), 0) << slot;
            EXPECT_EQ(filter, nullptr) << slot;
            continue;
        }
        ASSERT_NE(filter, nullptr) << slot;
        EXPECT_STREQ(filter->getTypeName(), expected[slot]) << slot;
        EXPECT_GT(filter->getId(), lastId) << "made in slot order";
        lastId = filter->getId();
        // Slots 0 and 8 are left out of this comparison, so their entries in the enabled table
        // carry no expectation.
        if (slot != 0 && slot != 8) {
            EXPECT_EQ(filter->isEnabled(), enabled[slot]) << slot;
        }
        EXPECT_EQ(mRenderer->findFilterByName(expected[slot]), filter) << "registered";
    }

    auto* tone = dynamic_cast<Vx::cToneMap*>(mGame->findSlotFilter(2));
    ASSERT_NE(tone, nullptr);
    // The members must stay in the same order as the values in start, because the loop pairs them
    // by index: exposure with 0.0, shoulder strength with 0.25, and so on up to linear white with
    // 1.5.
    const float curve[] = {tone->mExposure,       tone->mShoulderStrength, tone->mLinearStrength,
                           tone->mLinearAngle,    tone->mToeStrength,      tone->mToeNumerator,
                           tone->mToeDenominator, tone->mLinearWhite};
    const float start[] = {0.0f, 0.25f, 0.5f, 0.1f, 0.2f, 0.02f, 0.3f, 1.5f};
    for (size_t i = 0; i < std::size(start); ++i) EXPECT_FLOAT_EQ(curve[i], start[i]) << i;
    EXPECT_EQ(tone->mToneType, 2);
    EXPECT_EQ(tone->mBlendMode, 0);
    EXPECT_EQ(tone->mbApplyModifiers, 1);
    auto* cinesco = dynamic_cast<Vx::cColorCinesco*>(mGame->findSlotFilter(4));
    ASSERT_NE(cinesco, nullptr);
    EXPECT_EQ(cinesco->getMeshType(), Vx::cColorCinesco::MESH_PLANE);
    auto* fxaa = dynamic_cast<Vx::cFxaa*>(mGame->findSlotFilter(7));
    ASSERT_NE(fxaa, nullptr);
    EXPECT_FLOAT_EQ(fxaa->EdgeThreshold, 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(fxaa->EdgeThresholdMin, 1.0f / 12.0f);
}

TEST_F(GameEffectFrameTest, SetUpSwitchesTheColourDifferenceOnAndSizesItsTargets) {
    mGame->setup();
    Vx::iFilter* difference = mGame->findSlotFilter(::sEffect::kScreenColorDiffSlot);
    ASSERT_NE(difference, nullptr);
    EXPECT_TRUE(difference->isEnabled());
    // This reference is kept across the change of render size, so the last check of the test reads
    // the same data object again.
    const auto& copy = *mGame->getSceneCopyTarget()->getRenderTargetData();
    EXPECT_EQ(copy.getWidth(), 1024);
    EXPECT_EQ(copy.getHeight(), 512);
    // The blur targets are a quarter of the render size on each side: the fixture's 64 by 64
    // screen gives 16 by 16.
    for (uint8_t slot = 0; slot < ::sEffect::kBlurSlots; ++slot) {
        EXPECT_EQ(mGame->getBlurSlot(slot).mMain->getRenderTargetData()->getWidth(), 16);
        EXPECT_EQ(mGame->getBlurSlot(slot).mWork->getRenderTargetData()->getHeight(), 16);
    }
    EXPECT_NE(mGame->getSharedBlur(), nullptr);
    // The shared blur has an id of its own, but the renderer must not find it under that id.
    EXPECT_EQ(mRenderer->findFilter(mGame->getSharedBlur()->getId()), nullptr) << "not registered";
    EXPECT_NE(mGame->getWaterMaterialBuffer(), nullptr);

    // A new render size: both targets of the asked slot follow at its next copy; the scene
    // copy keeps its own size.
    mGraphics->mScreen.mRenderWidth = 200;
    mGraphics->mScreen.mRenderHeight = 100;
    // Asking for the copy is what resizes the slot: 200 / 4 = 50 wide and 100 / 4 = 25 high. Slot
    // 0 keeps its 16 until it is asked for in turn.
    Zarnik::CRenderTarget* blurred = mGame->getBlurredSceneTexture(1);
    ASSERT_EQ(blurred, mGame->getBlurSlot(1).mMain.get());
    EXPECT_EQ(blurred->getRenderTargetData()->getWidth(), 50);
    EXPECT_EQ(blurred->getRenderTargetData()->getHeight(), 25);
    EXPECT_EQ(mGame->getBlurSlot(1).mWork->getRenderTargetData()->getWidth(), 50);
    EXPECT_EQ(mGame->getBlurSlot(0).mMain->getRenderTargetData()->getWidth(), 16) << "not asked yet";
    EXPECT_EQ(copy.getWidth(), 1024);
}

TEST_F(GameEffectFrameTest, TheBlurredCopyIsMadeOncePerSlotAndFrame) {
    mGame->setup();
    // A slot without a blurred copy gives null and adds nothing to the copy count, which would
    // otherwise be off by one in the first frame below.
    EXPECT_EQ(mGame->getBlurredSceneTexture(2), nullptr);
    for (int frame = 0; frame < 2; ++frame) {
        Zarnik::CRenderTarget* first = mGame->getBlurredSceneTexture(0);
        EXPECT_EQ(mGame->getBlurredSceneTexture(0), first);
        mGame->getBlurredSceneTexture(1);
        mGame->getBlurredSceneTexture(1);
        // The counter runs on across frames. Four requests per frame make two copies, so it reads
        // 2 after the first round and 4 after the second.
        EXPECT_EQ(mGame->getBlurredCopyCount(), 2u * (frame + 1)) << frame;
        // The frame step opens the slots for a new copy. Without it the second round would get the
        // existing copies and the count would stay at 2.
        mGame->updateFrame(1.0f);
    }
}

TEST_F(GameEffectFrameTest, ARequestedSceneCopyAddsOneLayerFiveEntryAndClearsTheFlag) {
    mGame->setup();
    Vx::cDrawList& layer = mRenderer->getDrawList(::sEffect::kSceneCopyLayer);
    // The layer may already hold entries, so the test works from this count. It is also the index
    // of the entry that the request appends.
    const uint16_t before = layer.getCount();
    mGame->mbSceneCopyRequest = 1;
    mGame->updateFrame(1.0f);
    ASSERT_EQ(layer.getCount(), before + 1);
    const Vx::cDrawList::ENTRY_T& entry = layer.getEntry(before);
    // Dividing by the list's capacity drops the low part of the key and leaves the part above it
    // for the comparison.
    EXPECT_EQ(entry.mKey / Vx::cDrawList::kCapacity, 0x102Fu);
    EXPECT_EQ(entry.mCameraMask, mCameras->getCameraMask());
    EXPECT_EQ(entry.mpObject, mGame.get());
    EXPECT_EQ(mGame->mbSceneCopyRequest, 0);
    // No request is set this time. The earlier entry is still in the list, so an unchanged count
    // shows that nothing was added.
    mGame->updateFrame(1.0f);
    EXPECT_EQ(layer.getCount(), before + 1) << "one entry per request";
}

TEST_F(GameEffectFrameTest, DofEasingStartsAtTargetsOrStopsThoseAlreadyThere) {
    cDofUtility utility;
    // The values follow the index order near, far, fade, gauss. Far starts at 1.0 and its target
    // below is 1.0 too, which makes it the one easing that has nothing to do.
    const float starts[cDofUtility::COUNT] = {0.0f, 1.0f, 0.1f, 0.2f};
    for (int i = 0; i < cDofUtility::COUNT; ++i) EXPECT_FLOAT_EQ(utility.mValues[i].mCurrent, starts[i]);
    const float targets[cDofUtility::COUNT] = {0.4f, 1.0f, 0.3f, 0.5f};
    for (int i = 0; i < cDofUtility::COUNT; ++i) utility.mTargets[i] = targets[i];
    utility.mNearLimit = 0.2f;
    utility.startEasing(30.0f);
    // Starting an easing discards the limit of 0.2 set just before. Callers therefore have to set
    // a near limit after startEasing, not before.
    EXPECT_EQ(utility.mNearLimit, 1.0f);
    EXPECT_FALSE(utility.mValues[cDofUtility::FAR].isActive()) << "already at its target";
    for (int i : {cDofUtility::NEAR, cDofUtility::FADE, cDofUtility::GAUSS}) {
        const Vx::cEasing<float>& e = utility.mValues[i];
        EXPECT_EQ(e.mMode, Vx::iEasing::Normal) << i;
        EXPECT_EQ(e.mKind, Vx::iEasing::Parabolic) << i;
        EXPECT_EQ(e.mParam, -1.0f) << i;
        EXPECT_EQ(e.mDuration, 30.0f) << i;
        EXPECT_EQ(e.mStart, starts[i]) << i;
        EXPECT_EQ(e.mEnd, targets[i]) << i;
    }
    // 32 steps of 1.0 run past the duration of 30, so this also checks that a finished easing
    // rests on its target and does not overshoot.
    for (int frame = 0; frame < 32; ++frame) utility.update(1.0f);
    for (int i = 0; i < cDofUtility::COUNT; ++i)
        EXPECT_FLOAT_EQ(utility.mValues[i].mCurrent, targets[i]) << i;

    utility.mTargets[cDofUtility::NEAR] = 0.9f;
    // With no duration the easing ends inside this call: current, start and end are all 0.9 and no
    // update follows.
    utility.startEasing(0.0f);
    const Vx::cEasing<float>& nearValue = utility.mValues[cDofUtility::NEAR];
    EXPECT_FALSE(nearValue.isActive());
    EXPECT_EQ(nearValue.mCurrent, 0.9f);
    EXPECT_EQ(nearValue.mStart, 0.9f);
    EXPECT_EQ(nearValue.mEnd, 0.9f);
}

// The filter is on when near is at least 0.00001 or far is below 0.99999. A near limit below
// 0.99999 caps near, so 0.5 with a limit of 0.3 gives 0.3 while 0.2 stays 0.2. The cap is skipped
// only when a game process exists and bit 0 of its second script word is set: 0x1 leaves 0.5,
// while 0x2 still gives 0.3.
TEST_F(GameEffectFrameTest, TheFrameStepWritesTheDepthOfFieldWithTheNearLimitRule) {
    mGame->createFilters();
    ASSERT_NE(dof(), nullptr);
    const struct {
        const char* what;
        float nearValue;
        float farValue;
        float nearLimit;
        bool game;
        uint32_t secondScriptWord;
        float expectedNear;
        bool enabled;
    } cases[] = {
        {"nothing to blur", 0.0f, 1.0f, 1.0f, false, 0, 0.0f, false},
        {"near at the threshold", 0.00001f, 1.0f, 1.0f, false, 0, 0.00001f, true},
        {"far just below", 0.0f, 0.99998f, 1.0f, false, 0, 0.0f, true},
        {"far at 0.99999 is off", 0.0f, 0.99999f, 1.0f, false, 0, 0.0f, false},
        {"no process: the limit applies", 0.5f, 1.0f, 0.3f, false, 0, 0.3f, true},
        {"the limit only lowers", 0.2f, 1.0f, 0.3f, false, 0, 0.2f, true},
        {"a limit of 0.99999 is none", 0.999995f, 1.0f, 0.99999f, false, 0, 0.999995f, true},
        {"process allows it", 0.5f, 1.0f, 0.3f, true, 0x2, 0.3f, true},
        {"script word forbids it", 0.5f, 1.0f, 0.3f, true, 0x1, 0.5f, true},
    };
    for (const auto& c : cases) {
        // The process is not handed to the manager. Its existence alone is what the frame step
        // reacts to, so cases without one must clear the pointer left by an earlier case.
        mGameProcess = c.game ? std::make_unique<iGame>() : nullptr;
        if (mGameProcess) mGameProcess->mScriptFlags[1] = c.secondScriptWord;
        placeDof(c.nearValue, c.farValue);
        // This has to follow placeDof, whose startEasing resets the limit to 1.0.
        mGame->mDof.mNearLimit = c.nearLimit;
        mGame->updateFrame(1.0f);
        EXPECT_FLOAT_EQ(dof()->mDepthNear, c.expectedNear) << c.what;
        EXPECT_FLOAT_EQ(dof()->mDepthFar, c.farValue) << c.what;
        EXPECT_FLOAT_EQ(dof()->mDepthFade, 0.1f) << c.what;
        EXPECT_FLOAT_EQ(dof()->mBlur.mDispersion, 0.2f) << c.what;
        EXPECT_EQ(dof()->isEnabled(), c.enabled) << c.what;
        // The frame step uses the limit up, so it holds for one frame and has to be set again for
        // the next.
        EXPECT_EQ(mGame->mDof.mNearLimit, 1.0f) << c.what;
    }
}

TEST_F(GameEffectFrameTest, TheFilterReadsTheEasedValuesOfTheSameFrameAndNothingMovesWhilePaused) {
    mGame->createFilters();
    placeDof(0.0f, 1.0f);
    // Far now eases from 1.0 down to 0.5 over 10 frames, so after two updates it must lie strictly
    // between the two.
    mGame->mDof.mTargets[cDofUtility::FAR] = 0.5f;
    mGame->mDof.startEasing(10.0f);
    mGame->updateFrame(1.0f);
    mGame->updateFrame(1.0f);
    const float eased = mGame->mDof.mValues[cDofUtility::FAR].mCurrent;
    EXPECT_LT(eased, 1.0f);
    EXPECT_GT(eased, 0.5f);
    // Exact equality is intended. The easing advances before the filter is written, and a filter
    // written first would still hold the previous frame's larger value.
    EXPECT_EQ(dof()->mDepthFar, eased);

    // Paused: neither the easing nor the filter moves, and the near limit stays lowered.
    mPause->setFlags(Vx::sPause::FLAG_PAUSED);
    // A running frame would put this back to 1.0, so finding 0.4 afterwards shows that the paused
    // call left the limit unused.
    mGame->mDof.mNearLimit = 0.4f;
    mGame->updateFrame(1.0f);
    EXPECT_EQ(mGame->mDof.mValues[cDofUtility::FAR].mCurrent, eased);
    EXPECT_EQ(dof()->mDepthFar, eased);
    EXPECT_EQ(mGame->mDof.mNearLimit, 0.4f);
    // A frame step runs one frame.
    mPause->setFlags(Vx::sPause::FLAG_PAUSED | Vx::sPause::FLAG_STEP);
    mGame->updateFrame(1.0f);
    EXPECT_LT(mGame->mDof.mValues[cDofUtility::FAR].mCurrent, eased);
    EXPECT_EQ(dof()->mDepthFar, mGame->mDof.mValues[cDofUtility::FAR].mCurrent);
    EXPECT_EQ(mGame->mDof.mNearLimit, 1.0f);
}

// The model option callback is global and the visibility hook sits in mEffect, so both outlive the
// game's manager. If its destruction left them in place, later calls would reach a destroyed
// object.
TEST_F(GameEffectFrameTest, ConstructionInstallsTheHooksAndDestructionTakesThemBack) {
    EXPECT_TRUE(static_cast<bool>(Vx::ModelOptionEffectCallback));
    EXPECT_TRUE(static_cast<bool>(mEffect->isElementVisible));
    EXPECT_EQ(mEffect->mTrailResetDistance, 2000.0f);
    mGame.reset();
    EXPECT_FALSE(static_cast<bool>(Vx::ModelOptionEffectCallback));
    EXPECT_FALSE(static_cast<bool>(mEffect->isElementVisible));
}

TEST_F(GameEffectFrameTest, TheModelOptionSpawnScalesTintsShiftsTheHueAndRecordsTheId) {
    Vx::cModelOptionEffect option;
    option.mPathHash = kEffectHash;
    option.mAttachment = Vx::cAttachmentRot(Vx::Vec3(10, 0, 0), Vx::Vec3());
    option.mScale = 2.0f;
    option.mIntensity = Vx::Vec3(0.5f, 2.0f, 3.0f);
    option.mHueOffset = 100;
    Vx::ModelOptionEffectCallback(option);
    ASSERT_EQ(option.mSpawnedIds.size(), 1u);
    // The option records ids as signed values while the lookup takes an unsigned one, hence the
    // cast.
    Vx::cEftGroup* group = mEffect->findGroup(static_cast<uint32_t>(option.mSpawnedIds[0]));
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->mHeader.mScale, 2.0f);
    EXPECT_FLOAT_EQ(group->mHeader.mIntensity[0], 0.5f);
    EXPECT_FLOAT_EQ(group->mHeader.mIntensity[1], 2.0f);
    EXPECT_FLOAT_EQ(group->mHeader.mIntensity[2], 3.0f);
    EXPECT_EQ(group->mHeader.mHueOfs, 100);
    EXPECT_FLOAT_EQ(group->mAttachment.getPosition().x, 10.0f);

    // From a file whose own hue offset is 100 the byte wraps: 100 + 100 = 200 -> -56.
    auto shifted = makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}});
    // The header is copied, changed and set back, so the file differs from the first one only in
    // its hue offset.
    Vx::EFT_GROUP_T header = *shifted->getHeader();
    header.mHueOfs = 100;
    shifted->setHeader(&header);
    mGame->addResource(kEffectHash + 1, std::move(shifted));
    option.mPathHash = kEffectHash + 1;
    Vx::ModelOptionEffectCallback(option);
    // The same option is used again, and the new id is appended behind the first instead of
    // replacing it.
    ASSERT_EQ(option.mSpawnedIds.size(), 2u);
    Vx::cEftGroup* second = mEffect->findGroup(static_cast<uint32_t>(option.mSpawnedIds[1]));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mHeader.mHueOfs, static_cast<int8_t>(-56));
    EXPECT_NE(option.mSpawnedIds[0], option.mSpawnedIds[1]);

    // An effect of no list entry spawns nothing and records nothing.
    option.mPathHash = 0x999u;
    Vx::ModelOptionEffectCallback(option);
    EXPECT_EQ(option.mSpawnedIds.size(), 2u);
}

// An element is hidden only when three things hold together: a game process exists, bit 0x40 of
// its first script word is set, and the element's view equals the current view. 0xBF has every bit
// of the byte except 0x40 and leaves the element visible, and view 2 against 3 does so as well.
TEST_F(GameEffectFrameTest, TheVisibilityHookAsATable) {
    Vx::cEftGroup* group = mEffect->spawn(mGame->findResource(kEffectHash), Vx::cAttachmentRot());
    ASSERT_NE(group, nullptr);
    Vx::tEftBase* element = group->getElements().at(0);
    const struct {
        bool process;
        uint32_t firstWord;
        uint8_t elementView;
        uint8_t currentView;
        bool visible;
    } cases[] = {
        {false, 0x40, 3, 3, true}, {true, 0x00, 3, 3, true},  {true, 0xBF, 3, 3, true},
        {true, 0x40, 3, 3, false}, {true, 0xFF, 0, 0, false}, {true, 0x40, 2, 3, true},
    };
    for (const auto& c : cases) {
        mGameProcess = c.process ? std::make_unique<iGame>() : nullptr;
        if (mGameProcess) mGameProcess->mScriptFlags[0] = c.firstWord;
        // The test writes the view straight into the one spawned element, so a single group serves
        // all the cases.
        element->mView = c.elementView;
        mEffect->setView(c.currentView);
        EXPECT_EQ(mEffect->isElementVisible(element), c.visible)
            << c.process << " " << c.firstWord << " " << int(c.elementView) << " " << int(c.currentView);
    }
}

// A task standing in for the character a script bound to an effect.
class WatchedOwner : public Vx::Task {};

TEST_F(GameEffectFrameTest, TheOwnerWatchHoldsElementsOfAStillOwnerAndLetsADeadOnesGroupGo) {
    WatchedOwner owner;
    // A frame delta of zero is what counts as standing still for the watch.
    owner.setFrameDelta(0.0f);
    Vx::cEftGroup* group = mEffect->spawn(mGame->findResource(kEffectHash), Vx::cAttachmentRot());
    ASSERT_NE(group, nullptr);
    ::sEffect::bindOwnerWatch(group, &owner);
    // The id is kept so that the group can be looked up again after the owner's death, before its
    // pointer and its element are used.
    const uint32_t id = group->mId;
    frame();
    Vx::tEftBase* element = group->getElements().at(0);
    EXPECT_EQ(element->getRequest() & Vx::tEftBase::REQUEST_SKIP_UPDATE, Vx::tEftBase::REQUEST_SKIP_UPDATE)
        << "held while its owner stands still";
    EXPECT_EQ(element->getTotalTime(), 0.0f);

    // The owner's delta is still zero here, so only this flag can explain that the element is
    // released.
    group->mHeader.mWatchF = 0x80;
    frame();
    EXPECT_EQ(element->getRequest() & Vx::tEftBase::REQUEST_SKIP_UPDATE, 0u)
        << "the group's 0x80 lets it run";
    // The flag is cleared again so that the next check depends on the owner's movement alone.
    group->mHeader.mWatchF = 0;
    owner.setFrameDelta(1.0f);
    frame();
    EXPECT_EQ(element->getRequest() & Vx::tEftBase::REQUEST_SKIP_UPDATE, 0u) << "a moving owner";

    // Dying: the group lets go of the owner and fades out; the watch is dropped with the detach.
    owner.kill();
    frame();
    // The group must still be listed, because it fades out instead of vanishing at once. Stopping
    // here on failure also keeps the lines below from reading a group that is gone.
    ASSERT_EQ(mEffect->findGroup(id), group);
    EXPECT_FALSE(static_cast<bool>(group->onElementUpdate));
    EXPECT_EQ(element->getPhase(), Vx::tEftBase::PHASE_FADE);
}

}  // namespace
