#include "character/cChrAbility.h"

#include <gtest/gtest.h>

#include "CharacterWorld.h"
#include "character/tCharacter.h"
#include "device/Model.h"
#include "framework/effect/EffectTestSupport.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "support/ModelFixtures.h"
#include "support/ModelInstances.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

class AbilityTest : public CharacterWorld {
protected:
    tCharacter& make() {
        auto character = std::make_unique<tCharacter>();
        tCharacter& ref = *character;
        mCharacters->getTeam(1).add(character.release());
        mTasks->add(&ref, 2);
        return ref;
    }
    static void setFloat(cChrAbilityContents& contents, uint8_t id, float value) {
        static_cast<cChrBuff<float>*>(contents.getBuff(id))->mValue = value;
    }
    // One ability step at the character's own delta (the timer's 1 times its SpeedRate).
    static void step(tCharacter& character) {
        character.setFrameDelta(character.getDeltaTime());
        character.mAbility->update();
    }
};

TEST_F(AbilityTest, BuffValuesFoldOverTheEnabledContainers) {
    tCharacter& character = make();
    cChrAbility& ability = *character.mAbility;
    EXPECT_EQ(ability.getBuffValue(0), 0.0f) << "an add id starts at 0";
    EXPECT_EQ(ability.getBuffValue(4), 1.0f) << "a multiply id starts at 1";

    setFloat(ability.mBase, 0, 2.0f);
    setFloat(ability.mBase, 4, 1.5f);
    cChrAbilityContents* poison = ability.getContents("PoisonSmoke", Vx::hashString("PoisonSmoke"));
    setFloat(*poison, 0, -0.5f);
    setFloat(*poison, 4, 2.0f);
    static_cast<cChrBuff<int32_t>*>(poison->getBuff(2))->mValue = 7;
    poison->mFlagsB = cChrAbility::FLAG_B_NO_WALL;
    EXPECT_FLOAT_EQ(ability.getBuffValue(0), 1.5f);
    EXPECT_FLOAT_EQ(ability.getBuffValue(4), 3.0f);
    EXPECT_EQ(ability.getBuffValue(2), 7.0f) << "an int buff reads as its value";
    EXPECT_EQ(poison->getBuff(4), poison->getBuff(4)) << "one buff per id";
    EXPECT_EQ(poison->mBuffs.size(), 3u);
    EXPECT_GT(poison->getBuff(2)->mSerial, poison->getBuff(4)->mSerial) << "serials count up";
    EXPECT_EQ(character.getFlagWord(6), cChrAbility::FLAG_B_NO_WALL);

    // A disabled container adds neither its buffs nor its flags.
    poison->mEnabled = 0;
    EXPECT_FLOAT_EQ(ability.getBuffValue(0), 2.0f);
    EXPECT_FLOAT_EQ(ability.getBuffValue(4), 1.5f);
    EXPECT_EQ(character.getFlagWord(6), 0u);
    EXPECT_EQ(ability.getFlagsB(), 0u);
    ability.mBase.mEnabled = 0;
    EXPECT_EQ(ability.getBuffValue(0), 0.0f);

    // An id outside 0-9 is refused and makes nothing.
    mark();
    EXPECT_EQ(poison->getBuff(10), nullptr);
    EXPECT_EQ(ability.getBuffValue(10), 0.0f);
    EXPECT_EQ(poison->mBuffs.size(), 3u);
    EXPECT_EQ(countInLog("Buff id 10 is not one of 0-9"), 2u);
}

TEST_F(AbilityTest, ContainersByKey) {
    tCharacter& character = make();
    cChrAbility& ability = *character.mAbility;
    character.mAction = 40;
    EXPECT_EQ(ability.getContents("Anything", 0), &ability.mBase);
    EXPECT_EQ(ability.mBase.mName, "Base");
    EXPECT_TRUE(ability.mNamed.empty()) << "key 0 never makes one";
    cChrAbilityContents* night = ability.getContents("Night", 5);
    cChrAbilityContents* guts = ability.getContents("Guts", 6);
    cChrAbilityContents* hungry = ability.getContents("Hungry", 7);
    EXPECT_EQ(ability.getContents("Other name", 5), night) << "the key decides";
    EXPECT_EQ(night->mName, "Night");
    EXPECT_EQ(night->mOwnerAction, 40);
    EXPECT_EQ(night->mEnabled, 1);
    EXPECT_TRUE(ability.removeContents(6));
    EXPECT_FALSE(ability.removeContents(6));
    EXPECT_FALSE(ability.removeContents(0)) << "the base stays";
    ASSERT_EQ(ability.mNamed.size(), 2u);
    EXPECT_EQ(ability.mNamed[0].get(), night);
    EXPECT_EQ(ability.mNamed[1].get(), hungry);
    (void)guts;
    ability.mBase.mFlagsA = 1;
    ability.clear();
    EXPECT_TRUE(ability.mNamed.empty());
    EXPECT_EQ(ability.mBase.mFlagsA, 0u);
}

TEST_F(AbilityTest, LifetimeRunsInUnscaledTime) {
    tCharacter& character = make();
    cChrAbility& ability = *character.mAbility;
    setFloat(ability.mBase, cChrAbility::kBuffSpeed, 2.0f);
    cChrAbilityContents* timed = ability.getContents("Timed", 9);
    timed->mRemaining = 2.0f;
    // The character's delta is 2 a frame (SpeedRate 2): two unscaled units take two frames.
    step(character);
    EXPECT_FLOAT_EQ(character.getFrameDelta(), 2.0f);
    ASSERT_EQ(ability.mNamed.size(), 1u);
    EXPECT_FLOAT_EQ(timed->mRemaining, 1.0f);
    EXPECT_FLOAT_EQ(timed->mElapsed, 2.0f) << "the elapsed sum counts the rate";
    step(character);
    EXPECT_TRUE(ability.mNamed.empty());

    // A disabled container still counts its lifetime.
    cChrAbilityContents* off = ability.getContents("Off", 10);
    off->mEnabled = 0;
    off->mRemaining = 1.0f;
    step(character);
    step(character);
    EXPECT_TRUE(ability.mNamed.empty());
}

TEST_F(AbilityTest, KeepAliveWhileAttackingOrDamaged) {
    const struct {
        uint32_t mKeepBit;
        uint32_t mWord;
        uint32_t mFlag;
        bool mKept;
    } cases[] = {
        {1u << 4, 1, tCharacter::ACT_FLAG_ATTACK, true},
        {1u << 4, 2, tCharacter::STATE_FLAG_COMBO, true},
        {1u << 4, 1, tCharacter::ACT_FLAG_DAMAGE, false},
        {1u << 5, 1, tCharacter::ACT_FLAG_DAMAGE, true},
        {1u << 5, 1, tCharacter::ACT_FLAG_DOWN, true},
        {1u << 5, 1, tCharacter::ACT_FLAG_DOWN | tCharacter::ACT_FLAG_WAKEUP, false},
        {1u << 5, 2, tCharacter::STATE_FLAG_DAMAGE, true},
        {1u << 5, 1, tCharacter::ACT_FLAG_ATTACK, false},
        {0, 1, tCharacter::ACT_FLAG_ATTACK, false},
    };
    for (const auto& c : cases) {
        tCharacter& character = make();
        cChrAbilityContents* contents = character.mAbility->getContents("Guard", 3);
        contents->mFlagsA = c.mKeepBit;
        contents->mRemaining = 1.0f;
        character.setFlag(c.mWord, c.mFlag);
        step(character);
        EXPECT_EQ(character.mAbility->mNamed.size(), c.mKept ? 1u : 0u) << c.mKeepBit << " " << c.mFlag;
        if (!c.mKept) continue;
        EXPECT_FLOAT_EQ(contents->mRemaining, 2e-5f);
        step(character);
        EXPECT_EQ(character.mAbility->mNamed.size(), 1u) << "held while the state lasts";
        character.clearFlag(c.mWord, c.mFlag);
        step(character);
        EXPECT_TRUE(character.mAbility->mNamed.empty()) << "and ends the frame after";
    }
}

TEST_F(AbilityTest, ActionDayAndNightRules) {
    sSpec spec;
    cSpecDate& date = *spec.getDate();
    tCharacter& character = make();
    cChrAbility& ability = *character.mAbility;
    character.mAction = 3;
    ability.getContents("Action", 1)->mFlagsA = cChrAbilityContents::FLAG_END_ON_ACTION;
    ability.getContents("Night only", 2)->mFlagsA = cChrAbilityContents::FLAG_END_AT_DAYTIME;
    ability.getContents("Day only", 3)->mFlagsA = cChrAbilityContents::FLAG_END_AT_NIGHT;
    int keptCalls = 0;
    ability.getContents("Callable", 4)->mUpdateFunc = [&keptCalls](cChrAbilityContents&) {
        return ++keptCalls < 3;
    };
    const auto keys = [&ability] {
        std::vector<uint32_t> out;
        for (const auto& c : ability.mNamed) out.push_back(c->mKey);
        return out;
    };
    date.mSunDirection = Vx::Vec3(0, -1, 0);  // night
    step(character);
    EXPECT_EQ(keys(), (std::vector<uint32_t>{1, 2, 4})) << "the day-only one ends at night";
    character.mAction = 4;
    step(character);
    EXPECT_EQ(keys(), (std::vector<uint32_t>{2, 4})) << "the action changed";
    date.mSunDirection = Vx::Vec3(0, 1, 0);  // day
    step(character);
    EXPECT_TRUE(keys().empty()) << "the night-only one at daytime, the callable on its third call";
    EXPECT_EQ(keptCalls, 3);
}

TEST_F(AbilityTest, ResetFadesTheEffectGroupsOut) {
    const auto effect = makeEffect({{}});
    tCharacter& character = make();
    cChrAbilityContents* contents = character.mAbility->getContents("HotWater", 8);
    Vx::cEftGroup* group = mEffects->spawn(effect.get(), Vx::cAttachmentRot());
    ASSERT_NE(group, nullptr);
    contents->mEffectGroups = {group->mId, 0xDEAD};  // the second no longer lives
    character.mAbility->removeContents(8);
    const std::vector<Vx::tEftBase*> elements = group->getElements();
    ASSERT_EQ(elements.size(), 1u);
    // A fade asked before the element began ends it at once.
    const uint8_t phase = elements[0]->getPhase();
    EXPECT_TRUE(phase == Vx::tEftBase::PHASE_FADE || phase == Vx::tEftBase::PHASE_END) << int(phase);
    EXPECT_FALSE(group->isAttachmentBound()) << "and detached";
}

class AbilityDrawTest : public AbilityTest {
protected:
    static std::shared_ptr<Vx::cModel> model(const Vx::Vec3& position) { return oneJointModelAt(position); }
};

TEST_F(AbilityDrawTest, NoCameraFadeIsBit21OfWordB) {
    addCamera(Vx::Vec3(0, 0, -30));
    tCharacter& character = make();
    character.mModel = model(Vx::Vec3());
    const float faded = character.calcDrawAlpha();
    EXPECT_LT(faded, 1.0f) << "near the camera the character fades";
    character.mAbility->mBase.mFlagsA = 1u << 3;
    EXPECT_EQ(character.calcDrawAlpha(), faded) << "word A's bit 3 is not the switch";
    character.mAbility->mBase.mFlagsB = cChrAbility::FLAG_B_NO_CAMERA_FADE;
    EXPECT_EQ(character.calcDrawAlpha(), 1.0f);
}

TEST_F(AbilityTest, ColorFadeFromBuffsAndDebuffs) {
    const cModelColorFadeData* buff = &mCharacters->mColorFades[sCharacter::COLOR_FADE_BUFF];
    const cModelColorFadeData* debuff = &mCharacters->mColorFades[sCharacter::COLOR_FADE_DEBUFF];
    const struct {
        uint8_t mId;
        float mValue;
        const cModelColorFadeData* mFade;
    } cases[] = {
        {0, 0.5f, buff},     {1, -0.5f, debuff}, {1, 0.0f, nullptr}, {4, 1.2f, buff},
        {4, 0.8f, debuff},   {5, 1.2f, debuff},  {5, 0.8f, buff},    {6, 1.000001f, nullptr},
        {9, 0.5f, debuff},
    };
    for (const auto& c : cases) {
        tCharacter& character = make();
        cChrAbilityContents* contents = character.mAbility->getContents("Food", 2);
        setFloat(*contents, c.mId, c.mValue);
        EXPECT_EQ(character.chooseColorFade(), nullptr) << "neither marked nor timed";
        contents->mFlagsA = cChrAbilityContents::FLAG_COLOR_FADE;
        EXPECT_EQ(character.chooseColorFade(), c.mFade) << int(c.mId) << " " << c.mValue;
        contents->mFlagsA = 0;
        contents->mRemaining = 5.0f;
        EXPECT_EQ(character.chooseColorFade(), c.mFade) << "a running lifetime counts";
    }
    // Int id 2: 1 and up a buff, below 0 a debuff; the first classified buff decides.
    tCharacter& character = make();
    cChrAbilityContents* contents = character.mAbility->getContents("Food", 2);
    contents->mFlagsA = cChrAbilityContents::FLAG_COLOR_FADE;
    static_cast<cChrBuff<int32_t>*>(contents->getBuff(2))->mValue = -1;
    setFloat(*contents, 4, 2.0f);
    EXPECT_EQ(character.chooseColorFade(), debuff);
}

}  // namespace
}  // namespace yoha::test
