/*
 * Sixteen speech balloons that name one puppet as speaker run through three scheduler frames,
 * after which no mouth request may be pending and all must hold the same single mouth point. The
 * fixture adds the HUD objects to the preset world, and the test needs the camera, the puppet and
 * the begun game in place before it creates balloons.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "flow/sAction.h"
#include "game/character/PresetCharacter.h"
#include "hud/sHud.h"
#include "hud/tHudFukidashi.h"
#include "system/Hash.h"
#include "widget/iHudCreator.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

namespace yoha::test {
namespace {

// Balloons in their task list on four job threads, with a puppet whose mouth they keep clear of.
class HudFukidashiThreadsTest : public PresetWorld {
protected:
    HudFukidashiThreadsTest() : PresetWorld(4, false) {}
    void SetUp() override {
        PresetWorld::SetUp();
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        // The test takes front() of list 2, which is undefined on an empty list.
        if (mFrameworkHud->getGroups(2).empty()) mFrameworkHud->createGroup(2);
    }
    void TearDown() override {
        // Reset in reverse order of creation and before the world's teardown; left to the
        // destructors, these objects would outlive it.
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        PresetWorld::TearDown();
    }

    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
};

// Every balloon raises the request from its job thread; the pass answers it once in phase B
// and every balloon reads the same points in phase C.
TEST_F(HudFukidashiThreadsTest, BalloonsOnJobThreadsShareOneMouthRequest) {
    addCamera(Vx::Vec3(0, 100, -500), Vx::Vec3(0, 100, 0));
    tCharacter* puppet = makePuppet();
    ASSERT_NE(puppet, nullptr);
    puppet->setPosition(Vx::Vec3(0, 0, 0));
    puppet->updateModel(true);
    mGame->begin();
    auto* post = static_cast<tChrPostProcess*>(mCharacters->mPostProcess);
    ASSERT_NE(post, nullptr);

    std::vector<tHudFukidashi*> balloons;
    for (int i = 0; i < 16; ++i) {
        Vx::cHudCreatorGroup creator(Vx::hashString("Fukidashi"), mFrameworkHud->getGroups(2).front().get(),
                                     7);
        auto* balloon = dynamic_cast<tHudFukidashi*>(creator.create());
        ASSERT_NE(balloon, nullptr);
        balloon->mSpeakerId = static_cast<int32_t>(puppet->mId);
        // X runs from -160 for i = 0 to 140 for i = 15, so the balloons differ in attachment and
        // equal mouth points don't come from equal placement.
        balloon->mAttachment = Vx::cAttachment(Vx::Vec3(static_cast<float>(i * 20 - 160), 150, 0));
        balloon->setText("Line");
        balloons.push_back(balloon);
    }
    for (int f = 0; f < 3; ++f) mTasks->updateFrame();
    EXPECT_EQ(post->mMouthRequest.load(), 0) << "answered";
    for (const tHudFukidashi* balloon : balloons) {
        // Fatal on a mismatch because element 0 is read next; the first pass also checks balloon
        // 0, which later passes compare against.
        ASSERT_EQ(balloon->getMouthPoints().size(), 1u);
        EXPECT_EQ(balloon->getMouthPoints()[0].x, balloons[0]->getMouthPoints()[0].x);
        EXPECT_FALSE(std::isnan(balloon->mTarget.x));
    }
}

}  // namespace
}  // namespace yoha::test
