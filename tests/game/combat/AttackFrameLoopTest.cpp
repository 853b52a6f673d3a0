// A whole kill under the frame loop: an attack the test starts on the heroine on a stage kills a
// boar in the post-process pass; the damage number's HUD script runs, the boar's next action
// decision starts its death action and posts the defeat, and a quest requirement waiting for
// the boar counts it the frame after.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character/tCharacter.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "game/character/GroundWorld.h"
#include "game/hud/HudTestSupport.h"
#include "hud/sHud.h"
#include "quest/cQuest.h"
#include "quest/cQuestValue.h"
#include "quest/cResourceCsvQuest.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "village/cEventMessage.h"
#include "widget/sFont.h"
#include "widget/sHud.h"

namespace {

using Vx::Vec3;
using C = tCharacter;
// The action a dead character on the ground starts.
constexpr int32_t kDeathAction = 51;

class AttackFrameLoopTest : public yoha::test::GroundWorld {
protected:
    void SetUp() override {
        GroundWorld::SetUp();
        mSpec = std::make_unique<sSpec>();
        mFrameworkHud = std::make_unique<Vx::sHud>();
        mFont = std::make_unique<Vx::sFont>();
        mHud = std::make_unique<::sHud>();
        const std::vector<uint8_t> image = yoha::test::idleScriptImage();
        writeData("Script/hud/Damage.vxs", std::string(image.begin(), image.end()));
        ASSERT_GE(mFile->read(Vx::cPath("Script/hud/Damage.vxs"), sync()), 0);
        writeData(::sHud::kObjectListPath, R"({"HudScript":["Script/hud/Damage.vxs"]})");
        mHud->setup();
    }
    void TearDown() override {
        mHud.reset();
        mFont.reset();
        mFrameworkHud.reset();
        GroundWorld::TearDown();
        mSpec.reset();
    }
    void frame() {
        mGame->update();
        mTasks->updateFrame();
    }

    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<Vx::sHud> mFrameworkHud;
    std::unique_ptr<Vx::sFont> mFont;
    std::unique_ptr<::sHud> mHud;
};

TEST_F(AttackFrameLoopTest, AnAttackKillsABoarThroughTheWholePipeline) {
    addStage(yoha::test::GroundShapes().floor(0.0f, -1000.0f, 1000.0f));
    startCharacterProcesses();
    tCharacter* hero = player("Yorune", 0);
    tCharacter* boar = enemy("Boar", 1);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(boar, nullptr);
    hero->setPosition(Vec3(-40, 0, 0));
    boar->setPosition(Vec3());
    // Its reach as a model of its size would give it; no model is loaded here.
    boar->mModelRadius = 40.0f;
    boar->mHitList.push_back(std::make_unique<cChrCollisionSphere>(Vx::cAttachment(Vec3(0, 20, 0)), 20.0f));
    // Past the first frames, in which nothing hits a character.
    for (int i = 0; i < 4; ++i) frame();
    ASSERT_GT(boar->mAge, 2.0f);
    ASSERT_FALSE(boar->getFlagWord(0) & C::CHR_FLAG_DEAD);
    boar->getMainLife()->setHp(1.0f);

    cResourceQuest row;
    row.mKey = "Q_Boar";
    // Id -1: no script file of its own to release.
    cQuest quest(row, -1, "Quest/Q_Boar.vxs", *mSpec->getEvent());
    cQuestValueEventReceive defeat(quest, "Boar", cEventMessage::KIND_DEFEAT, Vx::hashString("Boar"), 0u, 1);

    cAttackData block;
    block.mLevel = 1;
    hero->mAttack->start(&block, 0, 0.0f);
    hero->mAttack->addCollisionSphere(Vx::cAttachment(Vec3(-10, 20, 0)), 15.0f);
    hero->mAttack->update(0.0f);
    frame();
    ASSERT_EQ(boar->mDamage->mHitCount, 1) << "the post-process pass hit it";
    EXPECT_LE(boar->getMainLife()->getHp() + boar->getMainLife()->mPending, 0.0f);
    EXPECT_NE(mHud->findScript("Damage.vxs"), nullptr) << "the damage number runs";
    EXPECT_FALSE(defeat.update());

    // Its status takes the loss, its next decision starts the death and posts the defeat for
    // the frame after.
    int frames = 0;
    while (boar->mAction != kDeathAction && frames < 10) {
        frame();
        ++frames;
    }
    ASSERT_EQ(boar->mAction, kDeathAction);
    EXPECT_TRUE(boar->getFlagWord(0) & C::CHR_FLAG_DEAD);
    EXPECT_EQ(boar->mDamage->mHitCount, 1) << "one hit did it";
    EXPECT_FALSE(defeat.update()) << "posted this frame, read the next";
    frame();
    EXPECT_TRUE(defeat.update());
    EXPECT_TRUE(defeat.isComplete());
}

}  // namespace
