#include <gtest/gtest.h>

#include <vector>

#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "game/character/GroundWorld.h"

namespace {

using Vx::Vec3;

// The post-process pass with job threads: more characters than the scheduler's job array holds.
class PostProcessGroundThreadsTest : public yoha::test::GroundWorld {
protected:
    PostProcessGroundThreadsTest() : GroundWorld(4, false) {}
};

// Every character's ground job runs exactly once, although the jobs overflow the 4096-slot
// queue, which then runs itself.
TEST_F(PostProcessGroundThreadsTest, EveryCharacterIsProbedOnce) {
    constexpr int kCount = 4100;
    addStage(yoha::test::GroundShapes().floor(-20.0f, -2000, 2000, -2000, 2000));
    std::vector<tCharacter*> characters;
    characters.reserve(kCount);
    const Vec3 unprobed(1, 2, 3);
    for (int i = 0; i < kCount; ++i) {
        tCharacter* c = villager(Vec3(static_cast<float>(i % 64) * 50.0f - 1600.0f, 0.0f,
                                      static_cast<float>(i / 64) * 50.0f - 1600.0f));
        ASSERT_NE(c, nullptr);
        c->mGroundPos = unprobed;
        characters.push_back(c);
    }
    tChrPostProcess post;
    post.updateB();
    int probedOnce = 0;
    for (tCharacter* c : characters) {
        // One probe keeps the old ground as the previous one; a second would have replaced it.
        if (c->mGroundPosOld == unprobed && c->mGroundPos.y == -20.0f && c->getPosition().y == -20.0f &&
            (c->mSysFlag & tCharacter::SYS_FLAG_GROUND_PROBED))
            ++probedOnce;
    }
    EXPECT_EQ(probedOnce, kCount);
}

}  // namespace
