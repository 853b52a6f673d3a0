// A stage whose objects the loader reads from its file — a river plane in front of the camera, a
// floor box and a stone body above it — run through the frame loop on Mesa offscreen with a real
// Bullet world and the sound engine on the null output.
#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/cAudioChannel.h"
#include "collision/PhysicsMatrix.h"
#include "collision/sPhysics.h"
#include "flow/tPhysics.h"
#include "game/stage/StageFrameGpuFixture.h"
#include "stage/cBgObjectBox.h"
#include "stage/cBoPhysics.h"
#include "stage/iBoMaterial.h"

namespace yoha::test {
namespace {

using tools::StageJson;
using Vx::Vec3;

class StageObjectFrameGpu : public StageFrameGpuFixture {
protected:
    void SetUp() override {
        StageFrameGpuFixture::SetUp();
        if (HasFatalFailure()) return;
        iBoMaterialRiver::setupShared();
        mPhysics = std::make_unique<Vx::sPhysics>();
        mPhysics->rebuildWorld();
        // Pool 0 up to the impact sounds, each a short sound.
        Vx::cAudioPool& pool = mSounds->front->getPool(0);
        while (pool.getEntryCount() <= cBoPhysics::kSoundSoftB) {
            const uint16_t id = pool.addEntry(std::make_unique<Vx::cAudioDatabase>());
            pool.setDecoder(id, std::make_unique<PcmDecoder>(1, 4800));
        }
        ASSERT_TRUE(Vx::sTask::get()->add(new tPhysics(), tPhysics::kTaskList));
    }
    void TearDown() override {
        stopTasks();
        if (mPhysics) mPhysics->update();
        mPhysics.reset();
        iBoMaterialRiver::releaseShared();
        StageFrameGpuFixture::TearDown();
    }
    // After the scheduler's update, as the main loop does: the removals and wake points.
    void afterUpdate() override {
        mPhysics->update();
        for (const Vx::cAudioChannel* channel : mSounds->engine->getChannels()) {
            const int id = channel->getSoundId();
            if (channel->isLiveChannel() && id >= cBoPhysics::kSoundHard && id <= cBoPhysics::kSoundSoftB)
                mImpactChannels.insert(channel->getSerial());
        }
    }
    static StageJson object(std::vector<std::pair<std::string, StageJson>> members, const std::string& block,
                            const StageJson& content) {
        members.emplace_back(block, StageJson::list({content}));
        return StageJson::object(std::move(members));
    }
    // The top of the box under a ray straight down at (x, z), or the no-hit distance.
    static float topUnder(cBgObjectBox& box, float x, float z) {
        Vx::cResourceCollisionGrid::RAY_RESULT_T hit;
        if (!box.castRay(Vec3(x, 1000.0f, z), Vec3(0.0f, -1.0f, 0.0f), 2000.0f, hit)) return -1e9f;
        return hit.mPosition.y;
    }

    std::unique_ptr<Vx::sPhysics> mPhysics;
    std::set<int32_t> mImpactChannels;
};

// The river shows in the frame; the stone falls onto the floor, sounds its bounces, and its
// geometry follows the body; killing the stage takes both bodies out of the world.
TEST_F(StageObjectFrameGpu, ARiverAndAStoneDroppedOntoABox) {
    writeBgObjects(
        StageJson::object(
            {{"Area", StageJson::list({tools::toObject(
                          {{"WholeRangeMin", "-2000,-2000,-2000"}, {"WholeRangeMax", "2000,2000,2000"}})})}}),
        {
            object({{"Type", "Plane"}, {"mName", "River"}, {"mPos", "200,0,200"}, {"mScale", "3,1,3"}},
                   // Opaque: without its textures a blended river adds nothing to the frame.
                   "Material", tools::toObject({{"Type", "River"}, {"mBlend", "0"}})),
            object({{"Type", "Box"},
                    {"mName", "Floor"},
                    {"BgMaterial", "Stone"},
                    {"mPos", "900,-100,200"},
                    {"mScale", "2,1,2"}},
                   "Physics", tools::toObject({})),
            object({{"Type", "Box"},
                    {"mName", "Stone"},
                    {"BgMaterial", "Stone"},
                    {"mPos", "900,300,200"},
                    {"mScale", "0.3,0.3,0.3"}},
                   "Physics", tools::toObject({{"mMass", "1"}})),
        });
    tBg* stage = startStage();
    ASSERT_EQ(stage->getObjects().size(), 3u);
    auto* stone = dynamic_cast<cBgObjectBox*>(stage->getObjects()[2].get());
    ASSERT_NE(stone, nullptr);
    ASSERT_NE(stone->mpPhysics, nullptr);
    ASSERT_NE(stone->mpPhysics->mpBody, nullptr);
    mPhysics->addPendingBodies();  // as the stage loader does once the stage is in
    EXPECT_EQ(mPhysics->getWorld()->getNumCollisionObjects(), 2);
    EXPECT_NEAR(topUnder(*stone, 900.0f, 200.0f), 330.0f, 1.0f);

    frames(1);
    const std::vector<uint8_t> withRiver = readFrame();
    stage->getObjects()[0]->mAttribute |= iBgObject::ATTR_HIDE;
    Vx::sTask::get()->draw();
    mRenderer->render();
    const std::vector<uint8_t> without = readFrame();
    stage->getObjects()[0]->mAttribute &= ~iBgObject::ATTR_HIDE;
    EXPECT_GT(changed(withRiver, without, 0, kSize), kSize * kSize / 8) << "the river draws";

    frames(180);
    EXPECT_FALSE(mImpactChannels.empty()) << "the landing sounds";
    EXPECT_NEAR(stone->mPosition.y, 30.0f, 3.0f) << "resting on the floor's top";
    const Vx::Matrix pose = Vx::toMatrix(stone->mpPhysics->mpBody->getWorldTransform());
    EXPECT_NEAR(pose.r3.y, stone->mPosition.y, 0.01f);
    EXPECT_NEAR(topUnder(*stone, 900.0f, 200.0f), stone->mPosition.y + 30.0f, 1.0f)
        << "its geometry followed the body";

    stage->kill();
    frames(2);
    EXPECT_EQ(mPhysics->getWorld()->getNumCollisionObjects(), 0) << "the stage's bodies left with it";
}

}  // namespace
}  // namespace yoha::test
