/*
 * Checks how a drop entry is read from JSON and what applying it to a defeated character leaves on
 * the ground. A shared fixture registers three items and a fallback object kind, puts a player in
 * team 0 and a boar in team 1, and the tests send small JSON texts through read() and then
 * apply(). Results are observed from outside: the objects in the "Material" set, the log, and the
 * unlock progress of an equipped weapon. The game parameters are shared state, so the fixture
 * changes them for each test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SpecTestSupport.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/sItemObject.h"
#include "flow/GameParameters.h"
#include "game/stage/StageTestSupport.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "items/iEquip.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/DROP_ENTRY_T.h"
#include "state/cSpecCharacter.h"
#include "system/Hash.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

// A plain character that reports itself as a player. Setting its mRemove to 2 is how a case runs
// with no player, although the object stays in team 0.
class DropPlayer : public tCharacter {
public:
    bool isPlayer() const override { return true; }
};

// Bad JSON does not stop the test: the failure is recorded and the caller goes on with an empty
// object. Text that parses to something other than an object gives the same empty object without a
// report.
picojson::object parseObject(const std::string& text) {
    picojson::value value;
    const std::string error = picojson::parse(value, text);
    EXPECT_TRUE(error.empty()) << error << " in " << text;
    return value.is<picojson::object>() ? value.get<picojson::object>() : picojson::object();
}

class DropEntryTest : public SpecFixture {
protected:
    // The base SetUp and makeSpec() have to come first, because the items below are registered in
    // the Db that mSpec owns.
    void SetUp() override {
        SpecFixture::SetUp();
        makeSpec();
        // The whole structure is copied, so TearDown can undo the change below with one assignment
        // and later tests see the former values.
        mSaved = getGameParam();
        // Fixes the luck curve the cases rely on: a score of -10 gives factor 0 and a score of 100
        // gives factor 2. The expected drops also need factor 1 at score 0.
        getGameParam().mItemDrop = {-10.0f, 100.0f, 0.0f, 2.0f};
        auto wood = makeDatabaseEntry(0, "Wood", 0);
        wood->mSubCategory = 2;  // "Material"
        mSpec->getDb()->registDatabase(std::move(wood));
        // Stone shares Wood's category but not its subcategory, so a bonus meant for materials has
        // to look further than the category.
        auto stone = makeDatabaseEntry(0, "Stone", 1);
        stone->mSubCategory = 0;
        mSpec->getDb()->registDatabase(std::move(stone));
        // Meat has the same subcategory number as Stone, 0, in another category; the number has a
        // meaning only together with its category.
        auto meat = makeDatabaseEntry(1, "Meat_Boar", 0);
        meat->mSubCategory = 0;  // "Meat"
        mSpec->getDb()->registDatabase(std::move(meat));
        freshObjects(true);
        mPlayer.mId = 1;
        mManager.getTeam(0).add(&mPlayer);
        mDefeated.mId = 42;
        mDefeated.mNameHash = Vx::hashString("Boar");
        mDefeated.setPosition(Vx::Vec3(100.0f, 50.0f, 7.0f));
        // Differs from the y of 50 above, so the spawn test can tell that drops are placed from
        // the ground height and not from the character's position.
        mDefeated.mGroundHeight = 40.0f;
        mManager.getTeam(1).add(&mDefeated);
    }
    void TearDown() override {
        getGameParam() = mSaved;
        SpecFixture::TearDown();
    }

    static DROP_ENTRY_T entry(const std::string& json) {
        DROP_ENTRY_T drop;
        drop.read(parseObject(json));
        return drop;
    }
    // An entry for the boar with one item.
    static DROP_ENTRY_T boar(const char* category, const char* name, int permill, int tries = 1,
                             const std::string& more = "") {
        // `more` is pasted in as it stands between the name and the items, so it must be empty or
        // end with a comma, as in "Body":"0,2",. The chance and the tries are written as JSON
        // strings, for example "mPermill":"1000".
        return entry(std::string(R"({"Name":"Boar",)") + more + R"("Items":[{"Category":")" + category +
                     R"(","Name":")" + name + R"(","mPermill":")" + std::to_string(permill) +
                     R"(","mTry":")" + std::to_string(tries) + "\"}]}");
    }
    // A new item-object manager, with or without the fallback set "Material".
    void freshObjects(bool withSet) {
        // The old manager is destroyed before its successor is built, so two never exist at once,
        // and counting restarts from an empty set. The scheduler is created just when there is
        // none, and survives repeated calls.
        mObjects.reset();
        if (!mTasks) mTasks = std::make_unique<Vx::sTask>(1);
        mObjects = std::make_unique<sItemObject>();
        mObjects->setup();
        if (withSet) addMaterial();
    }
    void addMaterial() {
        auto kind = std::make_unique<cItemObjectDatabase>();
        kind->mName = "Material";
        // The key must be the hash of the same name that objects() looks up, otherwise drops would
        // go uncounted.
        kind->mKey = Vx::hashString("Material");
        mObjects->addDatabase(std::move(kind), false);
    }
    std::vector<tItemObject*> objects() const {
        const cItemObjectSet* set = mObjects->findSet(Vx::hashString("Material"));
        // A missing set counts as no drops, so dropped() also works before a kind has been added.
        return set ? set->getObjects() : std::vector<tItemObject*>();
    }
    size_t dropped() const { return objects().size(); }
    cSpecCharacter& heroine() { return *mSpec->getCharacter(); }
    // Gives the heroine a passive enchant of the given level, which may be negative: -100 is used
    // to bring a chance down to 0. The passive refers to its database entry by name hash, and the
    // refresh comes last so that it sees the new passive.
    void giveEnchant(const char* name, int32_t level) {
        auto enchant = std::make_unique<cEnchantDatabase>(name, 0);
        enchant->setLevelValues({0});
        mSpec->getDb()->registDatabase(std::move(enchant));
        PASSIVE_ENCHANT_T passive;
        passive.mEnchant = {Vx::hashString(name), 1, level, 5, 0};
        heroine().mPassiveEnchants.push_back(passive);
        heroine().updatePassiveEnchants();
    }

    GAME_PARAM_T mSaved;
    // Declared before the manager, whose teams refer to them.
    DropPlayer mPlayer;
    tCharacter mDefeated;
    sCharacter mManager;
    // Members are destroyed in reverse order: the item manager goes first, then the scheduler,
    // then the character manager.
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<sItemObject> mObjects;
};

TEST_F(DropEntryTest, ReadsEntriesAndTheirItems) {
    struct CASE_T {
        const char* mLabel;
        const char* mJson;
        uint32_t mBody, mColor, mBgCategory;
        size_t mItems;
    };
    // A missing, empty or wrong-typed list sets all 32 bits, so the entry accepts every variant.
    const uint32_t all = 0xFFFFFFFFu;
    // Each listed number sets one bit: "0,2" gives 1 + 4 = 0x5. Numbers outside 0 to 31 wrap
    // around, so 33 sets bit 1 and -1 sets bit 31, together 0x80000002.
    const std::vector<CASE_T> cases = {
        {"masks from lists", R"({"Name":"Boar","Body":"0,2","Color":"1"})", 0x5u, 0x2u, 0, 0},
        {"empty lists keep every variant", R"({"Name":"Boar","Body":"","Color":""})", all, all, 0, 0},
        {"numbers beyond 31 and negative ones", R"({"Name":"Boar","Body":"33,-1"})", 0x80000002u, all, 0, 0},
        {"region", R"({"Name":"Boar","BgCategory":"Forest"})", all, all, Vx::hashString("Forest"), 0},
        {"empty region", R"({"Name":"Boar","BgCategory":""})", all, all, 0, 0},
        {"non-object items skipped", R"({"Name":"Boar","Items":[3,{"Category":"Item","Name":"Wood"},"x"]})",
         all, all, 0, 1},
        {"items not an array", R"({"Name":"Boar","Items":{"Category":"Item"}})", all, all, 0, 0},
        {"wrong-typed texts", R"({"Name":"Boar","Body":5,"BgCategory":[1]})", all, all, 0, 0},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        const DROP_ENTRY_T drop = entry(c.mJson);
        EXPECT_EQ(drop.mName, Vx::hashString("Boar"));
        EXPECT_EQ(drop.mBody, c.mBody);
        EXPECT_EQ(drop.mColor, c.mColor);
        EXPECT_EQ(drop.mBgCategory, c.mBgCategory);
        EXPECT_EQ(drop.mItems.size(), c.mItems);
    }
    // The log is checked after the loop because it gathers the messages of all the cases; two of
    // them hold the malformed Items.
    EXPECT_TRUE(
        contains(log(), "DROP_ENTRY_T::read: Json type error : an element of Items is not an object"));
    EXPECT_TRUE(contains(log(), "DROP_ENTRY_T::read: Json type error : Items is not an array"));

    const DROP_ENTRY_T drop = entry(
        R"({"Name":"Boar","Items":[{"Category":"Food","Name":"Meat_Boar","mPermill":"0x1F4","mTry":"3"},)"
        R"({"Category":"Bogus","Name":"Wood"},{"Category":"SkillSoilwork","mPermill":[5]}]})");
    // Stops the test on a wrong count, since the lines below index three items.
    ASSERT_EQ(drop.mItems.size(), 3u);
    const cSpecCharacterDropItem& meat = drop.mItems[0];
    EXPECT_EQ(meat.mCategory, 1);
    EXPECT_EQ(meat.mName, Vx::hashString("Meat_Boar"));
    // The text is hexadecimal: 0x1F4 = 256 + 240 + 4 = 500.
    EXPECT_EQ(meat.mPermill, 500);
    EXPECT_EQ(meat.mTry, 3);
    EXPECT_EQ(meat.mCount, 1);
    // An unknown category does not discard the item; it is kept with 255 as its category.
    EXPECT_EQ(drop.mItems[1].mCategory, 255);
    EXPECT_EQ(drop.mItems[1].mPermill, 0);  // without a chance it never drops
    EXPECT_EQ(drop.mItems[1].mTry, 1);
    EXPECT_EQ(drop.mItems[2].mCategory, 8);
    EXPECT_EQ(drop.mItems[2].mPermill, 0);  // a list is no chance: logged, kept
}

TEST_F(DropEntryTest, ChanceScalesWithEnchantsAndLuck) {
    struct CASE_T {
        const char* mLabel;
        const char* mCategory;
        const char* mName;
        int mPermill;
        std::array<uint16_t, 5> mParameters;  // the luck score is Luck minus the mean of the first three
        const char* mEnchant;
        int32_t mLevel;
        bool mWithPlayer;
        size_t mDropped;  // of three tries
    };
    // Luck 15 minus the mean 15 is score 0, which leaves the chance as the other columns make it.
    const std::array<uint16_t, 5> fresh = {15, 15, 15, 15, 15};
    // Each row works out to either no chance or a certain one, so three tries give 0 or 3 whatever
    // the random numbers are. DropPlus at level 100 turns 500 into 1000, luck 101 - 1 = 100
    // doubles 500 likewise, and luck 1 - 11 = -10 multiplies 1000 by 0. The last row combines that
    // bad luck with DropPlus at -100 and still drops 3, because without a player neither applies.
    const std::vector<CASE_T> cases = {
        {"a certain chance wins every try", "Item", "Wood", 1000, fresh, nullptr, 0, true, 3},
        {"no chance never wins", "Item", "Wood", 0, fresh, nullptr, 0, true, 0},
        {"DropPlus doubles the chance", "Item", "Wood", 500, fresh, "DropPlus", 100, true, 3},
        {"MaterialPlus on a material", "Item", "Wood", 1000, fresh, "MaterialPlus", -100, true, 0},
        {"MaterialPlus on another kind", "Item", "Stone", 1000, fresh, "MaterialPlus", -100, true, 3},
        {"MaterialPlus on a food", "Food", "Meat_Boar", 1000, fresh, "MaterialPlus", -100, true, 3},
        {"MeatPlus on meat", "Food", "Meat_Boar", 1000, fresh, "MeatPlus", -100, true, 0},
        {"MeatPlus on a material", "Item", "Wood", 1000, fresh, "MeatPlus", -100, true, 3},
        {"luck at its maximum doubles", "Item", "Wood", 500, {1, 1, 1, 15, 101}, nullptr, 0, true, 3},
        {"luck beyond its maximum", "Item", "Wood", 500, {1, 1, 1, 15, 900}, nullptr, 0, true, 3},
        {"the unluckiest score", "Item", "Wood", 1000, {11, 11, 11, 15, 1}, nullptr, 0, true, 0},
        {"no player: levels 0, factor 1",
         "Item",
         "Wood",
         1000,
         {11, 11, 11, 15, 1},
         "DropPlus",
         -100,
         false,
         3},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // A new manager per case makes dropped() an absolute count.
        freshObjects(true);
        heroine().mParameters = c.mParameters;
        // The heroine is shared by the cases, so the previous enchant is removed and the totals
        // refreshed before another is given.
        heroine().mPassiveEnchants.clear();
        heroine().updatePassiveEnchants();
        if (c.mEnchant) giveEnchant(c.mEnchant, c.mLevel);
        mPlayer.mRemove = c.mWithPlayer ? 0 : 2;  // removed with a drop: no player
        boar(c.mCategory, c.mName, c.mPermill, 3).apply(mDefeated);
        EXPECT_EQ(dropped(), c.mDropped);
    }
}

TEST_F(DropEntryTest, MatchesTheDefeatedCharacterAndTheStage) {
    struct CASE_T {
        const char* mLabel;
        std::string mMore;
        uint8_t mBody, mColor;
        const char* mStage;  // null: no current stage
        uint32_t mRegion;
        size_t mDropped;
    };
    const uint32_t forest = Vx::hashString("Forest");
    // Body "0,2" is mask 0x5: body 2 tests bit 2 and passes, body 1 tests bit 1 and fails, and
    // 0x12 has to count as body 2. A region is met by the stage's region hash or by its name, and
    // it does not block the drop when there is no current stage.
    const std::vector<CASE_T> cases = {
        {"any body", "", 7, 0, nullptr, 0, 1},
        {"listed body", R"("Body":"0,2",)", 2, 0, nullptr, 0, 1},
        {"listed body, high bits ignored", R"("Body":"0,2",)", 0x12, 0, nullptr, 0, 1},
        {"unlisted body", R"("Body":"0,2",)", 1, 0, nullptr, 0, 0},
        {"unlisted colour", R"("Color":"3",)", 0, 2, nullptr, 0, 0},
        {"another region", R"("BgCategory":"Forest",)", 0, 0, "Beach", Vx::hashString("Coast"), 0},
        {"its region", R"("BgCategory":"Forest",)", 0, 0, "Grove", forest, 1},
        {"a stage named as the region", R"("BgCategory":"Forest",)", 0, 0, "Forest", 0, 1},
        {"no stage", R"("BgCategory":"Forest",)", 0, 0, nullptr, 0, 1},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        const std::unique_ptr<cBgDatabase> database = makeStageDatabase(c.mStage ? c.mStage : "");
        // A region of 0 leaves the hash as makeStageDatabase() set it.
        if (c.mRegion != 0) database->mRegionHash = c.mRegion;
        // The stage lives on this frame: it is registered while no scheduler could take it.
        mTasks.reset();
        // The order of these locals matters: `bg` is destroyed before the stage it was given, and
        // the stage before the database it was built from.
        tBg stage(*database);
        sBg bg;
        if (c.mStage) bg.addTask(&stage);
        // The scheduler returns once the stage is registered, and before apply() creates item
        // objects.
        mTasks = std::make_unique<Vx::sTask>(1);
        mDefeated.mBody = c.mBody;
        mDefeated.mColor = c.mColor;
        // The item manager is not renewed between these cases, so drops are measured as a
        // difference.
        const size_t before = dropped();
        boar("Item", "Wood", 1000, 1, c.mMore).apply(mDefeated);
        EXPECT_EQ(dropped() - before, c.mDropped);
    }
    mDefeated.mBody = 0;
    mDefeated.mColor = 0;
    // Body and colour are back at 0 and the entry sets no limits, so the name alone keeps this
    // drop from happening.
    mDefeated.mNameHash = Vx::hashString("Wolf");
    const size_t before = dropped();
    boar("Item", "Wood", 1000).apply(mDefeated);
    EXPECT_EQ(dropped(), before);
}

TEST_F(DropEntryTest, SpawnsBesideTheDefeatedAndSendsTheUnlockMessage) {
    auto* weapon = new cWeapon(mSpec->getDb()->registDatabase(makeDatabaseEntry(3, "Sword_1H", 0)), 5);
    // The Db takes ownership here; `weapon` stays as a plain pointer for reading the progress
    // later.
    mSpec->getDb()->insertItem(std::unique_ptr<cDbItem>(weapon));
    weapon->mSlots[0].mLevels.resize(1);
    // `drops` keeps ownership, since the slot gets a bare pointer; it has to outlive the apply()
    // calls below.
    const std::unique_ptr<iEnchantUnlock> drops = iEnchantUnlock::create(0, "Xp:ItemDrop/10");
    weapon->mSlots[0].mLevels[0].addUnlock(drops.get());
    heroine().equipItem(0, weapon, true);

    boar("Item", "Wood", 1000, 3).apply(mDefeated);
    ASSERT_EQ(dropped(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const tItemObject& object = *objects()[i];
        ASSERT_EQ(object.mItems.size(), 1u);
        EXPECT_EQ(object.mItems[0].mpDatabase, mSpec->getDb()->getDatabase(0, Vx::hashString("Wood")));
        EXPECT_EQ(object.mItems[0].mCount, 1);
        // No kind is registered for Wood itself, so the object falls back to "Material".
        EXPECT_EQ(object.mKey, Vx::hashString("Material"));
        const Vx::Vec3 position = object.mMatrix.getTranslation();
        // The sideways scatter is at most 30, so x lies between 70 and 130, while z is taken over
        // unchanged.
        EXPECT_LE(std::fabs(position.x - 100.0f), 30.0f);
        EXPECT_GE(position.y, 70.0f - 1e-4f);  // ground 40 + 30
        EXPECT_LE(position.y, 80.0f + 1e-4f);
        EXPECT_EQ(position.z, 7.0f);
        // With no platoon set, the drop belongs to the defeated character, whose mId is 42.
        EXPECT_EQ(object.mLinkMode, tItemObject::LINK_CHARACTER);
        EXPECT_EQ(object.mLinkId, 42u);
    }
    // Two drops of one apply() must not share a place, so the scatter has to be drawn for each
    // object.
    EXPECT_NE(objects()[0]->mMatrix.r3.x, objects()[1]->mMatrix.r3.x);
    EXPECT_EQ(weapon->mSlots[0].mProgress[0], 3u);

    // A platoon owns its members' drops.
    const cChrPlatoon* platoon = mManager.createPlatoon();
    mDefeated.mPlatoonId = platoon->mId;
    boar("Item", "Wood", 1000).apply(mDefeated);
    EXPECT_EQ(objects().back()->mLinkMode, tItemObject::LINK_PLATOON);
    EXPECT_EQ(objects().back()->mLinkId, platoon->mId);
    mDefeated.mPlatoonId = 0;

    // Without a kind for the item nor a kind "Material" nothing appears, with a warning, but
    // the drop still counts.
    freshObjects(false);
    boar("Food", "Meat_Boar", 1000, 2).apply(mDefeated);
    EXPECT_EQ(dropped(), 0u);
    EXPECT_TRUE(contains(log(), "sItemObject::findDatabase: no kind for item"));
    // 3 from the first drops, 1 from the platoon's and 2 from these tries, which won although no
    // object appeared: 3 + 1 + 2 = 6.
    EXPECT_EQ(weapon->mSlots[0].mProgress[0], 6u);

    // A missing entry is reported and skipped; the entry's other items still roll.
    addMaterial();
    // Gold is not among the items registered in SetUp, and it stands first so that its failure
    // comes before Wood is rolled.
    const DROP_ENTRY_T drop =
        entry(R"({"Name":"Boar","Items":[{"Category":"Item","Name":"Gold","mPermill":"1000"},)"
              R"({"Category":"Item","Name":"Wood","mPermill":"1000"}]})");
    drop.apply(mDefeated);
    EXPECT_TRUE(contains(log(), "cSpecCharacterDropItem::spawnItem: Item Database not found"));
    // The manager has been empty since freshObjects(false), so the single object is the Wood.
    EXPECT_EQ(dropped(), 1u);
    heroine().unequipItem(0, false);
}

}  // namespace
}  // namespace yoha::test
