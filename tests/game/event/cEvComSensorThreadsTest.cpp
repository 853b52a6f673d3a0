#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "SensorAreaWorld.h"

namespace {

using Vx::Vec3;

class SensorAreaThreadsTest : public yoha::test::SensorAreaWorld {};

// Characters of one task list run their sensor step as parallel jobs: eight walk back and
// forth through the same water balls, smoke and buff zone at once, each ending outside with
// nothing left on it.
TEST_F(SensorAreaThreadsTest, CharactersSenseTheSameAreasInParallel) {
    sphereSensor(Vec3(0, 0, 0), 100.0f, std::make_unique<cEvComSD_WaterBall>());
    sphereSensor(Vec3(50, 0, 0), 100.0f, std::make_unique<cEvComSD_WaterBall>());
    sphereSensor(Vec3(0, 0, 0), 150.0f, std::make_unique<cEvComSD_PoisonSmoke>());
    auto zone = std::make_unique<cEvComSD_Buff>();
    zone->mFlags = iEvComSensorData::FLAG_TARGET_ENEMY;
    zone->mValues[2] = 2.0f;
    sphereSensor(Vec3(0, 0, 0), 120.0f, std::move(zone));
    constexpr int kWalkers = 8;
    std::vector<tCharacter*> walkers;
    for (int i = 0; i < kWalkers; ++i) walkers.push_back(&enemy("Boar", Vec3(-300.0f, 0, 0)));

    std::vector<std::thread> jobs;
    for (tCharacter* walker : walkers) {
        jobs.emplace_back([walker] {
            for (int frame = 0; frame < 120; ++frame) {
                const float x = -300.0f + 10.0f * static_cast<float>(frame % 60);
                walker->setPosition(Vec3(x, 0, 0));
                walker->mCenter = Vec3(x, 0, 0);
                walker->updateSensorContacts();
            }
            walker->mCenter = Vec3(-1000.0f, 0, 0);
            walker->updateSensorContacts();
        });
    }
    for (std::thread& job : jobs) job.join();
    for (tCharacter* walker : walkers) {
        EXPECT_TRUE(walker->mRideEvents.empty());
        EXPECT_TRUE(walker->mAbility->mNamed.empty());
        EXPECT_FLOAT_EQ(speedRate(*walker), 1.0f);
    }
    EXPECT_FALSE(mReceiver->takeHits().empty()) << "the splashes reached the water";
}

}  // namespace
