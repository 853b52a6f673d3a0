// A water ball on a stage under the action process's frame loop: the heroine made by the
// character manager walks through it on her own velocity.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SensorAreaWorld.h"
#include "audio/cAudioChannel.h"
#include "character/tChrPostProcess.h"
#include "character/tChrPreProcess.h"
#include "event/iEvComSensorData.h"
#include "flow/sAction.h"
#include "game/character/GroundWorld.h"

namespace {

using Vx::Vec3;

class SensorFrameTest : public yoha::test::GroundWorld, protected yoha::test::SensorServices {
protected:
    void SetUp() override {
        GroundWorld::SetUp();
        startSensorServices(*mEffects);
    }
    void TearDown() override {
        mBall.reset();
        stopSensorServices();
        GroundWorld::TearDown();
        mGameEffect.reset();
    }

    // The live channels playing the sound.
    size_t playing(uint16_t id) const {
        size_t count = 0;
        for (Vx::cAudioChannel* channel : mAudio->getChannels()) {
            if (channel->isLiveChannel() && channel->getSoundId() == id) ++count;
        }
        return count;
    }

    std::unique_ptr<cEventObject> mBall;
};

TEST_F(SensorFrameTest, TheHeroineWadesThroughAWaterBall) {
    addStage(yoha::test::GroundShapes().floor(0, -1000, 1000));
    startCharacterProcesses();

    // A ball of radius 100 standing on the floor at the origin, listed by the component factory.
    mBall = std::make_unique<cEventSphere>(nullptr, cEventObject::OWNER_NONE, 100.0f);
    mBall->mPosition = Vec3(0, 0, 0);
    std::unique_ptr<iEventComponent> component =
        iEventComponent::createComponent(mBall.get(), iEventComponent::TYPE_SENSOR);
    auto* sensor = dynamic_cast<cEvComSensor*>(component.get());
    ASSERT_NE(sensor, nullptr);
    sensor->mData = std::make_unique<cEvComSD_WaterBall>();
    mBall->addComponent(std::move(component));

    // Characters away from every camera stop sensing: a camera looks at the ball.
    addCamera(Vec3(0.0f, 100.0f, -1500.0f), Vec3(0.0f, 100.0f, 0.0f));
    cChrCreateParamPlayer param("Yorune");
    param.mCtrl = iChrCreateParam::CTRL_PLAIN;
    param.mPos = Vec3(-300, 0, 0);
    param.mGround = 3;
    tCharacter* heroine = create(param);
    ASSERT_NE(dynamic_cast<tPlayer*>(heroine), nullptr);
    heroine->mAngle.y = -90.0f;  // facing +x, through the ball
    constexpr float kSpeed = 5.0f;
    heroine->getVelocity(0)->setSpeed(kSpeed);

    // Each frame's step along x, with whether she was inside the ball at its end.
    std::vector<std::pair<float, bool>> steps;
    size_t inHits = 0;
    size_t outHits = 0;
    bool wasInside = false;
    for (int frame = 0; frame < 400 && heroine->getPosition().x < 300.0f; ++frame) {
        const float before = heroine->getPosition().x;
        mGame->update();
        mTasks->updateFrame();
        const bool inside = !heroine->mRideEvents.empty();
        steps.emplace_back(heroine->getPosition().x - before, inside);
        const size_t hits = mReceiver->takeHits().size();
        if (inside && !wasInside) {
            inHits += hits;
            EXPECT_EQ(playing(cEvComSD_WaterBall::kEnterSound), 1u) << "the entry's splash sound";
        }
        if (!inside && wasInside) {
            outHits += hits;
            EXPECT_EQ(playing(cEvComSD_WaterBall::kLeaveSound), 1u) << "the exit's splash sound";
        }
        if (inside == wasInside) {
            EXPECT_EQ(hits, 0u) << "frame " << frame << ": a splash without a crossing";
        }
        wasInside = inside;
    }
    ASSERT_GT(heroine->getPosition().x, 300.0f) << "she walked through";
    EXPECT_EQ(inHits, 1u);
    EXPECT_EQ(outHits, 1u);

    // Whole frames inside step 0.36 of her stride, frames well outside the whole of it.
    int slow = 0;
    for (size_t i = 1; i + 1 < steps.size(); ++i) {
        const bool settledIn = steps[i - 1].second && steps[i].second;
        const bool settledOut = !steps[i - 1].second && !steps[i].second;
        if (settledIn) {
            EXPECT_NEAR(steps[i].first, kSpeed * 0.36f, 1e-3f) << "frame " << i;
            ++slow;
        } else if (settledOut) {
            EXPECT_NEAR(steps[i].first, kSpeed, 1e-3f) << "frame " << i;
        }
    }
    EXPECT_GT(slow, 50) << "200 units at 1.8 a frame";
    EXPECT_FALSE(steps.back().second);
    EXPECT_FLOAT_EQ(heroine->mAbility->getBuffValue(cChrAbility::kBuffSpeed), 1.0f) << "her speed is back";
}

}  // namespace
