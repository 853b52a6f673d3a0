/*
 * Checks what a stage definition becomes in memory and what the stage then loads. Some tests write
 * JSON files and construct a database straight from a name and folder, as construction is what
 * reads the definition; others go through the stage manager with addStage, because loading also
 * depends on flags, season and cinema state. readResource and freeResource move a reference count,
 * and archives, season variants and extra resources are kept until it is back at zero, apart from
 * an archive that stays resident. The fixture's spec object supplies the game state that the
 * conditions look at.
 */
#include "stage/cBgDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "event/sCinema.h"
#include "farming/cSpecTanbo.h"
#include "file/GameReadCallbacks.h"
#include "file/sFile.h"
#include "game/event/CinemaTestSupport.h"
#include "game/stage/BgDatabaseFixture.h"
#include "stage/sBg.h"
#include "state/cSpecDate.h"
#include "state/cSpecPlayData.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using tools::StageJson;
using tools::StageKeys;
using DB = cBgDatabase;

class cBgDatabaseTest : public BgDatabaseFixture {};

// What one Define.json main block gives, key by key, with the rules between the keys.
TEST_F(cBgDatabaseTest, MainBlockKeys) {
    struct CASE_T {
        const char* mLabel;
        const char* mName;
        const char* mFolder;
        StageKeys mMain;
        std::function<void(const DB&)> mCheck;
    };
    const CASE_T cases[] = {
        {"an empty main block",
         "Ka_Cave",
         "Ka/Cave",
         {},
         [](const DB& db) {
             EXPECT_EQ(db.mTaskClass, DB::TASK_DUNGEON);
             EXPECT_EQ(db.mCameraSelector, 1);
             EXPECT_EQ(db.mCameraNear, 30.0f);
             EXPECT_EQ(db.mCameraFar, 100000.0f);
             EXPECT_EQ(db.mAttribute, 2u) << "by the group folder Ka";
             EXPECT_EQ(db.mPlaceName, "Ka_Cave");
             EXPECT_EQ(db.mRegionHash, Vx::hashString("Ka"));
             // The list holds one locator even when the definition names none, and a lookup that
             // finds nothing returns one named "-" instead of failing, so the result can be used
             // as a reference.
             EXPECT_EQ(db.mLocators.size(), 1u);
             EXPECT_EQ(db.findLocator(Vx::hashString("Gate")).mName, "-");
             EXPECT_EQ(db.mEnvSound, 1);
             EXPECT_EQ(db.mBgm, -1);
             EXPECT_EQ(db.mSceneFixTime, DB::kNone);
             EXPECT_EQ(db.mStageHash, 0u);
         }},
        {"a home stage",
         "Home_Spring",
         "Home",
         {{"Stage", "Home"}, {"TaskClass", "HomeOut"}, {"Attribute", "Fire"}},
         [](const DB& db) {
             EXPECT_EQ(db.mPlaceName, "Home");
             // The base is the name up to the '_', so Home_Spring gives Home, and the repair hash
             // is that base with _Repair added.
             EXPECT_EQ(db.mHomeBaseHash, Vx::hashString("Home"));
             EXPECT_EQ(db.mRepairHash, Vx::hashString("Home_Repair"));
             EXPECT_EQ(db.mTaskClass, DB::TASK_HOME_OUT);
             EXPECT_EQ(db.mAttribute, 0u) << "an unknown attribute leaves 0";
         }},
        {"a home stage with its own place name",
         "Home",
         "Home",
         {{"Stage", "Home"}, {"mPlaceName", "P_Home"}},
         [](const DB& db) {
             EXPECT_EQ(db.mPlaceName, "P_Home");
             EXPECT_EQ(db.mHomeBaseHash, Vx::hashString("Home")) << "no '_': the whole name";
         }},
        {"selectors and flags",
         "Moku_A",
         "Moku/A",
         {{"CameraSelector", "None"}, {"StageFlag", "Indoor,,NoShoes,Nothing"}, {"TaskClass", "Castle"}},
         [](const DB& db) {
             EXPECT_EQ(db.mCameraSelector, DB::kNone);
             // Indoor and NoShoes set one bit each, 0x6 together; the empty entry and the unknown
             // word Nothing add none.
             EXPECT_EQ(db.mStageFlags, 0x6u);
             EXPECT_EQ(db.mEnvSound, 0) << "indoors";
             EXPECT_EQ(db.mTaskClass, DB::TASK_DUNGEON);
             EXPECT_EQ(db.mAttribute, 1u);
         }},
        {"music, sounds, scene and save keys",
         "Sui_B",
         "Sui/B",
         {{"Bgm", "~ExHome"},
          {"EnvSound", "Magma"},
          {"SceneFixSeason", "Winter"},
          {"SceneFixWeather", "Hail"},
          {"SceneFixTime", "Dusk"},
          {"SaveBg", ""},
          {"SaveLocator", "Gate"},
          {"LoadSound", "A,B"},
          {"mSunAngle", "0x10"},
          {"Region", "Umi"},
          {"SeasonTagType", "Home"}},
         [](const DB& db) {
             // Special names starting with '~' have their own negative numbers: -3 here and -2 for
             // ~Stop, while -1 is left when there is no Bgm key.
             EXPECT_EQ(db.mBgm, -3);
             EXPECT_EQ(db.mEnvSound, 3);
             EXPECT_EQ(db.mSceneFixSeason, 3);
             EXPECT_EQ(db.mSceneFixWeather, DB::kNone);
             EXPECT_EQ(db.mSceneFixTime, 6);
             EXPECT_EQ(db.mSaveLocatorHash, 0u) << "read only with a SaveBg";
             EXPECT_EQ(db.mLoadSounds, (std::vector<uint32_t>{Vx::hashString("A"), Vx::hashString("B")}));
             EXPECT_EQ(db.mSunAngle, 16);
             EXPECT_EQ(db.mRegionHash, Vx::hashString("Umi"));
             EXPECT_EQ(db.mSeasonTagType, 1);
             EXPECT_EQ(db.mAttribute, 5u);
         }},
        {"music stops",
         "Do_C",
         "Do",
         {{"Bgm", "~Stop"}, {"Character", "Oni/1/2,Kappa"}},
         [](const DB& db) {
             EXPECT_EQ(db.mBgm, -2);
             ASSERT_EQ(db.mCharacters.size(), 2u);
             // A comma separates characters and a '/' adds a colour to the one before it, so Oni
             // has colours 1 and 2 and Kappa is the second entry.
             EXPECT_EQ(db.mCharacters[0].mColors, (std::vector<uint8_t>{1, 2}));
             EXPECT_EQ(db.mAttribute, 3u);
         }},
        {"wrong shapes keep their defaults",
         "Kin_D",
         "Kin/D",
         {{"mCameraNear", "12"}},
         [](const DB& db) {
             // A number given as text is still read. An array, an object or a plain value where
             // another shape belongs is skipped without stopping the rest of the block.
             EXPECT_EQ(db.mCameraNear, 12.0f);
             EXPECT_EQ(db.mCameraFar, 100000.0f);
             EXPECT_EQ(db.mTaskClass, DB::TASK_DUNGEON);
             EXPECT_EQ(db.mAttribute, 4u);
         }},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        tools::StageDefineDesc desc;
        desc.mMain = c.mMain;
        // This case is found by its label, so the text here and in the table must stay the same.
        if (std::string(c.mLabel) == "wrong shapes keep their defaults") {
            // Written by hand: the writer only writes texts.
            writeData(
                std::string("Param/Bg/") + c.mFolder + "/Define.json",
                R"({"-":[{"mCameraNear":"12","mCameraFar":[1],"TaskClass":{},"Locator":"x",)"
                R"("CameraData":7,"StageFlag":3}],"Resource":{"a":1},"ExResource":[5],"DropItem":"x"})");
        } else {
            writeDefine(c.mFolder, desc);
        }
        // Restarted for each case, so after the loop the log holds only what the last case wrote.
        // The check on the Kin/D path below therefore needs that case to stay last.
        restartLogger();
        const DB db(c.mName, c.mFolder);
        c.mCheck(db);
    }
    EXPECT_TRUE(contains(log(), "(Param/Bg/Kin/D/Define.json)"));

    // A file without its main block, and no file at all, build the stage with defaults.
    writeData("Param/Bg/Omake/E/Define.json", R"({"Resource":["x/Bg_EnvCube.zktex"]})");
    const DB noMain("Omake_E", "Omake/E");
    EXPECT_EQ(noMain.mAttribute, 3u);
    EXPECT_EQ(noMain.mPlaceName, "Omake_E");
    EXPECT_EQ(noMain.mResourceIndex[0], 0);
    const DB missing("Gone", "Gone");
    EXPECT_EQ(missing.mTaskClass, DB::TASK_DUNGEON);
}

// Locators, camera data blocks (defaults, radians, empty entries), resource indices and the
// items the stage gives.
TEST_F(cBgDatabaseTest, ListsOfTheDefinition) {
    writeData("Param/Bg/Mura/GetItem.json",
              tools::writeStageGetItem(
                  {{{"Item", "Wood,Stone"}, {"Weapon", "Blade"}, {"Pebble", "X"}}, {{"Food", "Rice"}}}));
    ASSERT_GE(mFile->read(Vx::cPath("Param/Bg/Mura/GetItem.json"), sync()), 0);
    tools::StageDefineDesc desc;
    desc.mLocators = {{{"Name", "-Entry"}},
                      {{"Name", "Gate"},
                       {"Flag", "Goal,Start"},
                       {"mPlayerPosition", "1,2,3"},
                       {"PlayerFloor", "Adjust"},
                       {"mPlayerRotate", "90"}},
                      {{"Name", "Back"}, {"PlayerFloor", "Middle"}}};
    // The Name picks the data class of each block. Orbit matches none of them, and its place in
    // the list is kept empty so that the later blocks keep their index.
    desc.mCameraData = {{{"Name", "Side"}, {"mStandard_VelocityAngle", "30"}, {"mDown_OffsetAngleY", "90"}},
                        {{"Name", "Orbit"}},
                        {{"Name", "Fix"}, {"mFov", "20"}},
                        {{"Name", "Behind"}},
                        {{"Name", "WorldMap"}, {"mLookAngle", "10,20"}},
                        {{"Name", "Hanasaka"}, {"mLookat", "1,2,3,4,5,6"}}};
    desc.mResources = {"Tex/Bg_EnvCube.zktex", "Tex/ColorGradientLUT_Summer.zktex",
                       "Tex/ColorGradientLUT.zktex", "ColorGradientLUT.zktex"};
    desc.mDropItems = {tools::stageDropItem({{"Name", "Boar"}},
                                            {{{"Category", "Item"}, {"Name", "Wood"}, {"mPermill", "10"}},
                                             {{"Category", "Food"}, {"Name", "Meat"}}}),
                       tools::stageDropItem({{"Name", "Crow"}}, {{{"Category", "Food"}, {"Name", "Meat"}}})};
    writeDefine("Mura", desc);
    const DB db("Mura", "Mura");

    const DB::LOCATOR_T& entry = db.findLocatorByName("-Entry");
    // The leading '-' alone marks a start locator; this one has no Flag key.
    EXPECT_EQ(entry.mFlags, DB::LOCATOR_T::FLAG_START);
    const DB::LOCATOR_T& gate = db.findLocatorByName("Gate");
    EXPECT_EQ(gate.mFlags, 3u);
    EXPECT_EQ(gate.mPosition.z, 3.0f);
    // Adjust is floor mode 2, while the unknown word Middle on Back leaves 255.
    EXPECT_EQ(gate.mFloor, 2);
    EXPECT_EQ(gate.mRotation, 90.0f);
    EXPECT_EQ(db.findLocatorByName("Back").mFloor, 255);
    EXPECT_EQ(db.findLocatorByName("Nowhere").mName, "-");

    ASSERT_EQ(db.mCameraData.size(), 6u);
    const auto* side = dynamic_cast<const cCameraComponentSideData*>(db.getCameraData(0));
    ASSERT_NE(side, nullptr);
    // The text is in degrees and is stored in radians: 30 becomes about 0.5236. One number fills
    // only x, so y keeps its default of 0.0349, which is 2 degrees.
    EXPECT_NEAR(side->mStandard_VelocityAngle.x, 30.0f * std::numbers::pi_v<float> / 180.0f, 1e-6f);
    EXPECT_NEAR(side->mStandard_VelocityAngle.y, 0.034906585f, 1e-6f)
        << "an absent element keeps its default";
    EXPECT_NEAR(side->mDown_OffsetAngleY, std::numbers::pi_v<float> / 2.0f, 1e-6f);
    EXPECT_NEAR(side->mEnemy_OffsetAngle.y, -0.04363323f, 1e-7f);
    EXPECT_EQ(side->mStandard_OffsetDepth, -1200.0f);
    EXPECT_EQ(db.getCameraData(1), nullptr) << "an unknown name leaves its place empty";
    const auto* fix = dynamic_cast<const cCameraComponentFixData*>(db.getCameraData(2));
    ASSERT_NE(fix, nullptr);
    EXPECT_EQ(fix->mFov, 20.0f);
    EXPECT_EQ(fix->mPosition.z, -1000.0f);
    EXPECT_EQ(fix->mPanRate, 0.1f);
    const auto* behind = dynamic_cast<const cCameraComponentBehindData*>(db.getCameraData(3));
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(behind->mDefaultAngleV, -4.0f) << "kept in degrees";
    EXPECT_EQ(behind->mLookatOffset.y, 135.0f);
    const auto* map = dynamic_cast<const cCameraComponentWorldMapData*>(db.getCameraData(4));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mLookAngle.mMin, 10.0f);
    EXPECT_EQ(map->mZoomLength, 400.0f);
    const auto* flowers = dynamic_cast<const cCameraComponentHanasakaData*>(db.getCameraData(5));
    ASSERT_NE(flowers, nullptr);
    // Six numbers fill a range of two vectors: 1, 2, 3 is the minimum and 4, 5, 6 the maximum, so
    // the maximum's x is 4.
    EXPECT_EQ(flowers->mLookat.mMax.x, 4.0f);
    EXPECT_EQ(flowers->mZoomRange.mMax, 1000.0f);
    EXPECT_EQ(db.getCameraData(6), nullptr);

    EXPECT_EQ(db.mResources.size(), 4u);
    // Each slot holds the position in mResources of the path that matched it. The Summer table at
    // position 1 fills slot 3 and the plain one at position 2 fills slot 1, so the plain one,
    // matched later, sets the mode.
    EXPECT_EQ(db.mResourceIndex[0], 0);
    EXPECT_EQ(db.mResourceIndex[3], 1);
    EXPECT_EQ(db.mResourceIndex[1], 2) << "a path without a folder matches nothing";
    EXPECT_EQ(db.mLutMode, 1) << "the last match decides";

    ASSERT_EQ(db.mDropItems.size(), 2u);
    using ITEM = DB::OBTAINABLE_ITEM_T;
    // The first number is the category: 0 for Item, 1 for Food, 3 for Weapon. Pebble is no
    // category and its X is dropped. From the drop lists Wood is already present, and Meat, named
    // by both Boar and Crow, is added once.
    EXPECT_EQ(db.mObtainableItems, (std::vector<ITEM>{{0, Vx::hashString("Wood")},
                                                      {0, Vx::hashString("Stone")},
                                                      {3, Vx::hashString("Blade")},
                                                      {1, Vx::hashString("Rice")},
                                                      {1, Vx::hashString("Meat")}}))
        << "GetItem.json first, then each drop item once";
}

// The ornament archives a stage's model list names join its archives once, after its own.
TEST_F(cBgDatabaseTest, ResourceListNamesOrnamentArchives) {
    tools::StageDatabaseDesc database;
    database.mOrnamentArchives = {"Bg/Ornament_Tree.arc", "Bg/Ornament_Rock.arc"};
    writeDatabase(database);
    // setup runs after the database file is written so that the ornament archive names are known
    // when the stage is built.
    mBg->setup();
    writeData("Param/Bg/Field/ResourceList.json",
              tools::writeStageResourceList({"Model/Ornament/Tree/A.zkmdl", "Model/Ornament/Tree/B.zkmdl",
                                             "Model/Ornament/Bush/C.zkmdl", "Model/Ornament/Rock",
                                             "Model/D.zkmdl"}));
    tools::StageDefineDesc desc;
    desc.mMain = {{"ArchivePath", "Bg_Field.arc"}};
    writeDefine("Field", desc);
    const DB db("Field", "Field");
    // Tree is named by two models but added once. Bush has no archive of that name, Ornament/Rock
    // names no file inside a folder, and D.zkmdl is not under Ornament, so none of them adds
    // anything.
    EXPECT_EQ(db.mArchivePaths, (std::vector<std::string>{"Bg_Field.arc", "Bg/Ornament_Tree.arc"}));
}

// What readResource requests, in order, and how the count keeps reads and releases balanced.
TEST_F(cBgDatabaseTest, RequestsAndReleases) {
    for (const char* path : {"Bg_Common.arc", "Bg_Village.arc", "Bg_Mura_Soto.arc", "BgEx_Village.arc",
                             "Bg_Village#1-Spring.arc", "Bg_Village#Summer.arc", "BgEx_Village#Summer.arc",
                             "BgEx_Village_En.arc"})
        writeArchive(path);
    // Home level 0 and summer select the plain #Summer variants; #1-Spring belongs to level 1.
    setFlags({"Home_Level,s32,0,1,-"});
    mSpec->getDate()->mDate.mMonth = cBgDatabase::SEASON_SUMMER;
    tools::StageDefineDesc desc;
    desc.mMain = {{"ArchivePath", "Bg_Village.arc,Bg_Mura_Soto.arc"},
                  {"SeasonTagType", "Home"},
                  {"Character", "Nobody"}};
    cBgDatabase& db = addStage("Village", "Mura/Village", desc);

    restartLogger();
    db.readResource();
    db.readResource();
    EXPECT_EQ(db.getReferenceCount(), 2);
    const char* const order[] = {"Bg_Common.arc",      "Bg_Village.arc",        "Bg_Mura_Soto.arc",
                                 "BgEx_Village.arc",   "Bg_Village#Summer.arc", "BgEx_Village#Summer.arc",
                                 "BgEx_Village_En.arc"};
    // Handles rise in the order of the requests, so growing handles prove the order. Starting from
    // -1, the value for a path that was not requested, makes the first path count as a check too.
    int32_t previous = -1;
    for (const char* path : order) {
        const int32_t handle = mFile->getHandle(Vx::cPath(path));
        EXPECT_GT(handle, previous) << path;
        previous = handle;
    }
    EXPECT_EQ(mFile->getHandle(Vx::cPath("Bg_Village#1-Spring.arc")), -1);
    ASSERT_EQ(db.mSeasonArchives.size(), 1u);
    EXPECT_EQ(db.mSeasonArchives[0].mLevel, 0);
    EXPECT_TRUE(contains(log(), "cBgDatabase::readResource: Character read failed (Nobody)"));
    db.readSeasonArchives(cBgDatabase::SEASON_SUMMER, 1);
    EXPECT_EQ(db.mSeasonArchives.size(), 1u) << "the season is there at another level";
    mFile->waitIdle();

    db.freeResource();
    EXPECT_EQ(db.getReferenceCount(), 1);
    EXPECT_NE(mFile->getHandle(Vx::cPath("Bg_Common.arc")), -1) << "nothing released while a read is counted";
    db.freeResource();
    EXPECT_EQ(db.getReferenceCount(), 0);
    for (const char* path : order) {
        if (std::string(path) != "Bg_Mura_Soto.arc") {
            EXPECT_EQ(mFile->getHandle(Vx::cPath(path)), -1) << path;
        }
    }
    EXPECT_NE(mFile->getHandle(Vx::cPath("Bg_Mura_Soto.arc")), -1) << "stays resident once read";
    EXPECT_TRUE(db.mSeasonArchives.empty());
    // One release too many: the count stays at 0 instead of going negative, which would upset the
    // next read.
    db.freeResource();
    EXPECT_EQ(db.getReferenceCount(), 0);

    // At home level 1 every season but Winter reads the Spring variants; with the title's
    // switch the characters stay out.
    mSpec->getEvent()->setIntByName("Home_Level", 1);
    // At level 1 the season is mapped first, so the summer date set above asks for #1-Spring in
    // the read below.
    EXPECT_EQ(db.getSeason(cBgDatabase::SEASON_AUTUMN), cBgDatabase::SEASON_SPRING);
    EXPECT_EQ(db.getSeason(cBgDatabase::SEASON_WINTER), cBgDatabase::SEASON_WINTER);
    mBg->mbNoCharacterLoad = 1;
    // Clears the failed character read logged earlier, which would otherwise make the check below
    // fail.
    restartLogger();
    db.readResource();
    EXPECT_NE(mFile->getHandle(Vx::cPath("Bg_Village#1-Spring.arc")), -1);
    EXPECT_FALSE(contains(log(), "Character read failed"));
    mFile->waitIdle();
    // Releasing through the manager must drop the count still held from the read above, without a
    // freeResource call.
    mBg->releaseDatabases();
    EXPECT_EQ(db.getReferenceCount(), 0);
    EXPECT_EQ(mFile->getHandle(Vx::cPath("Bg_Village#1-Spring.arc")), -1);
}

// The stage's enemy level and place name.
TEST_F(cBgDatabaseTest, EnemyLevelAndPlaceName) {
    tools::StageDefineDesc tower;
    tower.mMain = {{"Stage", "Omake_Amagaeshi"}, {"mPlaceName", "P_Tower"}};
    cBgDatabase& db = addStage("Amagaeshi_Floor", "Omake/Tower", tower);
    EXPECT_EQ(db.getEnemyLevel(), 0) << "no entry";
    mBg->setEnemyLevel(db.mNameHash, cBgEnemyLevel(-5, 3, 0));
    EXPECT_EQ(db.getEnemyLevel(), 0) << "never below 0";
    // With the relative flag the level is added to one taken from calcIneLevel: a value of 1.5
    // gives (1.5 + 1) * 10 = 25, so 4 + 25 = 29. The cast cuts off any fraction.
    mBg->setEnemyLevel(db.mNameHash, cBgEnemyLevel(4, 3, cBgEnemyLevel::FLAG_RELATIVE));
    const float rice = mSpec->getTanbo()->calcIneLevel();
    EXPECT_EQ(db.getEnemyLevel(), 4 + static_cast<int32_t>((rice + 1.0f) * 10.0f));

    registerGameReadCallbacks(*mFile);
    resident("Text/Event/Place.csvtxt",
             "Name,Japanese,English,French,German,Chinese,Korean\rP_Tower,T~Floor~,Floor ~Floor~ of "
             "~Floor~,F,F,F,F\r");
    mSpec->getPlayData()->mAmagaeshi.mAmagaeshi_Round = 1;
    mSpec->getPlayData()->mAmagaeshi.mAmagaeshi_Floor = 4;
    // -1 asks for the floor in the play data: round 1 and floor 4, counted from 0, give 1 * 100 +
    // 4 + 1 = 105. Only the first ~Floor~ is replaced, and the Japanese or the English text is
    // accepted.
    const std::string current = db.getPlaceName(-1);
    EXPECT_TRUE(current == "T105" || current == "Floor 105 of ~Floor~") << current;
    const std::string given = db.getPlaceName(9);
    EXPECT_TRUE(given == "T10" || given == "Floor 10 of ~Floor~") << given;
}

// Extra resources: conditions, kinds, and loading each once while it is loaded.
TEST_F(cBgDatabaseTest, ExtraResources) {
    setFlags({"Open,bool,1,1,-", "Shut,bool,0,1,-", "HomeImaOnly_Mode,s32,0,2,-"});
    writeArchive("Ex/A.arc");
    tools::StageDefineDesc desc;
    desc.mExResources = {
        tools::stageExResource({{"Type", "Archive"}, {"Path", "Ex/A.arc"}, {"FlagOnAll", "Open"}}),
        tools::stageExResource({{"Type", "Archive"}, {"Path", "Ex/B.arc"}, {"FlagOnAll", "Open,Missing"}}),
        tools::stageExResource(
            {{"Type", "Cinema"}, {"Name", "Dinner"}, {"mBeginCut", "3"}, {"FlagOffAny", "Shut"}},
            {{"mCode", "HomeImaOnly"}, {"mParameter", "Dinner"}}),
        tools::stageExResource({{"Type", "Event"}, {"Event", "Ev_A,Ev_B"}}, {{"mCode", "Other"}}),
        tools::stageExResource({{"Type", "Sound"}}),
        tools::stageExResource({{"Type", "Character"}, {"Character", "Nobody/2"}, {"FlagOffAny", "Open"}})};
    cBgDatabase& db = addStage("HomeIma", "Home/Ima", desc);
    // The Sound entry is gone, so the later one moves up: 0 and 1 are the archives, 2 the cinema,
    // 3 the event and 4 the character.
    ASSERT_EQ(db.mExResources.size(), 5u) << "an unknown type is dropped";
    EXPECT_TRUE(db.mExResources[0]->isAvailable());
    EXPECT_FALSE(db.mExResources[1]->isAvailable()) << "a flag the game state lacks";
    EXPECT_FALSE(db.mExResources[3]->isAvailable()) << "an extra code other than HomeImaOnly";
    EXPECT_FALSE(db.mExResources[4]->isAvailable()) << "a set FlagOffAny flag";
    struct MODE_T {
        int32_t mMode;
        bool mbDinner;
    };
    // The condition compares the mode's number with the name in mParameter: only mode 1 lets
    // Dinner through. The loop ends on 3, which keeps the cinema out of the read further down.
    for (const MODE_T m : {MODE_T{0, false}, MODE_T{1, true}, MODE_T{2, false}, MODE_T{3, false}}) {
        mSpec->getEvent()->setIntByName("HomeImaOnly_Mode", m.mMode);
        EXPECT_EQ(db.mExResources[2]->isAvailable(), m.mbDinner) << m.mMode;
    }

    sCinema cinema;
    CinemaStandIn& dinner = addCinemaStandIn(cinema, "Dinner");
    db.readResource();
    ASSERT_EQ(db.mLoadedExResources.size(), 1u);
    EXPECT_NE(mFile->getHandle(Vx::cPath("Ex/A.arc")), -1);
    EXPECT_EQ(cinema.getCurrent(), nullptr);
    // Once the flag allows it, the cinema is picked up by a later call while the stage stays
    // loaded, and true reports that something new was loaded.
    mSpec->getEvent()->setIntByName("HomeImaOnly_Mode", 1);
    EXPECT_TRUE(db.loadExResources());
    EXPECT_FALSE(db.loadExResources()) << "each is loaded once while loaded";
    EXPECT_EQ(cinema.getCurrent(), &dinner);
    EXPECT_EQ(cinema.getRequest().mNameHash, Vx::hashString("Dinner"));
    EXPECT_EQ(cinema.getRequest().mBeginCut, 3);
    EXPECT_EQ(dinner.mLoads, 1);
    mFile->waitIdle();
    cinema.play();
    ASSERT_TRUE(cinema.isPlaying());
    // The count was 1, so this call drops it to 0 and unloads the extra resources, including the
    // one added after the read.
    db.freeResource();
    EXPECT_TRUE(db.mLoadedExResources.empty());
    EXPECT_EQ(mFile->getHandle(Vx::cPath("Ex/A.arc")), -1);
    EXPECT_FALSE(cinema.isPlaying()) << "an unloaded stage ends its cut-scene";
    EXPECT_EQ(dinner.mRefCount, 0u);
}

}  // namespace
}  // namespace yoha::test
