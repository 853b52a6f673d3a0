/*
 * These tests check the special behaviour of several creatures and of the heroine: knock-back,
 * pull, jumps, buffs, walking paths, turning wheels and cries. Each one builds characters through
 * the world fixture, sets the few fields a method reads, calls that method and reads back what it
 * left in the damage, velocity, ability, move target or joint data. Many are tables of cases with
 * worked numbers. State that outlives a row, such as the stage, the damage record or the path, is
 * renewed before the next one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "SpeciesWorld.h"
#include "character/cChrAbility.h"
#include "character/cChrDamage.h"
#include "character/cChrStatus.h"
#include "character/cChrTeam.h"
#include "character/tYoruneHunt.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "combat/cResourceAttack.h"
#include "combat/iAttacker.h"
#include "heroine/species/cChrExAburamushi.h"
#include "heroine/species/cChrExDiduvizo.h"
#include "heroine/species/cChrExMujina.h"
#include "heroine/species/cChrExUsagi.h"
#include "heroine/species/cChrExUshi.h"
#include "heroine/species/cChrExYorune.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace {
// Runs only the species reset, as the character reset ends with it.
struct SpiderFlagProbe {
    static void mark(tCharacter& spider) { spider.mChrEx->reset(); }
};
}  // namespace

using namespace yoha::test;
using C = tCharacter;

class SmallCreatureExTest : public SpeciesWorld {};

// The beetle's own knock-back table applies on its stage only, by the attack's air damage
// state, and never for a Crash attack.
TEST_F(SmallCreatureExTest, BeetleKnockBackByAirDamageState) {
    tCharacter* beetle = species("Aburamushi");
    tCharacter* hitter = species("Mujina", 0);
    ASSERT_TRUE(beetle && hitter);
    auto& ex = SpeciesWorld::ex<cChrExAburamushi>(*beetle);
    cAttackData data;
    // The attacker reads its attack block from this override, so no attack has to be running on
    // the hitter. The rows change the block in place through the pointer, and it must outlive the
    // attacker.
    cAttackerCharacter attacker(*hitter, *hitter->mAttack);
    attacker.mpBlockOverride = &data;

    struct Case {
        const char* mStage;
        // States 2 and 3 give a smash, 4 and 6 a roll and 5 a strike, while 1 and 7 lie outside
        // the table and leave the damage alone. In the launch rows the distance is ten times the
        // time, as 12 gives 120, and it is negative in the row with the back result.
        uint8_t mAirState;
        bool mCrash;
        bool mBack;
        uint8_t mKind;  // KIND_NONE: untouched
        int16_t mTime;
        float mDistance;
    };
    const Case cases[] = {
        {"Miyako_Hanasaka", 2, false, false, cChrDamage::KIND_SMASH, 12, 120.0f},
        {"Miyako_Hanasaka", 3, false, true, cChrDamage::KIND_SMASH, 12, -120.0f},
        {"Miyako_Hanasaka", 4, false, false, cChrDamage::KIND_VROLL, 11, 110.0f},
        {"Miyako_Hanasaka", 6, false, false, cChrDamage::KIND_VROLL, 11, 110.0f},
        {"Miyako_Hanasaka", 5, false, false, cChrDamage::KIND_STRIKE, 10, 100.0f},
        {"Miyako_Hanasaka", 1, false, false, cChrDamage::KIND_NONE, 0, 0.0f},
        {"Miyako_Hanasaka", 7, false, false, cChrDamage::KIND_NONE, 0, 0.0f},
        {"Miyako_Hanasaka", 2, true, false, cChrDamage::KIND_NONE, 0, 0.0f},
        {"Other_Stage", 2, false, false, cChrDamage::KIND_NONE, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mStage) + " air " + std::to_string(c.mAirState));
        mStages->killTasks();
        namedStage(c.mStage);
        EXPECT_EQ(cChrExAburamushi::isDamageDirStage(), std::string(c.mStage) == "Miyako_Hanasaka");
        // Wipes the launch of the row before, which would otherwise look like a result in the rows
        // that expect KIND_NONE.
        beetle->mDamage->reset();
        data.mDamageStateAir = c.mAirState;
        data.AttributeF = c.mCrash ? cAttackData::ATTRIBUTE_F_CRASH : 0u;
        DAMAGE_T damage;
        damage.mAttacker = &attacker;
        damage.mResult = c.mBack ? DAMAGE_T::RESULT_BACK : 0u;
        ex.onDamage(beetle->getMainLife(), damage, Vx::Vec3(), Vx::Vec3());
        EXPECT_EQ(beetle->mDamage->mKind, c.mKind);
        if (c.mKind == cChrDamage::KIND_NONE) {
            EXPECT_EQ(damage.mReaction, 0u);
            // An untouched hit has no launch to compare, so the checks below are for the table's
            // rows only.
            continue;
        }
        EXPECT_EQ(damage.mReaction, DAMAGE_T::REACTION_LAUNCH | DAMAGE_T::REACTION_CRASHER);
        const cChrDamage::LAUNCH_T& launch = beetle->mDamage->mLaunch;
        EXPECT_EQ(launch.mTime, c.mTime);
        EXPECT_EQ(launch.mOffset, 0);
        EXPECT_FLOAT_EQ(launch.mDistance, c.mDistance);
        // NAN stands for a value that is not set. It is unequal even to itself, so it has to be
        // tested with isnan.
        EXPECT_TRUE(std::isnan(launch.mGravity));
        EXPECT_TRUE(std::isnan(launch.mPull.x));
    }
}

// A team whose flag byte has bit 1 marks its spiders in mUserFlag bit 0.
// The action heroine's pull spares the beetle on its own stage only: elsewhere, and for other
// creatures there, the pull sets the victim's pull target.
TEST_F(SmallCreatureExTest, TheHeroinesPullSparesTheBeetleOnItsStageOnly) {
    // Only the pull element's key is known; this name has it.
    static_assert(Vx::hashStringConst("Pull_CImsjh") == 0x96568EA0u);
    // The attack entry is left empty, so the one value this test needs is set by hand after the
    // element is built. picojson returns an error text, which is empty when the parse succeeded.
    picojson::value root;
    ASSERT_TRUE(picojson::parse(root, R"({"Attack":[{}]})").empty());
    cResourceAttackElem pull("Pull_CImsjh", root.get<picojson::object>(), "Script/chr/PC/Yorune/Yorune.atk");
    ASSERT_FALSE(pull.isFailed());
    pull.getData().mAirPullOffset = Vx::Vec3(0.0f, 40.0f, 60.0f);
    auto* hunt = dynamic_cast<tYoruneHunt*>(heroine());
    ASSERT_NE(hunt, nullptr);
    // Beetle and hare stand at the same spot, so on the beetle's stage the species is the only
    // thing that can make their results differ.
    tCharacter* beetle = species("Aburamushi", 1, Vx::Vec3(100.0f, 0.0f, 0.0f));
    tCharacter* hare = species("Usagi", 1, Vx::Vec3(100.0f, 0.0f, 0.0f));
    ASSERT_TRUE(beetle && hare && beetle->mChrEx);
    cAttackerCharacter attacker(*hunt, *hunt->mAttack);
    attacker.mpBlockOverride = &pull.getData();

    const struct {
        const char* mStage;
        tCharacter* mVictim;
        bool mPulled;
    } cases[] = {
        {"Miyako_Hanasaka", beetle, false}, {"Miyako_Hanasaka", hare, true}, {"Other_Stage", beetle, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mStage) + (c.mVictim == beetle ? " beetle" : " hare"));
        mStages->killTasks();
        namedStage(c.mStage);
        // The beetle is hit in two rows. Its pull target has to be back at NAN first, or an old
        // one would pass for a new pull.
        c.mVictim->mDamage->reset();
        DAMAGE_T damage;
        damage.mAttacker = &attacker;
        damage.mReaction = DAMAGE_T::REACTION_LAUNCH;
        hunt->onHitGiven(*c.mVictim, c.mVictim->getMainLife(), damage, Vx::Vec3(), Vx::Vec3());
        // The pull's y is NAN as long as no target was set, so a number there shows that the
        // heroine's hit pulled the victim.
        EXPECT_EQ(!std::isnan(c.mVictim->mDamage->mLaunch.mPull.y), c.mPulled);
    }
}

TEST_F(SmallCreatureExTest, SpiderTeamFlagAtReset) {
    for (uint8_t team = 0; team < 3; ++team) {
        tCharacter* spider = species("Diduvizo", team);
        ASSERT_NE(spider, nullptr);
        // The bit is cleared first, so if it is set afterwards the reset must have set it.
        spider->clearFlag(7, 1u);
        SpiderFlagProbe::mark(*spider);
        // The expected value is read from the team's own flags, so the test covers teams with and
        // without the bit and doesn't fix which are which.
        EXPECT_EQ((spider->getFlagWord(7) & 1u) != 0, (spider->mTeam->getFlags() & 0x2) != 0) << int(team);
    }
}

// The jump lands the distance from the target on the side opposite the last jump (or the
// spider's own side), held above a floor or below a ceiling, and reaches that height after
// t frames under the given vertical acceleration.
TEST_F(SmallCreatureExTest, SpiderJumpsBesideUnderOrAbove) {
    struct Case {
        const char* mName;
        bool mFloor;    // floor at y 80 under the target
        bool mCeiling;  // ceiling at y 200 over it
        uint8_t mMode;
        float mElevation;
        float mSpiderX;
        uint8_t mSide;  // after the jump
        float mHeight;  // of the landing point
    };
    // The elevation is measured from straight up: 90 degrees lands level with the target, and 45
    // degrees lands 100 * cos(45) = 70.7 above it.
    const float rise45 = 100.0f * std::cos(45.0f * 0.017453292f);
    const Case cases[] = {
        {"beside, no stage: 500 below, at least 50", false, false, 0, 90.0f, 0.0f, 1, 50.0f},
        {"beside a floor: 50 above it", true, false, 0, 90.0f, 0.0f, 1, 130.0f},
        {"on the spider's side, then the other", true, false, 1, 90.0f, 50.0f, 0, 130.0f},
        {"above, below the ceiling", false, true, 2, 45.0f, 0.0f, 0, 150.0f},
        {"above, no ceiling: stays", false, false, 2, 45.0f, 0.0f, 0, 100.0f + rise45},
    };
    // The target is at height 100. A floor at 80 lifts the landing point to 80 + 50 = 130. At 45
    // degrees the point would be at 170.7, but a ceiling at 200 holds it at 200 - 50 = 150.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // The rows with neither floor nor ceiling need to run with no stage at all, so the last
        // one is removed even when none replaces it.
        mStages->killTasks();
        GroundShapes shapes;
        if (c.mFloor) shapes.floor(80.0f, -1000.0f, 1000.0f, -1000.0f, 1000.0f);
        if (c.mCeiling)
            shapes.quad({-1000, 200, -1000}, {1000, 200, -1000}, {1000, 200, 1000}, {-1000, 200, 1000});
        if (c.mFloor || c.mCeiling) namedStage("Spider", shapes);

        tCharacter* target = species("Mujina", 0, Vx::Vec3(0.0f, 100.0f, 0.0f));
        tCharacter* spider = species("Diduvizo", 1, Vx::Vec3(c.mSpiderX, 0.0f, 0.0f));
        ASSERT_TRUE(target && spider);
        auto& ex = SpeciesWorld::ex<cChrExDiduvizo>(*spider);
        // The last side is fixed at 0 for every row. The first mode must therefore switch to 1,
        // while the second goes by where the spider stands.
        ex.mSide = 0;
        // The two elevations are equal and the next two values are both 0, which leaves a single
        // landing direction that can be worked out below. After them come the distance, 100, and
        // the vertical acceleration.
        cChrExDiduvizo::JUMP_PARAM_T param{c.mElevation, c.mElevation, 0.0f, 0.0f, 100.0f, -0.5f};
        const float t = 20.0f;
        ex.jumpNear(*target, c.mMode, t, param);
        EXPECT_EQ(ex.mSide, c.mSide);

        const Vx::Vec3 dir = Vx::Vec3::fromAngles(1, c.mElevation, c.mSide ? 180.0f : 0.0f);
        const Vx::Vec3 landing(dir.x * 100.0f, c.mHeight, dir.z * 100.0f);
        const cChrVelocityGravity& up = spider->mVelocity1;
        EXPECT_FLOAT_EQ(up.mAcceleration, -0.5f);
        // Height after t frames is speed * t + a * t * t / 2. With t = 20 and a = -0.5 the second
        // part is -100, so the starting speed has to make up that 100 as well as the climb. The
        // climb is counted from the spider's centre, not from its feet.
        EXPECT_NEAR(up.mSpeed * t + 0.5f * -0.5f * t * t, landing.y - spider->mCenter.y, 1e-3f);
        const Vx::Vec3 flat(landing.x - spider->mCenter.x, 0.0f, landing.z - spider->mCenter.z);
        const Vx::Vec3 way = Vx::Vec3::normalize(flat);
        EXPECT_NEAR(spider->mVelocity4.mDirection.x, way.x, 1e-4f);
        EXPECT_NEAR(spider->mVelocity4.mDirection.z, way.z, 1e-4f);
        // Both are removed so that the next row starts with its own pair only.
        target->kill();
        spider->kill();
    }
}

// Team mates within 300 beyond their reach get the dance's buffs; the lifetime is set to 180
// below 170 and stretched by six deltas, up to 720, from there.
TEST_F(SmallCreatureExTest, MujinaDanceReachAndLifetime) {
    tCharacter* mujina = species("Mujina", 1);
    tCharacter* near = species("Diduvizo", 1);
    tCharacter* far = species("Diduvizo", 1);
    tCharacter* boss = species("Diduvizo", 1);
    tCharacter* stranger = species("Diduvizo", 2);
    ASSERT_TRUE(mujina && near && far && boss && stranger);
    // The others of the same species are placed with this radius too, since the dance measures its
    // 300 from the edge of the mate and not from its centre.
    const float reach = near->mModelRadius;
    ASSERT_GT(reach, 0.0f);
    mujina->mCenter = Vx::Vec3();
    // Exactly on the limit, which still counts. The far one is a single unit beyond it and gets
    // nothing.
    near->mCenter = Vx::Vec3(300.0f + reach, 0.0f, 0.0f);
    far->mCenter = Vx::Vec3(0.0f, 0.0f, 301.0f + reach);
    boss->mCenter = Vx::Vec3(10.0f, 0.0f, 0.0f);
    boss->setFlag(0, C::CHR_FLAG_BOSS);
    stranger->mCenter = Vx::Vec3(10.0f, 0.0f, 0.0f);
    mujina->setFrameDelta(2.0f);
    auto& ex = SpeciesWorld::ex<cChrExMujina>(*mujina);

    const auto dance = [](tCharacter& c) { return c.mAbility->getContentsByName("MujinaDance"); };
    ex.updateB();
    EXPECT_EQ(dance(*near)->mRemaining, 0.0f) << "no dance without a request";

    // The request serves one update: updateB carries out the dance and clears it, so it has to be
    // made again before each later dance.
    ex.requestDance();
    ex.updateB();
    EXPECT_EQ(ex.mDanceRequest, 0);
    // The pointer is kept for the loop below, which writes the remaining time and reads it after
    // the next dance. This relies on the dance renewing the same contents.
    cChrAbilityContents* buffs = dance(*near);
    EXPECT_FLOAT_EQ(buffs->mRemaining, 180.0f);
    EXPECT_TRUE(buffs->mFlagsA & cChrAbilityContents::FLAG_COLOR_FADE);
    EXPECT_FLOAT_EQ(buffs->getBuff(4)->getFloat(), 1.3f);
    EXPECT_FLOAT_EQ(buffs->getBuff(5)->getFloat(), 0.7f);
    const float maxHp = static_cast<float>(near->getMainLife()->getHpMax());
    // The buff is a 900th of the mate's full HP. A boss gets a fifth of that share, worked out
    // from its own full HP.
    EXPECT_FLOAT_EQ(buffs->getBuff(0)->getFloat(), maxHp / (60.0f * 15.0f));
    EXPECT_FLOAT_EQ(dance(*boss)->getBuff(0)->getFloat(),
                    static_cast<float>(boss->getMainLife()->getHpMax()) / (60.0f * 15.0f) * 0.2f);
    EXPECT_EQ(dance(*far)->mRemaining, 0.0f) << "301 beyond its reach";
    EXPECT_EQ(dance(*stranger)->mRemaining, 0.0f) << "another team";
    EXPECT_EQ(dance(*mujina)->mRemaining, 0.0f) << "not the dancer";

    // With a delta of 2 a dance adds 6 * 2 = 12. At 169 the time is simply set to 180, at 170 it
    // grows to 182, and 715 + 12 = 727 is cut to 720.
    for (const auto& [before, after] : {std::pair{169.0f, 180.0f}, std::pair{170.0f, 182.0f},
                                        std::pair{300.0f, 312.0f}, std::pair{715.0f, 720.0f}}) {
        buffs->mRemaining = before;
        ex.requestDance();
        ex.updateB();
        EXPECT_FLOAT_EQ(buffs->mRemaining, after) << before;
    }
}

// The hare's path to its owner: through the way point to the stop distance short of the point
// ahead of the owner, its speed covering the path in the duration.
TEST_F(SmallCreatureExTest, HareWalksToItsOwnerAndBack) {
    tCharacter* boss = species("Mujina", 1);
    tCharacter* hare = species("Usagi", 1, Vx::Vec3(0.0f, 0.0f, 300.0f));
    ASSERT_TRUE(boss && hare);
    // With the owner at the origin and an unturned matrix, the point 100 ahead of it is (0, 0,
    // 100), which the expected ends below are built on.
    boss->mGroundPos = Vx::Vec3();
    boss->mMatrix = Vx::Matrix();  // third row +z
    auto& ex = SpeciesWorld::ex<cChrExUsagi>(*hare);
    cChrMoveTarget& move = *hare->getMoveTarget();

    // Without an owner there is nowhere to go: the rate comes back as a neutral 1 and the path
    // stays empty.
    hare->mParentId = 0;
    EXPECT_FLOAT_EQ(ex.walkToOwner(30.0f, 100.0f, 20.0f), 1.0f) << "no owner";
    EXPECT_TRUE(move.getPoints().empty());
    hare->mParentId = boss->getId();

    struct Case {
        const char* mName;
        Vx::Vec3 mWayPoint;
        float mDuration;
        Vx::Vec3 mEnd;
        float mPath;
        float mFrames;
    };
    const Case cases[] = {
        {"backed off along the way",
         {0.0f, 0.0f, 200.0f},
         30.0f,
         {0.0f, 0.0f, 120.0f},
         100.0f + 80.0f,
         30.0f},
        {"way point on the target: straight down",
         {0.0f, 0.0f, 100.0f},
         30.0f,
         {0.0f, -20.0f, 100.0f},
         200.0f + 20.0f,
         30.0f},
        {"duration 0 is one frame", {0.0f, 0.0f, 200.0f}, 0.0f, {0.0f, 0.0f, 120.0f}, 180.0f, 1.0f},
    };
    // In the first row the hare goes from 300 to 200 and on to 120, which is 20 short of the
    // target at 100. That is 100 + 80 = 180 over 30 frames, so a speed of 6. In the second row the
    // way point is the target, which leaves no direction to back off along, so the 20 go straight
    // down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        move.reset();
        ex.mWayPoint = c.mWayPoint;
        const float rate = ex.walkToOwner(c.mDuration, 100.0f, 20.0f);
        ASSERT_EQ(move.getPoints().size(), 2u);
        EXPECT_EQ(move.getIndex(), 0);
        EXPECT_TRUE(std::isnan(move.mFinalYaw));
        EXPECT_NEAR(move.getPoints()[1].x, c.mEnd.x, 1e-4f);
        EXPECT_NEAR(move.getPoints()[1].y, c.mEnd.y, 1e-4f);
        EXPECT_NEAR(move.getPoints()[1].z, c.mEnd.z, 1e-4f);
        EXPECT_NEAR(move.mSpeed, c.mPath / c.mFrames, 1e-3f);
        // The returned rate is the speed divided by 14.5, so a speed of 6 gives about 0.414.
        EXPECT_NEAR(rate, c.mPath / 14.5f / c.mFrames, 1e-4f);
        // A duration of 0 must not end in a division by zero; it is counted as one frame.
        EXPECT_TRUE(std::isfinite(rate));
    }

    move.reset();
    ex.mSpawnPoint = Vx::Vec3(5.0f, 0.0f, 500.0f);
    // The way back passes the stored way point first and then the spawn point. It has a fixed
    // speed of 16 instead of one worked out from a duration.
    ex.walkBack();
    ASSERT_EQ(move.getPoints().size(), 2u);
    EXPECT_EQ(move.getPoints()[0].z, 200.0f) << "the way point of the last walk";
    EXPECT_EQ(move.getPoints()[1].x, 5.0f);
    EXPECT_EQ(move.mSpeed, 16.0f);
    EXPECT_TRUE(std::isnan(move.mFinalYaw));
    // Both points belong to one life of the hare, so a reset must clear them or the next walk
    // could use old ones.
    hare->reset(0);
    EXPECT_EQ(ex.mWayPoint.z, 0.0f);
    EXPECT_EQ(ex.mSpawnPoint.z, 0.0f);
}

// The ox's wheels turn with its horizontal move while the harrow shows; standing, or with the
// harrow hidden, they keep their angle.
TEST_F(SmallCreatureExTest, OxWheelsTurnWithTheWalk) {
    tCharacter* ox = species("Ushi");
    ASSERT_NE(ox, nullptr);
    auto& ex = SpeciesWorld::ex<cChrExUshi>(*ox);
    // The angle starts away from 0, so a wheel that was reset by mistake can be told from one that
    // stood still.
    ex.mWheelAngle = 0.5f;
    ox->mPosDelta = Vx::Vec3(0.0f, 7.0f, 0.0f);
    ex.updateA();
    EXPECT_EQ(ex.mWheelAngle, 0.5f) << "standing (a vertical move only)";
    EXPECT_EQ(ex.mpWheelFlags, nullptr) << "the harrow is looked up once it moves";

    ox->mPosDelta = Vx::Vec3(3.0f, 0.0f, 4.0f);
    ex.updateA();
    ASSERT_NE(ex.mpWheelFlags, nullptr);
    // Only the move across the ground counts: (3, 4) has length 5, and the angle goes down by that
    // length times the rate.
    const float angle = 0.5f - 5.0f * cChrExUshi::kWheelRate;
    EXPECT_FLOAT_EQ(ex.mWheelAngle, angle);
    for (const char* joint : {"Manga_Wheel_Front", "Manga_Wheel_Rear"}) {
        const auto* info = ox->getJointInfo(joint);
        ASSERT_NE(info, nullptr);
        // Both wheels get the same turn about their z axis, written as a quaternion, which is why
        // the sine and cosine take half the angle.
        EXPECT_EQ(info->mRotMode, 1);
        EXPECT_FLOAT_EQ(info->mRot[2], std::sin(angle * 0.5f));
        EXPECT_FLOAT_EQ(info->mRot[3], std::cos(angle * 0.5f));
    }
    *ex.mpWheelFlags |= 1u;
    // The ox is still moving by (3, 0, 4) here, so only the flag set above can keep the wheels
    // from turning.
    ex.updateA();
    EXPECT_FLOAT_EQ(ex.mWheelAngle, angle) << "harrow hidden";
    ox->reset(0);
    EXPECT_EQ(ex.mWheelAngle, 0.0f);
}

// The heroine's own cries for a hit of kind 1, drawn evenly from the two; none otherwise.
TEST_F(SmallCreatureExTest, HeroineCriesForHitKindOne) {
    tCharacter* yorune = player("Yorune", 0, iChrCreateParam::CTRL_PLAIN);
    ASSERT_NE(yorune, nullptr);
    const auto& ex = SpeciesWorld::ex<cChrExYorune>(*yorune);
    yorune->mDamage->mPoint = 0;
    // A hit of another kind gives -1, which means that the heroine has no cry of her own for it.
    EXPECT_EQ(ex.getDamageVoice(), -1);
    yorune->mDamage->mPoint = 1;
    std::set<int32_t> voices;
    // With an even draw, the chance that 64 tries miss one of the two cries is 2 to the power of
    // -63. Comparing whole sets also catches a cry that is neither of them.
    for (int i = 0; i < 64; ++i) voices.insert(ex.getDamageVoice());
    EXPECT_EQ(voices, (std::set<int32_t>{702, 703}));
}
