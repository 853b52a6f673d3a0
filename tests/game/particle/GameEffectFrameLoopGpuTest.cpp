// The game effect manager inside the running frame loop: hits reach receivers, an effect
// reference plays where the hit landed, and the frame step drives the depth of field.
#include <gtest/gtest.h>

#include <memory>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "combat/cAttackData.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "file/sFile.h"
#include "framework/audio/AudioTestSupport.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/AppFixture.h"
#include "game/sound/GameAudioSupport.h"
#include "graphics/cDepthOfField.h"
#include "particle/iEffectReceiver.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"

namespace {

namespace T = yoha::tools;

// Key shared by the resource added in SetUp and the effect reference played in the test; the two
// have to match for the play to yield a group.
constexpr uint32_t kSplashEffect = 0x5A5Au;

// A pond surface 400 x 400 at the origin.
class PondReceiver : public iEffectReceiver {
public:
    // A receiver is on the manager's list for exactly its own lifetime: the constructor adds it
    // and the destructor takes it off, so the list is not left with a pointer to a dead pond. Both
    // ends check for a missing manager.
    PondReceiver() {
        mShape = 0;
        if (sEffect* effects = sEffect::get()) effects->addReceiver(this);
    }
    ~PondReceiver() override {
        if (sEffect* effects = sEffect::get()) effects->removeReceiver(this);
    }
    uint32_t getTypeId() const override { return 0x77u; }
    Vx::Vec2 getSize() const override { return Vx::Vec2(400.0f, 400.0f); }
};

class GameEffectFrameLoopGpu : public yoha::test::AppFixture {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the test can rely on a
        // running app.
        ASSERT_TRUE(start());
        Vx::sFile::get()->waitIdle();
        mApp->frame();
        ::sEffect* effects = ::sEffect::get();
        ASSERT_NE(effects, nullptr);
        effects->addResource(kSplashEffect, yoha::test::makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}}));
        // One sound in the game's pool 0.
        picojson::value database;
        // picojson::parse returns its error text, so an empty string means the database was read.
        ASSERT_TRUE(
            picojson::parse(database, T::writeSoundDatabase(yoha::test::GameAudioRig::numbered(1))).empty());
        Vx::cAudioPool& pool = ::sAudio::get()->getPool(0);
        ASSERT_TRUE(pool.setupDatabase(database, &::sAudio::readLanguage));
        pool.setDecoder(0, std::make_unique<yoha::test::PcmDecoder>(1, 48000));
        // The hash is taken from the loaded entry because the effect reference names its sound by
        // hash, not by pool position.
        mSoundHash = pool.getEntry(0)->mNameHash;
    }

    uint32_t mSoundHash = 0;
};

TEST_F(GameEffectFrameLoopGpu, ASplashEffectAndSoundPlayWhereTheHitLandsAndTheFrameStepEasesTheDof) {
    PondReceiver pond;
    mApp->frame();
    EFFECT_HIT_T splash;
    splash.mKind = 2;
    splash.mSize = 25.0f;
    splash.mStrength = 3.0f;
    const Vx::Vec3 at(50.0f, 10.0f, -100.0f);
    EXPECT_EQ(::sEffect::get()->sendHitToReceivers(splash, at, 50.0f), &pond);
    const std::vector<RECEIVED_HIT_T> hits = pond.takeHits();
    ASSERT_EQ(hits.size(), 1u);
    // The hit's place is given relative to half the surface size: x is 50 / 200 = 0.25 and z is
    // -100 / 200 = -0.5.
    EXPECT_FLOAT_EQ(hits[0].mU, 0.25f);
    EXPECT_FLOAT_EQ(hits[0].mV, -0.5f);

    const FX_REF_T reference{kSplashEffect, 0, mSoundHash};
    const FX_PLAYED_T played = reference.play(at, Vx::Vec3(0, 1, 0));
    ASSERT_NE(played.mGroupId, 0u);
    ASSERT_NE(played.mChannelSerial, 0);
    // The play hands back ids, not pointers. Both must still find their objects after a frame has
    // run.
    mApp->frame();
    const Vx::cEftGroup* group = Vx::sEffect::get()->findGroup(played.mGroupId);
    ASSERT_NE(group, nullptr) << "found again by its id";
    EXPECT_FLOAT_EQ(group->mAttachment.getPosition().z, -100.0f);
    bool found = false;
    for (Vx::cAudioChannel* channel : Vx::sAudio::get()->getChannels())
        found = found || channel->getSerial() == played.mChannelSerial;
    EXPECT_TRUE(found) << "the channel is found by its serial";

    // The same loop's frame step: the depth-of-field filter reads the values eased in its
    // frame, and a scene copy request is served and cleared.
    ::sEffect* effects = ::sEffect::get();
    // Runs setup only when the slot holds no filter yet, so a filter the app has already made is
    // kept.
    if (effects->getFilterId(::sEffect::kDofSlot) == 0) effects->setup();
    auto* dof = dynamic_cast<Vx::cDepthOfField*>(effects->findSlotFilter(::sEffect::kDofSlot));
    ASSERT_NE(dof, nullptr);
    effects->mDof.mTargets[cDofUtility::NEAR] = 0.5f;
    effects->mDof.startEasing(20.0f);
    for (int i = 0; i < 3; ++i) {
        mApp->frame();
        // Compared exactly and after each frame, so a filter fed with the previous frame's value
        // fails while the easing is still moving.
        EXPECT_EQ(dof->mDepthNear, effects->mDof.mValues[cDofUtility::NEAR].mCurrent) << i;
    }
    // Three frames into an easing of 20 the value has to lie strictly between the start and the
    // target 0.5.
    EXPECT_GT(dof->mDepthNear, 0.0f);
    EXPECT_LT(dof->mDepthNear, 0.5f);
    EXPECT_TRUE(dof->isEnabled());
    effects->mbSceneCopyRequest = 1;
    mApp->frame();
    EXPECT_EQ(effects->mbSceneCopyRequest, 0);
}

}  // namespace
