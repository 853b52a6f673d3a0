/*
 * Checks the village dinner in two stages: how the placement JSON becomes per-diner data, and how
 * a dinner built on that data behaves. The placement data is shared state behind free functions,
 * so both fixtures reset it after each test. The scene fixture writes characters and models, reads
 * the placements and creates the six diners before open() fills the menus and lets cSpecFood
 * create the dinner. Tests then set amounts, held items or like values directly on the open dinner
 * and look at models, steam groups and queued voice lines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character/CharacterFileWriter.h"
#include "character/cChrSpeak.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/character/CharacterWorld.h"
#include "items/cCookingDatabase.h"
#include "items/cFoodDatabase.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "support/ModelFixtures.h"
#include "system/Hash.h"
#include "system/cRandom.h"
#include "table/cDinnerJsonWriter.h"
#include "village/cDinner.h"
#include "village/cSpecFood.h"

namespace yoha::test {
namespace {

constexpr float kPi = 3.14159265358979f;
// Radians per degree, pi / 180: the placement file is written in degrees and the data read from it
// is in radians.
constexpr float kDeg = 0.017453292f;

// A parse error is recorded but does not stop the test, since a gtest ASSERT cannot be used in a
// function that returns a value. The caller then goes on with whatever root was built.
picojson::value parse(const std::string& text) {
    picojson::value root;
    const std::string error = picojson::parse(root, text);
    EXPECT_TRUE(error.empty()) << error;
    return root;
}

// --- the placement file ---

class DinnerDataTest : public ::testing::Test {
protected:
    // The placement data outlives the fixture object, so without the reset the next test would
    // start with this one's diners.
    void TearDown() override { nDinner::resetDinnerData(); }
};

TEST_F(DinnerDataTest, DinersByNameWithAnglesInRadians) {
    tools::cDinnerJsonWriter writer = tools::cDinnerJsonWriter::table();
    tools::cDinnerJsonWriter::DINER_T dud;
    dud.mChopsticksPath = "Hashi_Dud";
    // Each list is one entry longer than the data keeps: 3 attaches for 2, 6 dishes for 5 and 7
    // deploys for 6. The surplus entry is the last one, so a reader that kept the wrong end would
    // show at once.
    dud.mAttaches = {{"A", "R_Hand", {1, 2, 3}, {90, 0, -180}},
                     {"B", "L_Hand", {0, 0, 0}, {0, 45, 0}},
                     {"C", "Extra", {0, 0, 0}, {0, 0, 0}}};
    dud.mDishes = {"K0", "K1", "K2", "K3", "K4", "K5"};
    // Deploy k stands at x = k and is turned by 30 k degrees, so a deploy can be recognised by its
    // values: index 5 must be x 5 and 150 degrees.
    for (int k = 0; k < 7; ++k) dud.mDeploys.push_back({{float(k), 0, 0}, 30.0f * float(k)});
    writer.addDiner("Dud", dud);
    nDinner::readDinnerData(parse(writer.write()), nDinner::kDataPath);

    // The diner keyed "Dud" is number 4; the data is found by number while the JSON is keyed by
    // name.
    const nDinner::DINER_DATA_T& data = *nDinner::getDinerData(4);
    EXPECT_EQ(data.mChopsticks.mModelPath, "Hashi_Dud");
    // Two attaches, five dishes and six deploys: the rest is ignored.
    ASSERT_EQ(data.mChopsticks.mAttachCount, 2);
    EXPECT_EQ(data.mChopsticks.mAttaches[0].mSrcName, "A");
    EXPECT_EQ(data.mChopsticks.mAttaches[1].mDstName, "L_Hand");
    EXPECT_EQ(data.mChopsticks.mAttaches[0].mTranslate, Vx::Vec3(1, 2, 3));
    // 90 degrees become pi / 2 and -180 become -pi: the reader converts the unit but keeps the
    // sign, and does not fold -pi over to +pi.
    EXPECT_NEAR(data.mChopsticks.mAttaches[0].mRotate.x, kPi / 2, 1e-5f);
    EXPECT_NEAR(data.mChopsticks.mAttaches[0].mRotate.z, -kPi, 1e-5f);
    EXPECT_NEAR(data.mChopsticks.mAttaches[1].mRotate.y, kPi / 4, 1e-5f);
    EXPECT_EQ(data.mDishes[4].mModelPath, "K4");
    // The dishes above were given as bare paths, so the joint name does not come from this test's
    // input. L_Weapon is the joint that a dish held in the hand follows.
    EXPECT_EQ(data.mDishes[2].mAttach.mDstName, "L_Weapon");
    EXPECT_EQ(data.mDeploys[5].mTranslate, Vx::Vec3(5, 0, 0));
    EXPECT_NEAR(data.mDeploys[5].mRotate, 150.0f * kDeg, 1e-5f);
    // Every diner by its own key; the heroine under her name.
    EXPECT_EQ(nDinner::getDinerData(0)->mDishes[0].mModelPath, "Model/Dinner/Chawan.zkmdl");
    // In the writer's table deploy k is turned by 10 k degrees, so index 2 gives 20.
    EXPECT_NEAR(nDinner::getDinerData(1)->mDeploys[2].mRotate, 20.0f * kDeg, 1e-5f);
    // 6 is one past the last diner. Callers get null for it and must check before using the
    // result.
    EXPECT_EQ(nDinner::getDinerData(6), nullptr);
}

TEST_F(DinnerDataTest, MissingDinersAndWrongShapesKeepEmptyData) {
    struct CASE {
        const char* mName;
        const char* mJson;
        const char* mLog;
    };
    const CASE cases[] = {
        {"a diner without a key", R"({"Yohamon":[{"Dishes":["Y0"]}]})", nullptr},
        {"a diner that is not an array", R"({"Yohamon":[{"Dishes":["Y0"]}],"Dud":{"Dishes":["D0"]}})",
         "a diner is not an array (Param/Game/Dinner.json)"},
        {"an element that is not an object", R"({"Yohamon":[{"Dishes":["Y0"]}],"Dud":[7]})",
         "a diner's element is not an object (Param/Game/Dinner.json)"},
        {"a member of the wrong type",
         R"({"Yohamon":[{"Dishes":["Y0"]}],"Dud":[{"Dishes":"D0","Deploys":[{"mTranslate":"1,2,3","mRotate":"x"}]}]})",
         "Dishes is not an array (Param/Game/Dinner.json)"},
        {"a dish that is a number", R"({"Yohamon":[{"Dishes":["Y0"]}],"Dud":[{"Dishes":[5,"D1"]}]})",
         "a dish is not an object (Param/Game/Dinner.json)"},
        {"a root that is not an object", R"([1,2])", "the root is not an object (Param/Game/Dinner.json)"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        nDinner::readDinnerData(parse(c.mJson), nDinner::kDataPath);
        const nDinner::DINER_DATA_T& dud = *nDinner::getDinerData(4);
        // Slot 0 is the telling one. A plain text "D0" in place of the array is not taken as a
        // list of one, and in [5,"D1"] the number leaves its slot empty instead of letting D1 move
        // up into it.
        EXPECT_EQ(dud.mDishes[0].mModelPath, "");
        EXPECT_EQ(dud.mChopsticks.mAttachCount, 0);
        // The case whose root is an array holds no Yohamon to read, so the good diner is only
        // looked for when the text begins with a brace.
        if (std::string(c.mJson)[0] == '{') {
            EXPECT_EQ(nDinner::getDinerData(1)->mDishes[0].mModelPath, "Y0") << "the good diner is read";
        }
    }
    // A text of three numbers stands for the array.
    nDinner::readDinnerData(parse(R"({"Dud":[{"Deploys":[{"mTranslate":"1,2,3","mRotate":"90"}]}]})"),
                            nDinner::kDataPath);
    EXPECT_EQ(nDinner::getDinerData(4)->mDeploys[0].mTranslate, Vx::Vec3(1, 2, 3));
    // The angle is also accepted as text: "90" goes through the same conversion as the number 90.
    EXPECT_NEAR(nDinner::getDinerData(4)->mDeploys[0].mRotate, kPi / 2, 1e-5f);
}

// --- the scene ---

// An in-game world whose flags the tests set.
class DinnerWorld : public iSpecWorld {
public:
    // Only word 0 carries the flags a test sets; the other words read as 0, so code that asks for
    // the wrong word sees nothing set.
    uint32_t getActionFlags(uint8_t word) const override { return word == 0 ? mActionFlags : 0; }
    uint32_t mActionFlags = 0;
};

// The character world with the six diners standing in a row, each with a hand model
// ("R_Hand", "L_Weapon"), the placement file of the table writer, the chopsticks model (two
// posable joints and a fixed one), one dish model per tableware kind with food meshes
// "Var1_Food", "Var2_Food", a "Var" mesh without a group and a plain "Bowl", and the steam.
class DinnerSceneTest : public CharacterWorld {
protected:
    // The order matters: character files and list come before the database, models before the
    // diners that load them, and placements and steam before a test opens the dinner.
    void SetUp() override {
        CharacterWorld::SetUp();
        // The state keeps a plain pointer to this member, so TearDown has to clear it before the
        // fixture is destroyed.
        sSpec::setWorld(&mWorld);
        std::vector<std::string> list;
        for (const char* entry : {"NPC/Dummy", "NPC/Villager", "PC/Yorune", "Enemy/Boar", "Enemy/Hawk",
                                  "Enemy/Crow", "Enemy/Fox"})
            list.push_back(std::string("Character/") + entry + ".json");
        // Starts at 1 because the heroine, diner 0, is already in the list under PC. The other
        // five get an NPC file written for them here.
        for (uint8_t d = 1; d < nDinner::kDinerCount; ++d) {
            const std::string name = nDinner::kDinerNames[d];
            const std::string path = "Character/NPC/" + name + ".json";
            writeData(path, R"({"Resource":[{"ArchivePath":"Character/)" + name + R"(/Common.arc"}]})");
            list.push_back(path);
        }
        writeData("Resource/ResList_Character.json", tools::writeCharacterList(list));
        // Runs after the list and the files it names are written, and before create() below asks
        // for the diners by name.
        mCharacters->setupDatabase();

        // The two joints differ in all three coordinates, so an item hung on the wrong one cannot
        // pass for the right one.
        tools::MDL_DESC_T hand = meshModel({});
        hand.joints.push_back(joint("R_Hand", 0));
        hand.joints.back().translation = {10.0f, 100.0f, 0.0f};
        hand.joints.push_back(joint("L_Weapon", 0));
        hand.joints.back().translation = {-10.0f, 90.0f, 5.0f};
        addModel("Model/Dinner/Diner.zkmdl", hand);

        tools::MDL_DESC_T chopsticks = meshModel({});
        chopsticks.joints.push_back(joint("Hashi_A", 0));
        // The last argument gives Hashi_B kind 2, the fixed kind, which the held-chopsticks test
        // reads back to see that it was left alone.
        chopsticks.joints.push_back(joint("Hashi_B", 0, 2));
        addModel("Model/Dinner/Hashi.zkmdl", chopsticks);

        const uint8_t rgba[4] = {200, 100, 50, 255};
        for (const char* kind : {"Chawan", "Donburi", "Owan", "Sara", "Yunomi"}) {
            // Every kind gets the same four meshes, so what is hidden on a dish depends on the
            // cooking's mesh group and not on the model.
            addModel(std::string("Model/Dinner/") + kind + ".zkmdl",
                     meshModel({rectangle("Bowl", 0, 0, 1, 1, rgba, true),
                                rectangle("Var", 0, 0, 1, 1, rgba, true),
                                rectangle("Var1_Food", 0, 0, 1, 1, rgba, true),
                                rectangle("Var2_Food", 0, 0, 1, 1, rgba, true)}));
        }
        tools::cDinnerJsonWriter writer = tools::cDinnerJsonWriter::table();
        // Read before any dinner exists, because the settings are placed from this data.
        nDinner::readDinnerData(parse(writer.write()), nDinner::kDataPath);

        mGameEffects = std::make_unique<::sEffect>();
        // The steam is registered under the hash of its path, so it must be there before a hot
        // dish is served.
        mGameEffects->addResource(Vx::hashString(cDish::kSteamPath),
                                  makeEffect({{Vx::EFT_KIND_RING, 0, 2, 30000, 2}}));

        for (uint8_t d = 0; d < nDinner::kDinerCount; ++d) {
            cChrCreateParamPlayer param(nDinner::kDinerNames[d]);
            param.mCtrl = iChrCreateParam::CTRL_PLAIN;
            // The diners stand 100 units apart, so a setting placed from a neighbour's matrix
            // misses by far more than the tolerance.
            param.mPos = Vx::Vec3(100.0f * d, 0.0f, 0.0f);
            // A yaw of 170 degrees is chosen for the wrap: the table turns the dishes by a further
            // 10 to 50 degrees, which gives 180 to 220.
            param.mAngle = Vx::Vec3(0.0f, 170.0f, 0.0f);
            tCharacter* diner = create(param);
            ASSERT_NE(diner, nullptr) << int(d);
            ASSERT_TRUE(diner->loadModel("Model/Dinner/Diner.zkmdl"));
            // The world matrix has to be current before the model is updated with it; the hand
            // joints that tests compare against come out of that update.
            diner->updateMatrix();
            diner->mModel->update(diner->mMatrix, 0.0f);
            // The position in the list is the diner number, which the tests rely on when they
            // index mDiners.
            mDiners.push_back(diner);
        }

        // Foods and dishes of every kind the table tests.
        mRice.mMeshGroup = 2;
        // Kind 0 is served in the Chawan model. With mesh group 2 this dish shows Var2_Food, while
        // the soup with group 1 shows Var1_Food.
        mRice.mTableware = 0;
        // The rice is the only hot cooking here, so each steam group in these tests belongs to a
        // rice dish.
        mRice.mCookingFlags = cCookingDatabase::FLAG_HOT;
        mSoup.mTableware = 2;
        mSoup.mMeshGroup = 1;
        mSaraBird.mTableware = 3;
        mSake.mTableware = 4;
        mWater.mTableware = 4;
        // 255 means no tableware kind: the dish can be on the menu but gets no model.
        mNoWare.mTableware = 255;
        // The bird and liquor flags sit on foods and not on cookings. They reach the dinner
        // through the mUses of a menu slot, so a slot filled without a food carries neither.
        mBird.mFoodFlags = cFoodDatabase::FLAG_BIRD;
        mAlcohol.mFoodFlags = cFoodDatabase::FLAG_SYOUCHU;
    }
    void TearDown() override {
        // The food goes first because it owns the dinner, and deleting a dinner kills its steam,
        // which needs the effect manager to be alive still. The character world that holds the
        // diners is taken down last.
        mFood.reset();
        mGameEffects.reset();
        nDinner::resetDinnerData();
        sSpec::setWorld(nullptr);
        CharacterWorld::TearDown();
    }

    // Writes the model into the data directory and reads it at once, so it is already loaded when
    // a diner or a dish asks for it by path. A negative result from the read means failure.
    void addModel(const std::string& path, const tools::MDL_DESC_T& desc) {
        const std::vector<uint8_t> bytes = tools::writeModel(desc);
        writeData(path, std::string(bytes.begin(), bytes.end()));
        ASSERT_GE(mFile->read(path.c_str(), sync()), 0) << path;
    }
    void menu(uint8_t slot, const cCookingDatabase* cooking, const cFoodDatabase* food = nullptr) {
        mFood->mMenus[slot].mpDatabase = cooking;
        // The uses are cleared first, so a slot that is filled again does not keep the food of the
        // previous meal.
        mFood->mMenus[slot].mUses.clear();
        if (food) mFood->mMenus[slot].mUses.emplace_back(1, food, 1);
    }
    // The usual meal: hot rice, a soup, a bird dish, sake and an empty slot... of the drink.
    cDinner& open() {
        menu(0, &mRice);
        menu(1, &mSoup);
        menu(2, &mSaraBird, &mBird);
        menu(3, &mSake, &mAlcohol);
        // The dinner belongs to mFood. The reference is good until the next createDinner() or
        // deleteDinner(). Slot 4 is not touched here, so a test may fill it before calling open().
        return *mFood->createDinner();
    }
    // Bit 0 of a material's flags marks its mesh as hidden. The mesh must exist in the model,
    // because the lookup result is used directly.
    static bool hidden(const Vx::cModel& model, const char* mesh) {
        return const_cast<Vx::cModel&>(model).findMaterial(mesh)->mFlags & 1u;
    }
    static size_t queued(const tCharacter& character) { return character.mSpeak->getDataCount(); }
    // The newest line sits at the end of the queue. An empty queue gives -1.
    static int16_t lastVoice(const tCharacter& character) {
        const size_t n = character.mSpeak->getDataCount();
        return n ? character.mSpeak->getData(n - 1)->mVoice : -1;
    }

    DinnerWorld mWorld;
    std::unique_ptr<::sEffect> mGameEffects;
    std::unique_ptr<cSpecFood> mFood = std::make_unique<cSpecFood>();
    // Plain pointers to characters held by the character world, in order of diner number.
    std::vector<tCharacter*> mDiners;
    // The menus point straight at these records, so a change made after open() is seen by the
    // running dinner, as with the like values in RemarksInTurn.
    cCookingDatabase mRice{"Staple_Hot", 1};
    cCookingDatabase mSoup{"Soup_Cold", 2};
    cCookingDatabase mSaraBird{"MainDish_Bird", 3};
    cCookingDatabase mSake{"Drink_Sake", 4};
    cCookingDatabase mWater{"Drink_Water", 5};
    cCookingDatabase mNoWare{"Sweets_Odd", 6};
    cFoodDatabase mBird{"Meat_Bird", 1};
    cFoodDatabase mAlcohol{"Drink_Syouchu", 2};
};

TEST_F(DinnerSceneTest, PlacesFromTheDinersWorldMatrixWithWrappedAngles) {
    cDinner& dinner = open();
    for (uint8_t d = 0; d < nDinner::kDinerCount; ++d) {
        SCOPED_TRACE(int(d));
        const cTableware& setting = dinner.mTablewares[d];
        const nDinner::DINER_DATA_T& data = *nDinner::getDinerData(d);
        const Vx::Matrix& world = mDiners[d]->mMatrix;
        ASSERT_NE(setting.mChopsticks.mModel, nullptr);
        // Deploy 0 is the place of the chopsticks and deploy i + 1 that of dish i. The placement
        // is local to the diner and goes through the diner's world matrix.
        const Vx::Vec3 at = Vx::Vec3::transform(data.mDeploys[0].mTranslate, world);
        EXPECT_NEAR(setting.mChopsticks.mPosition.x, at.x, 1e-3f);
        EXPECT_NEAR(setting.mChopsticks.mPosition.z, at.z, 1e-3f);
        // 170 degrees plus the deploy's 10 k degrees: past 180 the angle wraps below -pi.
        for (uint8_t i = 0; i < nDinner::kDishCount; ++i) {
            // For i = 1 the sum is 190 degrees, expected as -170, or -2.967 radians; for i = 4 it
            // is 220, expected as -140. Dish 0 lies on the limit itself with 180.
            float expected = (170.0f + 10.0f * float(i + 1)) * kDeg;
            if (expected > kPi) expected -= 2 * kPi;
            EXPECT_NEAR(setting.mDishes[i].mAngle, expected, 1e-4f) << int(i);
            EXPECT_GE(setting.mDishes[i].mAngle, -kPi);
            EXPECT_LE(setting.mDishes[i].mAngle, kPi);
        }
    }
}

TEST_F(DinnerSceneTest, DishModelsMeshGroupsAndSteam) {
    // Filled before open(), since the dish models are chosen when the dinner is created.
    menu(4, &mNoWare);
    cDinner& dinner = open();
    struct CASE {
        uint8_t mDiner;
        uint8_t mSlot;
        bool mbModel;
    };
    // Slot 2 is asked for diners 0, 3 and 4 with the same cooking, so a missing model for 4 alone
    // shows that the diner is the reason and not the dish.
    const CASE cases[] = {
        {0, 0, true},  {0, 2, true}, {0, 4, false},  // a dish without tableware kind
        {4, 2, false},                               // Dud and the bird
        {3, 2, true},  {1, 3, true},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(dinner.mTablewares[c.mDiner].mDishes[c.mSlot].mModel != nullptr, c.mbModel)
            << int(c.mDiner) << "/" << int(c.mSlot);
    }
    // Only the model of the cooking's tableware kind, and its mesh group by the "Var" prefix.
    const cDish& rice = dinner.mTablewares[0].mDishes[0];
    EXPECT_EQ(rice.mModel->getPathText(), "Model/Dinner/Chawan.zkmdl");
    // Only names with "Var" and a number belong to a group. Group 2 hides Var1_Food, while "Var"
    // without a number and the Bowl stay visible whatever the group is.
    EXPECT_TRUE(hidden(*rice.mModel, "Var1_Food"));
    EXPECT_FALSE(hidden(*rice.mModel, "Var2_Food"));
    EXPECT_FALSE(hidden(*rice.mModel, "Var"));
    EXPECT_FALSE(hidden(*rice.mModel, "Bowl"));
    const cDish& soup = dinner.mTablewares[0].mDishes[1];
    EXPECT_FALSE(hidden(*soup.mModel, "Var1_Food"));
    EXPECT_TRUE(hidden(*soup.mModel, "Var2_Food"));
    // Steam on the hot dish only, one per diner.
    Vx::sEffect& effects = *Vx::sEffect::get();
    for (uint8_t d = 0; d < nDinner::kDinerCount; ++d) {
        // A steam id of 0 stands for no steam; any other id must lead to a group in the effect
        // list.
        EXPECT_NE(effects.findGroup(dinner.mTablewares[d].mDishes[0].mSteamId), nullptr);
        for (uint8_t i = 1; i < nDinner::kDishCount; ++i)
            EXPECT_EQ(dinner.mTablewares[d].mDishes[i].mSteamId, 0u);
    }
    // Counts the whole effect list, so a steam started twice or for another dish would show here
    // even if no dish kept its id.
    EXPECT_EQ(effects.getGroupCount(), size_t{nDinner::kDinerCount});
}

TEST_F(DinnerSceneTest, ChoosingTheNextDish) {
    cDinner& dinner = open();
    cTableware& setting = dinner.mTablewares[0];
    // The source and the twin below share type and seed, so the twin foretells each number, as
    // long as a choice among several dishes draws exactly one float from 0 to 100.
    Vx::cRandom source(Vx::cRandom::TYPE_XORSHIFT32);
    source.setSeed(99);
    // Rice, soup, bird and sake are open; sake has the most left, soup the least.
    setting.mDishes[0].mAmount = 0.5f;
    setting.mDishes[1].mAmount = 0.2f;
    setting.mDishes[2].mAmount = 0.7f;
    setting.mDishes[3].mAmount = 0.9f;
    // Sorted by amount: sake, bird, rice, soup. Weights (4 - j) x 15 + 25 scaled to 100:
    // 85, 70, 55, 40 of 250 -> 34, 28, 22, 16. The first weight below r wins, else the last.
    const uint8_t sorted[4] = {3, 2, 0, 1};
    const float weights[4] = {34.0f, 28.0f, 22.0f, 16.0f};
    Vx::cRandom twin(Vx::cRandom::TYPE_XORSHIFT32);
    twin.setSeed(99);
    int counts[5] = {};
    for (int k = 0; k < 200; ++k) {
        const float r = twin.rangeFloat(0.0f, 100.0f);
        // Traced with the weights below: r = 50 stops at 34 and gives slot 3, r = 30 passes 34 and
        // stops at 28 for slot 2, r = 25 stops at 22 for slot 0, and r = 10 finds nothing and
        // keeps the last entry, slot 1.
        uint8_t expected = sorted[3];
        for (int j = 0; j < 4; ++j) {
            if (weights[j] < r) {
                expected = sorted[j];
                break;
            }
        }
        // An ASSERT, because after one mismatch the two generators may be out of step and the
        // later comparisons would mean nothing. The choice is also stored in mCurrentDish, which
        // the next line counts.
        ASSERT_EQ(setting.chooseNextDish(&source), expected) << "r " << r;
        ++counts[setting.mCurrentDish];
    }
    EXPECT_GT(counts[3], 0);
    EXPECT_GT(counts[1], 0) << "the last entry when no weight is below r";
    // Slot 4 has no menu, so it must stay out of the sorted list altogether and not just get a low
    // weight.
    EXPECT_EQ(counts[4], 0);

    // One left: always it; none: 255.
    setting.mDishes[0].mAmount = 0.0f;
    setting.mDishes[1].mAmount = 0.0f;
    setting.mDishes[3].mAmount = 0.0f;
    // The twin is no longer followed, which leaves open whether the choice of a single dish uses
    // up a random number.
    for (int k = 0; k < 20; ++k) EXPECT_EQ(setting.chooseNextDish(&source), 2);
    setting.mDishes[2].mAmount = 0.0f;
    EXPECT_EQ(setting.chooseNextDish(&source), nDinner::kNone);
    // An empty slot counts as finished too: slot 4 was never served and does not keep the table
    // open.
    EXPECT_TRUE(setting.areAllFinished());
}

TEST_F(DinnerSceneTest, RemarksInTurn) {
    cDinner& dinner = open();
    // A remark is about the diner's current dish, so one has to be set before anybody can speak.
    for (cTableware& setting : dinner.mTablewares) setting.mCurrentDish = 0;  // the rice
    // Like values: the heroine 2 + base 1 = level 3; Yohamon -3 + 1 below 0 = level 0.
    mRice.mLikeBase = 1;
    mRice.mLikes[0] = 2;
    // The likes are stored as bytes but read as signed: -3 is kept as 253 and must not count as a
    // strong liking.
    mRice.mLikes[1] = static_cast<uint8_t>(-3);
    // 100 + 1 is held at the highest level, 4. Diners 3 to 5 have no like value of their own and
    // end at the base, level 1.
    mRice.mLikes[2] = 100;

    // Out of turn: nothing is said and the turn stays.
    const uint8_t first = dinner.getTurn();
    // The turn order is shuffled, so the diner out of turn is derived from the current one; the
    // modulo brings 5 back to 0.
    const uint8_t other = static_cast<uint8_t>((first + 1) % nDinner::kDinerCount);
    EXPECT_FALSE(dinner.talkAboutDish(other, 0));
    EXPECT_EQ(queued(*mDiners[other]), 0u);
    EXPECT_EQ(dinner.getTurn(), first);

    // In turn: the row's line minus the like level, once; the turn passes.
    std::vector<uint8_t> spoken;
    for (int k = 0; k < nDinner::kDinerCount; ++k) {
        const uint8_t diner = dinner.getTurn();
        spoken.push_back(diner);
        ASSERT_TRUE(dinner.talkAboutDish(diner, 1)) << int(diner);
        const uint16_t level = diner == 0 ? 3 : diner == 1 ? 0 : diner == 2 ? 4 : 1;
        // The table holds the line for level 0 and better levels count down from it, so diner 2
        // with level 4 speaks the line four below the entry.
        EXPECT_EQ(lastVoice(*mDiners[diner]), cDinner::kDishTalkLines[diner][1] - level) << int(diner);
        // The remark still plays: the next diner waits and keeps the turn.
        const uint8_t next = dinner.getTurn();
        // Left out after the sixth remark, when the round is complete and a new order begins.
        if (k + 1 < nDinner::kDinerCount) {
            EXPECT_FALSE(dinner.talkAboutDish(next, 1));
            EXPECT_EQ(dinner.getTurn(), next);
        }
        // Ends the playing remark, which would otherwise block the next diner in the loop.
        mDiners[diner]->mSpeak->stopAll();
    }
    // Sorted because the order within a round is random; only who spoke is compared.
    std::sort(spoken.begin(), spoken.end());
    EXPECT_EQ(spoken, (std::vector<uint8_t>{0, 1, 2, 3, 4, 5})) << "each diner once per round";

    // A line already said is not said again, but the turn still passes.
    const uint8_t again = dinner.getTurn();
    // True means that the turn was used up, not that something was heard: the queue stays empty
    // here.
    EXPECT_TRUE(dinner.talkAboutDish(again, 1));
    EXPECT_EQ(queued(*mDiners[again]), 0u);
    EXPECT_NE(dinner.getTurn(), again);

    // Talk is stopped by the game's state word.
    mWorld.mActionFlags = 0x80;
    const uint8_t stopped = dinner.getTurn();
    EXPECT_FALSE(dinner.talkAboutDish(stopped, 0));
    EXPECT_EQ(dinner.getTurn(), stopped);
}

TEST_F(DinnerSceneTest, SilentOnDrinksAndWater) {
    cDinner& dinner = open();
    menu(4, &mWater);
    // Every diner, in turn, on the sake (slot 3) then on water (slot 4).
    struct CASE {
        uint8_t mSlot;
        const char* mName;
    };
    for (const CASE& c : {CASE{3, "sake"}, CASE{4, "water"}}) {
        SCOPED_TRACE(c.mName);
        for (int k = 0; k < nDinner::kDinerCount; ++k) {
            const uint8_t diner = dinner.getTurn();
            dinner.mTablewares[diner].mCurrentDish = c.mSlot;
            // Clears the queue, so that the count below holds this remark only and no line still
            // playing blocks it.
            mDiners[diner]->mSpeak->stopAll();
            // Nobody speaks about water, and diners 3 to 5 do not speak about the sake either.
            const bool silent = c.mSlot == 4 || diner >= 3;
            EXPECT_EQ(dinner.talkAboutDish(diner, 0), !silent) << int(diner);
            EXPECT_EQ(queued(*mDiners[diner]), silent ? 0u : 1u) << int(diner);
            // A silent diner keeps the turn; pass it on by a remark on the rice.
            if (silent) {
                dinner.mTablewares[diner].mCurrentDish = 0;
                // Either column will do: even a line said before returns true and passes the turn,
                // which is all that is needed here.
                ASSERT_TRUE(dinner.talkAboutDish(diner, k % 2));
            }
            mDiners[diner]->mSpeak->stopAll();
        }
    }
    // Without a chosen dish nothing is said.
    const uint8_t diner = dinner.getTurn();
    // 255 is not a slot index, so the check for it has to come before the menu is looked up.
    dinner.mTablewares[diner].mCurrentDish = nDinner::kNone;
    EXPECT_FALSE(dinner.talkAboutDish(diner, 0));
}

TEST_F(DinnerSceneTest, TableTalkAndTheReshuffle) {
    // Yohamon's speech refuses a line: it is passed over.
    mDiners[1]->mSpeak->mFlags = 0;
    cDinner& dinner = open();
    // Speakers and order are random, so a single pass could succeed by luck; the rules have to
    // hold in twenty.
    for (int round = 0; round < 20; ++round) {
        for (cTableware& setting : dinner.mTablewares) setting.mCurrentDish = 0;
        // Without this the remarks of earlier rounds would count as said and be skipped in
        // silence.
        dinner.mSpoken.clear();
        for (tCharacter* diner : mDiners) diner->mSpeak->stopAll();
        dinner.startTableTalk();
        size_t lines = 0;
        for (const cDinner::TALK_T& slot : dinner.mTableTalks) {
            // A character id of 0 marks an unused slot.
            if (slot.mCharacterId == 0) continue;
            ++lines;
            EXPECT_NE(slot.mCharacterId, mDiners[1]->getId());
        }
        // At least two lines start even though one of the six diners refuses.
        EXPECT_GE(lines, 2u);
        for (uint8_t d = 0; d < nDinner::kDinerCount; ++d) {
            // Whoever speaks does so with the line from their own row of the table.
            if (queued(*mDiners[d])) {
                EXPECT_EQ(lastVoice(*mDiners[d]), cDinner::kTableTalkLines[d]);
            }
        }
        // While a table-talk line plays nobody remarks.
        const uint8_t turn = dinner.getTurn();
        if (lines > 0) {
            // The diner in turn is held back whoever is speaking, and keeps the turn for later.
            EXPECT_FALSE(dinner.talkAboutDish(turn, 0));
            EXPECT_EQ(dinner.getTurn(), turn);
        }
        for (tCharacter* diner : mDiners) diner->mSpeak->stopAll();
        // A whole round: the reshuffled order never starts with the diner who spoke last.
        uint8_t last = 255;
        for (int k = 0; k < nDinner::kDinerCount; ++k) {
            last = dinner.getTurn();
            // Diner 1 still refuses to speak, yet this must return true for them as well: a
            // refused line passes the turn, or the table would wait for them forever.
            ASSERT_TRUE(dinner.talkAboutDish(last, 0));
            for (tCharacter* diner : mDiners) diner->mSpeak->stopAll();
        }
        // Six remarks complete the round, so this turn already comes from the new order.
        EXPECT_NE(dinner.getTurn(), last);
    }
}

TEST_F(DinnerSceneTest, AmountHidesFoodAndStopsSteam) {
    cDinner& dinner = open();
    cDish& rice = dinner.mTablewares[2].mDishes[0];
    // The id is copied because the dish sets its own to 0 when the steam stops, and the group is
    // looked up again after that.
    const uint32_t steam = rice.mSteamId;
    ASSERT_NE(Vx::sEffect::get()->findGroup(steam), nullptr);
    dinner.changeAmount(2, 0, -0.5f);
    EXPECT_FALSE(rice.isFinished());
    EXPECT_FALSE(hidden(*rice.mModel, "Var2_Food"));
    // On a full dish the first bite leaves 0.5; 0.5 - 0.7 would be -0.2 and is held at exactly 0,
    // so the compare with 0 is exact.
    dinner.changeAmount(2, 0, -0.7f);
    EXPECT_EQ(rice.mAmount, 0.0f);
    EXPECT_TRUE(rice.isFinished());
    // An empty dish hides all meshes that begin with "Var", including the one without a number
    // that no group ever hides.
    for (const char* mesh : {"Var", "Var1_Food", "Var2_Food"})
        EXPECT_TRUE(hidden(*rice.mModel, mesh)) << mesh;
    EXPECT_FALSE(hidden(*rice.mModel, "Bowl"));
    EXPECT_TRUE(Vx::sEffect::get()->findGroup(steam)->isKilled());
    EXPECT_EQ(rice.mSteamId, 0u);
    // Served again: its group shows and the steam is back.
    dinner.changeAmount(2, 0, 3.0f);
    EXPECT_EQ(rice.mAmount, 1.0f);
    EXPECT_FALSE(hidden(*rice.mModel, "Var2_Food"));
    EXPECT_TRUE(hidden(*rice.mModel, "Var1_Food"));
    EXPECT_NE(Vx::sEffect::get()->findGroup(rice.mSteamId), nullptr);
    // Out of the table: a warning, nothing changes.
    dinner.changeAmount(6, 0, -1.0f);
    dinner.changeAmount(0, 5, -1.0f);
}

TEST_F(DinnerSceneTest, HeldDishAndChopsticks) {
    cDinner& dinner = open();
    cTableware& setting = dinner.mTablewares[1];
    // The number of the dish in the hand. These two fields only state what is held;
    // updatePlacement() moves the models.
    setting.mHandDish = 1;
    setting.mbChopsticksHeld = 1;
    dinner.updatePlacement();
    const tCharacter& diner = *mDiners[1];
    // The joint matrix is in world space, and the dish is expected exactly there, so the table's
    // attach for dishes adds no offset.
    const Vx::Vec3 hand = diner.getJointMatrix("L_Weapon").getTranslation();
    const Vx::Vec3 held = setting.mDishes[1].mModel->getMatrix().getTranslation();
    EXPECT_NEAR(held.x, hand.x, 1e-3f);
    EXPECT_NEAR(held.y, hand.y, 1e-3f);
    EXPECT_NEAR(held.z, hand.z, 1e-3f);
    // The other dishes stay at the table.
    EXPECT_NEAR(setting.mDishes[0].mModel->getMatrix().getTranslation().x, setting.mDishes[0].mPosition.x,
                1e-3f);

    // Held chopsticks: the posable joint at the hand's joint applied to the attach's offset,
    // the fixed one untouched; the model itself at the identity.
    Vx::cModel& chopsticks = *setting.mChopsticks.mModel;
    // A reference into the model, so the checks after the second updatePlacement() see the new
    // values. Elements 8 to 10 of local hold the translation.
    const Zarnik::JOINT_INSTANCE_T& a = chopsticks.getJoint(chopsticks.findJointIndex("Hashi_A"));
    const Vx::Vec3 expected = Vx::Vec3::transform(Vx::Vec3(1, 0, 0), diner.getJointMatrix("R_Hand"));
    EXPECT_NEAR(a.local[8], expected.x, 1e-3f);
    EXPECT_NEAR(a.local[9], expected.y, 1e-3f);
    EXPECT_NEAR(a.local[10], expected.z, 1e-3f);
    // The joints already carry world positions. A model matrix other than the identity would move
    // the chopsticks a second time.
    EXPECT_EQ(chopsticks.getMatrix().getTranslation(), Vx::Vec3(0, 0, 0));
    const Zarnik::JOINT_INSTANCE_T& b = chopsticks.getJoint(chopsticks.findJointIndex("Hashi_B"));
    EXPECT_EQ(b.kind, 2u);

    // Put down: back to rest at the table.
    setting.mbChopsticksHeld = 0;
    dinner.updatePlacement();
    // The joints must return to rest once the model matrix places the chopsticks again, or the
    // hand's position would be added to that of the table.
    EXPECT_EQ(a.local[8], 0.0f);
    EXPECT_EQ(a.local[9], 0.0f);
    EXPECT_EQ(a.local[10], 0.0f);
    EXPECT_EQ(a.local[7], 1.0f);
    EXPECT_NEAR(chopsticks.getMatrix().getTranslation().x, setting.mChopsticks.mPosition.x, 1e-3f);
}

TEST_F(DinnerSceneTest, ANewSceneReplacesTheOldAndDeletingLeavesNothing) {
    // Steam groups of the scene; killed ones leave the effect list at the next frame.
    const auto steams = [this] {
        // Goes through mpDinner at each call, so the same lambda gives the ids of whichever dinner
        // is open at that moment.
        std::vector<uint32_t> ids;
        for (const cTableware& setting : mFood->mpDinner->mTablewares) {
            for (const cDish& dish : setting.mDishes) {
                if (dish.mSteamId) ids.push_back(dish.mSteamId);
            }
        }
        return ids;
    };
    const auto allKilled = [](const std::vector<uint32_t>& ids) {
        for (uint32_t id : ids) {
            // A group that has already left the list counts as killed, just like one that is
            // marked and still waiting for the next frame.
            const Vx::cEftGroup* group = Vx::sEffect::get()->findGroup(id);
            if (group && !group->isKilled()) return false;
        }
        return true;
    };
    open();
    // A weak pointer does not keep the model alive, so it expires only when the dish and everybody
    // else have let go of it.
    std::weak_ptr<Vx::cModel> model = mFood->mpDinner->mTablewares[0].mDishes[0].mModel;
    // Collected before the next createDinner(), because the old dishes and their ids are gone
    // afterwards.
    const std::vector<uint32_t> first = steams();
    EXPECT_EQ(first.size(), size_t{nDinner::kDinerCount});
    // No deleteDinner() before it: creating a dinner has to clean up the old one by itself.
    mFood->createDinner();
    EXPECT_TRUE(model.expired());
    EXPECT_TRUE(allKilled(first)) << "the old steam went";
    const std::vector<uint32_t> second = steams();
    EXPECT_EQ(second.size(), size_t{nDinner::kDinerCount});
    model = mFood->mpDinner->mTablewares[3].mChopsticks.mModel;
    mFood->deleteDinner();
    EXPECT_EQ(mFood->mpDinner, nullptr);
    EXPECT_TRUE(model.expired());
    EXPECT_TRUE(allKilled(second));
}

TEST_F(DinnerSceneTest, MissingDinersGetNothing) {
    // Set before open(), since the diners are looked up when the dinner is created. One marked in
    // this way counts as absent although the character still exists.
    mDiners[5]->mRemove = 2;
    cDinner& dinner = open();
    EXPECT_EQ(dinner.mTablewares[5].mChopsticks.mModel, nullptr);
    for (const cDish& dish : dinner.mTablewares[5].mDishes) EXPECT_EQ(dish.mModel, nullptr);
    // A setting with no dishes counts as finished, so an absent diner does not hold up the end of
    // the meal.
    EXPECT_TRUE(dinner.mTablewares[5].areAllFinished());
    EXPECT_FALSE(dinner.requestFixedLine(5));
    // Asked without looking at getTurn(): a fixed line does not wait for the diner's turn.
    EXPECT_TRUE(dinner.requestFixedLine(0));
    EXPECT_EQ(lastVoice(*mDiners[0]), cDinner::kFixedLines[0]);
}

}  // namespace
}  // namespace yoha::test
