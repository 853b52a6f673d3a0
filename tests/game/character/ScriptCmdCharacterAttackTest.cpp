// Command group 46 on the fixture characters: named attacks, the attack's hit volumes, the hit
// kind by weapon, the two collision lists, switching, the ghost capsule and the take-down
// number; the handles the group refuses; and an enemy's and the heroine's scripts fighting
// under the frame loop.
#include <gtest/gtest.h>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "CharacterScriptWorld.h"
#include "character/cChrAccessory.h"
#include "character/cChrGhost.h"
#include "character/tChrPostProcess.h"
#include "character/ChrScriptState.h"
#include "character/tYorune.h"
#include "collision/sPhysics.h"
#include "combat/cAttack.h"
#include "flow/iGame.h"
#include "items/cDbItem.h"
#include "items/iEquipDatabase.h"
#include "state/cSpecCharacter.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

class CharacterAttackCommandTest : public CharacterScriptWorld {
protected:
    void SetUp() override {
        CharacterScriptWorld::SetUp();
        mFox = enemy("Fox");
        ASSERT_NE(mFox, nullptr);
        mFoxAttacks = attacks({{"Slash", 10}, {"Slash0", 12}, {"Bite", 3}});
        mFox->mAttackResource = mFoxAttacks.get();
    }

    tCharacter* mFox = nullptr;
    std::unique_ptr<cResourceAttack> mFoxAttacks;
};

TEST_F(CharacterAttackCommandTest, NamedAttacksTakeTheirDelayTheActionAndTheScriptBit) {
    mFox->mAction = 7;
    mFox->mActionTime = 3.0f;
    const cAttack& attack = *mFox->mAttack;

    // A non-zero flag runs the whole delay; 0 counts the action's time plus one frame.
    on(46, mFox, "46.1 r10, $1, \"Slash\"");
    EXPECT_EQ(attack.getData(), &mFoxAttacks->findAttack("Slash")->getData());
    EXPECT_EQ(attack.getDelay(), 10.0f);
    EXPECT_EQ(attack.getOwnerValue(), 7u);
    EXPECT_NE(attack.getFlags() & 0x4u, 0u);
    on(46, mFox, "46.1 r10, $0, \"Slash\"");
    EXPECT_EQ(attack.getDelay(), 6.0f);

    // The number follows the name with no separator: 0 gives "Slash0".
    on(46, mFox, "46.2 r10, #0, $1, \"Slash\"");
    EXPECT_EQ(attack.getData(), &mFoxAttacks->findAttack("Slash0")->getData());

    // Command 3 looks the name up in the player's file and always counts the action time.
    const auto own = attacks({{"Kick", 9}});
    tCharacter* heroine = player("Yorune");
    heroine->mAttackResource = own.get();
    on(46, mFox, "46.3 r10, \"Kick\"");
    EXPECT_EQ(attack.getData(), &own->findAttack("Kick")->getData());
    EXPECT_EQ(attack.getDelay(), 5.0f);
    EXPECT_EQ(heroine->mAttack->getData(), nullptr) << "the operand character attacks";

    // The two warnings leave the attack as it was.
    const uint32_t serial = attack.getSerial();
    mark();
    on(46, mFox, "46.1 r10, $1, \"Nope\"");
    EXPECT_EQ(countInLog("startAttack: 指定名の攻撃リソースがない Nope"), 1u);
    mFox->mAttackResource = nullptr;
    on(46, mFox, "46.2 r10, #3, $1, \"Slash\"");
    EXPECT_EQ(countInLog("startAttack: 攻撃リソースがない"), 1u);
    EXPECT_EQ(attack.getSerial(), serial);
}

TEST_F(CharacterAttackCommandTest, HitVolumesFromAJointAndFromPresets) {
    on(46, mFox, "46.4 r10, #1.0, #2.0, #3.0, #4.0, \"Head\"");
    ASSERT_EQ(mFox->mAttack->getCollisions().size(), 1u);
    EXPECT_EQ(mFox->mAttack->getCollisions()[0]->getCollision().getBoundingRadius(), 4.0f);

    // Two presets of the name and one of another: 5 adds the two.
    on(47, mFox, "47.8 r10, \"Claw\", \"Hand\", $0.0, $1.0, $0.0, $5.0");
    on(47, mFox, "47.8 r10, \"Tail\", \"Hip\", $0.0, $0.0, $0.0, $6.0");
    on(47, mFox, "47.8 r10, \"Claw\", \"Foot\", $0.0, $0.0, $1.0, $7.0");
    on(46, mFox, "46.5 r10, \"Claw\"");
    EXPECT_EQ(mFox->mAttack->getCollisions().size(), 3u);
}

TEST_F(CharacterAttackCommandTest, HitKindFollowsTheShownWeaponAndTheDarkHeroineCuts) {
    const auto effectOf = [](const tCharacter& c) { return c.mAttack->getCurrentData()->mFx[0].mEffect; };
    const auto start = [this](tCharacter& c) {
        c.mAttackResource = mFoxAttacks.get();
        on(46, &c, "46.1 r10, $1, \"Bite\"");
    };

    tPlayer& hero = heroine();
    start(hero);
    cWeaponDatabase sword("Sword_2H", 1);
    sword.mHitEffect = 1;
    cDbItem item(&sword, 1);
    spec().mEquipment[1] = &item;
    // No first-list weapon shown: slot 1, the sword.
    on(46, &hero, "46.6 r10");
    EXPECT_EQ(effectOf(hero), Vx::hashString("Effect/Common/HitSwdW.eft"));
    // Slot 0 is empty: nothing changes.
    cChrAccessory* shown = hero.getAccessory(40);
    shown->mbVisible = 1;
    hero.mWeaponsA.push_back(shown);
    sword.mHitEffect = 0;
    on(46, &hero, "46.6 r10");
    EXPECT_EQ(effectOf(hero), Vx::hashString("Effect/Common/HitSwdW.eft"));
    spec().mEquipment[1] = nullptr;

    auto* dark = dynamic_cast<tYoruneDark*>(enemy("Yorune"));
    ASSERT_NE(dark, nullptr);
    start(*dark);
    on(46, dark, "46.6 r10");
    EXPECT_EQ(effectOf(*dark), Vx::hashString("Effect/Common/HitSwdW.eft"));

    // Any other character: its attack keeps its data.
    start(*mFox);
    on(46, mFox, "46.6 r10");
    EXPECT_EQ(mFox->mAttack->getCurrentData(), mFox->mAttack->getData());
}

TEST_F(CharacterAttackCommandTest, TheTwoCollisionListsByIndexAndName) {
    const uint64_t a = reg(on(46, mFox, "46.10 r10, $0.0, $0.0, $0.0, $5.0, \"Head\""), 6);
    const uint64_t b = reg(on(46, mFox, "46.10 r10, $0.0, $1.0, $0.0, $6.0, \"Neck\""), 6);
    const uint64_t c = reg(on(46, mFox, "46.11 r10, $0.0, $0.0, $0.0, $0.0, $9.0, $0.0, $2.0, \"Hip\", \"Tail\""), 6);
    ASSERT_EQ(mFox->mHitList.size(), 3u);
    EXPECT_EQ(a, handle(mFox->mHitList[0].get()));
    EXPECT_NE(dynamic_cast<cChrCollisionCapsule*>(mFox->mHitList[2].get()), nullptr);
    EXPECT_EQ(c, handle(mFox->mHitList[2].get()));

    // Index: result and flag; outside the list null.
    tScriptCmd& second = on(46, mFox, "46.8 r10, #1");
    EXPECT_EQ(reg(second, 6), b);
    EXPECT_EQ(reg(second, 3), b);
    EXPECT_EQ(reg(on(46, mFox, "46.8 r10, #3"), 6), 0u);
    EXPECT_EQ(reg(on(46, mFox, "46.8 r10, #-1"), 3), 0u);

    // Two volumes named alike: 9 finds the first; renaming the first makes it find the second.
    run(46, "46.18 r11, \"Body\"", {{11, a}});
    run(46, "46.18 r11, \"Body\"", {{11, b}});
    EXPECT_EQ(reg(on(46, mFox, "46.9 r10, \"Body\""), 6), a);
    run(46, "46.18 r11, \"Arm\"", {{11, a}});
    EXPECT_EQ(reg(on(46, mFox, "46.9 r10, \"Body\""), 6), b);
    EXPECT_EQ(mFox->mHitList[0]->mId, Vx::hashString("Arm"));

    // 17 copies the hit list into the body list, where 13 and 14 look.
    on(46, mFox, "46.17 r10");
    ASSERT_EQ(mFox->mFieldVolumes.size(), 3u);
    EXPECT_EQ(reg(on(46, mFox, "46.14 r10, \"Arm\""), 3), handle(mFox->mFieldVolumes[0].mpVolume.get()));
    EXPECT_EQ(reg(on(46, mFox, "46.13 r10, #2"), 6), handle(mFox->mFieldVolumes[2].mpVolume.get()));
    const uint64_t body = reg(on(46, mFox, "46.15 r10, $0.0, $0.0, $0.0, $3.0, \"Head\""), 6);
    EXPECT_EQ(body, handle(mFox->mFieldVolumes[3].mpVolume.get()));

    // 12 links a volume to a life of the status; an index past the lives leaves it.
    cChrLifeParts* part = mFox->mStatus->getParts("Horn", 1);
    on(46, mFox, "46.12 r10, r11, $1", mFox->mHitList[1].get());
    EXPECT_EQ(mFox->mHitList[1]->mpLife, part);
    on(46, mFox, "46.12 r10, r11, $9", mFox->mHitList[1].get());
    EXPECT_EQ(mFox->mHitList[1]->mpLife, part);

    // 7 then 17 leaves both lists empty.
    on(46, mFox, "46.7 r10");
    on(46, mFox, "46.17 r10");
    EXPECT_TRUE(mFox->mHitList.empty());
    EXPECT_TRUE(mFox->mFieldVolumes.empty());
}

TEST_F(CharacterAttackCommandTest, FlagBitsSwitchingAndTheTakeDownNumber) {
    const uint64_t v = reg(on(46, mFox, "46.10 r10, $0.0, $0.0, $0.0, $5.0, \"Head\""), 6);
    iChrCollision& volume = *mFox->mHitList[0];
    run(46, "46.19 r11, $0x1F2", {{11, v}});
    EXPECT_EQ(volume.mFlags, 0xF2u) << "only the low 8 bits";
    run(46, "46.22 r11, #0x30", {{11, v}});
    EXPECT_EQ(volume.mFlags, 0xC2u);

    // Switched with 0, bit 1 decides; with a value it is on; in 3D play always off.
    run(46, "46.23 r11, #0", {{11, v}});
    EXPECT_TRUE(volume.getShape().mbEnabled);
    run(46, "46.21 r11, $2", {{11, v}});
    run(46, "46.23 r11, #0", {{11, v}});
    EXPECT_FALSE(volume.getShape().mbEnabled);
    run(46, "46.23 r11, #1", {{11, v}});
    EXPECT_TRUE(volume.getShape().mbEnabled);
    mGame->mPlayMode = iGame::kPlayMode3D;
    run(46, "46.23 r11, #1", {{11, v}});
    EXPECT_FALSE(volume.getShape().mbEnabled);

    EXPECT_EQ(static_cast<int64_t>(reg(on(46, mFox, "46.29 r10"), 6)), -1);
    on(46, mFox, "46.30 r10, #0x1FFFE");
    EXPECT_EQ(static_cast<int64_t>(reg(on(46, mFox, "46.29 r10"), 6)), -2);
    mFox->reset(0);
    EXPECT_EQ(mFox->mScriptState.mTdownNo, -1);
}

TEST_F(CharacterAttackCommandTest, OneGhostPerCharacterInGroupFourLeavesWithIt) {
    Vx::sPhysics physics;
    physics.rebuildWorld();
    btDiscreteDynamicsWorld* world = physics.getWorld();
    tPlayer& hero = heroine();
    // A character of the test's own, so that the test can delete it.
    auto lone = std::make_unique<tCharacter>();
    mCharacters->getTeam(1).add(lone.get());

    for (int i = 0; i < 2; ++i) {
        on(46, lone.get(), "46.24 r10, $10.0, $5.0");
        on(46, &hero, "46.24 r10, $10.0, $5.0");
    }
    ASSERT_EQ(world->getNumCollisionObjects(), 2);
    const cChrGhost* loneGhost = lone->mScriptState.mGhost.get();
    std::unique_ptr<cChrGhost>& heroGhost = hero.mScriptState.mGhost;
    ASSERT_NE(loneGhost, nullptr);
    const btPairCachingGhostObject* ghost = loneGhost->getObject();
    EXPECT_EQ(ghost->getBroadphaseHandle()->m_collisionFilterGroup, 4);
    EXPECT_EQ(ghost->getBroadphaseHandle()->m_collisionFilterMask, 7);
    EXPECT_EQ(ghost->getUserIndex3(), 2);
    EXPECT_EQ(heroGhost->getObject()->getUserIndex3(), 1);
    EXPECT_EQ(static_cast<int32_t>(loneGhost->getId()), physics.getLastBodyId() - 1);
    EXPECT_EQ(loneGhost->getHalfHeight(), 5.0f) << "a character without a height";

    // A stage change leaves ghosts in the world; the character's end takes its own out.
    physics.removeBodiesByGroup(Vx::sPhysics::kStageGroup);
    EXPECT_EQ(world->getNumCollisionObjects(), 2);
    lone.reset();
    EXPECT_EQ(world->getNumCollisionObjects(), 1);
    // A world torn down first deleted the ghost with its bodies.
    physics.destroyWorld();
    heroGhost.reset();
}

// The handles and shapes the group refuses: each row must leave the volumes as they were.
TEST_F(CharacterAttackCommandTest, RefusedHandlesAndShapesChangeNothing) {
    tCharacter* other = enemy("Boar");
    const uint64_t sphere = reg(on(46, mFox, "46.10 r10, $0.0, $0.0, $0.0, $5.0, \"Head\""), 6);
    const uint64_t capsule =
        reg(on(46, mFox, "46.11 r10, $0.0, $0.0, $0.0, $0.0, $9.0, $0.0, $2.0, \"Hip\", \"Tail\""), 6);
    auto& s = static_cast<cChrCollisionSphere&>(*mFox->mHitList[0]);
    auto& c = static_cast<cChrCollisionCapsule&>(*mFox->mHitList[1]);
    const Vx::Vec3 at = s.mShape.mAttachment.getPosition();
    const struct {
        const char* mWhat;
        const void* mChr;
        uint64_t mVolume;
        const char* mLine;
    } rows[] = {
        {"sphere radius on a capsule", mFox, capsule, "46.26 r10, r11, #9.0"},
        {"sphere rebind on a capsule", mFox, capsule, "46.25 r10, r11, $1.0, $1.0, $1.0, \"Head\""},
        {"capsule radius on a sphere", mFox, sphere, "46.28 r10, r11, #9.0"},
        {"capsule rebind on a sphere", mFox, sphere, "46.27 r10, r11, $1.0, $1.0, $1.0, $1.0, $1.0, $1.0, \"A\", \"B\""},
        {"another character's volume", other, sphere, "46.26 r10, r11, #9.0"},
        {"a stale character", reinterpret_cast<const void*>(0x1000), sphere, "46.26 r10, r11, #9.0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mWhat);
        run(46, row.mLine, {{10, handle(row.mChr)}, {11, row.mVolume}});
        EXPECT_EQ(s.mShape.mRadius, 5.0f);
        EXPECT_EQ(c.mShape.mRadius, 2.0f);
        const Vx::Vec3 now = s.mShape.mAttachment.getPosition();
        EXPECT_TRUE(now.x == at.x && now.y == at.y && now.z == at.z);
    }
    // The right kinds do change.
    on(46, mFox, "46.26 r10, r11, #9.0", &s);
    on(46, mFox, "46.28 r10, r11, #8.0", &c);
    EXPECT_EQ(s.mShape.mRadius, 9.0f);
    EXPECT_EQ(c.mShape.mRadius, 8.0f);

    // A deleted volume's handle: the commands that take only a volume skip their arguments.
    on(46, mFox, "46.7 r10");
    for (const char* line : {"46.18 r11, \"Gone\"", "46.19 r11, $1", "46.20 r11, #1", "46.23 r11, #1"}) {
        run(46, line, {{11, sphere}});
    }
    EXPECT_EQ(reg(run(46, "46.0 r10", {{10, 0x1000}}), 6), 0u);
    EXPECT_EQ(reg(on(46, mFox, "46.0 r10"), 6), handle(mFox->mAttack.get()));
}

// Two scripts under the frame loop. The fox's makes itself a horn (a part life with a sphere
// of its hit list bound to it) and bites until the horn is broken; each bite starts the named
// attack with a hit volume, which hits the heroine's body collision. The heroine's script
// makes her body collision and slashes; her hits break the horn over several slashes, which
// costs the fox's main life the horn's break loss and nothing more.
TEST_F(CharacterAttackCommandTest, AnEnemyScriptBitesTheHeroineAndLosesItsBrokenHornUnderTheFrameLoop) {
    auto* post = new tChrPostProcess();
    ASSERT_TRUE(mTasks->add(post, tChrPostProcess::kTaskList));
    mCharacters->mPostProcess = post;
    tPlayer& hero = heroine();
    const auto slashes = attacks({{"Slash", 2}});
    hero.mAttackResource = slashes.get();
    hero.setPosition(Vx::Vec3(30.0f, 0.0f, 0.0f));
    hero.updateMatrix();
    mFox->setPosition(Vx::Vec3());
    mFox->updateMatrix();
    ASSERT_TRUE(hero.mHitList.empty());
    ASSERT_TRUE(mFox->mHitList.empty());

    const auto assemble = [](const std::string& text) {
        const auto result = tools::assembleVxs(text);
        EXPECT_TRUE(result.ok()) << result.errorText();
        return std::make_unique<tScriptCmd>(result.mImage, "chr.vxs", nullptr);
    };
    mFox->mScript = assemble(
        ".script 1 8 16\n"
        "    47.15 r10, $1, \"Horn\"\n"
        "    47.29 r10, #1, #20\n"
        "    47.34 r10, #1, #25.0\n"
        "    46.10 r10, $0.0, $0.0, $0.0, $20.0, \"Head\"\n"
        "    46.12 r10, r6, $1\n"
        "bite: 46.1 r10, $1, \"Bite\"\n"
        "    46.4 r10, #0.0, #0.0, #0.0, #30.0, \"Head\"\n"
        "    1.0 n16=12\n"
        "    47.19 r10, #1\n"
        "    2.1 @bite\n"
        "    4.1 r21, #1\n"
        "idle: 1.0 n16=1\n    2.0 @idle\n");
    hero.mScript = assemble(
        ".script 1 8 16\n"
        "    46.10 r10, $0.0, $0.0, $0.0, $20.0, \"Hip\"\n"
        "slash: 46.1 r10, $1, \"Slash\"\n"
        "    46.4 r10, #0.0, #0.0, #0.0, #100.0, \"Hip\"\n"
        "    1.0 n16=12\n"
        "    2.0 @slash\n");
    uint64_t* r = mFox->mScript->getRecord(1);
    r[10] = handle(mFox);
    hero.mScript->getRecord(1)[10] = handle(&hero);

    const auto frame = [this] {
        mGame->update();
        mTasks->updateFrame();
    };
    frame();
    ASSERT_EQ(mFox->mStatus->mLives.size(), 2u);
    iChrLife& horn = *mFox->mStatus->mLives[1];
    iChrLife& main = *mFox->getMainLife();
    ASSERT_EQ(mFox->mHitList.size(), 1u);
    ASSERT_EQ(mFox->mHitList[0]->mpLife, &horn);
    ASSERT_EQ(hero.mHitList.size(), 1u);
    const float heroHp = hero.getMainLife()->getHp();
    const float foxHp = main.getHp();

    float lowest = horn.getHp();
    int hits = 0;
    for (int i = 0; i < 300 && r[21] == 0; ++i) {
        frame();
        if (horn.getHp() < lowest) {
            lowest = horn.getHp();
            ++hits;
        }
    }
    ASSERT_NE(r[21], 0u) << "the horn never broke";
    EXPECT_LT(hero.getMainLife()->getHp(), heroHp) << "a bite hit her body collision";
    EXPECT_GT(hero.getMainLife()->getHp(), 0.0f);
    EXPECT_GE(hits, 2) << "the horn takes more than one slash";
    EXPECT_TRUE(horn.isDead());
    EXPECT_FALSE(mFox->mHitList[0]->getShape().mbActive) << "a broken part's volumes are off";
    EXPECT_FLOAT_EQ(main.getHp(), foxHp - 25.0f);
}

}  // namespace
}  // namespace yoha::test
