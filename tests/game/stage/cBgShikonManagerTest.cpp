#include "stage/cBgShikonManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/sCollision.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboIne.h"
#include "flow/sAction.h"
#include "game/character/CharacterTestSupport.h"
#include "game/sound/PlayedSounds.h"
#include "game/stage/BgDatabaseFixture.h"
#include "game/stage/StageModelFixture.h"
#include "graphics/sRenderer.h"
#include "items/cDbItem.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "model/cModel.h"
#include "stage/StageFileWriter.h"
#include "state/cSpecEvent.h"
#include "system/APP_SETUP_T.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

constexpr uint16_t kNone = cSpecDb::kNoRequirement;

// A game state with the heroine, the sounds up to the pickup's, the first-pickup flag and the
// paddy's base crop at 300 in every parameter.
class cBgShikonManagerTest : public StageModelFixture {
protected:
    void SetUp() override {
        StageModelFixture::SetUp();
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        mTasks = std::make_unique<Vx::sTask>(1);
        mTasks->setSingleTask(true);
        mSounds = std::make_unique<PlayedSounds>(cBgShikon::kPickupSound);
        mCollision = std::make_unique<Vx::sCollision>();
        mRandom = std::make_unique<Vx::cRandomPool>(1, 7u);
        const WriteData write = [this](const std::string& path, const std::string& bytes) {
            writeData(path, bytes);
        };
        writeCharacterList(write, {writeCharacter(write, "PC", "Yorune", simpleCharacter("Yorune", 1))});
        mCharacters = std::make_unique<sCharacter>();
        mCharacters->setupDatabase();
        mAction = std::make_unique<sAction>();
        setFlags({"199_Hajimete_Shikon,bool,0,1,-"});
        for (double& value : mSpec->getTanbo()->StatusIne->Potential) value = 300.0;
        cBgShikonManager::resetStaticData();
    }
    void TearDown() override {
        cBgShikonManager::resetStaticData();
        mManager.reset();
        mAction.reset();
        mCharacters.reset();
        mSounds.reset();
        mTasks.reset();
        mCollision.reset();
        mRandom.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
        StageModelFixture::TearDown();
    }

    cSpecDb& db() { return *mSpec->getDb(); }
    // A shikon item with the six requirements, listed.
    const iDatabase* shikon(const std::string& code, std::array<uint16_t, 6> requirements) {
        const iDatabase* entry = db().registDatabase(makeDatabaseEntry(5, code, mRow++));
        cSpecDb::REQUIREMENT_ITEM_T row{entry};
        std::copy(requirements.begin(), requirements.end(), row.mRequirements);
        db().mRequirementList.push_back(row);
        return entry;
    }
    tCharacter& heroine(const Vx::Vec3& at) {
        if (!mHeroine) mHeroine = mCharacters->createCharacterInstance(cChrCreateParamPlayer("Yorune"));
        mHeroine->setPosition(at);
        return *mHeroine;
    }
    // The shared model: its spin joint and the body and effect materials.
    void residentShikonModel() {
        STAGE_MODEL_T model;
        model.joints = {"Root", cBgShikonManager::kSpinJoint};
        model.materials = {{"Other", 0.0f},
                           {cBgShikonManager::kMaterialNames[0], 0.0f},
                           {cBgShikonManager::kMaterialNames[1], 0.0f},
                           {cBgShikonManager::kMaterialNames[2], 0.0f}};
        residentStageModel(cBgShikonManager::kModelPath, model);
    }

    bool mToolMode = false;
    uint16_t mRow = 0;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<PlayedSounds> mSounds;
    std::unique_ptr<Vx::sCollision> mCollision;
    std::unique_ptr<Vx::cRandomPool> mRandom;
    std::unique_ptr<sCharacter> mCharacters;
    std::unique_ptr<sAction> mAction;
    std::unique_ptr<cBgShikonManager> mManager;
    tCharacter* mHeroine = nullptr;
};

// Only shikon items (first requirement set) whose every requirement the crop reaches, that
// the heroine neither holds nor has collected before, in list order.
TEST_F(cBgShikonManagerTest, CandidatesAreTheEarnedShikonNotHeldNorCollected) {
    const iDatabase* equal = shikon("Equal", {300, 300, 300, 300, 300, 300});
    const iDatabase* over = shikon("Over", {300, 300, 301, kNone, kNone, kNone});
    const iDatabase* notShikon = shikon("NoFirst", {kNone, 10, kNone, kNone, kNone, kNone});
    const iDatabase* held = shikon("Held", {10, kNone, kNone, kNone, kNone, kNone});
    const iDatabase* collected = shikon("Collected", {10, kNone, kNone, kNone, kNone, kNone});
    const iDatabase* low = shikon("Low", {0, kNone, kNone, kNone, kNone, 299});
    db().insertItem(std::make_unique<cDbItem>(held, db().newHandle(), 1));
    db().mAlreadyGrowShikons.insert(cSpecDb::getAlreadyKey(collected));
    (void)over;
    (void)notShikon;
    std::vector<const iDatabase*> found;
    for (const cBgShikonManager::CANDIDATE_T& c : cBgShikonManager::findCandidates())
        found.push_back(c.mpItem);
    EXPECT_EQ(found, (std::vector<const iDatabase*>{equal, low}));

    // Nothing due: no manager, and the first-pickup flag stays clear.
    db().mRequirementList.clear();
    EXPECT_EQ(cBgShikonManager::create(Vx::Matrix::identity, Vx::Vec2(100, 400)), nullptr);
    EXPECT_EQ(mSpec->getEvent()->getIntByName(cBgShikonManager::kFirstFlag), 0);
}

// Pickups stand in the ring around the field, at least 70 apart while the ring has room; a
// crowded ring still gets every pickup after its tries run out. The first creation sets the
// first-pickup flag.
TEST_F(cBgShikonManagerTest, PlacesPickupsInTheRingApartWhileThereIsRoom) {
    for (int i = 0; i < 6; ++i) shikon("Wide" + std::to_string(i), {1, kNone, kNone, kNone, kNone, kNone});
    Vx::Matrix field;
    field.r3 = Vx::Vec4(1000.0f, 2024.0f, -500.0f, 1.0f);
    mManager = cBgShikonManager::create(field, Vx::Vec2(100, 400));
    ASSERT_NE(mManager, nullptr);
    const auto& pickups = mManager->getPickups();
    ASSERT_EQ(pickups.size(), 6u);
    for (size_t i = 0; i < pickups.size(); ++i) {
        EXPECT_EQ(pickups[i]->mIndex, i);
        const Vx::Vec3 p = pickups[i]->mBase;
        EXPECT_FLOAT_EQ(p.y, 2024.0f);
        const float r = std::hypot(p.x - 1000.0f, p.z + 500.0f);
        EXPECT_GE(r, 99.9f);
        EXPECT_LE(r, 400.1f);
        for (size_t j = 0; j < i; ++j) {
            const Vx::Vec3 q = pickups[j]->mBase;
            EXPECT_GE(std::hypot(p.x - q.x, p.z - q.z), 70.0f) << i << " and " << j;
        }
    }
    EXPECT_EQ(mSpec->getEvent()->getIntByName(cBgShikonManager::kFirstFlag), 1);

    // Twenty pickups on a ring of radius 10 cannot keep apart; every one is still placed.
    for (int i = 0; i < 14; ++i) shikon("Tight" + std::to_string(i), {1, kNone, kNone, kNone, kNone, kNone});
    mManager = cBgShikonManager::create(Vx::Matrix::identity, Vx::Vec2(10, 10));
    ASSERT_NE(mManager, nullptr);
    EXPECT_EQ(mManager->getPickups().size(), 20u);
}

// The heroine collects a pickup from below 100 units of height difference and within 40 units
// across; the item enters the inventory, is marked collected and the pickup sound plays.
TEST_F(cBgShikonManagerTest, CollectedWithinReachOnly) {
    const iDatabase* item = shikon("Reach", {1, kNone, kNone, kNone, kNone, kNone});
    struct Case {
        Vx::Vec3 mOffset;
        bool mbCollected;
    };
    const Case cases[] = {
        {{40.0f, 99.0f, 0.0f}, true},   {{0.0f, -99.0f, 40.0f}, true},  {{24.0f, 0.0f, 32.0f}, true},
        {{0.0f, 100.0f, 0.0f}, false},  {{0.0f, -100.0f, 0.0f}, false}, {{40.01f, 0.0f, 0.0f}, false},
        {{30.0f, 50.0f, 30.0f}, false},
    };
    for (const Case& c : cases) {
        db().clearItems();
        db().mAlreadyGrowShikons.clear();
        mSounds->forgetRecent();
        mManager = cBgShikonManager::create(Vx::Matrix::identity, Vx::Vec2(200, 200));
        ASSERT_NE(mManager, nullptr);
        // A base on whole units, so the reach's edges are met exactly.
        const Vx::Vec3 base(100.0f, 2000.0f, -300.0f);
        mManager->getPickups()[0]->mBase = base;
        heroine(Vx::Vec3(base.x + c.mOffset.x, base.y + c.mOffset.y, base.z + c.mOffset.z));
        mManager->update(1.0f);
        EXPECT_EQ(mManager->hasPickups(), !c.mbCollected) << c.mOffset.x << "," << c.mOffset.y;
        EXPECT_EQ(db().isOwned(item), c.mbCollected);
        EXPECT_EQ(db().mAlreadyGrowShikons.count(cSpecDb::getAlreadyKey(item)), c.mbCollected ? 1u : 0u);
        if (c.mbCollected) {
            ASSERT_FALSE(mSounds->engine->getChannels().empty());
            const Vx::cAudioChannel* channel = mSounds->engine->getChannels().back();
            EXPECT_EQ(channel->getSoundId(), cBgShikon::kPickupSound);
            EXPECT_EQ(channel->mFlags.load() & cBgShikon::kPickupSoundFlags, cBgShikon::kPickupSoundFlags);
        }
    }
    // Collected once, never offered again.
    mManager = cBgShikonManager::create(Vx::Matrix::identity, Vx::Vec2(200, 200));
    ASSERT_NE(mManager, nullptr);
    heroine(mManager->getPickups()[0]->mBase);
    mManager->update(1.0f);
    EXPECT_FALSE(mManager->hasPickups());
    EXPECT_EQ(cBgShikonManager::create(Vx::Matrix::identity, Vx::Vec2(200, 200)), nullptr);
}

// Each frame step turns the spin joint's offset by -0.0175 radians about the vertical, and a
// pickup floats 75 above its base, bobbing with the manager's time and its index.
TEST_F(cBgShikonManagerTest, SpinsTheJointAndFloatsThePickups) {
    residentShikonModel();
    shikon("A", {1, kNone, kNone, kNone, kNone, kNone});
    shikon("B", {1, kNone, kNone, kNone, kNone, kNone});
    mManager = cBgShikonManager::create(Vx::Matrix::identity, Vx::Vec2(100, 400));
    ASSERT_NE(mManager, nullptr);
    ASSERT_NE(mManager->getModel(), nullptr);
    EXPECT_EQ(mManager->getSpinJoint(), 1);
    EXPECT_EQ(mManager->getMaterialSlots(), (std::array<uint8_t, 3>{1, 2, 3}));
    mManager->update(1.0f);
    mManager->update(2.0f);
    const Vx::cModel::TRANSFORM_OFFSET_T* offset = nullptr;
    for (const auto& held : mManager->getModel()->getTransformOffsets())
        if (held.mId == 1) offset = &held;
    ASSERT_NE(offset, nullptr);
    const float half = 3.0f * cBgShikonManager::kSpinPerFrame * 0.5f;
    EXPECT_NEAR(offset->mRot[1], std::sin(half), 1e-6f);
    EXPECT_NEAR(offset->mRot[3], std::cos(half), 1e-6f);
    EXPECT_NEAR(offset->mRot[0], 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(mManager->getTime(), 3.0f);
    // The second frame's pose was built at the time before its step: 1.
    const cBgShikon& second = *mManager->getPickups()[1];
    const float s = 37.0f + 1.0f;
    EXPECT_NEAR(second.mWorld.r3.y, second.mBase.y + 75.0f + std::sin(s * 0.03f) * 10.0f, 1e-3f);
    const float yaw = second.mYaw + s * 0.01f;
    EXPECT_NEAR(second.mWorld.r2.x, std::sin(yaw), 1e-5f);
    EXPECT_NEAR(second.mWorld.r2.z, std::cos(yaw), 1e-5f);
}

// The colour table from its file: records by parameter name, unknown names and entries of the
// wrong shape logged and skipped, unnamed records left white; a pickup takes the colours of
// its largest requirement.
TEST_F(cBgShikonManagerTest, ColoursComeFromTheDominantParameter) {
    using tools::StageJson;
    writeData(cBgShikonManager::kTablePath,
              tools::writeStageJson(StageJson::object(
                  {{"Models", StageJson::list(
                                  {tools::toObject({{"Parameter", "Vital"},
                                                    {"mBody_SpecularColor", "0.1,0.2,0.3,0.4"},
                                                    {"mEffect_MaterialColor", "0.5,0.6,0.7,0.8"}}),
                                   tools::toObject({{"Parameter", "Hp"}, {"mBody_SpecularColor", "0,0,0,1"}}),
                                   tools::toObject({{"Parameter", "Speed"}}), StageJson("7")})}})));
    mark();
    EXPECT_TRUE(cBgShikonManager::setupStaticData());
    EXPECT_TRUE(contains(logSinceMark(), "cBgShikonManager::setupStaticData: Parameter error (Speed)"));
    EXPECT_TRUE(contains(logSinceMark(), "not an object"));
    const auto& vital = cBgShikonManager::getColor(2);
    EXPECT_EQ(vital.mBodySpecular, Vx::Vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(vital.mEffectColor, Vx::Vec4(0.5f, 0.6f, 0.7f, 0.8f));
    EXPECT_EQ(cBgShikonManager::getColor(0).mBodySpecular, Vx::Vec4(0, 0, 0, 1));
    EXPECT_EQ(cBgShikonManager::getColor(0).mEffectColor, Vx::Vec4(1, 1, 1, 1));
    EXPECT_EQ(cBgShikonManager::getColor(5).mBodySpecular, Vx::Vec4(1, 1, 1, 1));

    struct Case {
        uint16_t mRequirements[6];
        uint8_t mDominant;
    };
    const Case cases[] = {
        {{10, 20, 30, 30, 5, kNone}, 2}, {{kNone, kNone, kNone, kNone, kNone, 1}, 5},
        {{0, 0, 0, 0, 0, 0}, 0},         {{kNone, kNone, kNone, kNone, kNone, kNone}, 0},
        {{7, kNone, 9, kNone, 9, 8}, 2},
    };
    for (const Case& c : cases) {
        const cBgShikon pickup(nullptr, c.mRequirements, 0, Vx::Vec3(), 0.0f);
        EXPECT_EQ(pickup.getDominantParameter(), c.mDominant);
    }
}

TEST_F(cBgShikonManagerTest, ColourTableOfTheWrongShapeIsLoggedAndKept) {
    for (const char* text : {R"({"Models":{"Parameter":"Hp"}})", R"([1,2])"}) {
        writeData(cBgShikonManager::kTablePath, text);
        mark();
        EXPECT_FALSE(cBgShikonManager::setupStaticData());
        EXPECT_TRUE(contains(logSinceMark(), "Models is not an array")) << text;
    }
    EXPECT_EQ(cBgShikonManager::getColor(0).mBodySpecular, Vx::Vec4(1, 1, 1, 1));
}

// While pickups stand they go to the opaque, translucent and shadow lists, except while the
// stage is hidden or a demo runs (bit 0 of the demo word).
TEST_F(cBgShikonManagerTest, DrawnIntoThreeListsUnlessTheStageIsHiddenOrADemoRuns) {
    shikon("Drawn", {1, kNone, kNone, kNone, kNone, kNone});
    mManager = cBgShikonManager::create(Vx::Matrix::identity, Vx::Vec2(100, 400));
    ASSERT_NE(mManager, nullptr);
    Vx::sRenderer renderer;
    struct Case {
        const char* mName;
        uint32_t mScene;
        uint32_t mDemo;
        bool mbDrawn;
    };
    const Case cases[] = {
        {"shown", 0, 0, true},
        {"every other bit set", ~uint32_t{sAction::SCENE_STAGE_HIDDEN}, ~uint32_t{cActionDemo::FLAG_ACTIVE},
         true},
        {"stage hidden", sAction::SCENE_STAGE_HIDDEN, 0, false},
        {"a demo runs", 0, cActionDemo::FLAG_ACTIVE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        mAction->mScene.mSceneFlags = c.mScene;
        mAction->mDemo.mFlags = c.mDemo;
        for (uint8_t layer : {2, 3, 9}) renderer.getDrawList(layer).clear();
        mManager->registerDraw();
        for (uint8_t layer : {2, 3, 9}) {
            Vx::cDrawList& list = renderer.getDrawList(layer);
            ASSERT_EQ(list.getCount(), c.mbDrawn ? 1u : 0u) << "list " << int{layer};
            if (c.mbDrawn) {
                EXPECT_EQ(list.getEntry(0).mKey / 2048, cBgShikonManager::kDrawPriority);
            }
        }
    }
    mAction->mScene.mSceneFlags = 0;
    mAction->mDemo.mFlags = 0;
}

}  // namespace
}  // namespace yoha::test
