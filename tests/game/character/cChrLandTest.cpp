/*
 * Checks the foot step code in stages: looking up sounds in a table, judging the ground under a
 * foot, and spawning the sounds and effects of a foot event. The fixture prepares in a fixed
 * order: effects, sounds, the table written and read back, the static setup that turns names into
 * sound ids, then a puppet on dirt. Tests that spawn fill the puppet's one foot request and pass
 * it to a helper, which compares the audio channels before and after the call. The last test moves
 * the ground under a foot tracker and counts the hits that reach a receiver.
 */
#include "character/cChrLand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChrSoundWorld.h"
#include "character/cChrDatabase.h"
#include "character/cChrDbModel.h"
#include "character/tCharacter.h"
#include "effect/cEftGroup.h"
#include "file/GameReadCallbacks.h"
#include "framework/effect/EffectTestSupport.h"
#include "particle/iEffectReceiver.h"
#include "particle/iWater.h"
#include "particle/sEffect.h"
#include "stage/iBgObject.h"
#include "stage/tWaterFlat.h"
#include "system/Hash.h"
#include "table/cCsvTableWriter.h"

namespace yoha::test {
namespace {

// A receiver standing in for a water surface at a height.
class FakeWater : public iEffectReceiver {
public:
    // The level goes into the y of the matrix's translation row, the same place the real surface
    // further down keeps its plane's height.
    explicit FakeWater(float level) { mWorld.r3 = Vx::Vec4(0.0f, level, 0.0f, 1.0f); }
    // The class derives from iEffectReceiver and not from iWater, so this id is what marks it as
    // water for the ground query.
    uint32_t getTypeId() const override { return iWater::kTypeId; }
    Vx::Vec2 getSize() const override { return {1000.0f, 1000.0f}; }
};

// A receiver that takes every hit, so a test can count them.
class StepPad : public iEffectReceiver {
public:
    uint32_t getTypeId() const override { return Vx::hashString("StepPad"); }
    Vx::Vec2 getSize() const override { return {100000.0f, 100000.0f}; }
};

class ChrLandTest : public ChrSoundWorld {
protected:
    void SetUp() override {
        ChrSoundWorld::SetUp();
        registerGameReadCallbacks(*mFile);
        mGameEffects = std::make_unique<::sEffect>();
        // Three rows by seven events give 21 effects, each stored under the hash of its path, such
        // as "Effect/Common/Foot/Mud_Walk.eft". An effect found by a test therefore shows that the
        // ground row and the event were joined into the right name.
        for (const char* row : {"Land", "Mud", "Water"}) {
            for (const char* event : {"Walk", "Takeon", "Jump", "Down", "Bound", "Stylish", "Rush"}) {
                const std::string path = std::string("Effect/Common/Foot/") + row + "_" + event + ".eft";
                mGameEffects->addResource(Vx::hashString(path),
                                          makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}}));
            }
        }
        // Sounds named under the common folder, except "Lost".
        for (const char* name : {"StepA", "StepB", "Splash", "Thud", "Clonk"})
            mSounds[name] = addSound(0, std::string("Audio/Character/Common/") + name);

        // After the two key columns comes one column per foot event. A cell may name two sounds
        // separated by a space, which become index 0 and 1; "-" names none, and a short row leaves
        // its remaining events without sounds.
        tools::cCsvTableWriter table(
            {"Owner", "Bg", "Walk", "Takeon", "Jump", "Down", "Bound", "BoundS", "Stylish", "Rush"});
        table.addCells({"Waraji", "Dirt", "StepA StepB", "Thud", "-", "Thud", "Lost"});
        table.addCells({"Waraji", "Mud", "Splash"});
        table.addCells({"Waraji", "Water", "Splash StepB"});
        table.addCells({"Heavy", "Dirt", "Clonk"});
        writeData(cChrLand::kPath, table.write());
        mFile->read(cChrLand::kPath, sync());
        mFile->waitIdle();
        // The mark stands directly before the setup, because the first test counts the message
        // that setup logs for "Lost".
        mark();
        cChrLand::setupStaticData();

        mPuppet = makePuppet();
        ASSERT_NE(mPuppet, nullptr);
        mPuppet->setPosition(Vx::Vec3(0, 0, 0));
        mPuppet->updateModel(true);
        mPuppet->mFootWear[0] = 0;  // Waraji
        // The database is reached through a const pointer, hence the cast. A height of 100 puts
        // the limit for foot effects at 0.6 x 100 = 60 units from the centre.
        const_cast<cChrDatabase&>(*mPuppet->mDatabase).mHeight = 100;
        mPuppet->mGroundKind = iBgObject::BGMAT_DIRT;
    }
    void TearDown() override {
        // The query is static and would otherwise stay set for the next test.
        cChrLand::setWaterQuery(nullptr);
        mGameEffects.reset();
        ChrSoundWorld::TearDown();
    }
    // A foot request at the character's centre.
    CHR_FOOT_REQUEST_T& request(uint8_t event) {
        // The reset comes first, so flags, scale and attachment from an earlier request do not
        // leak into this one. The returned reference is the puppet's own request: a second call
        // overwrites what the first one returned.
        mPuppet->chrFoot_resetRequest(event);
        mPuppet->mFootRequest.mAttachment = Vx::cAttachment(mPuppet->mCenter);
        return mPuppet->mFootRequest;
    }
    // What one spawn produced. The sounds and distances run in parallel, with -1 as the distance
    // of a channel that has no emitter; the effects are the non-zero foot effect slots.
    struct PLAYED_T {
        std::vector<uint16_t> mSounds;
        std::vector<float> mDistances;
        std::vector<uint32_t> mEffects;
    };
    PLAYED_T spawn(CHR_FOOT_REQUEST_T& r) {
        // The engine drops a sound played again within three of its updates.
        for (int i = 0; i < 4; ++i) mAudio->getHistory().age();
        // New channels are found by position: whatever stands at or after the old size was started
        // by the call below.
        const size_t before = mAudio->getChannels().size();
        cChrLand::spawnFx(r);
        PLAYED_T played;
        const auto& channels = mAudio->getChannels();
        for (size_t i = before; i < channels.size(); ++i) {
            played.mSounds.push_back(channels[i]->getSoundId());
            played.mDistances.push_back(
                channels[i]->getEmitter() ? channels[i]->getEmitter()->mFullVolumeDistance : -1.0f);
        }
        // Zero marks a free slot. The slots are read as they stand after the call, not as a
        // difference from before.
        for (uint32_t slot : mPuppet->mFootEffects) {
            if (slot != 0) played.mEffects.push_back(slot);
        }
        return played;
    }

    std::unique_ptr<::sEffect> mGameEffects;
    // Maps the short name used in the table to the sound id, so expectations can be written by
    // name.
    std::map<std::string, uint16_t> mSounds;
    tCharacter* mPuppet = nullptr;
};

TEST_F(ChrLandTest, TheTableTakesTheSoundMapsIndicesAndLogsMissingOnes) {
    EXPECT_EQ(countInLog("cChrLand::setupStaticData: Sound not found (Owner:Waraji, Bg:Dirt, Fx:Bound, 0)"),
              1u);
    // The arguments are the owner's row, the ground, the event and the index within the cell. A
    // name that has no sound is logged once at setup and then reads as -1, just like an empty
    // cell.
    EXPECT_EQ(cChrLand::getFootSound(1, 0, cChrLand::EVENT_BOUND, 0), -1);
    EXPECT_EQ(cChrLand::getFootSound(1, 0, cChrLand::EVENT_WALK, 0), mSounds["StepA"]);
    EXPECT_EQ(cChrLand::getFootSound(1, 0, cChrLand::EVENT_WALK, 1), mSounds["StepB"]);
    EXPECT_EQ(cChrLand::getFootSound(1, 0, cChrLand::EVENT_DOWN, 0), mSounds["Thud"]);
    EXPECT_EQ(cChrLand::getFootSound(1, 0, cChrLand::EVENT_JUMP, 0), -1) << "no sound named";
    // The owner "Heavy" is found under 10, while "Waraji" is found under 1. These are the foot
    // wear's material numbers, not positions in the written table.
    EXPECT_EQ(cChrLand::getFootSound(10, 0, cChrLand::EVENT_WALK, 0), mSounds["Clonk"]);
    EXPECT_EQ(cChrLand::getFootSound(0, 0, cChrLand::EVENT_WALK, 0), -1) << "a row not in the table";
}

TEST_F(ChrLandTest, WalkingRaisesDustOnlyOnSoftGround) {
    struct CASE_T {
        const char* mName;
        uint8_t mGroundKind;
        float mWater;  // NaN: no water
        std::vector<uint16_t> mSounds;
        size_t mEffects;
    };
    // NaN marks a dry case, since any real number, zero included, could be a water level.
    const float dry = std::numeric_limits<float>::quiet_NaN();
    const CASE_T cases[] = {
        {"dirt", iBgObject::BGMAT_DIRT, dry, {mSounds["StepA"], mSounds["StepB"]}, 0},
        {"metal reads as dirt", iBgObject::BGMAT_METAL, dry, {mSounds["StepA"], mSounds["StepB"]}, 0},
        {"mud", iBgObject::BGMAT_MUD, dry, {mSounds["Splash"]}, 1},
        {"shallow water is mud", iBgObject::BGMAT_DIRT, 9.5f, {mSounds["Splash"]}, 1},
        {"deep water", iBgObject::BGMAT_DIRT, 10.0f, {mSounds["Splash"], mSounds["StepB"]}, 1},
    };
    // Depth is the water level minus the ground height, here 0. At 9.5 the foot counts as in mud
    // and plays the single "Splash" of that row; at 10.0 it counts as in water and plays "Splash"
    // and "StepB".
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mName);
        mPuppet->mGroundKind = c.mGroundKind;
        mPuppet->mGroundHeight = 0.0f;
        FakeWater water(c.mWater);
        // A dry case still builds a FakeWater, with NaN as its height, but never attaches it.
        mPuppet->mEffectReceiver = std::isnan(c.mWater) ? nullptr : &water;
        const PLAYED_T played = spawn(request(cChrLand::EVENT_WALK));
        EXPECT_EQ(played.mSounds, c.mSounds);
        EXPECT_EQ(played.mEffects.size(), c.mEffects);
        for (float distance : played.mDistances) EXPECT_FLOAT_EQ(distance, 600.0f);
        // The receiver lives on this loop's stack, so the puppet must let go of it before the
        // iteration ends.
        mPuppet->mEffectReceiver = nullptr;
    }
}

// The stage's own water surfaces answer the ground query at the height of their plane.
TEST_F(ChrLandTest, ARealWaterSurfaceGivesItsPlanesHeight) {
    tWaterFlat surface(nullptr, nullptr);
    surface.mWorld.r3 = Vx::Vec4(0.0f, 25.0f, 0.0f, 1.0f);
    mPuppet->mGroundKind = iBgObject::BGMAT_DIRT;
    mPuppet->mGroundHeight = 0.0f;
    mPuppet->mEffectReceiver = &surface;
    // The y of -3 is deliberately neither the ground nor the water height; only y changes to 25,
    // while x and z are kept.
    Vx::Vec3 point(5.0f, -3.0f, 7.0f);
    EXPECT_EQ(cChrLand::findGround(*mPuppet, &point), cChrLand::GROUND_WATER);
    EXPECT_EQ(point, Vx::Vec3(5.0f, 25.0f, 7.0f)) << "the foot point moves onto the water";
    // Raising the ground to 20 under a surface at 25 leaves a depth of 5, which is below 10 and so
    // reads as mud.
    mPuppet->mGroundHeight = 20.0f;
    EXPECT_EQ(cChrLand::findGround(*mPuppet), cChrLand::GROUND_MUD) << "less than 10 deep";
    mPuppet->mEffectReceiver = nullptr;
    EXPECT_EQ(cChrLand::findGround(*mPuppet), cChrLand::GROUND_DIRT);
}

TEST_F(ChrLandTest, AFootFarFromTheCentrePlaysSoundsOnly) {
    mPuppet->mGroundKind = iBgObject::BGMAT_MUD;
    const float limit = 0.6f * static_cast<float>(mPuppet->mDatabase->mHeight);
    CHR_FOOT_REQUEST_T& r = request(cChrLand::EVENT_WALK);
    // With the height of 100 the limit is 60, so this foot is 61 above the centre, just out of
    // reach. The sound still plays, but the dust that mud would raise is left out.
    r.mAttachment = Vx::cAttachment(mPuppet->mCenter + Vx::Vec3(0.0f, limit + 1.0f, 0.0f));
    PLAYED_T played = spawn(r);
    EXPECT_EQ(played.mSounds.size(), 1u);
    EXPECT_TRUE(played.mEffects.empty());

    // The same request object as before, reset, so the foot is back at the centre. Now the flag
    // mutes the sounds and the effect appears, which shows that the two are decided separately.
    CHR_FOOT_REQUEST_T& quiet = request(cChrLand::EVENT_WALK);
    quiet.mFlags = CHR_FOOT_REQUEST_T::FLAG_NO_SOUNDS;
    played = spawn(quiet);
    EXPECT_TRUE(played.mSounds.empty());
    EXPECT_EQ(played.mEffects.size(), 1u);
}

TEST_F(ChrLandTest, HeavyFeetCarryFurtherAndRaiseBiggerDust) {
    auto& model = const_cast<cChrDbModel&>(*mPuppet->mDatabase->mModel);
    cChrDbModel::FOOT_WEAR_T heavy;
    heavy.mMaterial = 10;
    model.mFootWears.push_back(heavy);
    // The puppet stores an index into the model's foot wear list; the material 10 of that entry is
    // what selects the "Heavy" row.
    mPuppet->mFootWear[0] = static_cast<uint8_t>(model.mFootWears.size() - 1);
    PLAYED_T played = spawn(request(cChrLand::EVENT_WALK));
    ASSERT_EQ(played.mSounds.size(), 1u);
    EXPECT_EQ(played.mSounds[0], mSounds["Clonk"]);
    // The usual distance is 600, so heavy feet are heard at full volume up to 1080.
    EXPECT_FLOAT_EQ(played.mDistances[0], 1.8f * 600.0f);

    CHR_FOOT_REQUEST_T& r = request(cChrLand::EVENT_TAKEON);
    r.mEffectScale = 1.5f;
    played = spawn(r);
    ASSERT_EQ(played.mEffects.size(), 1u);
    const Vx::cEftGroup* group = mEffects->findGroup(played.mEffects[0]);
    ASSERT_NE(group, nullptr);
    // The request asked for 1.5 and the group has 3.0, so heavy feet double the scale. The "Heavy"
    // row names no sound for this event, yet the effect is raised all the same.
    EXPECT_FLOAT_EQ(group->mHeader.mScale, 3.0f);

    mark();
    // An index beyond the model's list: nothing plays and one message is logged.
    mPuppet->mFootWear[0] = 200;
    played = spawn(request(cChrLand::EVENT_WALK));
    EXPECT_TRUE(played.mSounds.empty());
    EXPECT_EQ(countInLog("cChrLand::spawnFx: FootWear Not Found"), 1u);
}

TEST_F(ChrLandTest, AFootTrackerSendsOneHitPerTouchDown) {
    const float hip = mPuppet->getJointMatrix("Hip").getTranslation().y;
    // A plane at the foot's height, so the step lands within its reach.
    StepPad pad;
    // The inverse matrix moves a point at the hip's height to y = 0, which puts the pad's plane
    // exactly there.
    pad.mInverseWorld.r3 = Vx::Vec4(0.0f, -hip, 0.0f, 1.0f);
    mGameEffects->addReceiver(&pad);
    cChrLand foot(mPuppet, "Hip", Vx::Vec3(10, 0, 0));
    // The ground height moves under the still foot: its height is hip - ground.
    const float heights[] = {0.0f, 9.0f, 2.0f, 10.0f, 5.0f, 3.0f, 12.0f};
    // The state turns to 1 at a height of 10 and back to 0 at 3, and in between it keeps its
    // value. So 9 does not lift the foot, 5 on the way down does not land it, and only the fall to
    // 3 does.
    const uint8_t states[] = {0, 0, 0, 1, 1, 0, 1};
    size_t hits[std::size(heights)] = {};
    for (size_t i = 0; i < std::size(heights); ++i) {
        mPuppet->mGroundHeight = hip - heights[i];
        foot.update();
        EXPECT_EQ(foot.mState, states[i]) << i;
        EXPECT_NEAR(foot.mHeight, heights[i], 1e-3f) << i;
        // A running total, not the hits of this step, which is why it is still 1 after the last
        // rise to 12.
        hits[i] = pad.getHitCount();
    }
    EXPECT_EQ(hits[2], 0u) << "rising to 9 sends nothing";
    EXPECT_EQ(hits[5], 1u) << "rising to 10 and falling to 3 sends one";
    EXPECT_EQ(hits[6], 1u);
    const std::vector<RECEIVED_HIT_T> taken = pad.takeHits();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].mKind, 2u);
    // The pad is a local object, so it must leave the effect system before the test returns.
    mGameEffects->removeReceiver(&pad);

    // An unknown joint gives -1, and an update must cope with that.
    cChrLand nowhere(mPuppet, "NoSuchJoint", Vx::Vec3());
    nowhere.update();
    EXPECT_EQ(nowhere.mJoint, -1);
}

}  // namespace
}  // namespace yoha::test
