/*
 * Exercises a character's hit from the rules that admit it, through the damage formula, to what it
 * leaves on the target, the attacker and the game objects around them. A test sets up characters
 * and an attack block, then runs the formula alone through formula(), a whole hit through hit(),
 * or a started attack through resolveAttackHits(). Many tables pit attack 8 against defence 10,
 * which gives 1.5, because damage below 2 does not vary and can be compared exactly. Game
 * parameters, worn enchantments and some loaded tables are shared state, so rows and tests have to
 * put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "attack/AttackFileWriter.h"
#include "character/cChrDatabase.h"
#include "character/iChrEx.h"
#include "character/tChrPostProcess.h"
#include "combat/cAttack.h"
#include "combat/cResourceAttack.h"
#include "combat/iAttacker.h"
#include "farming/cSpecTanbo.h"
#include "file/cPath.h"
#include "flow/GameParameters.h"
#include "flow/sAction.h"
#include "framework/system/AchieveTestSupport.h"
#include "game/combat/HitTestSupport.h"
#include "game/hud/HudTestSupport.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "hud/tScriptCmdHud.h"
#include "input/sPad.h"
#include "items/cDbItem.h"
#include "items/cEnchantDatabase.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "quest/iRTTicket.h"
#include "stage/cBgDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "support/PadStubs.h"
#include "system/Hash.h"
#include "system/sAchieve.h"
#include "village/cSpecFood.h"

namespace {

using Vx::Vec2;
using Vx::Vec3;
using yoha::test::HitCharacter;
using C = tCharacter;

// Answers isPlayer() with true and is otherwise a plain HitCharacter. That one answer is what lets
// the same numbers be run with and without the heroine's luck, enchantments, purse, rumble and
// camera shake.
struct HeroineCharacter : HitCharacter {
    bool isPlayer() const override { return true; }
};

// A world for single hits: the shot and stage world of the hit fixture, the game state with
// the heroine's parameters, the in-game process (its clock takes the hit stops) and the
// post-process task whose throw manager takes the throw requests.
class DamagePipelineTest : public yoha::test::HitFixture {
protected:
    // The base fixture goes first because mTasks and mCharacters, used further down, come from it.
    // The game parameters are one global object, so they are set to their defaults here and again
    // in TearDown; a value changed by one test cannot reach the next.
    void SetUp() override {
        HitFixture::SetUp();
        getGameParam() = GAME_PARAM_T();
        mSpec = std::make_unique<sSpec>();
        mGame = std::make_unique<sAction>();
        // The task is handed to mTasks under its list and is not deleted by this class; mPost is
        // only a pointer for looking at it. The character system gets the same pointer, so the
        // throw requests a hit makes end up in the manager that the throw tests read.
        mPost = new tChrPostProcess();
        ASSERT_TRUE(mTasks->add(mPost, tChrPostProcess::kTaskList));
        mCharacters->mPostProcess = mPost;
    }
    // The character system's pointer to the task is cleared before the base fixture is taken down,
    // so it does not outlast what it points at. The game process and the state then go in the
    // reverse of the order they were made in.
    void TearDown() override {
        mCharacters->mPostProcess = nullptr;
        mGame.reset();
        mSpec.reset();
        getGameParam() = GAME_PARAM_T();
        HitFixture::TearDown();
    }

public:
    // A fighter of the team with its attack and defence numbers.
    HitCharacter& fighter(size_t team, const Vec3& at, uint16_t attack, uint16_t defense) {
        // The volume, the centre and the ownership come from character(); only the two numbers and
        // the facing are added. A defence of 10 takes 2.5 off, an attack of 8 brings 4, so such a
        // pair gives 1.5.
        HitCharacter& c = character(team, at);
        c.mStatus->mAttack = attack;
        c.mStatus->mDefense = defense;
        // Facing -x, toward the attackers the tests place there: their hits come from the front.
        if (team == 2) c.mAngle.y = 90.0f;
        return c;
    }
    // Builds by hand what character() does for the others, because the object has to be a
    // HeroineCharacter. The returned reference stays valid until the fixture drops
    // mOwnedCharacters, even after a test has erased her from the team.
    HeroineCharacter& heroine(const Vec3& at, uint16_t attack, uint16_t defense) {
        auto c = std::make_unique<HeroineCharacter>();
        c->mId = ++mCharacterIds;
        c->mPlayerNo = 0;
        // The hit rules refuse a target that has lived only 2 frames, so an age of 10 puts her
        // past that refusal from the start.
        c->mAge = 10.0f;
        c->setPosition(at);
        c->mCenter = at;
        c->mModelRadius = 10.0f;
        // One sphere of radius 10 at her position, with no life assigned to it. A volume without
        // its own life counts for the main life, as the contact point test further down shows.
        c->mHitList.push_back(std::make_unique<cChrCollisionSphere>(Vx::cAttachment(at), 10.0f));
        c->mStatus->mAttack = attack;
        c->mStatus->mDefense = defense;
        // The team receives a plain pointer while the unique_ptr is moved into mOwnedCharacters
        // afterwards. The order matters: after the move c is empty and c.get() would add null.
        // Erasing her from the team therefore frees nothing.
        mCharacters->getTeam(0).add(c.get());
        mOwnedCharacters.push_back(std::move(c));
        return static_cast<HeroineCharacter&>(*mOwnedCharacters.back());
    }
    // The damage formula for one hit of the block by the attacking character on the target.
    DAMAGE_T formula(tCharacter& attacking, const cAttackData& block, tCharacter& target,
                     uint32_t result = 0) {
        // calcDamage is called directly, so neither the hit rules nor a guard or a throw come into
        // it, and what a test checks is the DAMAGE_T handed back. The result bits are set before
        // the call because the formula reads them: RESULT_BACK turns 1.5 into 1.8.
        cAttackerCharacter attacker(attacking, *attacking.mAttack);
        DAMAGE_T damage;
        damage.mAttacker = &attacker;
        damage.mResult = result;
        attacker.calcDamage(block, damage, target, *target.getMainLife());
        return damage;
    }
    // One whole hit of the block on the target's main life; the lethal byte goes to lethal.
    bool hit(tCharacter& attacking, const cAttackData& block, tCharacter& target, uint8_t* lethal = nullptr) {
        cAttackerCharacter attacker(attacking, *attacking.mAttack);
        // The override makes the block passed in the one that is applied, so no attack has to be
        // started on the character first. The hit lands at the target's position and travels along
        // +x, which is a frontal hit for a team 2 fighter facing -x.
        attacker.mpBlockOverride = &block;
        return attacker.applyHit(target, target.getMainLife(), target.getPosition(), Vec3(1, 0, 0), lethal);
    }
    cSpecCharacter& spec() { return *mSpec->getCharacter(); }
    void enchant(const char* code, int32_t value, uint8_t subId = 0) {
        // The active list holds plain pointers to the entries, so mEnchants keeps each entry alive
        // for the rest of the test, even after the list has been cleared. TearDown destroys the
        // state with its list before mEnchants goes with the fixture object.
        mEnchants.push_back(std::make_unique<cEnchantDatabase>(code, 0));
        spec().mActiveEnchants.push_back({mEnchants.back().get(), value, subId});
    }
    // Damage waits here as a negative number until the status is updated, so a hit of 1.5 reads
    // -1.5 and a value of 0 means that nothing was dealt.
    static float pending(const tCharacter& c) { return c.getMainLife()->mPending; }

    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<sAction> mGame;
    tChrPostProcess* mPost = nullptr;
    std::vector<std::unique_ptr<cEnchantDatabase>> mEnchants;
};

TEST_F(DamagePipelineTest, HitRulesRefuseInOrder) {
    // The members carry defaults so that a row names only what differs from an ordinary hit by an
    // opponent. mHit defaults to false: a row that stops early expects a refusal, and an expected
    // hit has to be spelled out.
    struct Case {
        const char* mWhat;
        uint32_t mAttackF = 0;
        uint32_t mAttributeF = 0;
        bool mSameTeam = false;
        bool mSelf = false;
        std::function<void(HitCharacter&)> mSetup = nullptr;
        bool mHit = false;
    };
    // The word index has to match the family of the bit: CHR_FLAG bits live in word 0, ACT_FLAG in
    // 1, STATE_FLAG in 2 and SWITCH_FLAG in 3. The same bit value in another word means something
    // else. Index and bits are captured by value because the setup runs long after this call has
    // returned.
    const auto word = [](uint32_t index, uint32_t bits) {
        return [=](HitCharacter& t) { t.setFlag(index, bits); };
    };
    const auto ability = [](uint32_t bits) {
        return [=](HitCharacter& t) { t.mAbility->mBase.mFlagsB |= bits; };
    };
    // Rows come in pairs where a rule has an exception, so that a refusal and its way out are both
    // held. Suicide lifts only the self rule: a character is on its own team as well, so its own
    // attack still needs AllTeam. Comrade works the other way round from the default, letting the
    // own team in and keeping the opponent out.
    const Case cases[] = {
        {"an opponent is hit", 0, 0, false, false, nullptr, true},
        {"HitOnlyShot", cAttackData::ATTACK_F_HIT_ONLY_SHOT},
        {"its own attack", 0, 0, false, true},
        {"its own attack with Suicide, its own team", 0, cAttackData::ATTRIBUTE_F_SUICIDE, false, true},
        {"its own attack with Suicide and AllTeam", 0,
         cAttackData::ATTRIBUTE_F_SUICIDE | cAttackData::ATTRIBUTE_F_ALL_TEAM, false, true, nullptr, true},
        {"same team", 0, 0, true},
        {"same team, AllTeam", 0, cAttackData::ATTRIBUTE_F_ALL_TEAM, true, false, nullptr, true},
        {"same team, DamageAllTeam", 0, 0, true, false, ability(cChrAbility::FLAG_B_DAMAGE_ALL_TEAM), true},
        {"same team, DamageSelfTeam", 0, 0, true, false, ability(cChrAbility::FLAG_B_DAMAGE_SELF_TEAM), true},
        {"same team, Comrade", 0, cAttackData::ATTRIBUTE_F_COMRADE, true, false, nullptr, true},
        {"other team, Comrade", 0, cAttackData::ATTRIBUTE_F_COMRADE, false, false, nullptr},
        {"PlayerTeam on an enemy", 0, cAttackData::ATTRIBUTE_F_PLAYER_TEAM, false, false, nullptr},
        {"NoActive", 0, 0, false, false, word(0, C::CHR_FLAG_NO_ACTIVE)},
        {"first frame", 0, 0, false, false, [](HitCharacter& t) { t.mSysFlag |= C::SYS_FLAG_NOT_HITTABLE; }},
        {"alive 2 frames", 0, 0, false, false, [](HitCharacter& t) { t.mAge = 2.0f; }},
        {"Disp", 0, 0, false, false, word(3, C::SWITCH_FLAG_DISP)},
        {"invincible", 0, 0, false, false, [](HitCharacter& t) { t.mInvincibleTime = 1.0f; }},
        {"NoDamage", 0, 0, false, false, ability(cChrAbility::FLAG_B_NO_DAMAGE)},
        {"switch Damage", 0, 0, false, false, word(3, C::SWITCH_FLAG_DAMAGE)},
        {"switch Chase", 0, 0, false, false, word(3, C::SWITCH_FLAG_CHASE)},
        {"switch DamageSelfTeam against its team", 0, cAttackData::ATTRIBUTE_F_ALL_TEAM, true, false,
         word(3, C::SWITCH_FLAG_DAMAGE_SELF_TEAM)},
        {"Air on the ground", cAttackData::ATTACK_F_AIR, 0, false, false, nullptr},
        {"Air in the air", cAttackData::ATTACK_F_AIR, 0, false, false, word(1, C::ACT_FLAG_FLOAT), true},
        {"High on a sitting target", cAttackData::ATTACK_F_HIGH, 0, false, false, word(1, C::ACT_FLAG_SIT)},
        {"Ground in the air", cAttackData::ATTACK_F_GROUND, 0, false, false, word(2, C::STATE_FLAG_FLOAT)},
        {"Down without HitDown", 0, 0, false, false, word(1, C::ACT_FLAG_DOWN)},
        {"Down with HitDown", cAttackData::ATTACK_F_HIT_DOWN, 0, false, false, word(1, C::ACT_FLAG_DOWN),
         true},
        {"Dead with NoHitDie", cAttackData::ATTACK_F_NO_HIT_DIE, 0, false, false, word(0, C::CHR_FLAG_DEAD)},
        {"Dead without NoHitDie", 0, 0, false, false, word(0, C::CHR_FLAG_DEAD), true},
    };
    // Each row gets fresh characters, since the setups leave flags, ages and abilities behind on
    // the target. With mSelf the target is passed as its own attacker, and the attacking character
    // of that row goes unused.
    for (const Case& c : cases) {
        HitCharacter& attacking = character(1, Vec3(0, 100, 0));
        HitCharacter& target = character(c.mSameTeam ? 1 : 2, Vec3());
        if (c.mSetup) c.mSetup(target);
        cAttackData block;
        block.AttackF = c.mAttackF;
        block.AttributeF = c.mAttributeF;
        EXPECT_EQ(target.canBeHitBy(&block, c.mSelf ? &target : &attacking), c.mHit) << c.mWhat;
    }

    // The player team while the in-game process makes the player invulnerable.
    HeroineCharacter& player = heroine(Vec3(), 10, 10);
    HitCharacter& enemy = character(2, Vec3(0, 100, 0));
    cAttackData block;
    block.AttributeF = cAttackData::ATTRIBUTE_F_PLAYER_TEAM;
    // The same call is made before and after the scene bit is set. The first answer shows that
    // nothing else refuses the hit, so the second one can only come from the bit.
    EXPECT_TRUE(player.canBeHitBy(&block, &enemy));
    mGame->mScene.mSceneFlags |= 0x80000u;
    EXPECT_FALSE(player.canBeHitBy(&block, &enemy));
}

TEST_F(DamagePipelineTest, TheFormulaAsATable) {
    // Defaults describe a frontal hit at power 100 with a plain effect. mDamage is the value
    // before any variation; the loop decides from its size how closely it is compared.
    struct Case {
        const char* mWhat;
        uint16_t mAttack;
        uint16_t mDefense;
        int16_t mPower = 100;
        std::function<void(cAttackData&, HitCharacter&)> mSetup;
        uint32_t mResult = 0;
        float mDamage = 0.0f;
        uint8_t mEffect = DAMAGE_T::EFFECT_PLAIN;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Most rows change one input of the 4 - 2.5 = 1.5 hit. Where attack 2 meets defence 20 the
    // difference is 1 - 5, which is raised to 1, while an attack of 0 stays at 0. A damage scale
    // of 0.5 gives 0.75, which is raised to 1 as well. A final power of 50 adds half of the rate's
    // excess over 1, so 1.1 becomes 1.15 and the damage 1.725.
    const Case cases[] = {
        // at = attack x 0.5, ay = defence x 0.25.
        {"default block: at - ay exactly below 2", 8, 10, 100, nullptr, 0, 1.5f},
        {"mPower 50 halves it", 10, 8, 50, nullptr, 0, 1.5f},
        {"a back hit is 1.2 times", 8, 10, 100, nullptr, DAMAGE_T::RESULT_BACK, 1.8f},
        {"defence above attack, with power", 2, 20, 100, nullptr, 0, 1.0f},
        {"no power against defence deals 0, no heal", 0, 20, 100, nullptr, 0, 0.0f},
        {"weak attribute", 8, 10, 100,
         [](cAttackData&, HitCharacter& t) { t.mStatus->mDamagePercents[1] = 120; }, 0, 1.8f,
         DAMAGE_T::EFFECT_WEAK},
        {"resisted element", 8, 10, 100,
         [](cAttackData& b, HitCharacter& t) {
             b.Element = cAttackData::ELEMENT_FIRE;
             t.mStatus->mDamagePercents[cChrStatus::DAMAGE_ELEMENT_FIRE] = 80;
         },
         0, 1.2f, DAMAGE_T::EFFECT_RESISTED},
        {"the percent floor on an enemy boss", 0, 0, 100,
         [](cAttackData& b, HitCharacter& t) {
             // Attack and defence are both 0, so the result comes from the percentage alone: 10
             // percent of 1000 HP, times 0.15 for the boss and 1.5 for the target's percentage, is
             // 22.5. The effect stays plain although the percentage is above 100.
             b.mPercentDamage = 10;
             b.mPercentDamageEnemy = 100;
             t.setFlag(0, C::CHR_FLAG_BOSS);
             t.getMainLife()->mHpMax = 1000;
             t.mStatus->mDamagePercents[1] = 150;
         },
         0, 1000.0f * (0.1f * 1.0f * 0.15f * 1.5f) + 1e-5f, DAMAGE_T::EFFECT_PLAIN},
        {"the target's damage scale", 8, 10, 100,
         [](cAttackData&, HitCharacter& t) { t.mStatus->mDamageScale = 0.5f; }, 0, 1.0f},
        {"the life's damage rate", 8, 10, 100,
         [](cAttackData&, HitCharacter& t) { t.getMainLife()->mDamageRate = 1.2f; }, 0, 1.8f},
        {"mPowerEnemy on the enemy team", 8, 10, 100,
         [](cAttackData& b, HitCharacter&) { b.mPowerEnemy = 120; }, 0, 1.8f},
        {"mFinalPower stretches the rate", 8, 10, 100,
         [](cAttackData& b, HitCharacter& t) {
             b.mFinalPower = 50;
             t.getMainLife()->mDamageRate = 1.1f;
         },
         0, 1.5f * 1.15f},
        {"clamped at 9999999", 65535, 0, 32767,
         [](cAttackData&, HitCharacter& t) { t.mStatus->mDamageScale = 100.0f; }, 0, 9999999.0f},
        {"a damage that is not a number is 0", 8, 10, 100,
         [nan](cAttackData&, HitCharacter& t) { t.mStatus->mDamageScale = nan; }, 0, 0.0f},
    };
    // Rows are independent because block and characters are new each time. The setup runs after
    // the power and the numbers are in place, so it can override them.
    for (const Case& c : cases) {
        HitCharacter& attacking = fighter(0, Vec3(0, 100, 0), c.mAttack, 0);
        HitCharacter& target = fighter(2, Vec3(), 0, c.mDefense);
        cAttackData block;
        block.mPower = c.mPower;
        if (c.mSetup) c.mSetup(block, target);
        const DAMAGE_T damage = formula(attacking, block, target, c.mResult);
        // From 2 upwards the result may stray by a fifth either way, so 22.5 is accepted from 18
        // to 27, with a small margin for rounding. The clamped row is compared exactly: its raw
        // value is so far above 9999999 that the variation cannot bring it back under.
        if (c.mDamage >= 2.0f && c.mDamage < 9999999.0f) {
            EXPECT_GE(damage.mDamage, c.mDamage * 0.8f - 1e-3f) << c.mWhat;
            EXPECT_LE(damage.mDamage, c.mDamage * 1.2f + 1e-3f) << c.mWhat;
        } else {
            EXPECT_FLOAT_EQ(damage.mDamage, c.mDamage) << c.mWhat;
        }
        EXPECT_EQ(damage.mEffect, c.mEffect) << c.mWhat;
        EXPECT_EQ(damage.mAttribute, cAttackData::ATTRIBUTE_STRIKE) << c.mWhat;
    }

    // Damage of 2 or more varies by up to a fifth; below 2 it never does.
    HitCharacter& attacking = fighter(0, Vec3(0, 100, 0), 20, 0);
    HitCharacter& target = fighter(2, Vec3(), 0, 0);
    cAttackData block;
    float lo = 1e9f;
    float hi = 0.0f;
    for (int i = 0; i < 200; ++i) {
        const float d = formula(attacking, block, target).mDamage;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    EXPECT_GE(lo, 8.0f);
    EXPECT_LE(hi, 12.0f);
    EXPECT_GT(hi - lo, 0.5f) << "it does vary";

    // "Auto" asks the attacking character's weapon kind, then its own attribute; without an
    // answer it logs and uses Strike.
    struct ArmedCharacter : HitCharacter {
        uint8_t getWeaponKind() const override { return 3; }
    };
    // This character belongs to no team and is not owned by the fixture, which is enough for the
    // formula. Its own attribute is set to 2 while the weapon answers 3, so the result tells which
    // of the two was asked first.
    ArmedCharacter armed;
    armed.mStatus->mAttack = 8;
    armed.mAttackAttribute = 2;
    block.Attribute = cAttackData::ATTRIBUTE_AUTO;
    EXPECT_EQ(formula(armed, block, target).mAttribute, 3) << "the weapon first";
    attacking.mAttackAttribute = 2;
    EXPECT_EQ(formula(attacking, block, target).mAttribute, 2);
    attacking.mAttackAttribute = tCharacter::kNoAttribute;
    // The log is started afresh after the two successful lookups, so the message searched for
    // below belongs to the lookup that found no answer.
    restartLogger();
    EXPECT_EQ(formula(attacking, block, target).mAttribute, cAttackData::ATTRIBUTE_STRIKE);
    EXPECT_NE(log().find("cAttackData::getAttribute: Can't get auto"), std::string::npos) << log();
}

TEST_F(DamagePipelineTest, TheHeroinesEnchantmentsOneRowEach) {
    // mFactor is what the enchantment does to the plain 1.5. mHeroineTargeted picks the direction
    // of the hit, since some codes work on what she takes and others on what she deals.
    struct Case {
        const char* mCode;
        int32_t mValue;
        bool mHeroineTargeted;  // else she attacks
        std::function<void(DamagePipelineTest&, tCharacter& heroine, tCharacter& other)> mSetup;
        float mFactor;
    };
    // A value of 20 stands for 20 percent, up or down: 1.5 becomes 1.8 or 1.2. The rows with
    // factor 1 are the counterparts: a Slash resistance against the default Strike, AerialRave
    // with both fighters on the ground, and codes that do not belong in the damage formula. The
    // factors stay small enough to keep the damage below 2, where it does not vary.
    const Case cases[] = {
        {"AttributeRegist_Strike", 20, true, nullptr, 0.8f},
        {"AttributeRegist_Slash", 20, true, nullptr, 1.0f},
        {"ElementRegist_None", 20, true, nullptr, 0.8f},
        {"CharacterDamageUp", 20, true, nullptr, 1.2f},
        {"DodgeProb", 0, true, nullptr, 1.0f},
        {"ChainCombo", 100, false,
         [](DamagePipelineTest&, tCharacter& h, tCharacter&) {
             getGameParam().mDamage.mChainCombo_MaxCount = 10;
             h.mCombo = 2;
         },
         1.25f},
        {"AerialRave", 20, false,
         [](DamagePipelineTest&, tCharacter& h, tCharacter& o) {
             h.setFlag(1, C::ACT_FLAG_FLOAT);
             o.setFlag(1, C::ACT_FLAG_FLOAT);
         },
         1.2f},
        {"AerialRave", 20, false, nullptr, 1.0f},
        {"RiskJunkie", 20, false,
         [](DamagePipelineTest&, tCharacter& h, tCharacter&) { h.getMainLife()->setHp(10.0f); }, 1.2f},
        {"HungryPower", 20, false,
         [](DamagePipelineTest& t, tCharacter&, tCharacter&) { t.mSpec->getFood()->mHungry = 0.0f; }, 1.2f},
        {"PowerDown", 20, false, nullptr, 0.8f},
        {"Penetrate", 0, false, nullptr, 1.0f},
    };
    // The list is emptied first, or the codes of earlier rows would multiply into this one. The
    // setup comes after both characters exist because it sets flags, HP and the combo on them.
    for (const Case& c : cases) {
        spec().mActiveEnchants.clear();
        enchant(c.mCode, c.mValue);
        HeroineCharacter& h = heroine(Vec3(0, 100, 0), 8, 10);
        HitCharacter& other = fighter(2, Vec3(), 8, 10);
        if (c.mSetup) c.mSetup(*this, h, other);
        cAttackData block;
        const DAMAGE_T damage = c.mHeroineTargeted ? formula(other, block, h) : formula(h, block, other);
        EXPECT_FLOAT_EQ(damage.mDamage, std::max(1.0f, 1.5f * c.mFactor)) << c.mCode;
        // She leaves the team at the end of the row, so only the heroine of the current row stands
        // in team 0. The object itself remains owned by the fixture.
        mCharacters->getTeam(0).erase(&h);
    }

    // The unnamed codes: 0xF52900F6 doubles the type factor of hits on her and adds its value
    // to hers; 0x6E24CC1A adds its value.
    struct Hashed {
        uint32_t mCode;
        bool mHeroineTargeted;
        float mFactor;
    } hashed[] = {{0xF52900F6u, true, 2.0f}, {0xF52900F6u, false, 1.2f}, {0x6E24CC1Au, false, 1.2f}};
    for (const Hashed& c : hashed) {
        spec().mActiveEnchants.clear();
        // The entry lives for one pass of the loop while the active list keeps a plain pointer to
        // it. The list is cleared before it is read again, at the top of the next pass and once
        // more after the loop.
        cEnchantDatabase entry("Unnamed", 0);
        entry.mCode = c.mCode;
        spec().mActiveEnchants.push_back({&entry, 20, 0});
        HeroineCharacter& h = heroine(Vec3(0, 100, 0), 8, 10);
        HitCharacter& other = fighter(2, Vec3(), 8, 10);
        cAttackData block;
        const float d = (c.mHeroineTargeted ? formula(other, block, h) : formula(h, block, other)).mDamage;
        const float expected = 1.5f * c.mFactor;
        // A factor of 2 lifts 1.5 to 3, where the damage varies, so that row accepts 2.4 to 3.6.
        // The rows with 1.2 give 1.8 and are compared exactly.
        if (expected >= 2.0f) {
            EXPECT_GE(d, expected * 0.8f) << std::hex << c.mCode;
            EXPECT_LE(d, expected * 1.2f) << std::hex << c.mCode;
        } else {
            EXPECT_FLOAT_EQ(d, expected) << std::hex << c.mCode;
        }
        mCharacters->getTeam(0).erase(&h);
    }

    // Sub-ids: 255 takes any entry of the code, a given sub-id only its own.
    spec().mActiveEnchants.clear();
    // The only entry has sub-id 1, so each of the following lookups separates one way of asking.
    // Sub-id 0 finds nothing here: it is an ordinary sub-id and does not mean any.
    enchant("AttributeBoost", 30, 1);
    const uint32_t boost = Vx::hashString("AttributeBoost");
    EXPECT_EQ(spec().getEnchantLevel(boost, 255), 30);
    EXPECT_EQ(spec().getEnchantLevel(boost, 1), 30);
    EXPECT_EQ(spec().getEnchantLevel(boost, 0), 0);
    EXPECT_EQ(spec().getEnchantLevel("AttributeBoost"), 0) << "the name form asks for sub-id 0";
}

// The formula reads the worn list for some twenty codes per hit: only the code itself of the
// sub-id asked for counts, in a short list or a long one, first entry first.
TEST_F(DamagePipelineTest, EnchantmentsAreReadByTheirOwnCodeInShortAndLongLists) {
    const uint32_t powerDown = Vx::hashString("PowerDown");
    cEnchantDatabase down("PowerDown", 0);
    cEnchantDatabase lookalike("Lookalike", 0);
    // One high bit is flipped, so a lookup that compared only the lower part of the code would
    // take this entry for PowerDown. The filler is the opposite neighbour, differing by 1 at the
    // low end.
    lookalike.mCode = powerDown ^ 0x40000000u;  // the same low bits
    cEnchantDatabase filler("Filler", 0);
    filler.mCode = powerDown + 1u;
    struct Case {
        const char* mWhat;
        std::vector<ACTIVE_ENCHANT_T> mList;
        size_t mFillers;  // put before the list
        float mDamage;    // 1.5 plain, 1.2 with PowerDown 20
    };
    // PowerDown at 20 gives 1.5 x 0.8 = 1.2, and an unaffected hit stays at 1.5. In the row with
    // two entries the numbers rule out the other readings: taking the 50, or the sum of 70, would
    // fall below 1 and be raised to 1. The null entry must be passed over without ending the
    // search.
    const Case cases[] = {
        {"worn", {{&down, 20, 0}}, 0, 1.2f},
        {"a lookalike code", {{&lookalike, 20, 0}}, 0, 1.5f},
        {"another sub-id", {{&down, 20, 1}}, 0, 1.5f},
        {"a null entry, then worn", {{nullptr, 50, 0}, {&down, 20, 0}}, 0, 1.2f},
        {"the first of two", {{&down, 20, 0}, {&down, 50, 0}}, 0, 1.2f},
        {"behind forty others", {{&down, 20, 0}}, 40, 1.2f},
        {"a lookalike behind forty others", {{&lookalike, 20, 0}}, 40, 1.5f},
        {"another sub-id behind forty others", {{&down, 20, 1}, {&down, 20, 0}}, 40, 1.2f},
    };
    for (const Case& c : cases) {
        // The fillers go in front, so the searched code sits at the very end of a list of forty or
        // more. Their value of 100 is far larger than the 20 looked for, so a wrongly counted
        // filler would show clearly in the damage.
        spec().mActiveEnchants.assign(c.mFillers, ACTIVE_ENCHANT_T{&filler, 100, 0});
        spec().mActiveEnchants.insert(spec().mActiveEnchants.end(), c.mList.begin(), c.mList.end());
        HeroineCharacter& h = heroine(Vec3(0, 100, 0), 8, 10);
        HitCharacter& other = fighter(2, Vec3(), 8, 10);
        cAttackData block;
        EXPECT_FLOAT_EQ(formula(h, block, other).mDamage, c.mDamage) << c.mWhat;
        mCharacters->getTeam(0).erase(&h);
    }
    // The entries are locals of this test and the state lives on until TearDown, so the list must
    // not keep pointers to them.
    spec().mActiveEnchants.clear();
}

TEST_F(DamagePipelineTest, CriticalRollByLuck) {
    struct Case {
        const char* mWhat;
        uint16_t mLuck;
        GAME_PARAM_CRITICAL_T mParams;
        int8_t mCritical;
        bool mHit;
    };
    // {mLuck_Min, mLuck_Max, mPercent_Min, mPercent_Center, mPercent_Max}
    const Case cases[] = {
        {"no luck, centre 0", 0, {-50, 50, 0, 0, 100}, 0, false},
        {"no luck, centre 100", 0, {-50, 50, 0, 100, 100}, 0, true},
        {"full luck reaches the maximum", 50, {-50, 50, 0, 0, 100}, 0, true},
        {"the block's own chance", 0, {-50, 50, 0, 0, 0}, 100, true},
        {"a negative chance never hits", 50, {-50, 50, 0, 0, 100}, -100, false},
        {"no maximum luck leaves the centre", 50, {-50, 0, 0, 0, 100}, 0, false},
    };
    getGameParam().mDamage.mCriticalAttack = 1.2f;
    getGameParam().mDamage.mCriticalGuard = 0.8f;
    for (const Case& c : cases) {
        getGameParam().mCritical = c.mParams;
        // Slot 4 of the heroine's parameters is the luck that the roll reads. It is set for each
        // row because the state is shared by the whole test.
        spec().mParameters[4] = c.mLuck;
        HeroineCharacter& h = heroine(Vec3(0, 100, 0), 8, 10);
        HitCharacter& enemy = fighter(2, Vec3(), 8, 10);
        cAttackData block;
        block.mCritical = c.mCritical;
        // Twenty repetitions, since a chance that is merely close to 0 or 100 could pass a single
        // roll. Each round checks both directions with the same block: a critical when she
        // attacks, 1.5 x 1.2 = 1.8, and a lucky guard when she is hit, 1.5 x 0.8 = 1.2.
        for (int i = 0; i < 20; ++i) {
            const DAMAGE_T given = formula(h, block, enemy);
            EXPECT_EQ((given.mCritical & DAMAGE_T::CRITICAL_HIT) != 0, c.mHit) << c.mWhat;
            EXPECT_FLOAT_EQ(given.mDamage, c.mHit ? 1.8f : 1.5f) << c.mWhat;
            const DAMAGE_T taken = formula(enemy, block, h);
            EXPECT_EQ(taken.mCritical, c.mHit ? DAMAGE_T::CRITICAL_LUCKY_GUARD : 0) << c.mWhat;
            EXPECT_FLOAT_EQ(taken.mDamage, c.mHit ? 1.2f : 1.5f) << c.mWhat;
        }
        mCharacters->getTeam(0).erase(&h);
    }
}

TEST_F(DamagePipelineTest, DamageKindsStiffnessAndTheLaunch) {
    // mLand and mAir are the block's two wishes, and the target's own state picks between them.
    // mBefore is the kind left by an earlier hit, mKind the one that has to result.
    struct Kind {
        const char* mWhat;
        bool mAirborne;
        uint8_t mLand;
        uint8_t mAir;
        uint8_t mBefore;
        uint32_t mAbility;
        bool mDown;
        uint8_t mKind;
    };
    using D = cChrDamage;
    // On the ground only some kinds pass through and the rest become none; a target that is
    // already down takes the air wish instead. In the air the fallback is Float, and Strike turns
    // into VRoll. A Bound that follows a Bound in the air becomes Float, so a target cannot be
    // bounced on and on. NoReaction in the air slot wins even on the ground.
    const Kind kinds[] = {
        {"ground Smash", false, D::KIND_SMASH, D::KIND_FLOAT, 0, 0, false, D::KIND_SMASH},
        {"ground VRoll", false, D::KIND_VROLL, D::KIND_FLOAT, 0, 0, false, D::KIND_VROLL},
        {"ground other", false, D::KIND_TDOWN, D::KIND_FLOAT, 0, 0, false, D::KIND_NONE},
        {"ground DamageFloatNg", false, D::KIND_SMASH, D::KIND_FLOAT, 0, cChrAbility::FLAG_B_DAMAGE_FLOAT_NG,
         false, D::KIND_NONE},
        {"ground, down", false, D::KIND_NONE, D::KIND_FLOAT, 0, 0, true, D::KIND_FLOAT},
        {"air NoReaction holds anywhere", false, D::KIND_SMASH, D::KIND_NO_REACTION, 0, 0, false,
         D::KIND_NO_REACTION},
        {"air Smash", true, D::KIND_NONE, D::KIND_SMASH, 0, 0, false, D::KIND_SMASH},
        {"air Bound", true, D::KIND_NONE, D::KIND_BOUND, 0, 0, false, D::KIND_BOUND},
        {"air Bound does not repeat", true, D::KIND_NONE, D::KIND_BOUND, D::KIND_BOUND, 0, false,
         D::KIND_FLOAT},
        {"air Strike", true, D::KIND_NONE, D::KIND_STRIKE, 0, 0, false, D::KIND_VROLL},
        {"air other", true, D::KIND_NONE, D::KIND_NONE, 0, 0, false, D::KIND_FLOAT},
    };
    for (const Kind& k : kinds) {
        HitCharacter& t = character(2, Vec3());
        if (k.mAirborne) t.setFlag(2, C::STATE_FLAG_FLOAT);
        if (k.mDown) t.setFlag(1, C::ACT_FLAG_DOWN);
        t.mAbility->mBase.mFlagsB = k.mAbility;
        t.mDamage->mKind = k.mBefore;
        cAttackData block;
        block.mDamageStateLand = k.mLand;
        block.mDamageStateAir = k.mAir;
        // Both bits are carried in every row, so the check at the end shows that they reach the
        // reaction whatever kind is chosen. The launch bit, on the other hand, has to follow the
        // resulting kind and not the one the block asked for.
        block.AttributeF = cAttackData::ATTRIBUTE_F_SHOT | cAttackData::ATTRIBUTE_F_CRASHER;
        DAMAGE_T damage;
        t.setDamageState(damage, block);
        EXPECT_EQ(t.mDamage->mKind, k.mKind) << k.mWhat;
        EXPECT_EQ((damage.mReaction & DAMAGE_T::REACTION_LAUNCH) != 0, cChrDamage::launches(k.mKind))
            << k.mWhat;
        EXPECT_EQ(damage.mReaction & (DAMAGE_T::REACTION_SHOT | DAMAGE_T::REACTION_CRASHER),
                  DAMAGE_T::REACTION_SHOT | DAMAGE_T::REACTION_CRASHER);
    }

    // Stiffness: +15/20/25 on damage, +12/16/21 on guard, plus the block's own; a launch takes
    // the air recovery time.
    for (uint8_t level = 0; level < 3; ++level) {
        HitCharacter& t = character(2, Vec3());
        cAttackData block;
        block.mLevel = level;
        block.mStiffDamage = 3;
        block.mStiffGuard = -2;
        // Slot 1 is the stiffness of damage and slot 2 that of guarding. Level 1 with the block's
        // own 3 and -2 gives 3 + 20 = 23 and -2 + 16 = 14. The guard steps are uneven, 12, 16 and
        // 21, which is why they are written out. The pending slot is the one set last.
        t.setStiffTime(block, 1);
        t.setStiffTime(block, 2);
        EXPECT_EQ(t.mStiffTime[1], 3.0f + 15.0f + 5.0f * level);
        EXPECT_EQ(t.mStiffTime[2], -2.0f + (level == 0 ? 12.0f : level == 1 ? 16.0f : 21.0f));
        EXPECT_EQ(t.mStiffSlotPending, 2);
        // With a launching kind in place the level and mStiffDamage no longer count and slot 1
        // takes mAirStiffUkemi as it is. The kind therefore has to be settled before the stiffness
        // is computed.
        t.mDamage->mKind = cChrDamage::KIND_SMASH;
        block.mAirStiffUkemi = 33;
        t.setStiffTime(block, 1);
        EXPECT_EQ(t.mStiffTime[1], 33.0f);
        block.mAirStiffUkemi = -5;
        t.setStiffTime(block, 1);
        EXPECT_EQ(t.mStiffTime[1], 0.0f) << "never below 0";
    }

    // A launching hit from behind with a pull offset: the launch record, the distance negated,
    // the pull target beside the attacker, the knock-back reversed.
    HitCharacter& attacking = fighter(0, Vec3(-100, 0, 0), 8, 0);
    HitCharacter& target = fighter(2, Vec3(), 0, 10);
    target.mAngle.y = -90.0f;  // facing +x: a hit along +x comes from behind
    cAttackData block;
    block.mDamageStateLand = cChrDamage::KIND_SMASH;
    block.mAirTime = 30;
    block.mAirTimeOffset = 4;
    block.mAirDistance = 150;
    block.mAirSpeed = 20.0f;
    block.mAirPullOffset = Vec3(0, 50, 30);
    block.mStiffDown = 40;
    ASSERT_TRUE(hit(attacking, block, target));
    EXPECT_NEAR(target.mDamage->mHitAngle, -90.0f, 1e-3f) << "from behind: turned by 180 degrees";
    const cChrDamage::LAUNCH_T& launch = target.mDamage->mLaunch;
    EXPECT_EQ(launch.mTime, 30);
    EXPECT_EQ(launch.mOffset, 4);
    EXPECT_EQ(launch.mDistance, -150.0f) << "a back hit negates the distance";
    EXPECT_EQ(launch.mSpeed, 20.0f);
    // The pull target starts from the attacker's position. Its z offset of 30 lies along the
    // direction of the hit, here +x, so x becomes -100 + 30 = -70, and the y offset of 50 is added
    // to a height of 0.
    EXPECT_NEAR(launch.mPull.x, -70.0f, 1e-4f);
    EXPECT_NEAR(launch.mPull.y, 50.0f, 1e-4f);
    EXPECT_EQ(target.mStiffTime[3], 40.0f);
    // mAirStiffUkemi is left at its default in this block, so the 20 is that default. Slot 3,
    // checked just before, takes mStiffDown.
    EXPECT_EQ(target.mStiffTime[1], 20.0f) << "a launch takes mAirStiffUkemi";
    EXPECT_NE(target.getFlagWord(2) & C::STATE_FLAG_DAMAGE, 0u);
    EXPECT_NE(target.getFlagWord(4) & DAMAGE_T::REACTION_LAUNCH, 0u);
    EXPECT_NE(attacking.getFlagWord(2) & C::STATE_FLAG_HIT_FRAME, 0u);
    EXPECT_EQ(target.mVelocity2.mSpeed, -block.MoveDamage.x) << "the knock-back turns with a back hit";
}

// A Bound hit hands the character its bounce, MoveBound with the change turned downward, for its
// script to give to the gravity velocity; it outlives the reaction that consumes the launch, and
// hits of other kinds (an airborne Bound turns Float) leave the last one.
TEST_F(DamagePipelineTest, ABoundHitLeavesItsBounceBeyondTheReaction) {
    HitCharacter& attacking = fighter(0, Vec3(-100, 0, 0), 8, 0);
    HitCharacter& target = fighter(2, Vec3(), 0, 10);
    EXPECT_EQ(target.mDamage->mBoundMotion.x, 0.0f);
    // NaN in y marks that there is no bounce, because 0 would be a usable value. It has to be
    // tested with isnan: NaN compares unequal to itself, so an equality check would fail even when
    // the field is right.
    EXPECT_TRUE(std::isnan(target.mDamage->mBoundMotion.y)) << "no bounce before a Bound hit";

    cAttackData block;
    block.MoveBound = Vx::Vec2(9.0f, 0.5f);
    block.mDamageStateLand = cChrDamage::KIND_SMASH;
    ASSERT_TRUE(hit(attacking, block, target));
    ASSERT_EQ(target.mDamage->mKind, cChrDamage::KIND_SMASH);
    EXPECT_TRUE(std::isnan(target.mDamage->mBoundMotion.y)) << "a Smash hands over nothing";

    // The same block is reused with only the landing kind and the air time changed, so the bounce
    // that appears now is due to the kind. The change of 0.5 arrives as -0.5, while the speed of 9
    // keeps its sign.
    block.mDamageStateLand = cChrDamage::KIND_BOUND;
    block.mAirTime = 20;
    ASSERT_TRUE(hit(attacking, block, target));
    ASSERT_EQ(target.mDamage->mKind, cChrDamage::KIND_BOUND);
    EXPECT_EQ(target.mDamage->mBoundMotion, Vx::Vec2(9.0f, -0.5f));
    EXPECT_EQ(target.mDamage->mLaunch.mTime, 20);

    // Choosing the reaction has a side effect: it consumes the launch record, whose time drops
    // from 20 to 0. The bounce has to survive this because the script asks for it later.
    EXPECT_EQ(target.selectDamageAction(), 47);
    EXPECT_EQ(target.mDamage->mLaunch.mTime, 0) << "the reaction took the launch";
    EXPECT_EQ(target.mDamage->mBoundMotion, Vx::Vec2(9.0f, -0.5f)) << "but not the bounce";

    // The target counts as airborne from here, so the air wish applies, and the last kind was
    // already Bound. The new MoveBound differs in both numbers; had it been taken over, the field
    // would read (4, -2).
    target.setFlag(2, C::STATE_FLAG_FLOAT);
    block.mDamageStateAir = cChrDamage::KIND_BOUND;
    block.MoveBound = Vx::Vec2(4.0f, 2.0f);
    ASSERT_TRUE(hit(attacking, block, target));
    ASSERT_EQ(target.mDamage->mKind, cChrDamage::KIND_FLOAT) << "Bound does not repeat in the air";
    EXPECT_EQ(target.mDamage->mBoundMotion, Vx::Vec2(9.0f, -0.5f));
}

TEST_F(DamagePipelineTest, GuardLethalTestAndHitStop) {
    // A guarded hit deals nothing without Kezuri and mPowerGuard percent of it with Kezuri,
    // with guard stiffness and the guard words.
    for (const bool kezuri : {false, true}) {
        HitCharacter& attacking = fighter(0, Vec3(-50, 0, 0), 8, 0);
        HitCharacter& target = fighter(2, Vec3(), 0, 10);
        target.setFlag(1, C::ACT_FLAG_GUARD);
        cAttackData block;
        block.AttributeF = kezuri ? cAttackData::ATTRIBUTE_F_KEZURI : 0u;
        block.mPowerGuard = 50;
        block.MoveGuard = Vec2(-4.0f, 0.5f);
        ASSERT_TRUE(hit(attacking, block, target));
        EXPECT_FLOAT_EQ(pending(target), kezuri ? -0.75f : 0.0f);
        // Level 0 gives a guard 12 frames, and the block adds nothing of its own. Guard and
        // GuardHit must both be set while the damage flag stays clear, or the target would play a
        // damage reaction from behind its guard.
        EXPECT_EQ(target.mStiffTime[2], 12.0f);
        EXPECT_EQ(target.getFlagWord(2) & (C::STATE_FLAG_GUARD | C::STATE_FLAG_GUARD_HIT),
                  C::STATE_FLAG_GUARD | C::STATE_FLAG_GUARD_HIT);
        EXPECT_EQ(target.getFlagWord(2) & C::STATE_FLAG_DAMAGE, 0u) << "no damage request";
        EXPECT_EQ(target.mVelocity2.mSpeed, -4.0f) << "the guard knock-back";
        // Counting is a separate step after the hit, so it is called here by itself. It reads the
        // guard state that the hit above left on the target, and the chain of 5 falls to 0 instead
        // of growing.
        attacking.mHitCount = 5;
        cAttackerCharacter counted(attacking, *attacking.mAttack);
        tCharacter::countHit(&attacking, counted, &block, target);
        EXPECT_EQ(attacking.mHitCount, 0u) << "a guarded hit breaks the chain";
    }

    // The lethal byte and the hit stop: at least 4, 6, 8 frames on kills; none when negative.
    struct Case {
        const char* mWhat;
        float mHp;
        uint32_t mAbility;
        uint8_t mDeathAllowed;
        uint8_t mLevel;
        int8_t mHitStop;
        uint8_t mLethal;
        float mFrames;  // requested; -1: none
    };
    // A hit of 1.5 kills a target with 1 HP and leaves one with 100 alive. On a kill the larger of
    // the block's own stop and the minimum of its level is taken: 3 at level 2 becomes 8, while 12
    // at level 0 stays 12. A negative stop turns it off even for a kill. Undead and LifeRemain
    // prevent the death, and mDeathAllowed lifts that again for Undead.
    const Case cases[] = {
        {"not lethal", 100.0f, 0, 0, 2, 3, 0, 3.0f},
        {"lethal, level 0", 1.0f, 0, 0, 0, 0, 1, 4.0f},
        {"lethal, level 1", 1.0f, 0, 0, 1, 0, 1, 6.0f},
        {"lethal, level 2, mHitStop 3", 1.0f, 0, 0, 2, 3, 1, 8.0f},
        {"lethal, longer own stop", 1.0f, 0, 0, 0, 12, 1, 12.0f},
        {"lethal, negative stop", 1.0f, 0, 0, 2, -1, 1, -1.0f},
        {"LifeRemain", 1.0f, cChrAbility::FLAG_B_LIFE_REMAIN, 0, 0, -1, 0, -1.0f},
        {"Undead", 1.0f, cChrAbility::FLAG_B_UNDEAD, 0, 0, -1, 0, -1.0f},
        {"Undead, death allowed", 1.0f, cChrAbility::FLAG_B_UNDEAD, 1, 0, -1, 1, -1.0f},
    };
    for (const Case& c : cases) {
        HitCharacter& attacking = fighter(0, Vec3(-50, 0, 0), 8, 0);
        HitCharacter& target = fighter(2, Vec3(), 0, 10);
        target.getMainLife()->setHp(c.mHp);
        target.mAbility->mBase.mFlagsB = c.mAbility;
        target.mStatus->mDeathAllowed = c.mDeathAllowed;
        cAttackData block;
        block.mLevel = c.mLevel;
        block.mHitStop = c.mHitStop;
        // The clock is shared by the rows, so a stop requested by the previous one has to end
        // first; otherwise the rows that expect no request would see the old one.
        mGame->mTime.endHitStop();
        // Starting from 7, which is no valid answer, shows that the hit writes the byte in both
        // cases, and not only when the target dies.
        uint8_t lethal = 7;
        ASSERT_TRUE(hit(attacking, block, target, &lethal));
        EXPECT_EQ(lethal, c.mLethal) << c.mWhat;
        if (c.mFrames < 0.0f) {
            EXPECT_EQ(mGame->mTime.mbHitStopRequested, 0) << c.mWhat;
        } else {
            EXPECT_EQ(mGame->mTime.mHitStopFrames, c.mFrames + 1.0f)
                << c.mWhat << " (the clock adds its frame)";
        }
    }
}

// The victim's species extension hears of the hit right after the victim's own hook.
TEST_F(DamagePipelineTest, SpeciesExtensionHearsOfTheHit) {
    struct HitEx : iChrEx {
        using iChrEx::iChrEx;
        void onDamage(iChrLife* life, DAMAGE_T& damage, const Vec3& contact, const Vec3& direction) override {
            (void)damage;
            (void)contact;
            (void)direction;
            mLives.push_back(life);
        }
        std::vector<iChrLife*> mLives;
    };
    HitCharacter& attacking = fighter(0, Vec3(-50, 0, 0), 8, 0);
    HitCharacter& target = fighter(2, Vec3(), 0, 10);
    auto ex = std::make_unique<HitEx>(target);
    // The reference is taken before the pointer is moved into the target. The object stays where
    // it is and now belongs to the target, so the reference can still be read after the hit.
    HitEx& heard = *ex;
    target.mChrEx = std::move(ex);
    cAttackData block;
    ASSERT_TRUE(hit(attacking, block, target));
    ASSERT_EQ(heard.mLives.size(), 1u);
    // The extension has to be told which life was hit, and exactly once; here that is the main
    // life, the one hit() aims at.
    EXPECT_EQ(heard.mLives[0], target.getMainLife());
}

TEST_F(DamagePipelineTest, CountersAndThrows) {
    // A reference to the manager's own list, so what each hit adds or a clear removes is seen here
    // without fetching it again.
    const std::vector<cChrThrowManager::THROW_REQUEST_T>& requests = mPost->mThrowManager.mRequests;
    // A counter: the target's active Atemi attack takes the hit; a take-down request is queued.
    struct Case {
        const char* mWhat;
        uint32_t mAttackF;
        uint32_t mAttributeF;
        uint32_t mCounterThrowF;
        bool mCountered;
    };
    // A counter happens unless the incoming attack is of a kind that needs permission. NoAtemi on
    // the attack forbids it outright; a shot, an Ex attack or a throw is countered only if the
    // counter's own throw flags allow it. Where it fails, the target takes the damage as usual.
    const Case cases[] = {
        {"countered", 0, 0, 0, true},
        {"NoAtemi", cAttackData::ATTACK_F_NO_ATEMI, 0, 0, false},
        {"a shot without AtemiOkShot", 0, cAttackData::ATTRIBUTE_F_SHOT, 0, false},
        {"a shot with AtemiOkShot", 0, cAttackData::ATTRIBUTE_F_SHOT, cAttackData::THROW_F_ATEMI_OK_SHOT,
         true},
        {"an Ex attack without AtemiOkEx", 0, cAttackData::ATTRIBUTE_F_EX, 0, false},
        {"a throw without Grapple", 0, cAttackData::ATTRIBUTE_F_THROW, 0, false},
    };
    for (const Case& c : cases) {
        mPost->mThrowManager.mRequests.clear();
        HitCharacter& attacking = fighter(0, Vec3(-50, 0, 0), 8, 0);
        HitCharacter& target = fighter(2, Vec3(), 0, 10);
        cAttackData atemi;
        atemi.AttributeF = cAttackData::ATTRIBUTE_F_ATEMI;
        atemi.ThrowF = c.mCounterThrowF;
        atemi.mThrowNo = 2;
        atemi.mTdownNo = 3;
        // The counter has to be running before the hit arrives. start() alone is followed by an
        // update of zero length, and the check below makes sure that the block is now the active
        // attack. The attack refers to the block itself, so the block has to outlive it.
        target.mAttack->start(&atemi, 0, 0.0f);
        target.mAttack->update(0.0f);
        ASSERT_EQ(target.getActiveAttack(), &atemi);
        cAttackData block;
        block.AttackF = c.mAttackF;
        block.AttributeF = c.mAttributeF;
        ASSERT_TRUE(hit(attacking, block, target)) << c.mWhat;
        if (c.mCountered) {
            EXPECT_EQ(pending(target), 0.0f) << c.mWhat;
            ASSERT_EQ(requests.size(), 1u) << c.mWhat;
            // The roles are swapped: the character that was attacked becomes the thrower, and the
            // one that attacked is thrown. The action numbers 2 and 3 come from the counter's
            // block and not from the attack's. The target also records the attacker as its victim.
            EXPECT_EQ(requests[0].mThrowerId, target.getId());
            EXPECT_EQ(requests[0].mThrownId, attacking.getId());
            EXPECT_EQ(requests[0].mThrowerAction, 2);
            EXPECT_EQ(requests[0].mThrownAction, 3);
            EXPECT_EQ(attacking.mStiffTime[1], 15.0f) << "the attacker takes the counter's stiffness";
            EXPECT_EQ(target.mAttackInfos[0]->mVictimId, attacking.getId());
        } else {
            EXPECT_LT(pending(target), 0.0f) << c.mWhat;
        }
    }

    // Throws: 1 thrown (no damage without Power), 2 cancelled, 0 a normal hit.
    {
        mPost->mThrowManager.mRequests.clear();
        HitCharacter& attacking = fighter(0, Vec3(-50, 0, 0), 8, 0);
        HitCharacter& target = fighter(2, Vec3(), 0, 10);
        // One attacker and one block serve the whole sequence, with ThrowF and mTdownNo changed
        // between the steps. The requests are no longer cleared in between, so the later steps
        // look at the last one only.
        cAttackData block;
        block.AttributeF = cAttackData::ATTRIBUTE_F_THROW;
        block.mThrowNo = 7;
        block.mTdownNo = 8;
        ASSERT_TRUE(hit(attacking, block, target));
        EXPECT_EQ(pending(target), 0.0f) << "thrown without Power";
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].mThrowerId, attacking.getId());
        EXPECT_EQ(requests[0].mThrowerAction, 7);
        EXPECT_EQ(requests[0].mThrownAction, 8);

        HitCharacter& refusing = fighter(2, Vec3(), 0, 10);
        // The switch bit makes this target refuse being taken down. A refusal cancels the hit
        // entirely, so hit() returns false and no damage is left. With AbsSelf the thrower goes
        // through with its action all the same; the request then carries -1, no action, for the
        // one being thrown.
        refusing.setFlag(3, C::SWITCH_FLAG_TDOWN);
        EXPECT_FALSE(hit(attacking, block, refusing)) << "a refused throw cancels the hit";
        EXPECT_EQ(pending(refusing), 0.0f);
        block.ThrowF = cAttackData::THROW_F_ABS_SELF;
        EXPECT_TRUE(hit(attacking, block, refusing)) << "AbsSelf throws anyway, as a plain hit";
        EXPECT_EQ(requests.back().mThrownAction, -1);

        block.ThrowF = cAttackData::THROW_F_POWER;
        HitCharacter& powered = fighter(2, Vec3(), 0, 10);
        ASSERT_TRUE(hit(attacking, block, powered));
        EXPECT_LT(pending(powered), 0.0f) << "Power keeps the damage";

        // With no take-down number the attack's throw bit has nothing to carry out. The target
        // refuses throws here too, yet the hit lands, so the refusal is asked about only when
        // there is a throw to refuse.
        block.mTdownNo = -1;
        block.ThrowF = 0;
        HitCharacter& plain = fighter(2, Vec3(), 0, 10);
        plain.setFlag(3, C::SWITCH_FLAG_TDOWN);
        ASSERT_TRUE(hit(attacking, block, plain)) << "no take-down: a normal hit";
        EXPECT_LT(pending(plain), 0.0f);
    }
    mPost->mThrowManager.update();
    EXPECT_TRUE(requests.empty()) << "the frame's requests are taken";
}

TEST_F(DamagePipelineTest, DeliveryArmourSelfDamageAndCounters) {
    // Armour wears by the element's percentage of mArmorAttack; once gone it breaks.
    HitCharacter& attacking = fighter(0, Vec3(-50, 0, 0), 8, 0);
    HitCharacter& target = fighter(2, Vec3(), 0, 10);
    target.mStatus->mArmorMax = 100;
    target.mStatus->mArmor = 100.0f;
    // The armour attack of 10 is scaled by the target's percentage for the element, 50, so each
    // hit takes 5 and 100 becomes 95. The age is set to a recognisable 77 because the moment of
    // breaking is recorded as the target's age.
    target.mStatus->mDamagePercents[cChrStatus::DAMAGE_ELEMENT_NONE] = 50;
    target.mAge = 77.0f;
    cAttackData block;
    block.mArmorAttack = 10;
    ASSERT_TRUE(hit(attacking, block, target));
    EXPECT_FLOAT_EQ(target.mStatus->mArmor, 95.0f);
    EXPECT_NE(target.getFlagWord(4) & DAMAGE_T::REACTION_ARMOR, 0u) << "armour held";
    // With 3 left and 5 to take, the armour stops at 0 and does not go negative. The armour bit is
    // missing from the reaction already for the hit that breaks it.
    target.mStatus->mArmor = 3.0f;
    ASSERT_TRUE(hit(attacking, block, target));
    EXPECT_EQ(target.mStatus->mArmor, 0.0f);
    EXPECT_EQ(target.getFlagWord(4) & DAMAGE_T::REACTION_ARMOR, 0u);
    EXPECT_EQ(target.mStatus->mArmorBreakTime, 77.0f);

    // Self damage: mPowerSelf 10 costs the attacker a tenth of the damage.
    HitCharacter& reckless = fighter(0, Vec3(-50, 0, 0), 8, 0);
    HitCharacter& victim = fighter(2, Vec3(), 0, 10);
    cAttackData self;
    // A tenth of 1.5 is 0.15. It goes to the attacker's own main life as it is, without being
    // raised to the lower limit of 1.
    self.mPowerSelf = 10;
    ASSERT_TRUE(hit(reckless, self, victim));
    EXPECT_FLOAT_EQ(pending(victim), -1.5f);
    EXPECT_FLOAT_EQ(pending(reckless), -0.15f);

    // Both attack infos and the damage dealt.
    cAttackData marked;
    marked.AttackF = cAttackData::ATTACK_F_NO_EVADE;
    marked.ThrowF = cAttackData::THROW_F_POWER;
    HitCharacter& second = fighter(2, Vec3(), 0, 10);
    ASSERT_TRUE(hit(reckless, marked, second));
    // Slot 0 holds the last hit a character dealt and slot 1 the last it received. The flags of
    // the block are copied to both sides, so each can ask about the attack without reaching for
    // the other's block.
    EXPECT_EQ(reckless.mAttackInfos[0]->mVictimId, second.getId());
    EXPECT_EQ(reckless.mAttackInfos[0]->AttackF, cAttackData::ATTACK_F_NO_EVADE);
    EXPECT_EQ(second.mAttackInfos[1]->ThrowF, cAttackData::THROW_F_POWER);
    EXPECT_EQ(second.mAttackInfos[1]->mpLife, second.getMainLife());
    EXPECT_NE(second.getFlagWord(4) & DAMAGE_T::REACTION_NO_EVADE, 0u);
    // The armoured target halves the element: 0.75, raised to 1, twice; then 1.5 twice.
    EXPECT_FLOAT_EQ(mCharacters->getTeam(0).mDamageTotal, 1.0f * 2 + 1.5f * 2);

    // Amber instead of HP: "DamageMoney" 100 always pays from a purse that is not empty.
    enchant("DamageMoney", 100);
    mSpec->getDb()->mKohaku = 100000;
    // She joins team 0 only after its damage total has been checked, and what follows is dealt by
    // the other team. A new hit by a team 0 character placed above the total would change the
    // expected 5.
    HeroineCharacter& h = heroine(Vec3(), 0, 10);
    HitCharacter& enemy = fighter(2, Vec3(-50, 0, 0), 8, 0);
    ASSERT_TRUE(hit(enemy, block, h));
    EXPECT_EQ(pending(h), 0.0f);
    EXPECT_LE(mSpec->getDb()->getKohaku(), 100000) << "paid by the level table's amount (none loaded here)";
    // The purse is emptied by hand for the counterpart: with nothing to pay with, the same hit
    // costs HP. A value of 100 makes the payment certain whenever there is amber, so no roll
    // disturbs either check.
    mSpec->getDb()->mKohaku = 0;
    ASSERT_TRUE(hit(enemy, block, h));
    EXPECT_LT(pending(h), 0.0f) << "an empty purse pays nothing";

    // Hit counters: capped at 999 and 999999, and 999 taken away empties them.
    reckless.mHitCount = 998;
    reckless.mCombo = 998;
    // 998 + 5 would be 1003 and stops at 999, and 2000000 damage stops at 999999. Adding also
    // starts the combo time anew at 180. Taking 999 off again brings both counters to exactly 0,
    // which matters because they are unsigned.
    reckless.addHitCounts(5, 2000000.0f);
    EXPECT_EQ(reckless.mHitCount, 999u);
    EXPECT_EQ(reckless.mCombo, 999u);
    EXPECT_EQ(reckless.mDamageDealt, 999999.0f);
    EXPECT_EQ(reckless.mComboTime, 180.0f);
    reckless.addHitCounts(-999, 0.0f);
    EXPECT_EQ(reckless.mHitCount, 0u);
    EXPECT_EQ(reckless.mCombo, 0u);
}

// "DamageMoney" pays the hit in amber: the level table's nutrient at the rice level, times the
// share of her maximum HP the hit would have taken, a third of it.
TEST_F(DamagePipelineTest, AmberPaysTheHitByTheLevelTable) {
    // Writes a table with the given rows and has it read at once. The table belongs to the class
    // and not to the state object, so it outlives the fixture until it is set up again.
    const auto levels = [this](const char* rows) {
        writeData("Param/Game/XpTable.json", std::string(R"({"LevelData":[)") + rows + "]}");
        cSpecTanbo::setupLevelTable();
    };
    levels(R"({"mParameter":100,"mNutorient":30000},{"mParameter":200,"mNutorient":60000})");
    enchant("DamageMoney", 100);
    mSpec->getDb()->mKohaku = 100000;
    HeroineCharacter& h = heroine(Vec3(), 0, 10);
    HitCharacter& enemy = fighter(2, Vec3(-50, 0, 0), 8, 0);
    cAttackData block;
    ASSERT_TRUE(hit(enemy, block, h));
    EXPECT_EQ(pending(h), 0.0f) << "no HP lost";
    // The rice level (tenths, one level up) picks between the rows.
    const float level = mSpec->getTanbo()->calcIneLevel();
    // The level is raised by one and turned into tenths, the unit of mParameter: a level of 9 asks
    // for 100 and finds 30000. The table is asked with the heroine's real level, so the test does
    // not depend on what that level is.
    const float nutrient = cSpecTanbo::getLevelNutorient(static_cast<uint32_t>((level + 1.0f) * 10.0f));
    EXPECT_GE(nutrient, 30000.0f);
    // 1.5 is the damage the hit would have done, so the share is the part of her full HP that she
    // was spared. The payment is cut to a whole number after the multiplication, as the conversion
    // here does; cutting earlier would give another amount.
    const float share = 1.5f / static_cast<float>(h.getMainLife()->getHpMax());
    EXPECT_EQ(mSpec->getDb()->getKohaku(), 100000 - static_cast<int32_t>(nutrient * share * 0.3333f));
    // The equality above would also hold for a payment of 0. This makes sure that more than 100
    // was really paid.
    EXPECT_LT(mSpec->getDb()->getKohaku(), 100000 - 100);
    // An empty table is put back, since the test above relies on none being loaded.
    levels("");
}

// A character's attack meets the live shots that take damage (ReceiveDamage: their script hears
// of it), and breaks any shot whose clash level is below the attack's.
TEST_F(DamagePipelineTest, AnActiveAttackMeetsTheShotsThatTakeIt) {
    struct Case {
        const char* mWhat;
        bool mReceives;
        uint8_t mLevel;  // the attack's clash level
        size_t mMessages;
        bool mBroken;
    };
    // The two effects are independent. The flag brings the shot's script one message without
    // breaking the shot, and a clash level of 1 breaks a shot of level 0 without a message. At
    // equal level a plain shot is left alone.
    const Case cases[] = {
        {"a plain shot", false, 0, 0, false},
        {"a shot that takes damage", true, 0, 1, false},
        {"a plain shot outclassed", false, 1, 0, true},
    };
    float y = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Each case on its own height, out of the others' reach.
        y += 500.0f;
        cResourceShotElem& e =
            c.mReceives ? element({{"Flag", "ReceiveDamage"}, {"mHpMax", "9"}}) : element({});
        iShot& target = shot(e, Vec3(0, y, 0));
        auto script = std::make_unique<yoha::test::RecordingScript>();
        // Taken before the script is moved into the shot, which owns it from then on. The messages
        // it records are read through this reference.
        yoha::test::RecordingScript& probe = *script;
        target.setScript(std::move(script));
        HitCharacter& attacking = fighter(0, Vec3(-15, y, 0), 8, 0);
        cAttackData block;
        block.mSousaiLevel = c.mLevel;
        // The order is fixed: start the attack, give it a collision sphere, update, and only then
        // resolve. The sphere at x -5 with radius 10 reaches over the shot at x 0, while the
        // attacker itself stands back at -15.
        attacking.mAttack->start(&block, 0, 0.0f);
        attacking.mAttack->addCollisionSphere(Vx::cAttachment(Vec3(-5, y, 0)), 10.0f);
        attacking.mAttack->update(0.0f);
        attacking.resolveAttackHits();
        EXPECT_EQ(probe.mMessages.size(), c.mMessages);
        EXPECT_EQ(target.mFinish != iShot::FINISH_LIVE, c.mBroken);
        // The attack still refers to the block, which ends with this pass of the loop, so the
        // attack is ended first.
        attacking.mAttack->reset();
    }
}

TEST_F(DamagePipelineTest, TakeDownDamageFromTheThrowersAttackFile) {
    const std::string text = yoha::tools::writeAttackFile({{"Slam", {{"mPower", "100"}}}});
    // The attack is found by its name in the thrower's resource, so a real file text with a single
    // entry is built. The thrower keeps only a pointer to the resource, and the victim finds the
    // thrower through the id in mThrowPartner.
    cResourceAttack resource(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                             Vx::cPath("Param/Chr/Thrower.atk"));
    HitCharacter& thrower = fighter(0, Vec3(-50, 0, 0), 8, 0);
    thrower.mName = "Thrower";
    thrower.mAttackResource = &resource;
    HitCharacter& thrown = fighter(2, Vec3(), 0, 10);
    thrown.mThrowPartner = thrower.getId();

    restartLogger();
    // An unknown name is logged with the thrower and the attack, and gives 0 without touching the
    // HP. The log is restarted first so that the message can only come from this call.
    EXPECT_EQ(thrown.damageTdown("Missing", 1), 0.0f);
    EXPECT_NE(log().find("tCharacter::damageTdown: Attack resource not found (Thrower:Missing)"),
              std::string::npos)
        << log();
    EXPECT_EQ(pending(thrown), 0.0f);

    // The second argument is the number of hits to count and not a multiplier: the damage is 1.5
    // with a count of 2. The count goes to the victim's record as well as to the thrower's chain.
    EXPECT_FLOAT_EQ(thrown.damageTdown("Slam", 2), 1.5f);
    EXPECT_FLOAT_EQ(pending(thrown), -1.5f);
    EXPECT_EQ(thrown.mDamage->mKind, cChrDamage::KIND_TDOWN);
    EXPECT_EQ(thrown.mDamage->mHitCount, 2);
    EXPECT_EQ(thrower.mHitCount, 2u);
    // An id of 0 stands for no partner. The same call that has just succeeded now finds no thrower
    // and deals nothing.
    thrown.mThrowPartner = 0;
    EXPECT_EQ(thrown.damageTdown("Slam", 2), 0.0f) << "no thrower";
}

TEST_F(DamagePipelineTest, AnActiveAttackResolvesAgainstTheTeams) {
    HitCharacter& attacking = fighter(0, Vec3(-15, 0, 0), 8, 0);
    HitCharacter& target = fighter(2, Vec3(), 0, 10);
    // The teammate stands exactly where the target does, so the attack's sphere overlaps both, and
    // only the team rule can spare it.
    HitCharacter& friendly = fighter(0, Vec3(), 0, 10);
    target.getMainLife()->setHp(1.0f);
    cAttackData block;
    block.mLevel = 1;
    block.mHitStop = 0;
    attacking.mAttack->start(&block, 0, 0.0f);
    attacking.mAttack->addCollisionSphere(Vx::cAttachment(Vec3(-5, 0, 0)), 10.0f);
    attacking.mAttack->update(0.0f);
    // Each character gets its turn, as in a frame of the game. Those without a running attack
    // contribute nothing, so the target must end up with one hit.
    for (const auto& member : mOwnedCharacters) member->resolveAttackHits();
    EXPECT_LT(pending(target), -1.0f + 1e-6f);
    EXPECT_EQ(pending(friendly), 0.0f) << "its own team is not hit";
    EXPECT_EQ(target.mDamage->mHitCount, 1);
    EXPECT_EQ(mGame->mTime.mHitStopFrames, 7.0f) << "a kill of level 1: 6 frames and the clock's own";
    // The hit only leaves damage pending; the status update applies it, and the 1 HP left turns
    // into the dead flag here.
    target.mStatus->update();
    EXPECT_NE(target.getFlagWord(0) & C::CHR_FLAG_DEAD, 0u);
    attacking.resolveAttackHits();
    EXPECT_EQ(target.mDamage->mHitCount, 1) << "the attack's hit interval holds";
    // The same bit that protects a hidden target also keeps a hidden attacker from hitting. The
    // attack is reset and started anew, so the interval of the first one is no longer the reason.
    // Nor is the target's death, since a dead target can be hit when the block lacks NoHitDie.
    attacking.setFlag(3, C::SWITCH_FLAG_DISP);
    attacking.mAttack->reset();
    attacking.mAttack->start(&block, 0, 0.0f);
    attacking.mAttack->addCollisionSphere(Vx::cAttachment(Vec3(-5, 0, 0)), 10.0f);
    attacking.mAttack->update(0.0f);
    attacking.resolveAttackHits();
    EXPECT_EQ(target.mDamage->mHitCount, 1) << "a hidden attacker hits nothing";
}

// The life an attack lands on: the smaller priority byte first, then the larger overlap summed
// over the life's volumes, then the earlier life of the group; PosObject puts the contact on
// the deepest volume instead of the mean of the contact points.
TEST_F(DamagePipelineTest, TheHitLifeByPriorityOverlapAndOrder) {
    // The priorities are those of the three lives the target has: its main life, the head and the
    // arm. The geometry is fixed except for the arm, which a row can move or double.
    struct Case {
        const char* mWhat;
        uint8_t mMainPriority, mHeadPriority, mArmPriority;
        float mArmX;     // where the arm's volume stands; the head's is at x -3
        bool mArmTwice;  // the arm has a second volume at its place
        int mExpected;   // 0 main, 1 head, 2 arm
    };
    const uint8_t bias = iChrLife::kHitPriorityBias;
    // The attack sphere stands at -15, and both radii are 10, so the overlap is 20 less the
    // distance. A volume at 0 gives 5 and one at -3 gives 8. Two arm volumes at 0 add up to 10 and
    // beat the head's 8, although neither does so alone. The priority comes before all this: with
    // 100 against the bias an overlap of 5 wins over 8.
    const Case cases[] = {
        {"the deeper overlap wins at equal priority", bias, bias, bias, 0.0f, false, 1},
        {"equal overlap: the earlier life of the group", bias, bias, bias, -3.0f, false, 1},
        {"the summed overlap of two volumes", bias, bias, bias, 0.0f, true, 2},
        {"a smaller priority byte beats any overlap", bias, bias, 100, 0.0f, false, 2},
        {"also for the main life", 100, bias, bias, 0.0f, false, 0},
        {"a larger byte never wins", bias, 200, 200, -3.0f, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        HitCharacter& attacking = fighter(0, Vec3(-30, 0, 0), 8, 0);
        // Main volume at the origin (overlap 5), the head at -3 (overlap 8).
        HitCharacter& target = fighter(2, Vec3(), 0, 10);
        cChrLifeParts* head = target.mStatus->getParts("Head", 0);
        cChrLifeParts* arm = target.mStatus->getParts("Arm", 0);
        target.getMainLife()->mHitPriority = c.mMainPriority;
        head->mHitPriority = c.mHeadPriority;
        arm->mHitPriority = c.mArmPriority;
        // The life is written to the volume after it has been added; left unset, the volume would
        // count for the main life. Calling this twice with the same place doubles that life's
        // overlap.
        const auto volume = [&](iChrLife* life, float x) {
            target.mHitList.push_back(
                std::make_unique<cChrCollisionSphere>(Vx::cAttachment(Vec3(x, 0, 0)), 10.0f));
            target.mHitList.back()->mpLife = life;
        };
        volume(head, -3.0f);
        volume(arm, c.mArmX);
        if (c.mArmTwice) volume(arm, c.mArmX);

        cAttackData block;
        attacking.mAttack->start(&block, 0, 0.0f);
        attacking.mAttack->addCollisionSphere(Vx::cAttachment(Vec3(-15, 0, 0)), 10.0f);
        attacking.mAttack->update(0.0f);
        Vec3 contact;
        Vec3 direction;
        // The search is called directly, with the same sphere that the attack carries, because the
        // chosen life is its return value. Contact and direction are filled in on the way and are
        // not looked at in this part.
        const iChrLife* chosen = attacking.mAttack->testHurtGroup(
            Vec3(-15, 0, 0), 10.0f, target, *target.mStatus->mGroups[0], contact, direction);
        const iChrLife* expected[] = {target.getMainLife(), head, arm};
        EXPECT_EQ(chosen, expected[c.mExpected]);
    }

    // The contact point: the mean of the contact points, or with PosObject the position of
    // the deepest volume of the chosen life.
    for (const bool posObject : {false, true}) {
        HitCharacter& attacking = fighter(0, Vec3(-30, 0, 0), 8, 0);
        HitCharacter& target = fighter(2, Vec3(), 0, 10);
        // This second volume has no life of its own, so both count for the main life. It is the
        // deeper one: its centre is about 12.5 away from the attack's, an overlap of about 7.5
        // against the 5 of the volume at the origin.
        target.mHitList.push_back(
            std::make_unique<cChrCollisionSphere>(Vx::cAttachment(Vec3(-4, 6, 0)), 10.0f));
        cAttackData block;
        if (posObject) block.AttackF |= cAttackData::ATTACK_F_POS_OBJECT;
        attacking.mAttack->start(&block, 0, 0.0f);
        attacking.mAttack->addCollisionSphere(Vx::cAttachment(Vec3(-15, 0, 0)), 10.0f);
        attacking.mAttack->update(0.0f);
        Vec3 contact;
        Vec3 direction;
        ASSERT_EQ(attacking.mAttack->testHurtGroup(Vec3(-15, 0, 0), 10.0f, target,
                                                   *target.mStatus->mGroups[0], contact, direction),
                  target.getMainLife());
        if (posObject) {
            EXPECT_EQ(contact, Vec3(-4, 6, 0)) << "the deeper of the two volumes";
        } else {
            EXPECT_LT(contact.x, -4.0f) << "between the spheres, not on a volume's centre";
            EXPECT_GT(contact.y, 0.0f);
            EXPECT_LT(contact.y, 6.0f);
        }
    }
}

// The enchantments of her own hits that hold only under a condition: night, the attack's
// codes, both Onishinjyu weapons, the weather of an outdoor stage, a critical hit.
TEST_F(DamagePipelineTest, TheHeroinesConditionalEnchantments) {
    // The items and their entries are locals, while the state that will point to them lasts until
    // TearDown. This is why the equipment is emptied after the loop.
    cEnchantDatabase oneHanded("Onishinjyu_1H", 0);
    cEnchantDatabase twoHanded("Onishinjyu_2H", 0);
    cDbItem first(&oneHanded, 1);
    cDbItem second(&twoHanded, 2);
    using Setup = std::function<void(DamagePipelineTest&, cAttackData&)>;
    const auto night = [](DamagePipelineTest& t, cAttackData&) {
        t.mSpec->getDate()->mSunDirection.y = -1.0f;
    };
    const auto exCode = [](const char* name, uint32_t hash) {
        return [name, hash](DamagePipelineTest&, cAttackData& block) {
            block.ExCode.push_back({name, hash});
        };
    };
    // Weather is an index: 0 is sun, 1 cloud, 2 rain and 3 snow. The loop starts each row under
    // cloud, which none of the codes tested here answers to, so a bonus appears only if the row
    // asks for its weather.
    const auto weather = [](uint8_t kind) {
        return
            [kind](DamagePipelineTest& t, cAttackData&) { t.mSpec->getDate()->mClimates[1].mWeather = kind; };
    };
    const auto weapons = [&](bool both) {
        // both is copied because it is a parameter of the outer lambda and is gone by the time the
        // setup runs. The items are locals of the test and may be held by reference.
        return [&, both](DamagePipelineTest& t, cAttackData&) {
            t.spec().mEquipment[0] = &first;
            if (both) t.spec().mEquipment[1] = &second;
        };
    };
    const auto critical = [](DamagePipelineTest&, cAttackData&) {
        // A centre of 100 percent makes each hit a critical. The critical's own factor is set to
        // 1, so the doubled damage of that row comes from the enchantment alone.
        getGameParam().mCritical = {-50, 50, 0, 100, 100};
        getGameParam().mDamage.mCriticalAttack = 1.0f;
    };
    struct Case {
        const char* mWhat;
        uint32_t mCode;
        Setup mSetup;
        float mFactor;
    };
    const uint32_t marker = 0x2D207285u;
    // Each condition is tested with and without being met, and a met one turns 1.5 into 1.8.
    // CriticalAttribute doubles to 3 and is therefore compared by range. In the indoor row the
    // weather is right and only the stage flag differs, so it shows that the weather is ignored
    // there.
    const Case cases[] = {
        {"NightFit by day", Vx::hashString("NightFit"), nullptr, 1.0f},
        {"NightFit at night", Vx::hashString("NightFit"), night, 1.2f},
        {"RizavodiBoost without its code", Vx::hashString("RizavodiBoost"), nullptr, 1.0f},
        {"RizavodiBoost", Vx::hashString("RizavodiBoost"),
         exCode("Rizavodiwaza", Vx::hashString("Rizavodiwaza")), 1.2f},
        {"Fullthrottle without a skill", Vx::hashString("Fullthrottle"), nullptr, 1.0f},
        {"Fullthrottle on a skill", Vx::hashString("Fullthrottle"), exCode("SkillMarker", marker), 1.2f},
        {"Fullthrottle on a Rizavodi move", Vx::hashString("Fullthrottle"),
         exCode("Rizavodiwaza", Vx::hashString("Rizavodiwaza")), 1.2f},
        {"DoubleOnishinjyu with one", Vx::hashString("DoubleOnishinjyu"), weapons(false), 1.0f},
        {"DoubleOnishinjyu with both", Vx::hashString("DoubleOnishinjyu"), weapons(true), 1.2f},
        {"sun", 0x71C67260u, weather(0), 1.2f},
        {"rain", 0x2D98B666u, weather(2), 1.2f},
        {"snow", 0x52B392E8u, weather(3), 1.2f},
        {"the sun's code under cloud", 0x71C67260u, weather(1), 1.0f},
        {"the sun's code indoors", 0x71C67260u,
         [stage = mDatabase](DamagePipelineTest& t, cAttackData&) {
             t.mSpec->getDate()->mClimates[1].mWeather = 0;
             stage->mStageFlags |= cBgDatabase::FLAG_INDOOR;
         },
         1.0f},
        {"CriticalAttribute without a critical", Vx::hashString("CriticalAttribute"), nullptr, 1.0f},
        {"CriticalAttribute on a critical", Vx::hashString("CriticalAttribute"), critical, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // The setups change parameters, date, stage flags and equipment, all of which outlive a
        // row. They are brought to a neutral state first: default parameters, daytime, cloud,
        // outdoors, no weapons and no enchantments.
        getGameParam() = GAME_PARAM_T();
        mSpec->getDate()->mSunDirection = Vec3(0, 1, 0);
        mSpec->getDate()->mClimates[1].mWeather = 1;
        mDatabase->mStageFlags &= ~cBgDatabase::FLAG_INDOOR;
        spec().mEquipment.fill(nullptr);
        spec().mActiveEnchants.clear();
        cEnchantDatabase entry("Code", 0);
        entry.mCode = c.mCode;
        spec().mActiveEnchants.push_back({&entry, 20, 0});
        cAttackData block;
        if (c.mSetup) c.mSetup(*this, block);
        HeroineCharacter& h = heroine(Vec3(0, 100, 0), 8, 10);
        HitCharacter& enemy = fighter(2, Vec3(), 8, 10);
        const float d = formula(h, block, enemy).mDamage;
        const float expected = 1.5f * c.mFactor;
        if (expected >= 2.0f) {
            EXPECT_GE(d, expected * 0.8f);
            EXPECT_LE(d, expected * 1.2f);
        } else {
            EXPECT_FLOAT_EQ(d, expected);
        }
        mCharacters->getTeam(0).erase(&h);
    }
    spec().mEquipment.fill(nullptr);
    mDatabase->mStageFlags &= ~cBgDatabase::FLAG_INDOOR;

    // "SkillBoost_<name>" raises a skill's hits whose attack is named with <name>.
    getGameParam() = GAME_PARAM_T();
    // This boost depends on the name of the attack, which a block made on the spot does not have.
    // The blocks are therefore taken from a resource with two named entries.
    const std::string text = yoha::tools::writeAttackFile({{"Tsuki_Slash", {}}, {"Kiri_Slash", {}}});
    cResourceAttack resource(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                             Vx::cPath("Param/Chr/Yorune.atk"));
    spec().mActiveEnchants.clear();
    enchant("SkillBoost_Tsuki", 20);
    struct Named {
        const char* mAttack;
        bool mMarker;
        float mFactor;
    };
    for (const Named& c : {Named{"Tsuki_Slash", true, 1.2f}, Named{"Kiri_Slash", true, 1.0f},
                           Named{"Tsuki_Slash", false, 1.0f}}) {
        SCOPED_TRACE(std::string(c.mAttack) + (c.mMarker ? " skill" : ""));
        cResourceAttackElem* element = resource.findAttack(c.mAttack);
        ASSERT_NE(element, nullptr);
        cAttackData& block = element->getData();
        // The block belongs to the resource and is the same object each time its name is looked
        // up. Tsuki_Slash comes up twice, first with the marker and then without, so the codes of
        // the earlier pass have to go.
        block.ExCode.clear();
        if (c.mMarker) block.ExCode.push_back({"SkillMarker", 0x2D207285u});
        HeroineCharacter& h = heroine(Vec3(0, 100, 0), 8, 10);
        HitCharacter& enemy = fighter(2, Vec3(), 8, 10);
        EXPECT_FLOAT_EQ(formula(h, block, enemy).mDamage, 1.5f * c.mFactor);
        mCharacters->getTeam(0).erase(&h);
    }
}

// The genus bonus of the creature enchantments: one code per genus bit, for the weapon in
// use ("Critical_") or for no weapon ("CriticalNP_", asked for sub-id a and again for 255, so
// twice without a weapon); AttributeBoost raises it; the colour variant adds its own bits.
TEST_F(DamagePipelineTest, TheCreatureBonusPerGenusBit) {
    cChrDatabase database("Beast", Vx::cPath("Character/Beast.json"));
    cEnchantDatabase weaponEntry("Sword", 0);
    cDbItem weapon(&weaponEntry, 1);
    struct Case {
        const char* mCode;
        uint32_t mGenus;       // of the database
        uint32_t mColorGenus;  // of colour 3
        bool mWeapon;
        int32_t mBoost;  // AttributeBoost
        float mFactor;
        uint8_t mEffect;
    };
    // A value of 10 gives 1.1, and the effect turns to weak with it. Without a weapon the NP code
    // counts twice, 1.1 x 1.1 = 1.21, so the damage is 1.815. AttributeBoost at 10 multiplies by
    // another 1.1. A code for the wrong genus bit, or a weapon code without a weapon, leaves the
    // hit plain.
    const Case cases[] = {
        {"Critical_Foot2", 1u << 0, 0, true, 0, 1.1f, DAMAGE_T::EFFECT_WEAK},
        {"Critical_Foot4", 1u << 1, 0, true, 0, 1.1f, DAMAGE_T::EFFECT_WEAK},
        {"Critical_Fly", 1u << 2, 0, true, 0, 1.1f, DAMAGE_T::EFFECT_WEAK},
        {"Critical_Aquatic", 1u << 3, 0, true, 0, 1.1f, DAMAGE_T::EFFECT_WEAK},
        {"Critical_Undead", 1u << 4, 0, true, 0, 1.1f, DAMAGE_T::EFFECT_WEAK},
        {"Critical_Fly", 1u << 3, 0, true, 0, 1.0f, DAMAGE_T::EFFECT_PLAIN},
        {"Critical_Fly", 0, 1u << 2, true, 0, 1.1f, DAMAGE_T::EFFECT_WEAK},
        {"Critical_Fly", 1u << 2, 0, false, 0, 1.0f, DAMAGE_T::EFFECT_PLAIN},
        {"CriticalNP_Fly", 1u << 2, 0, false, 0, 1.1f * 1.1f, DAMAGE_T::EFFECT_WEAK},
        {"CriticalNP_Fly", 1u << 2, 0, true, 0, 1.1f, DAMAGE_T::EFFECT_WEAK},
        {"Critical_Undead", 1u << 4, 0, true, 10, 1.1f * 1.1f, DAMAGE_T::EFFECT_WEAK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mCode);
        spec().mActiveEnchants.clear();
        enchant(c.mCode, 10);
        if (c.mBoost) enchant("AttributeBoost", c.mBoost);
        spec().mEquipment.fill(nullptr);
        if (c.mWeapon) spec().mEquipment[0] = &weapon;
        database.mGenus = c.mGenus;
        // The colour's bits are found under the colour's number, and the beast is given colour 3
        // below. In the row where the database itself has no genus, the bonus can come only from
        // here.
        database.mColorGenus = {{3, c.mColorGenus}};
        HeroineCharacter& h = heroine(Vec3(0, 100, 0), 8, 10);
        HitCharacter& beast = fighter(2, Vec3(), 8, 10);
        beast.mDatabase = &database;
        beast.mColor = 3;
        cAttackData block;
        const DAMAGE_T damage = formula(h, block, beast);
        EXPECT_FLOAT_EQ(damage.mDamage, 1.5f * c.mFactor);
        EXPECT_EQ(damage.mEffect, c.mEffect);
        // The database is a local of the test, while the characters are owned by the fixture and
        // live longer, so the link is cut before it can outlast its target.
        beast.mDatabase = nullptr;
        mCharacters->getTeam(0).erase(&h);
    }
    spec().mEquipment.fill(nullptr);
}

// An attack skill's style boost: the "Skill:" tag names the attack skill, its style picks the
// heroine's grade for that style, the grade picks the boost; only with the skill marker and
// only for her own hits.
TEST_F(DamagePipelineTest, TheSkillStyleBoost) {
    // The check returns from this lambda only, so a table that cannot be parsed marks the test as
    // failed without ending it. picojson reports an error as text, and an empty one means success.
    const auto tables = [](const char* text) {
        picojson::value root;
        ASSERT_TRUE(picojson::parse(root, text).empty());
        iSkill::readTables(root, "test");
    };
    // The position in the list is the grade: grade 1 gives 1.2 and grade 4, the last, 1.3. The
    // grades 2 and 3 are left at 1, so a lookup that is off by one would show.
    tables(R"({"Skill_StyleBoost":[1.0, 1.2, 1.0, 1.0, 1.3]})");
    auto skill = std::make_unique<cSkillAttackDatabase>("Tsuki", 0);
    skill->mStyle = 2;
    cSkillAttackDatabase* entry =
        static_cast<cSkillAttackDatabase*>(mSpec->getDb()->registDatabase(std::move(skill)));
    ASSERT_NE(entry, nullptr);

    struct Case {
        const char* mWhat;
        const char* mTag;
        bool mMarker;
        uint8_t mStyle;
        uint8_t mGrade;
        bool mHeroineAttacks;
        float mFactor;
    };
    const Case cases[] = {
        {"grade 1 of its style", "Skill:Tsuki", true, 2, 1, true, 1.2f},
        {"grade 4", "Skill:Tsuki", true, 2, 4, true, 1.3f},
        {"a grade of 5 or more boosts nothing", "Skill:Tsuki", true, 2, 5, true, 1.0f},
        {"a skill without a style", "Skill:Tsuki", true, 255, 1, true, 1.0f},
        {"no marker", "Skill:Tsuki", false, 2, 1, true, 1.0f},
        {"an unknown skill", "Skill:Kiri", true, 2, 1, true, 1.0f},
        {"the tag without a name", "Skill:", true, 2, 1, true, 1.0f},
        {"an enemy's hit on her", "Skill:Tsuki", true, 2, 1, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        entry->mStyle = c.mStyle;
        spec().mStyleRanks = {0, 0, 0, 0};
        // Only the grade of style 2 is raised. A lookup that took another style's grade would find
        // 0, whose boost is 1, and the hit would stay at 1.5.
        spec().mStyleRanks[2] = c.mGrade;
        HeroineCharacter& h = heroine(Vec3(0, 100, 0), 8, 10);
        HitCharacter& enemy = fighter(2, Vec3(), 8, 10);
        cAttackData block;
        block.ExCode.push_back({c.mTag, Vx::hashString(c.mTag)});
        if (c.mMarker) block.ExCode.push_back({"SkillMarker", 0x2D207285u});
        const DAMAGE_T damage = c.mHeroineAttacks ? formula(h, block, enemy) : formula(enemy, block, h);
        EXPECT_FLOAT_EQ(damage.mDamage, 1.5f * c.mFactor);
        mCharacters->getTeam(0).erase(&h);
    }
    // The boosts are kept outside the fixture, so they are set to 1 throughout before other tests
    // deal damage with skills.
    tables(R"({"Skill_StyleBoost":[1.0, 1.0, 1.0, 1.0, 1.0]})");
}

// What a landed hit hands on: the pad's rumble and the camera's shake by the level of a hit on
// the heroine, the damage number's HUD script with its numbers and the contact point (none
// under scene bit 0x200), the enemy tickets, and the "Strike" achievement at the fifth strike
// of a Crasher.
TEST_F(DamagePipelineTest, DeliveryReachesThePadTheCameraTheHudAndTheTickets) {
    tScriptCmd::registerCommands();
    auto frameworkHud = std::make_unique<Vx::sHud>();
    auto font = std::make_unique<Vx::sFont>();
    auto hud = std::make_unique<::sHud>();
    const std::vector<uint8_t> image = yoha::test::idleScriptImage();
    writeData("Script/hud/Damage.vxs", std::string(image.begin(), image.end()));
    // The script and the tables are read into the file system before the HUD and the achievements
    // ask for them, so both find their data at once.
    ASSERT_GE(mFile->read(Vx::cPath("Script/hud/Damage.vxs"), sync()), 0);
    writeData(::sHud::kObjectListPath, R"({"HudScript":["Script/hud/Damage.vxs"]})");
    hud->setup();
    writeData(Vx::sAchieve::kDataPath, yoha::test::achieveDataTable({"Strike,-,-,-"}));
    ASSERT_GE(mFile->read(Vx::cPath(Vx::sAchieve::kDataPath), sync()), 0);
    auto achieve = std::make_unique<Vx::sAchieve>();
    achieve->loadTables();

    // Keeps the duration of each rumble and drops the first argument, since only the length
    // depends on the level of the hit.
    struct RumblePad : yoha::test::StubPad {
        void vibrate(uint32_t, int32_t duration) override { mRumbles.push_back(duration); }
        std::vector<int32_t> mRumbles;
    };
    Vx::sPad pads(std::make_unique<yoha::test::NoPads>());
    pads.getPads().push_back(std::make_unique<RumblePad>());
    pads.setActiveIndex(0);
    auto& pad = static_cast<RumblePad&>(*pads.getPads()[0]);
    Vx::sCamera cameras(1280, 720);
    Vx::tCamera camera(0);
    struct Ticket {
        uint8_t mKind;
        int32_t mAmount;
    };
    std::vector<Ticket> tickets;
    // The kind is checked before each cast, because it is what tells which message type stands
    // behind the reference. Kinds that are not looked at here are dropped. The hook captures a
    // local list by reference and has to be removed before the test ends.
    mSpec->getEvent()->mDispatchHook = [&tickets](const iRTTicketMessage& message) {
        if (message.getKind() == iRTTicketMessage::KIND_ENEMY_DAMAGE)
            tickets.push_back(
                {message.getKind(), static_cast<const cRTTicketEnemyDamage::cMessage&>(message).mDamage});
        else if (message.getKind() == iRTTicketMessage::KIND_ACTION)
            tickets.push_back(
                {message.getKind(), static_cast<const cRTTicketAction::cMessage&>(message).mType});
    };

    // The damage number: {damage, effect, critical} and the contact point.
    HitCharacter& attacking = fighter(0, Vec3(-50, 0, 0), 200, 0);
    HitCharacter& enemy = fighter(2, Vec3(3, 4, 5), 0, 10);
    // Attack 200 deals about 100 per hit, and this enemy takes the five strikes further down as
    // well, so it needs HP enough to survive them. A kill would add tickets and a hit stop of its
    // own.
    enemy.getMainLife()->setHp(100000.0f);
    cAttackData block;
    ASSERT_TRUE(hit(attacking, block, enemy));
    ASSERT_EQ(hud->getRunningCount(), 1u);
    const tScriptCmdHud* number = hud->findScript("Damage.vxs");
    ASSERT_NE(number, nullptr);
    // The HUD and the ticket receive whole numbers, so the pending damage is cut in the same way.
    // It varies by up to a fifth and has to be read from the target instead of being calculated.
    const int32_t dealt = static_cast<int32_t>(-pending(enemy));
    EXPECT_GT(dealt, 1);
    EXPECT_EQ(number->getIntArguments(), (std::vector<int32_t>{dealt, 0, 0}));
    EXPECT_EQ(number->getFloatArguments(), (std::vector<float>{3.0f, 4.0f, 5.0f}));
    EXPECT_EQ(number->getGroupKey(), 2);
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0].mKind, iRTTicketMessage::KIND_ENEMY_DAMAGE);
    EXPECT_EQ(tickets[0].mAmount, dealt);
    // The bit silences only the number on the screen: the running scripts stay at one while the
    // ticket still arrives as the second.
    mGame->mScene.mSceneFlags |= 0x200u;
    ASSERT_TRUE(hit(attacking, block, enemy));
    EXPECT_EQ(hud->getRunningCount(), 1u) << "no damage numbers under scene bit 0x200";
    EXPECT_EQ(tickets.size(), 2u);
    mGame->mScene.mSceneFlags &= ~0x200u;

    // Rumble 6/12/18 and shake 30/40/50 frames by the level; none for a negative shake time.
    const int32_t shakeFrames[3] = {30, 40, 50};
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(int(level));
        HeroineCharacter& h = heroine(Vec3(), 0, 10);
        HitCharacter& foe = fighter(2, Vec3(-50, 0, 0), 8, 0);
        cAttackData byLevel;
        byLevel.mLevel = level;
        // The shake of the previous level may still be running. Stopped here, a shake found after
        // the hit must come from this hit, and its duration from this level.
        camera.stopShake();
        ASSERT_TRUE(hit(foe, byLevel, h));
        ASSERT_FALSE(pad.mRumbles.empty());
        EXPECT_EQ(pad.mRumbles.back(), 6 * (level + 1));
        EXPECT_TRUE(camera.isShaking());
        EXPECT_FLOAT_EQ(camera.getShakeEasing().mDuration, static_cast<float>(shakeFrames[level]));
        mCharacters->getTeam(0).erase(&h);
    }
    {
        HeroineCharacter& h = heroine(Vec3(), 0, 10);
        HitCharacter& foe = fighter(2, Vec3(-50, 0, 0), 8, 0);
        cAttackData quiet;
        quiet.mCameraShakeTime = -1;
        camera.stopShake();
        const size_t rumbles = pad.mRumbles.size();
        ASSERT_TRUE(hit(foe, quiet, h));
        // The rumble does not depend on the shake time, so it still comes when the shake is turned
        // off. Comparing with the count from before the hit keeps the earlier rumbles out of it.
        EXPECT_EQ(pad.mRumbles.size(), rumbles + 1);
        EXPECT_FALSE(camera.isShaking()) << "a negative shake time";
        mCharacters->getTeam(0).erase(&h);
    }
    EXPECT_EQ(tickets.size(), 2u) << "hits on the heroine are no enemy tickets";

    // A Crasher's strikes: the fifth unlocks "Strike"; its finishing blow is an action ticket.
    const Vx::iAchieveData* strike = yoha::test::findData(*achieve, "Strike");
    ASSERT_NE(strike, nullptr);
    // Two marks are needed together: the attacker carries the Crasher reaction in flag word 4, and
    // the block has the Crash attribute.
    attacking.setFlag(4, DAMAGE_T::REACTION_CRASHER);
    cAttackData crash;
    crash.AttributeF = cAttackData::ATTRIBUTE_F_CRASH;
    for (int i = 1; i <= 5; ++i) {
        // Checked ahead of each strike, so the achievement must still be locked after the fourth.
        // The check after the loop then pins the unlocking to the fifth.
        EXPECT_FALSE(strike->isUnlocked()) << "before strike " << i;
        ASSERT_TRUE(hit(attacking, crash, enemy));
    }
    EXPECT_TRUE(strike->isUnlocked());
    tickets.clear();
    HitCharacter& weak = fighter(2, Vec3(), 0, 10);
    weak.getMainLife()->setHp(1.0f);
    uint8_t lethal = 0;
    ASSERT_TRUE(hit(attacking, crash, weak, &lethal));
    EXPECT_NE(lethal, 0);
    // A finishing blow sends both tickets, the damage first and the action after it. The list was
    // emptied before, so the positions are reliable.
    ASSERT_EQ(tickets.size(), 2u);
    EXPECT_EQ(tickets[1].mKind, iRTTicketMessage::KIND_ACTION);
    EXPECT_EQ(tickets[1].mAmount, cRTTicketAction::TYPE_FINISH_CRASH);

    // The state lives until TearDown, longer than the list the hook writes to. The HUD objects
    // then go in the reverse of the order they were made in.
    mSpec->getEvent()->mDispatchHook = nullptr;
    hud.reset();
    font.reset();
    frameworkHud.reset();
}

}  // namespace
