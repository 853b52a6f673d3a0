/*
 * Tests an event component that turns a stage object into a gathering point, which yields items
 * after enough strikes and is empty after its last yield. Records read from the stage database
 * into static storage supply effects and the look when empty; the component picks one by model at
 * set-up, once its object has been updated. Blows arrive through onHit, and a yield adds the item,
 * starts a discovery, sends a ticket and writes a dated mining record. That record decides at the
 * next set-up whether the point starts empty. Some tests call onHit and update directly, others
 * run whole frames.
 */
#include "event/cEvComMaterialSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "game/event/GatheringTestSupport.h"
#include "game/stage/StageModelFixture.h"
#include "items/iEquip.h"
#include "items/iEquipDatabase.h"
#include "quest/iRTTicket.h"
#include "stage/StageFileWriter.h"
#include "stage/cBgModel.h"
#include "system/JsonGetters.h"

namespace yoha::test {
namespace {

using Src = cEvComMaterialSource;
using Vx::Vec3;

constexpr int32_t kIdle = 1;
constexpr int32_t kHit = 2;
constexpr int32_t kEmpty = 3;
constexpr int32_t kTreeIdle = 4;

picojson::value parseValue(const std::string& text) {
    picojson::value value;
    std::string error;
    Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
    return value;
}

// Gives the gathering fixture a database of two records, known effects, daylight and a ready
// attack. The test object uses the rock's model, so a point made here works with the second record
// unless a test changes the model hash.
class MaterialSourceTest : public GatheringFixture {
protected:
    void SetUp() override {
        GatheringFixture::SetUp();
        addEffect("Effect/Rock/Idle.eft", kIdle);
        addEffect("Effect/Rock/Hit.eft", kHit);
        addEffect("Effect/Rock/Empty.eft", kEmpty);
        addEffect("Effect/Tree/Idle.eft", kTreeIdle);
        tools::StageDatabaseDesc desc;
        // With the tree at index 0 and the rock at index 1, a match by model can be told from the
        // fallback to record 0.
        desc.mMaterialSources = {
            {{"Kind", "Gather"},
             {"mModelPath", "Model/Bg/Tree.zkmdl"},
             {"FxActive", "Effect/Tree/Idle.eft -"}},
            {{"Kind", "Mine"},
             {"mModelPath", kRock},
             {"mCenterOffset", "0,50,0"},
             {"mEffectScale", "2"},
             {"mbEmptyVanish", "1"},
             {"FxActive", "Effect/Rock/Idle.eft"},
             {"FxHit", "Effect/Rock/Hit.eft se_rock_hit"},
             {"FxEmpty", "Effect/Rock/Empty.eft -"},
             {"FxFinish", "- se_rock_finish"},
             {"EmptyHideMesh", "Ore,Crystal"}},
        };
        writeData(sBg::kDatabasePath, tools::writeStageDatabase(desc));
        Src::loadDatabase();
        mSpec->getDate()->mSunDirection = Vec3(0.0f, 1.0f, 0.0f);  // daytime
        SetUpAttack();
    }
    // The records are static and would outlive the fixture; releasing them keeps them out of the
    // next test.
    void TearDown() override {
        Src::releaseDatabase();
        GatheringFixture::TearDown();
    }

    // The component read from its JSON body, with the fixture's draws.
    Src& make(const std::string& body = "{}") {
        const std::string text = R"({"Event":[{"EvCom_MaterialSource":[)" + body + "]}]}";
        mEvent->mComponents.clear();
        mEvent->readEventJson(parseObject(text));
        auto* source = static_cast<Src*>(mEvent->findComponent(iEventComponent::TYPE_MATERIAL_SOURCE));
        EXPECT_NE(source, nullptr) << text;
        source->mRandom.mInt = [this](int32_t a, int32_t b) { return drawInt(a, b); };
        source->mRandom.mFloat = [](float a, float b) {
            (void)b;
            return a;
        };
        return *source;
    }
    // The blow's leading volume, where its strikes land.
    static constexpr Vec3 kStrikeAt{110.0f, 40.0f, -5.0f};

    void SetUpAttack() {
        mAttack.addCollisionSphere(Vx::cAttachment(kStrikeAt), 10.0f);
        mAttack.getCollisions().front()->mPosition = kStrikeAt;
    }
    iBgObject::EVENT_HIT_T hitRecord() const {
        iBgObject::EVENT_HIT_T hit;
        hit.mpObject = mObject;
        return hit;
    }
    // Delivers the blow straight to onHit, with no acceptsHit() before it, and then runs one
    // update so the component can act on the new strike count.
    void strike(Src& source, int times = 1) {
        for (int i = 0; i < times; ++i) {
            iBgObject::EVENT_HIT_T hit = hitRecord();
            source.onHit(mAttack, hit);
            source.update(1.0f);
        }
    }
    size_t countEffects(int32_t id) const {
        const std::vector<int32_t> ids = effectIds();
        return static_cast<size_t>(std::count(ids.begin(), ids.end(), id));
    }

    cAttack mAttack{cAttack::OWNER_CHARACTER, 0};
};

// A chance of 1000 covers each possible draw, so with this list the ore count depends on the
// strikes and not on luck.
constexpr const char* kOreItems = R"({"Items":[{"mPermille":"1000","Code":"Item:Ore"}]})";

// --- the database ---------------------------------------------------------------------------

TEST_F(MaterialSourceTest, RecordsComeFromTheStageDatabaseInFileOrder) {
    const auto& records = Src::getDatabase();
    ASSERT_EQ(records.size(), 2u);
    const MATERIAL_SOURCE_DATA_T& tree = records[0];
    EXPECT_EQ(tree.mKind, MATERIAL_SOURCE_DATA_T::KIND_GATHER);
    EXPECT_EQ(tree.mModelHash, Vx::hashPath("Model/Bg/Tree.zkmdl"));
    EXPECT_EQ(tree.mEffectScale, 1.0f) << "the scale of a record without one";
    EXPECT_FALSE(tree.mbEmptyVanish);
    EXPECT_EQ(tree.mFxActive.mEffect, Vx::hashString("Effect/Tree/Idle.eft"));
    EXPECT_EQ(tree.mFxActive.mSound, 0u) << "\"-\" names no sound";

    const MATERIAL_SOURCE_DATA_T& rock = records[1];
    EXPECT_EQ(rock.mKind, MATERIAL_SOURCE_DATA_T::KIND_MINE);
    EXPECT_EQ(rock.mModelHash, Vx::hashPath(kRock));
    EXPECT_EQ(rock.mCenterOffset.y, 50.0f);
    EXPECT_EQ(rock.mEffectScale, 2.0f);
    EXPECT_TRUE(rock.mbEmptyVanish);
    EXPECT_EQ(rock.mFxActive.mSound, 0u) << "one word leaves the sound 0";
    // The two words of an effect entry go through different hashes: hashString for the effect's
    // path, hashNameFnv for the sound's name. A "-" or a missing word leaves 0.
    EXPECT_EQ(rock.mFxHit.mSound, Vx::hashNameFnv("se_rock_hit"));
    EXPECT_EQ(rock.mFxHit.mPool, 0);
    EXPECT_EQ(rock.mFxEmpty.mSound, 0u);
    EXPECT_EQ(rock.mFxFinish.mEffect, 0u);
    EXPECT_EQ(rock.mFxFinish.mSound, Vx::hashNameFnv("se_rock_finish")) << "kept though never played";
    EXPECT_EQ(rock.mEmptyHideMesh, (std::vector<std::string>{"Ore", "Crystal"}));
}

TEST_F(MaterialSourceTest, WrongJsonShapesAreLoggedWithTheFileAndSkipped) {
    // The damage stays local: a bad container gives no records, a bad array element is left out,
    // and a bad member does not cost the record. The third row holds a string and an object and
    // ends with 1 record; the fourth has two bad members and still ends with 1.
    const struct {
        const char* mJson;
        size_t mRecords;
        const char* mLogged;
    } cases[] = {
        {R"({"Model":[1]})", 0, "Model"},
        {R"({"Model":{"MaterialSource":{"Kind":"Mine"}}})", 0, "MaterialSource"},
        {R"({"Model":{"MaterialSource":["Rock",{"Kind":"Mine"}]}})", 1, "MaterialSource"},
        {R"({"Model":{"MaterialSource":[{"Kind":"Mine","mEffectScale":[3],"FxHit":{}}]}})", 1,
         "mEffectScale"},
        {R"([1,2])", 0, "root is not an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mJson);
        // The error level writes only the first errors of a logger's life.
        restartLogger();
        Src::loadDatabaseFrom(parseValue(c.mJson), "Param/Bg/Database.json");
        EXPECT_EQ(Src::getDatabase().size(), c.mRecords);
        const std::string logged = logSinceMark();
        EXPECT_NE(logged.find(c.mLogged), std::string::npos) << logged;
        EXPECT_NE(logged.find("Param/Bg/Database.json"), std::string::npos) << logged;
    }
    const MATERIAL_SOURCE_DATA_T& kept = Src::getDatabase().front();
    EXPECT_EQ(kept.mEffectScale, 1.0f);
    EXPECT_EQ(kept.mKind, MATERIAL_SOURCE_DATA_T::KIND_MINE) << "the element's other keys are read";
}

// --- strikes ----------------------------------------------------------------------------------

TEST_F(MaterialSourceTest, EveryThirdStrikeYieldsUntilTheNinthEmptiesThePoint) {
    Src& source = make(kOreItems);
    source.update(1.0f);
    ASSERT_TRUE(source.mbSetUp);
    EXPECT_EQ(source.mDatabaseIndex, 1) << "the record of the rock's model";
    ASSERT_EQ(countEffects(kIdle), 1u);
    const Vx::cEftGroup* idle = mEffects->findGroup(source.mIdleEffect);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->mHeader.mScale, 2.0f);
    EXPECT_EQ(idle->getAttachment().getPosition(), Vec3(100.0f, 50.0f, 0.0f)) << "offset from the event";

    // Strikes 3, 6 and 9 yield one ore each. With the default mRequestMax of 3 the third yield
    // uses the point up, so 3 yields of 3 strikes make it empty at the ninth.
    std::vector<int32_t> counts;
    for (int i = 1; i <= 9; ++i) {
        strike(source);
        counts.push_back(countOf(mOre));
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 0, 1, 1, 1, 2, 2, 2, 3}));
    EXPECT_TRUE(source.mbEmpty);
    EXPECT_EQ(source.mIdleEffect, 0u);
    // The handle is cleared at once but the effect group lives on, unbound, so the pointer fetched
    // earlier can still be read here.
    EXPECT_FALSE(idle->isAttachmentBound()) << "the idle effect is let go to fade";
    EXPECT_EQ(countEffects(kHit), 9u);
    // The blow that empties the point still counts as a hit; FxEmpty starts with the next one.
    EXPECT_EQ(countEffects(kEmpty), 0u);

    strike(source);
    EXPECT_EQ(countOf(mOre), 3);
    EXPECT_EQ(countEffects(kEmpty), 1u) << "an empty point plays FxEmpty";
    for (const Vx::cEftGroup* group : mEffects->getGroups()) {
        if (group->mHeader.mGroupId != kEmpty) continue;
        // The empty effect sits where the blow landed, not at the centre offset used by the idle
        // effect; the record's scale holds for both.
        EXPECT_EQ(group->getAttachment().getPosition(), kStrikeAt);
        EXPECT_EQ(group->mHeader.mScale, 2.0f);
    }
}

TEST_F(MaterialSourceTest, CountsPerYieldFollowTheIntervalAndTheGatheringAbilities) {
    // Unless mInterval is given, 3 strikes make one yield. The pick comes first in mDraws, and a
    // bonus draw below the ability's level adds a piece: 99 is below 100 and gives 2 herbs, while
    // 50 is not below 50 and leaves 1. A pick of 300 against a single chance of 300 is just past
    // its range of 0 to 299.
    const struct {
        const char* mLabel;
        const char* mBody;
        const char* mEnchant;
        int32_t mLevel;
        std::vector<int32_t> mDraws;  // the pick, then the bonus draws
        int mStrikes;
        const char* mItem;
        int32_t mExpected;
    } cases[] = {
        {"interval 0 yields every strike",
         R"({"mInterval":"0","Items":[{"mPermille":"1000","Code":"Item:Ore"}]})",
         nullptr,
         0,
         {},
         3,
         "Ore",
         3},
        {"HerbPlus 100 on a herb",
         R"({"Items":[{"mPermille":"1000","Code":"Item:Herb"}]})",
         "HerbPlus",
         100,
         {0, 99},
         3,
         "Herb",
         2},
        {"HerbPlus 50 misses a draw of 50",
         R"({"Items":[{"mPermille":"1000","Code":"Item:Herb"}]})",
         "HerbPlus",
         50,
         {0, 50},
         3,
         "Herb",
         1},
        {"HerbPlus does nothing for ore", kOreItems, "HerbPlus", 100, {}, 3, "Ore", 1},
        {"MinePlus 100 on ore", kOreItems, "MinePlus", 100, {0, 99}, 3, "Ore", 2},
        {"mDropCount 4",
         R"({"mDropCount":"4","Items":[{"mPermille":"1000","Code":"Item:Wood"}]})",
         nullptr,
         0,
         {},
         3,
         "Wood",
         4},
        {"a draw past the chances drops nothing",
         R"({"Items":[{"mPermille":"300","Code":"Item:Wood"}]})",
         nullptr,
         0,
         {300},
         3,
         "Wood",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mLabel);
        mSpec->getDb()->clearItems();
        // A row that yielded leaves a record of this point dated today, which would make the next
        // row's point start out empty. Items and passive enchants are cleared for the same reason,
        // and the enchants are updated before a row adds its own.
        mSpec->getEvent()->mMiningRecords.clear();
        mSpec->getCharacter()->mPassiveEnchants.clear();
        mSpec->getCharacter()->updatePassiveEnchants();
        if (c.mEnchant) giveEnchant(c.mEnchant, c.mLevel);
        mInts.assign(c.mDraws.begin(), c.mDraws.end());
        Src& source = make(c.mBody);
        source.update(1.0f);
        strike(source, c.mStrikes);
        EXPECT_EQ(countOf(mSpec->getDb()->getDatabase(0, Vx::hashString(c.mItem))), c.mExpected);
    }
}

TEST_F(MaterialSourceTest, OnlyThePlayersOwnBlowsAreAccepted) {
    Src& source = make();
    cAttackData shot;
    shot.AttributeF = cAttackData::ATTRIBUTE_F_SHOT;
    cAttackData thrown;
    thrown.AttributeF = cAttackData::ATTRIBUTE_F_THROW;
    cAttackData blow;
    blow.AttributeF = cAttackData::ATTRIBUTE_F_EX;
    const uint32_t player = mPlayer->getId();
    // The owner has to be a character with the player's id, and the attack's data must carry
    // neither the Shot nor the Throw attribute. Without data there is no attribute to object to,
    // so that attack passes.
    const struct {
        const char* mLabel;
        uint8_t mOwnerKind;
        uint32_t mOwner;
        const cAttackData* mData;
        bool mAccepted;
    } cases[] = {
        {"the player's blow", cAttack::OWNER_CHARACTER, player, &blow, true},
        {"the player without data", cAttack::OWNER_CHARACTER, player, nullptr, true},
        {"another character", cAttack::OWNER_CHARACTER, player + 1, &blow, false},
        {"a shot owner", cAttack::OWNER_SHOT, player, &blow, false},
        {"the player's Shot attack", cAttack::OWNER_CHARACTER, player, &shot, false},
        {"the player's Throw attack", cAttack::OWNER_CHARACTER, player, &thrown, false},
    };
    for (const auto& c : cases) {
        cAttack attack(c.mOwnerKind, c.mOwner);
        attack.start(c.mData, 0, 0.0f);
        EXPECT_EQ(source.acceptsHit(attack), c.mAccepted) << c.mLabel;
    }
    mCharacters->getTeam(0).erase(mPlayer.get());
    // The id still matches, yet the blow is refused because the player is not in the team. onHit
    // keeps to the same rule, so three strikes leave the count at 0.
    cAttack attack(cAttack::OWNER_CHARACTER, player);
    EXPECT_FALSE(source.acceptsHit(attack)) << "no player";
    strike(source, 3);
    EXPECT_EQ(source.mStrikeCount, 0u) << "strikes without a player do nothing";
    mCharacters->getTeam(0).add(mPlayer.get());
}

// --- availability -----------------------------------------------------------------------------

TEST_F(MaterialSourceTest, AvailabilityAtSetUp) {
    // Days are numbered with 3 to a season and 4 seasons to a year, which gives 24 + 3 + 1 = 28.
    // The rows below are judged against this number: a record 0, 1 or 2 days old keeps the point
    // empty, one of 3 days or one dated after today does not.
    const int32_t d = 2 * 12 + 1 * 3 + 1;  // year 2, season 1, day 1
    const struct {
        const char* mLabel;
        const char* mBody;
        bool mDaytime;
        int32_t mToday;
        int32_t mRecordDay;  // -1: no record
        bool mListed;
        bool mEmpty;
    } cases[] = {
        {"no record", "{}", true, d, -1, true, false},
        {"Day at night", R"({"Flag":"Day,"})", false, d, -1, true, true},
        {"Day by day", R"({"Flag":"Day,"})", true, d, -1, true, false},
        {"Night by day", R"({"Flag":"Night,"})", true, d, -1, true, true},
        {"Night at night", R"({"Flag":"Night,"})", false, d, -1, true, false},
        {"season 1 outside mSeason 1", R"({"mSeason":"1"})", true, d, -1, true, true},
        {"season 1 inside mSeason 2", R"({"mSeason":"2"})", true, d, -1, true, false},
        {"gathered today", "{}", true, d, d, true, true},
        {"gathered yesterday", "{}", true, d + 1, d, true, true},
        {"gathered two days ago", "{}", true, d + 2, d, true, true},
        {"gathered three days ago", "{}", true, d + 3, d, true, false},
        {"a record in the future", "{}", true, d - 1, d, true, false},
        {"outside the stage's list", "{}", true, d, d, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mLabel);
        mSpec->getDate()->mSunDirection = Vec3(0.0f, c.mDaytime ? 1.0f : -1.0f, 0.0f);
        mSpec->getDate()->mDate.set(static_cast<uint16_t>(c.mToday / 12),
                                    static_cast<int8_t>(c.mToday % 12 / 3), static_cast<int8_t>(c.mToday % 3),
                                    12.0f);
        mSpec->getEvent()->mMiningRecords.clear();
        if (c.mRecordDay >= 0) {
            // Another point's record comes first and does not count.
            mSpec->getEvent()->mMiningRecords.push_back({0, 0, mOre->mCode, mStage->getId(), 7});
            mSpec->getEvent()->mMiningRecords.push_back(
                {static_cast<uint32_t>(c.mRecordDay), 0, mOre->mCode, mStage->getId(), 0});
        }
        Src& source = make(c.mBody);
        // Has to come before update(), where the set-up looks for the record. Off the list the
        // point is not matched with its record, so it starts full although the record is from
        // today.
        if (!c.mListed) mStage->unregisterObject(4, mObject);
        source.update(1.0f);
        EXPECT_EQ(source.mbEmpty, c.mEmpty);
        EXPECT_EQ(countEffects(kIdle) > 0, !c.mEmpty) << "the idle effect runs only on a full point";
        // Ends this row's component; its idle effect has to be gone before the next row, since a
        // row with an empty point expects none.
        mEvent->mComponents.clear();
        if (!c.mListed) mStage->registerObject(4, mObject);
    }
}

TEST_F(MaterialSourceTest, SetUpWaitsForTheObjectsFirstUpdateAndFallsBackToRecordZero) {
    mObject->clearState(iBgObject::STATE_UPDATED);
    Src& source = make();
    source.update(1.0f);
    EXPECT_FALSE(source.mbSetUp);
    // No record has this model, so the set-up takes index 0 instead of failing. The tree's idle
    // effect shows which record is in use.
    mObject->mModelHash = Vx::hashPath("Model/Bg/Unknown.zkmdl");
    mObject->setState(iBgObject::STATE_UPDATED);
    source.update(1.0f);
    EXPECT_TRUE(source.mbSetUp);
    EXPECT_EQ(source.mDatabaseIndex, 0);
    EXPECT_EQ(countEffects(kTreeIdle), 1u) << "record 0's idle effect";

    // Without records no effect plays at all.
    Src::releaseDatabase();
    Src& bare = make(kOreItems);
    bare.update(1.0f);
    // Strike counting and the drop list do not depend on a record, so the third blow still gives
    // ore while no hit effect plays.
    strike(bare, 3);
    EXPECT_EQ(countEffects(kHit), 0u);
    EXPECT_EQ(countOf(mOre), 1) << "the point still yields";
}

// --- a yield ----------------------------------------------------------------------------------

TEST_F(MaterialSourceTest, AYieldAddsTheItemStartsTheDiscoveryAndRecordsThePoint) {
    std::vector<std::pair<uint8_t, uint8_t>> tickets;
    mSpec->getEvent()->mDispatchHook = [&](const iRTTicketMessage& message) {
        // Other kinds of message may pass through the same hook, and the cast below is valid for
        // this kind alone.
        if (message.getKind() != iRTTicketMessage::KIND_MINE_POINT) return;
        const auto& mine = static_cast<const cRTTicketMinePoint::cMessage&>(message);
        tickets.emplace_back(mine.mType, mine.mIndex);
    };
    const int32_t today = 30;
    mSpec->getDate()->mDate.set(2, 2, 0, 10.0f);
    ASSERT_EQ(mSpec->getDate()->getDayIndex(), today);
    // An unrelated point's record stays as it is.
    mSpec->getEvent()->mMiningRecords.push_back({3, 0, mOre->mCode, mStage->getId(), 5});

    Src& source = make(kOreItems);
    source.update(1.0f);
    strike(source, 2);
    EXPECT_EQ(discoveryCount(), 0u);
    EXPECT_TRUE(tickets.empty());
    strike(source);

    EXPECT_EQ(countOf(mOre), 1);
    ASSERT_EQ(discoveryCount(), 1u);
    tScriptCmdHud* script = firstDiscovery();
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->getGroupKey(), 2);
    EXPECT_EQ(script->getIntArguments(), std::vector<int32_t>{11});
    const Vec3 at = kStrikeAt;
    // Unlike the item generator's circle, the place is the blow's leading volume, kept with its z
    // of -5.
    EXPECT_EQ(script->getFloatArguments(), (std::vector<float>{at.x, at.y, at.z}));
    EXPECT_EQ(script->getState(), Vx::Task::STATE_NEW) << "not run at once";
    EXPECT_EQ(tickets, (std::vector<std::pair<uint8_t, uint8_t>>{{MATERIAL_SOURCE_DATA_T::KIND_MINE, 0}}));
    ASSERT_EQ(mSpec->getEvent()->mMiningRecords.size(), 2u);
    const cSpecEvent::MINING_RECORD_T& record = mSpec->getEvent()->mMiningRecords[1];
    EXPECT_EQ(record.mDay, static_cast<uint32_t>(today));
    EXPECT_EQ(record.mCategory, 0);
    EXPECT_EQ(record.mItemHash, mOre->mCode);
    EXPECT_EQ(record.mStageHash, mStage->getId());
    EXPECT_EQ(record.mIndex, 0);

    // A later yield of the same item refreshes the record.
    mSpec->getDate()->mDate.set(2, 2, 2, 10.0f);
    // The date has moved from day 30 to day 32 while the same component lives on. Availability is
    // judged at set-up, so the record of the first yield does not stop it; the new yield changes
    // the day of that record instead of adding a third.
    strike(source, 3);
    ASSERT_EQ(mSpec->getEvent()->mMiningRecords.size(), 2u);
    EXPECT_EQ(mSpec->getEvent()->mMiningRecords[1].mDay, static_cast<uint32_t>(today + 2));
    EXPECT_EQ(mSpec->getEvent()->mMiningRecords[0].mDay, 3u);

    // A hit record that names no object still yields, without ticket or record.
    iBgObject::EVENT_HIT_T loose = hitRecord();
    loose.mpObject = nullptr;
    // These three blows make the point's third yield. The ore rises to 3 while the tickets stay at
    // 2, because a yield without an object has no point to report.
    for (int i = 0; i < 3; ++i) source.onHit(mAttack, loose);
    EXPECT_EQ(countOf(mOre), 3);
    EXPECT_EQ(tickets.size(), 2u);
}

// Each yield tells the heroine's equipment what was gathered: a weapon slot that waits on a
// mining deed counts one per yield of ore, whatever the count added, and nothing for the
// strikes between yields or for a herb.
TEST_F(MaterialSourceTest, AYieldCountsTowardsTheEquipmentsMiningUnlock) {
    auto pickaxe = std::make_unique<cWeaponDatabase>("Pickaxe_1H", 0);
    ENCHANT_DEF_T fire;
    fire.mKind = Vx::hashString("Fire");
    fire.mLevels.push_back({0, 0, {"Xp:Mining/5"}});
    pickaxe->mSlots[0].set(fire);
    pickaxe->mFixedSlotCount = 1;
    cSpecDb& db = *mSpec->getDb();
    cSpecDb::ITEM_ADD_T add;
    add.mpDatabase = db.registDatabase(std::move(pickaxe));
    add.mCount = 1;
    cDbItem* weapon = db.addItem(add);
    ASSERT_NE(weapon, nullptr);
    iEquip* equip = weapon->asEquip();
    ASSERT_NE(equip, nullptr);
    mSpec->getCharacter()->equipItem(0, weapon, true);
    // Held by reference, so the checks below read the live counter. The weapon has to be equipped
    // first, because a yield is reported to the equipment.
    const uint32_t& mined = equip->mSlots[0].mProgress[0];

    Src& ore = make(R"({"mDropCount":"2","Items":[{"mPermille":"1000","Code":"Item:Ore"}]})");
    ore.update(1.0f);
    strike(ore, 2);
    EXPECT_EQ(mined, 0u);
    strike(ore);
    EXPECT_EQ(countOf(mOre), 2);
    EXPECT_EQ(mined, 1u) << "one per yield, not per unit";
    strike(ore, 3);
    EXPECT_EQ(mined, 2u);

    // Without the ore's record of today the point is full again at its next set-up.
    mSpec->getEvent()->mMiningRecords.clear();
    Src& herb = make(R"({"Items":[{"mPermille":"1000","Code":"Item:Herb"}]})");
    herb.update(1.0f);
    strike(herb, 3);
    EXPECT_EQ(countOf(mHerb), 1);
    EXPECT_EQ(mined, 2u) << "a herb is no mining";
}

// --- on the stage -----------------------------------------------------------------------------

// The rock carries the point as its own event on the quarry stage, which the frame loop runs;
// the heroine's blows reach it through the stage object's event hit test, as her attack step
// tests every object of the stage. Three yields empty it; the gathered-point record keeps it
// empty for the next two days' visits, and on the third day it is full again.
TEST_F(MaterialSourceTest, TheHeroineMinesTheRockEmptyAndThreeDaysLaterItYieldsAgain) {
    STAGE_MODEL_T rock;
    rock.meshes = {boxMesh("Body", Vec3(-50.0f, 0.0f, -50.0f), Vec3(50.0f, 100.0f, 50.0f))};
    const std::vector<uint8_t> bytes = tools::writeModel(describeStageModel(rock));
    resident(kRock, std::string(bytes.begin(), bytes.end()));
    std::shared_ptr<cBgModel> model = cBgModel::create(mStage, kRock);
    ASSERT_NE(model, nullptr);
    mStage->addModel(std::move(model));
    const int32_t today = 2 * 12 + 1 * 3 + 0;
    const auto setDay = [this](int32_t day) {
        mSpec->getDate()->mDate.set(static_cast<uint16_t>(day / 12), static_cast<int8_t>(day % 12 / 3),
                                    static_cast<int8_t>(day % 3), 10.0f);
    };
    setDay(today);
    // A visit: the stage's object gets its event anew and its runtime state back, as a stage
    // load makes it.
    const auto visit = [this]() -> Src& {
        // mbEmptyVanish forces an emptied rock off; this has to be undone, or the state of the
        // last visit would hide the outcome of the new set-up.
        mObject->clearState(iBgObject::STATE_FORCED_OFF);
        auto event = std::make_unique<cEventObject>(mObject, cEventObject::OWNER_BG);
        event->bindToMatrix(&mObject->mMatrix);
        event->readEventJson(
            parseObject(R"({"Event":[{"EvCom_MaterialSource":[)" + std::string(kOreItems) + "]}]})"));
        auto* source = static_cast<Src*>(event->findComponent(iEventComponent::TYPE_MATERIAL_SOURCE));
        EXPECT_NE(source, nullptr);
        // Ownership moves here but the event itself stays where it is, so the pointer taken above
        // remains valid. The event of the previous visit is replaced, and the component which that
        // visit returned must not be used again.
        mObject->mpEventObject = std::move(event);
        mObject->mbDirty = true;
        return *source;
    };
    const auto frame = [this] { mTasks->updateFrame(); };
    // One blow of the heroine: her attack's leading volume on the rock.
    const auto blow = [this, &frame] {
        // Carries the player's own id, because blows of others are not accepted. The hit test
        // passes the blow on to the component, and the frame after it lets the update react before
        // the next blow.
        cAttack attack(cAttack::OWNER_CHARACTER, mPlayer->getId());
        attack.setFlags(cAttack::FLAG_ACTIVE);
        attack.addCollisionSphere(Vx::cAttachment(Vec3(100.0f, 20.0f, 0.0f)), 30.0f);
        attack.getCollisions().front()->mPosition = Vec3(100.0f, 20.0f, 0.0f);
        iBgObject::EVENT_HIT_T hit;
        const bool struck = mObject->hitTestEvent(attack, hit);
        frame();
        return struck;
    };

    Src* source = &visit();
    frame();
    ASSERT_TRUE(source->mbSetUp);
    EXPECT_FALSE(source->mbEmpty);
    EXPECT_EQ(countEffects(kIdle), 1u);
    for (int i = 1; i <= 9; ++i) ASSERT_TRUE(blow()) << "blow " << i << " reaches the rock";
    EXPECT_EQ(countOf(mOre), 3);
    EXPECT_EQ(discoveryCount(), 3u);
    EXPECT_TRUE(source->mbEmpty);
    EXPECT_EQ(source->mIdleEffect, 0u);
    EXPECT_TRUE(mObject->isForcedOff()) << "the emptied rock vanishes";
    EXPECT_FALSE(blow()) << "nothing left to strike";
    EXPECT_EQ(countOf(mOre), 3);
    ASSERT_EQ(mSpec->getEvent()->mMiningRecords.size(), 1u);
    EXPECT_EQ(mSpec->getEvent()->mMiningRecords[0].mDay, static_cast<uint32_t>(today));

    // Day 27 holds the last yield; on days 28 and 29 it is less than 3 days old, so the new
    // component starts empty and the rock is off again. The refused blows do not renew the record,
    // so the wait is not prolonged.
    for (const int32_t later : {1, 2}) {
        SCOPED_TRACE(later);
        setDay(today + later);
        source = &visit();
        frame();
        frame();
        EXPECT_TRUE(source->mbEmpty);
        EXPECT_TRUE(mObject->isForcedOff());
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(blow());
        EXPECT_EQ(countOf(mOre), 3);
    }
    // Day 30 is the third day after the record, which no longer counts. Three blows give one
    // yield, and it redates the existing record.
    setDay(today + 3);
    source = &visit();
    frame();
    frame();
    EXPECT_FALSE(source->mbEmpty);
    EXPECT_FALSE(mObject->isForcedOff());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(blow());
    EXPECT_EQ(countOf(mOre), 4) << "it yields again";
    EXPECT_EQ(discoveryCount(), 4u);
    EXPECT_EQ(mSpec->getEvent()->mMiningRecords[0].mDay, static_cast<uint32_t>(today + 3));
}

// --- JSON -------------------------------------------------------------------------------------

TEST_F(MaterialSourceTest, JsonIsWrittenAndReadBackByteForByte) {
    Src& source =
        make(R"({"Flag":"Day,NoFx,","mRequestMax":"2","mDropCount":"3","mInterval":"4","mSeason":"5",)"
             R"("Items":[{"mPermille":"600","Code":"Item:Ore"},{"mPermille":"250","Code":"Item:Herb"}]})");
    std::string written;
    source.writeComponentJson(written);
    // The herb of 250 comes out before the ore of 600 although it was read second, and a second
    // pass of reading and writing keeps that order.
    const std::string expected =
        "\t\t\t\t\"EvCom_MaterialSource\":[{\n"
        "\t\t\t\t\t\"Flag\"\t: \"Day,NoFx,\",\n"
        "\t\t\t\t\t\"mRequestMax\"\t: \"2\",\n"
        "\t\t\t\t\t\"mDropCount\"\t: \"3\",\n"
        "\t\t\t\t\t\"mInterval\"\t: \"4\",\n"
        "\t\t\t\t\t\"mSeason\"\t: \"5\",\n"
        "\t\t\t\t\t\"Items\":[\n"
        "\t\t\t\t\t\t{\n"
        "\t\t\t\t\t\t\t\"mPermille\"\t: \"250\",\n"
        "\t\t\t\t\t\t\t\"Code\"\t: \"Item:Herb\"\n"
        "\t\t\t\t\t\t},\n"
        "\t\t\t\t\t\t{\n"
        "\t\t\t\t\t\t\t\"mPermille\"\t: \"600\",\n"
        "\t\t\t\t\t\t\t\"Code\"\t: \"Item:Ore\"\n"
        "\t\t\t\t\t\t}\n"
        "\t\t\t\t\t],\n"
        "\t\t\t\t\t\"_e\":0\n"
        "\t\t\t\t}],\n";
    EXPECT_EQ(written, expected);
    // A clone keeps the settings and starts afresh.
    source.mStrikeCount = 5;
    source.mbSetUp = true;
    const auto copy = source.clone();
    const auto& copied = static_cast<const Src&>(*copy);
    EXPECT_EQ(copied.mFlags, source.mFlags);
    EXPECT_EQ(copied.mItems.mEntries, source.mItems.mEntries);
    EXPECT_EQ(copied.mStrikeCount, 0u);
    EXPECT_FALSE(copied.mbSetUp);

    const std::string member = written.substr(written.find('['), written.rfind(']') - written.find('[') + 1);
    Src& again = make(member.substr(1, member.size() - 2));
    std::string rewritten;
    again.writeComponentJson(rewritten);
    EXPECT_EQ(rewritten, written);

    Src& defaults = make();
    std::string bare;
    defaults.writeComponentJson(bare);
    // Unlike the item generator, which writes an empty "Flag", this component leaves it out.
    // mRequestMax is written even at its default of 3, and so is an Items list with nothing in it.
    EXPECT_EQ(bare.find("Flag"), std::string::npos);
    EXPECT_EQ(bare.find("mSeason"), std::string::npos);
    EXPECT_NE(bare.find("\"mRequestMax\"\t: \"3\""), std::string::npos);
    EXPECT_NE(bare.find("\"Items\":[\n\t\t\t\t\t],"), std::string::npos) << bare;
}

}  // namespace
}  // namespace yoha::test

// --- the look of an empty point on a loaded stage ----------------------------------------------

namespace yoha::test {
namespace {

// Looks at meshes, which needs a loaded stage with models and two points on it, so it stands on
// the stage model fixture. The test loads the database itself, and TearDown releases the static
// records.
class MaterialSourceLookTest : public StageModelFixture {
protected:
    static constexpr const char* kRock = "Model/Bg/Rock.zkmdl";
    static constexpr const char* kTree = "Model/Bg/Tree.zkmdl";

    void TearDown() override {
        cEvComMaterialSource::releaseDatabase();
        StageModelFixture::TearDown();
    }
    // Builds one stage object of type Model whose event holds a gathering point with just a flag
    // and no items. The path is the text "0" or "1" here, which selects the model from the list
    // given to loadStage().
    static tools::StageJson pointObject(const char* path, const char* flag) {
        using tools::StageJson;
        const StageJson component = StageJson::list({tools::toObject({{"Flag", flag}})});
        return StageJson::object(
            {{"Event", StageJson::list({StageJson::object({{"EvCom_MaterialSource", component}})})},
             {"ModelPath", StageJson(path)},
             {"Type", StageJson("Model")}});
    }
    // Goes by the object's number on the stage and follows the event and component pointers
    // unchecked, so use it for objects made by pointObject() and after loadStage().
    cEvComMaterialSource& source(size_t object) const {
        return static_cast<cEvComMaterialSource&>(
            *modelObject(object).mpEventObject->findComponent(iEventComponent::TYPE_MATERIAL_SOURCE));
    }
};

// A "Night" point by day starts empty on its second frame (the first sets its object up): the
// rock hides the meshes its record names and shows them again once full; the tree vanishes.
TEST_F(MaterialSourceLookTest, EmptyPointsHideTheirMeshesOrVanish) {
    // "Missing" names no mesh of the rock; such a name has no effect, and Ore beside it is still
    // hidden.
    tools::StageDatabaseDesc desc;
    desc.mMaterialSources = {{{"mModelPath", kRock}, {"EmptyHideMesh", "Ore,Missing"}},
                             {{"mModelPath", kTree}, {"mbEmptyVanish", "1"}}};
    writeData(sBg::kDatabasePath, tools::writeStageDatabase(desc));
    cEvComMaterialSource::loadDatabase();
    STAGE_MODEL_T rock;
    // The order counts: mesh states are indexed as the meshes are listed, Body 0 and Ore 1.
    rock.meshes = {boxMesh("Body", Vec3(-50, 0, -50), Vec3(50, 100, 50)),
                   boxMesh("Ore", Vec3(-10, 100, -10), Vec3(10, 120, 10))};
    residentStageModel(kRock, rock);
    residentStageModel(kTree);
    loadStage({kRock, kTree}, {kRock, kTree}, {pointObject("0", "Night,"), pointObject("1", "Night,")});
    frame();
    frame();

    cBgObjectModel& rockObject = modelObject(0);
    ASSERT_TRUE(source(0).mbEmpty);
    EXPECT_TRUE(rockObject.mModelFlags & cBgObjectModel::FLAG_MESH) << "the mesh override is on";
    ASSERT_EQ(rockObject.mMeshStates.size(), 2u);
    // Bit 0 of a mesh state's flags means hidden.
    EXPECT_EQ(rockObject.mMeshStates[0].mFlags & 1u, 0u) << "Body stays";
    EXPECT_EQ(rockObject.mMeshStates[1].mFlags & 1u, 1u) << "Ore is hidden";
    EXPECT_FALSE(rockObject.isForcedOff());
    EXPECT_TRUE(modelObject(1).isForcedOff());

    // It is still day, yet a strike count of 0 is enough to refill the point. The "Night" flag is
    // judged at set-up; later updates derive mbEmpty from the count and undo the hiding when the
    // point is full.
    source(0).mStrikeCount = 0;
    frame();
    EXPECT_FALSE(source(0).mbEmpty);
    EXPECT_EQ(rockObject.mMeshStates[1].mFlags & 1u, 0u) << "shown again when full";
}

}  // namespace
}  // namespace yoha::test
