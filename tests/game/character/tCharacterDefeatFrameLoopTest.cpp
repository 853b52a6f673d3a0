// A fight under the frame loop: the heroine's target component picks the nearest enemy and
// turns her look toward it, and the enemy her attack defeats pays its amber and its drop
// group's items as pickups. Also the effects a character carries: those it takes with it
// when it goes, and the night eyes that glow from nightfall to daybreak.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ChrProcessTasks.h"
#include "ChrSoundWorld.h"
#include "PresetCharacter.h"
#include "character/cChrAbility.h"
#include "character/cChrDamage.h"
#include "character/cChrDbModel.h"
#include "character/cChrStatus.h"
#include "character/iChrCollision.h"
#include "character/cChrTarget.h"
#include "character/iChrLife.h"
#include "character/tChrPreProcess.h"
#include "combat/cAttack.h"
#include "combat/sItemObject.h"
#include "combat/tItemObject.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "file/cResourceCsvEnemyDrop.h"
#include "framework/effect/EffectTestSupport.h"
#include "framework/file/FileTestSupport.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "model/cLookat.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace yoha::test {
namespace {

using Vx::Vec3;
using C = tCharacter;

// The preset world with the heroine's record carrying the preset model block (look-at
// included), the pickup kinds, a game state with one material item, and the character
// processes in the scheduler.
class DefeatFrameLoopTest : public PresetWorld {
protected:
    void SetUp() override {
        PresetWorld::SetUp();
        writeData("Character/PC/Yorune.json", TempDir::read(mDir / "dataWin/Character/NPC/Puppet.json"));
        mCharacters->setupDatabase();
        mSpec = std::make_unique<sSpec>();
        mWood = mSpec->getDb()->registDatabase(makeDatabaseEntry(0, "Wood", 0));
        mItems = std::make_unique<sItemObject>();
        for (const char* name : {"MagatamaL", "MagatamaM", "MagatamaS", "Material"}) {
            auto kind = std::make_unique<cItemObjectDatabase>();
            kind->mName = name;
            kind->mKey = Vx::hashString(name);
            mItems->addDatabase(std::move(kind), false);
        }
        mItems->setup();
        startCharacterProcesses(*mTasks, *mCharacters);
    }
    void TearDown() override {
        mTasks->killAll();
        mTasks->updateFrame();
        mItems.reset();
        PresetWorld::TearDown();
        mSpec.reset();
    }
    void frame() {
        mGame->update();
        mTasks->updateFrame();
    }
    std::vector<tItemObject*> pickups() const {
        std::vector<tItemObject*> out;
        for (const auto& set : mItems->getSets()) {
            const std::vector<tItemObject*> held = set->getObjects();
            out.insert(out.end(), held.begin(), held.end());
        }
        return out;
    }

    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<sItemObject> mItems;
    iDatabase* mWood = nullptr;
};

TEST_F(DefeatFrameLoopTest, HerLookTurnsToTheNearestEnemyAndTheOneSheDefeatsDropsAmberAndItems) {
    Vx::cRandomPool pool(1, 77);
    tCharacter* heroine = player("Yorune");
    ASSERT_NE(heroine, nullptr);
    ASSERT_TRUE(heroine->isPlayer());
    ASSERT_TRUE(heroine->loadModel(modelPath()));
    heroine->registAnimationDataFromDatabase();
    heroine->buildAnimationNameMap();
    heroine->setFrameDelta(1.0f);
    ASSERT_NE(heroine->mModel->getLookat(), nullptr);
    // She faces -z; a boar stands ahead and a little to her right, a fox farther off to her left.
    tCharacter* boar = enemy("Boar");
    tCharacter* fox = enemy("Fox");
    ASSERT_NE(boar, nullptr);
    ASSERT_NE(fox, nullptr);
    boar->setPosition(Vec3(120.0f, 0.0f, -250.0f));
    fox->setPosition(Vec3(-300.0f, 0.0f, -500.0f));
    for (tCharacter* enemy : {boar, fox}) enemy->setFrameDelta(1.0f);

    // The boar carries 3 amber and one drop group: two wood, always.
    boar->mStatus->mMain.mKohaku = 3;
    cResourceCsvEnemyDropData group;
    group.mKey = boar->mNameHash;
    group.mColor = 1u << boar->mColor;
    group.mBody = 1u << boar->mBody;
    group.mLevel = Vx::cRangeValue<uint16_t>(0, 999);
    group.mItems.push_back({0, mWood->mCode, 2, 1000, 1});
    const std::vector<cResourceCsvEnemyDropData> groups{group};
    cChrDatabase* record = mCharacters->findDatabase(boar->mNameHash);
    ASSERT_NE(record, nullptr);
    record->mEnemyDrop = &groups;

    for (int i = 0; i < 20; ++i) frame();
    const cChrTarget& target = *heroine->mTarget;
    EXPECT_EQ(target.mKind, cChrTarget::KIND_CHARACTER);
    EXPECT_EQ(target.mTargetId, boar->mId) << "the nearest enemy";
    // Her head turns toward the boar: the look-at target lies along the line from her eye to
    // the boar's eye, within the neck's reach of her facing.
    const Vec3 eye = heroine->getEyePoint();
    const Vec3 toBoar = Vec3::normalize(boar->getEyePoint() - eye);
    const Vx::cLookat& look = *heroine->mModel->getLookat();
    ASSERT_FALSE(std::isnan(look.mTarget.x)) << "she looks at something";
    const Vec3 looking = Vec3::normalize(look.mTarget - eye);
    EXPECT_GT(Vec3::dot(looking, toBoar), 0.999f) << "toward the boar";
    EXPECT_GT(looking.x, 0.1f) << "to her right, not straight ahead";
    EXPECT_TRUE(pickups().empty());

    // A blow of hers lands on the boar's body sphere, and takes its last HP.
    boar->mModelRadius = 20.0f;
    boar->mHitList.push_back(
        std::make_unique<cChrCollisionSphere>(Vx::cAttachment(&boar->mMatrix, Vec3()), 20.0f));
    boar->getMainLife()->setHp(1.0f);
    cAttackData blow;
    blow.mLevel = 1;
    blow.mHitStop = 0;
    heroine->mAttack->start(&blow, 0, 0.0f);
    heroine->mAttack->addCollisionSphere(Vx::cAttachment(boar->getPosition()), 30.0f);
    heroine->mAttack->update(0.0f);
    int frames = 0;
    while (!(boar->getFlagWord(0) & C::CHR_FLAG_DEAD) && frames < 10) {
        frame();
        ++frames;
    }
    ASSERT_TRUE(boar->getFlagWord(0) & C::CHR_FLAG_DEAD)
        << "the blow defeated it; hits " << boar->mDamage->mHitCount << ", HP " << boar->getMainLife()->getHp()
        << ", attack flags " << heroine->mAttack->getFlags();
    frame();

    // Its death paid once: three small amber pickups and one pickup of two wood, all linked
    // to the boar, around it.
    std::vector<tItemObject*> dropped = pickups();
    int amber = 0;
    int beads = 0;
    int wood = 0;
    for (const tItemObject* pickup : dropped) {
        amber += static_cast<int>(pickup->mKohaku);
        beads += pickup->mKohaku != 0;
        for (const PICKUP_REQUEST_T::ITEM_T& item : pickup->mItems) wood += item.mpDatabase == mWood ? item.mCount : 0;
        EXPECT_EQ(pickup->mLinkId, boar->mId);
        EXPECT_LT(std::fabs(pickup->mMatrix.getTranslation().x - boar->getPosition().x), 60.0f);
    }
    EXPECT_EQ(amber, 3);
    EXPECT_EQ(beads, 3) << "no level table: small beads of 1";
    EXPECT_EQ(wood, 2);
    EXPECT_EQ(dropped.size(), 4u);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(pickups().size(), 4u) << "paid once";
    record->mEnemyDrop = nullptr;
}

}  // namespace
}  // namespace yoha::test

namespace yoha::test {
namespace {

using AttachedFxKillTest = ChrSoundWorld;

// A character that goes takes its attached effects and sounds with it: the groups are killed
// and the channels stopped, other characters' left alone.
TEST_F(AttachedFxKillTest, AKilledCharacterEndsItsGroupsAndStopsItsSounds) {
    const uint16_t hum = addSound(0, "Audio/Character/Common/Hum");
    const std::unique_ptr<Vx::cEftResChain> resource = makeEffect({{Vx::EFT_KIND_RING, 0, 2, 200, 2}});
    tCharacter* going = makePuppet(0, 0, false);
    tCharacter* staying = makePuppet(0, 0, false);
    ASSERT_NE(going, nullptr);
    ASSERT_NE(staying, nullptr);
    struct OWNED_T {
        uint32_t mGroup;
        int32_t mChannel;
    };
    const auto attach = [&](tCharacter& owner) {
        Vx::cEftGroup* group = mEffects->spawn(resource.get(), Vx::cAttachmentRot(&owner.mMatrix, Vec3(), Vec3()));
        // The engine drops a sound played again within three of its updates.
        for (int i = 0; i < 4; ++i) mAudio->getHistory().age();
        Vx::cAudioChannel* channel = mGameAudio->play(0, hum);
        EXPECT_NE(group, nullptr);
        EXPECT_NE(channel, nullptr);
        const OWNED_T owned{group ? group->mId : 0u, channel ? channel->getSerial() : 0};
        owner.addAttachedFx({.mGroupId = owned.mGroup, .mChannel = owned.mChannel});
        return owned;
    };
    const OWNED_T gone = attach(*going);
    const OWNED_T kept = attach(*staying);
    ASSERT_NE(gone.mChannel, kept.mChannel);

    going->kill();
    EXPECT_TRUE(going->mEffects.empty());
    const Vx::cEftGroup* killed = mEffects->findGroup(gone.mGroup);
    EXPECT_TRUE(killed == nullptr || killed->isKilled()) << "its group ends";
    const Vx::cAudioChannel* stopped = mAudio->findChannel(gone.mChannel);
    EXPECT_TRUE(stopped == nullptr || !stopped->isLiveChannel()) << "its sound stops";

    const Vx::cEftGroup* other = mEffects->findGroup(kept.mGroup);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->isKilled());
    const Vx::cAudioChannel* playing = mAudio->findChannel(kept.mChannel);
    ASSERT_NE(playing, nullptr);
    EXPECT_TRUE(playing->isLiveChannel());
    EXPECT_EQ(staying->mEffects.size(), 1u);
}

}  // namespace
}  // namespace yoha::test

namespace yoha::test {
namespace {

// Night eyes: at the change to night the pre-process gives every night-eyed character with
// eye joints its night contents and one effect on each eye; at daybreak the contents end and
// their effects fade out.
class NightEyesTest : public ChrSoundWorld {
protected:
    void SetUp() override {
        ChrSoundWorld::SetUp();
        mSpec = std::make_unique<sSpec>();
        mGameEffects = std::make_unique<::sEffect>();
        mGameEffects->addResource(Vx::hashString("Effect/Common/Character/NightEye.eft"),
                                  makeEffect({{Vx::EFT_KIND_RING, 0, 2, 200, 2}}));
    }
    void TearDown() override {
        mGameEffects.reset();
        ChrSoundWorld::TearDown();
        mSpec.reset();
    }
    // The change of day and night to the hour, and the pre-process pass of that frame.
    void changeTo(float hour) {
        cSpecDate& date = *mSpec->getDate();
        date.mDate.mTime = hour;
        date.updateSun();
        date.mFlags |= cSpecDate::FLAG_DAYNIGHT_CHANGED;
        mPre.updateA();
        date.mFlags &= ~cSpecDate::FLAG_DAYNIGHT_CHANGED;
    }
    static cChrAbilityContents* night(tCharacter& character) {
        for (const auto& contents : character.mAbility->mNamed)
            if (contents->mKey == Vx::hashString("Night")) return contents.get();
        return nullptr;
    }

    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<::sEffect> mGameEffects;
    tChrPreProcess mPre;
};

TEST_F(NightEyesTest, NightEyedCharactersWithEyeJointsGlowFromNightfallToDaybreak) {
    tCharacter* eyed = makePuppet();
    ASSERT_NE(eyed, nullptr);
    auto& record = const_cast<cChrDatabase&>(*eyed->mDatabase);
    record.mFlag |= cChrDatabase::FLAG_NIGHT_EYE_BRIGHT;
    ASSERT_NE(record.mModel, nullptr);
    ASSERT_EQ(record.mModel->mEyes.size(), 1u);
    // A night-eyed record without a model block has no eye joints.
    tCharacter* blind = enemy("Boar");
    ASSERT_NE(blind, nullptr);
    const_cast<cChrDatabase&>(*blind->mDatabase).mFlag |= cChrDatabase::FLAG_NIGHT_EYE_BRIGHT;

    changeTo(12.0f);
    ASSERT_TRUE(mSpec->getDate()->isDaytime());
    EXPECT_EQ(night(*eyed), nullptr) << "nothing by day";

    changeTo(0.0f);
    ASSERT_FALSE(mSpec->getDate()->isDaytime());
    cChrAbilityContents* glow = night(*eyed);
    ASSERT_NE(glow, nullptr);
    ASSERT_EQ(glow->mEffectGroups.size(), 1u) << "one effect per eye joint";
    const uint32_t group = glow->mEffectGroups[0];
    ASSERT_NE(mEffects->findGroup(group), nullptr);
    EXPECT_EQ(night(*blind), nullptr) << "no eye joints, no night eyes";

    // The night goes on: the contents stay.
    eyed->mAbility->update();
    EXPECT_EQ(night(*eyed), glow);
    EXPECT_TRUE(mEffects->findGroup(group)->isAttachmentBound()) << "on the eye joint";

    changeTo(12.0f);
    eyed->mAbility->update();
    EXPECT_EQ(night(*eyed), nullptr) << "daybreak ends them";
    const Vx::cEftGroup* fading = mEffects->findGroup(group);
    // The glow plays out where it is: let go of the eye, fading.
    EXPECT_TRUE(fading == nullptr || !fading->isAttachmentBound()) << "the glow is let go";
    record.mFlag &= ~cChrDatabase::FLAG_NIGHT_EYE_BRIGHT;
}

}  // namespace
}  // namespace yoha::test
