// The heroine made the way a stage makes her, run by the frame loop on a floor and driven by
// a pad the test holds: she walks, runs into a sprint, shows her weapon and guards a hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "character/cChrAccessory.h"
#include "character/cChrInput.h"
#include "character/iChrCreateParam.h"
#include "character/tPlayer.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "combat/iAttacker.h"
#include "framework/input/HeldPad.h"
#include "game/character/GroundWorld.h"
#include "game/character/PlayerWorld.h"
#include "input/sPad.h"
#include "items/iEquip.h"
#include "items/iEquipDatabase.h"
#include "sConfig.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"

namespace yoha::test {
namespace {

using Vx::Vec3;
using C = tCharacter;

class NoPads : public Vx::iPadInterface {
public:
    void release() override {}
    bool enumerate() override { return true; }
};

// Pad bit of the guard button in the test's pad assignment.
constexpr uint32_t kPadGuard = 1u << 4;

class PlayerFrameTest : public GroundWorld {
protected:
    void SetUp() override {
        GroundWorld::SetUp();
        mSpec = std::make_unique<sSpec>();
        mConfig = std::make_unique<sConfig>();
        writeData("Character/PC/Yorune.json", tools::writeCharacterFile(heroineRecord()));
        mCharacters.reset();
        mCharacters = std::make_unique<sCharacter>();
        mCharacters->setupDatabase();
        // A body height, so that her ground probes reach the floor.
        mCharacters->findDatabase(Vx::hashString("Yorune"))->mHeight = 100;
        mGame->setState(Vx::iProcess::STATE_RUNNING);
        addCamera(Vec3(0, 0, 500));
        addStage(GroundShapes().floor(0.0f, -3000.0f, 3000.0f));
        startCharacterProcesses();

        mPads = std::make_unique<Vx::sPad>(std::make_unique<NoPads>());
        mPad = new HeldPad;
        mPads->getPads().push_back(std::unique_ptr<Vx::iPadObject>(mPad));
        mPads->setActiveIndex(0);
        // The pad's assignment record, found by the pad's name; only the guard is assigned.
        PAD_CONFIG_T& assignment = mConfig->mPads.emplace_back("", 0);
        assignment.mNameHash = mPad->mNameHash;
        std::fill(std::begin(assignment.mButtons), std::end(assignment.mButtons), 0u);
        assignment.mButtons[PAD_CONFIG_T::ACTION_CLOTH] = kPadGuard;
    }
    void TearDown() override {
        for (uint8_t slot = 0; slot < cSpecCharacter::kEquipSlotCount; ++slot)
            mSpec->getCharacter()->unequipItem(slot, false);
        mStages->killTasks();
        mCharacters.reset();
        mSpec.reset();
        mConfig.reset();
        mPads.reset();
        GroundWorld::TearDown();
        mItems.clear();
        mEntries.clear();
    }
    tPlayer& heroine() {
        cChrCreateParamPlayer param("Yorune");
        param.mPos = Vec3(0, 0, 0);
        param.mGround = 3;
        auto* made = dynamic_cast<tPlayer*>(create(param));
        EXPECT_NE(made, nullptr);
        return *made;
    }
    // One frame: the pad is read, then the tasks run. Her move action's script, which starts
    // the stick move at her move kind every frame, is stood in for after the frame.
    void frame(tPlayer& p) {
        mPads->update();
        mTasks->updateFrame();
        p.setFlag(2, C::STATE_FLAG_DEFAULT);
        p.startInputMove(p.mMoveKind);
    }
    cDbItem* weapon(const char* code) {
        auto entry = std::make_unique<cWeaponDatabase>(code, 0);
        entry->mModelPath = std::string("Model/Object/Weapon/") + code + ".zkmdl";
        mItems.push_back(std::make_unique<cWeapon>(entry.get(), static_cast<uint32_t>(mItems.size())));
        mEntries.push_back(std::move(entry));
        return mItems.back().get();
    }

    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<sConfig> mConfig;
    std::unique_ptr<Vx::sPad> mPads;
    HeldPad* mPad = nullptr;
    std::vector<std::unique_ptr<iDatabase>> mEntries;
    std::vector<std::unique_ptr<cDbItem>> mItems;
};

TEST_F(PlayerFrameTest, HeldStickWalksThenRunsAndSprintsAfterNinetyFrames) {
    tPlayer& p = heroine();
    for (int i = 0; i < 20; ++i) frame(p);  // settles, and the start's running spell ends
    EXPECT_FLOAT_EQ(p.getPosition().y, 0.0f) << "standing on the floor";
    ASSERT_EQ(p.mMoveKind, tPlayer::MOVE_WALK);

    // A light push walks at the colour row's walk speed (2 a frame).
    mPad->mStick = Vx::Vec2(0.45f, 0.0f);
    float x = p.getPosition().x;
    for (int i = 0; i < 30; ++i) frame(p);
    EXPECT_EQ(p.mMoveKind, tPlayer::MOVE_WALK);
    const float walked = p.getPosition().x - x;
    EXPECT_NEAR(std::fabs(walked), 30 * 2.0f, 2 * 2.0f) << "walked " << walked;

    // Pushed all the way: running from 4 a frame towards 8 until frame 90, then sprinting.
    mPad->mStick = Vx::Vec2(1.0f, 0.0f);
    int sprintFrom = -1;
    for (int i = 1; i <= 120 && sprintFrom < 0; ++i) {
        frame(p);
        if (p.mMoveKind == tPlayer::MOVE_SPRINT) sprintFrom = i;
        if (sprintFrom < 0) ASSERT_EQ(p.mMoveKind, tPlayer::MOVE_RUN) << "frame " << i;
    }
    EXPECT_EQ(sprintFrom, 90);
    x = p.getPosition().x;
    frame(p);
    EXPECT_NEAR(std::fabs(p.getPosition().x - x), 8.0f, 0.5f) << "the sprint speed";
    EXPECT_EQ((walked > 0.0f), (p.getPosition().x > x)) << "the same way as the walk";

    // Let go: she stops.
    mPad->mStick = Vx::Vec2();
    for (int i = 0; i < 15; ++i) frame(p);
    EXPECT_EQ(p.mMoveKind, tPlayer::MOVE_WALK);
    x = p.getPosition().x;
    frame(p);
    EXPECT_NEAR(p.getPosition().x, x, 0.01f);
}

TEST_F(PlayerFrameTest, EquippedWeaponIsShownAndAGuardInTimeTakesNoDamage) {
    tPlayer& p = heroine();
    mSpec->getCharacter()->equipItem(0, weapon("Katana_1H"), false);
    for (int i = 0; i < 3; ++i) frame(p);
    ASSERT_NE(p.findAccessory(tPlayer::kAccessoryWeaponR), nullptr);
    EXPECT_FALSE(p.findAccessory(tPlayer::kAccessoryWeaponR)->mbVisible) << "worn hidden";
    p.showWeaponSet(0);
    for (int i = 0; i < 3; ++i) frame(p);
    EXPECT_EQ(p.getActiveWeaponSet(), 0);
    EXPECT_TRUE(p.findAccessory(tPlayer::kAccessoryWeaponL)->mbVisible);
    EXPECT_TRUE(p.findAccessory(tPlayer::kAccessoryWeaponR)->mbVisible);

    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);
    boar->setPosition(Vec3(-60, 0, 0));
    cAttackData block;
    block.mPower = 100;
    auto strike = [&] {
        cAttackerCharacter attacker(*boar, *boar->mAttack);
        attacker.mpBlockOverride = &block;
        return attacker.applyHit(p, p.getMainLife(), p.getPosition(), Vec3(1, 0, 0), nullptr);
    };
    // The guard button pressed 5 frames before the hit: inside the window of 10.
    mPad->mHeld = kPadGuard;
    for (int i = 0; i < 5; ++i) frame(p);
    ASSERT_TRUE(p.mInput->mButtons & (1u << 10)) << "the pad's button reaches the guard bit";
    const float hp = p.getMainLife()->getHp();
    ASSERT_TRUE(strike());
    EXPECT_TRUE(p.getFlagWord(2) & C::STATE_FLAG_GUARD) << "guarded";
    EXPECT_FALSE(p.getFlagWord(2) & C::STATE_FLAG_DAMAGE);
    EXPECT_FLOAT_EQ(p.getMainLife()->mPending, 0.0f);
    frame(p);
    EXPECT_FLOAT_EQ(p.getMainLife()->getHp(), hp);

    // Held on past the window, the next hit lands.
    mPad->mHeld = 0;
    for (int i = 0; i < 30; ++i) frame(p);
    mPad->mHeld = kPadGuard;
    for (int i = 0; i < 15; ++i) frame(p);
    ASSERT_TRUE(strike());
    EXPECT_FALSE(p.getFlagWord(2) & C::STATE_FLAG_GUARD);
    EXPECT_TRUE(p.getFlagWord(2) & C::STATE_FLAG_DAMAGE);
}

}  // namespace
}  // namespace yoha::test
