/*
 * Writes small tables and JSON files, runs the stage manager's set-up on them and checks what its
 * lookups return and what it logs. The files have to be in place before the set-up, since it reads
 * them once and later questions are answered from memory by name or path hash. Most tests check
 * the log as well, because bad input is reported there and skipped instead of stopping the set-up.
 * The last test goes on to the tasks: a stage's resources are read, a task is made from its
 * database and added, and the first live task then answers for the current stage.
 */
#include "stage/sBg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/stage/BgDatabaseFixture.h"
#include "game/stage/StageTestSupport.h"
#include "graphics/sTexture.h"
#include "stage/tBg.h"
#include "state/cSpecPlayData.h"
#include "system/Hash.h"
#include "table/cCsvTableWriter.h"

namespace yoha::test {
namespace {

using tools::StageJson;

class sBgTest : public BgDatabaseFixture {
protected:
    // Writes the whole enemy level table, so a second call replaces the first. A row needs its
    // four cells in the order of the header, and "-" stands for an empty flag cell.
    void writeEnemyLevels(const std::vector<std::vector<std::string>>& rows) {
        tools::cCsvTableWriter table({"Name", "Day", "Night", "Flag"});
        for (const auto& row : rows) table.addCells(row);
        resident(sBg::kEnemyLevelPath, table.write());
    }
    // The mark is set just before the set-up, so logSinceMark returns only what the set-up itself
    // wrote.
    void setup() {
        mark();
        mBg->setup();
    }
};

// Enemy levels, ornament keys, repeated stages, the model tables and tagged textures, as the
// set-up reads them from one Database.json, and the order of its steps.
TEST_F(sBgTest, SetupReadsTheSharedTablesInOrder) {
    // Each row tries one parsing rule: a repeated name, a negative and a hexadecimal number
    // ("0x10" is 16), and an octal one ("010" is 8). In the last row the unknown flag "Fast" is
    // logged, while "Relative" from the same cell still counts.
    writeEnemyLevels({{"Field", "3", "5", "-"},
                      {"Field", "9", "9", "-"},
                      {"Cave", "-5", "0x10", "Relative"},
                      {"Odd", "010", "1", tools::cCsvTableWriter::list({"Relative", "Fast"})}});
    tools::StageDatabaseDesc desc;
    // The key drops the folder and the extension and turns the underscore into a slash, so
    // "Bg/Ornament_Tree.arc" is found as "Ornament/Tree". "Bg/Orn.arc" is too short to hold that
    // prefix.
    desc.mOrnamentArchives = {"Bg/Ornament_Tree.arc", "Bg/Orn.arc", "Bg/Ornament_Tree2.arc"};
    // "Field" appears in both groups with different folders. The later one wins and the count
    // stays at two stages, the opposite of the enemy levels, where the first row is kept.
    desc.mBg = {{{"Field", "Mura/Field"}, {"Cave", "Cave"}}, {{"Field", "Mura/Field2"}}};
    // List 0 is read back below as the instancing list and list 3 as the low shadow priority list.
    // The lists not filled here must come out empty.
    desc.mModelLists[0] = {"Model/Bg/../A.zkmdl"};
    desc.mModelLists[3] = {"Model/B.zkmdl", "Model/C.zkmdl"};
    // The B model is mapped to Stone and then to Wood, so only the second mapping remains. "Lava"
    // is no known material, and the C model stays without an entry.
    desc.mBgMat = {{"Stone", {"Model/B.zkmdl"}}, {"Lava", {"Model/C.zkmdl"}}, {"Wood", {"Model/B.zkmdl"}}};
    desc.mRelativeResources = {{"Model/B.zkmdl", {"Anim/B_Idle.zkanm", "Anim/B_Walk.zkanm"}}};
    // The tag stands between '#' and the next underscore, and both are cut from the name with it:
    // "a/B_#Summer_C.zktex" is filed under "a/B_C.zktex" with the tag "Summer". The last two names
    // are refused, one without a '#' and one that begins with it.
    desc.mTagTextures = {"a/B_#Summer_C.zktex", "a/B_#Winter_C.zktex", "a/B.zktex", "#x_y"};
    writeDatabase(desc);
    for (const char* folder : {"Mura/Field", "Mura/Field2", "Cave"}) writeDefine(folder, {});
    std::vector<std::string> steps;
    // The hook is set before the set-up because it is called while the steps run; it stores their
    // names in the local list.
    sBg::setStepHook([&steps](const char* name) { steps.push_back(name); });

    setup();
    EXPECT_TRUE(mBg->isSetUpDone());
    // The whole list is compared, so a missing, added or moved step fails. The enemy levels and
    // the database are read before everything else, and the extra resources come last.
    EXPECT_EQ(steps,
              (std::vector<std::string>{
                  "sBg::readEnemyLevels", "sBg::readDatabase", "sBg::setupWorldmapLandmarks", "sBg::setupCollectPlaces",
                  "sBg::setupStageAttack", "sBg::setupGrassShaders", "tWRSnow::setupShared",
                  "cBoMaterialConstant::setupShared", "iBoMaterialRiver::setupShared",
                  "cBoMaterialWaterfall::setupShared", "tTanbo::setupSharedResources",
                  "tSoil::setupSharedResources", "cEvComMaterialSource::loadDatabase",
                  "iCrashObject::loadDatabase", "cEvComSG_Polygon::setupDrawData", "sBg::readResourceEx"}));

    const cBgEnemyLevel* field = mBg->getEnemyLevelEntry(Vx::hashString("Field"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->mDayLevel, 3) << "the first row of a name wins";
    EXPECT_EQ(field->mNightLevel, 5);
    EXPECT_FALSE(field->isRelative());
    const cBgEnemyLevel* cave = mBg->getEnemyLevelEntry(Vx::hashString("Cave"));
    ASSERT_NE(cave, nullptr);
    EXPECT_EQ(cave->mDayLevel, -5);
    EXPECT_EQ(cave->mNightLevel, 16);
    EXPECT_TRUE(cave->isRelative());
    const cBgEnemyLevel* odd = mBg->getEnemyLevelEntry(Vx::hashString("Odd"));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->mDayLevel, 8) << "a leading 0 is octal";
    EXPECT_TRUE(odd->isRelative());
    EXPECT_TRUE(contains(logSinceMark(), "cBgEnemyLevel: Unknown Flag (Odd:Fast)"));

    ASSERT_NE(mBg->findOrnamentArchive("Ornament/Tree"), nullptr);
    EXPECT_EQ(*mBg->findOrnamentArchive("Ornament/Tree"), "Bg/Ornament_Tree.arc");
    ASSERT_NE(mBg->findOrnamentArchive("Ornament/Tree2"), nullptr);
    EXPECT_TRUE(contains(logSinceMark(), "Bg/Orn.arc")) << "a name too short for its key is skipped";

    EXPECT_EQ(mBg->getDatabaseHashes().size(), 2u);
    ASSERT_NE(mBg->getDatabaseByName("Field"), nullptr);
    EXPECT_EQ(mBg->getDatabaseByName("Field")->mFolder, "Param/Bg/Mura/Field2")
        << "a repeated stage keeps the second";

    EXPECT_TRUE(mBg->isModelInList(sBg::MODEL_INSTANCING_DISABLE, Vx::hashPath("Model/Bg/../A.zkmdl")))
        << "paths are hashed as written";
    EXPECT_FALSE(mBg->isModelInList(sBg::MODEL_INSTANCING_DISABLE, Vx::hashPath("Model/A.zkmdl")));
    EXPECT_EQ(mBg->getModelList(sBg::MODEL_SHADOW_CAST_PRIORITY_LOW).size(), 2u);
    EXPECT_TRUE(mBg->getModelList(sBg::MODEL_ILLUMINATE).empty());
    EXPECT_EQ(mBg->findBgMaterial(Vx::hashPath("Model/B.zkmdl")), 5) << "a later mapping overwrites";
    EXPECT_EQ(mBg->findBgMaterial(Vx::hashPath("Model/C.zkmdl")), -1);
    EXPECT_TRUE(contains(logSinceMark(), "sBg::setup: BgMat Unknown (Lava)"));
    // These entries are looked up by hashString of the written name, while the material and model
    // lists take hashPath. The wrong hash would simply find nothing.
    const std::vector<std::string>* related = mBg->findRelativeResources(Vx::hashString("Model/B.zkmdl"));
    ASSERT_NE(related, nullptr);
    EXPECT_EQ(related->size(), 2u);

    const uint32_t texture = Vx::sTexture::nameToId("a/B_C.zktex");
    const sBg::TAG_TEXTURE_T* summer = mBg->findTagTexture(texture, "Summer");
    ASSERT_NE(summer, nullptr);
    EXPECT_EQ(summer->first, "a/B_#Summer_C.zktex");
    ASSERT_NE(mBg->findTagTexture(texture, "Winter"), nullptr);
    // A tag has to match in full; the first letters of an existing one are not enough.
    EXPECT_EQ(mBg->findTagTexture(texture, "Summe"), nullptr);
    EXPECT_TRUE(contains(logSinceMark(), "sBg::setup: TagTexture: Tag not found (a/B.zktex)"));
    EXPECT_TRUE(contains(logSinceMark(), "sBg::setup: TagTexture: Tag not found (#x_y)"));

    // None of these optional files was written. The pointers stay null, the thinning stays at 1,
    // and the set-up still ran to its end.
    EXPECT_EQ(mBg->getWorldmapLandmarks(), nullptr);
    EXPECT_TRUE(contains(logSinceMark(), "Param/Game/WorldmapLandmark.csvwl not found"));
    EXPECT_EQ(mBg->getStageAttack(), nullptr);
    EXPECT_EQ(mBg->getStageShot(), nullptr);
    EXPECT_EQ(mBg->getGrassThinning(), 1);
    EXPECT_EQ(mBg->findCollectPlace(1), nullptr);
}

// Bad data never ends the set-up: members and elements of the wrong shape are logged with
// the file's name and skipped, missing files leave empty tables, and setUpDone is reached.
TEST_F(sBgTest, BadDatabasesAreSkippedAndTheSetupCompletes) {
    struct CASE_T {
        const char* mLabel;
        const char* mJson;  // null: no file
        size_t mStages;
        bool mbTagged;
        bool mbShapeLogged;
    };
    // Good elements survive next to bad ones. In the fourth case "A" is kept although its
    // neighbour "B" and the number 3 are not names of folders, which leaves one stage, and the
    // texture after the 7 is still tagged. An empty "Model" object is valid, so the last case logs
    // no shape error.
    const CASE_T cases[] = {
        {"no files", nullptr, 0, false, false},
        {"a root that is a list", "[1,2]", 0, false, true},
        {"members of the wrong shape",
         R"({"OrnamentArchive":"Ornament_A.arc","Bg":{"A":"A"},"Model":[1],"TagTexture":"a/B_#T_C.zktex"})",
         0, false, true},
        {"elements of the wrong shape",
         R"({"OrnamentArchive":[3,"Ornament_A.arc"],"Bg":[3,{"A":"A","B":[1]}],)"
         R"("Model":{"InstancingDisable":"x","Illuminate":[2,"m.zkmdl"],"BgMat":[{"Stone":"y"},4],)"
         R"("RelativeResource":[{"m":[5]}]},"TagTexture":[7,"a/B_#T_C.zktex"]})",
         1, true, true},
        {"no model lists", R"({"Bg":[{"A":"A"}],"Model":{},"TagTexture":["a/B_#T_C.zktex"]})", 1, true,
         false},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // A new manager for each case, so no table left from the case before can make the counts
        // right.
        mBg = std::make_unique<sBg>();
        if (c.mJson) {
            writeData(sBg::kDatabasePath, c.mJson);
        } else {
            // Removing a file that isn't there is no error, so this also works in the first case,
            // before any database was written.
            std::filesystem::remove(mDir / "dataWin" / sBg::kDatabasePath);
        }
        restartLogger();
        mBg->setup();
        EXPECT_TRUE(mBg->isSetUpDone());
        EXPECT_EQ(mBg->getDatabaseHashes().size(), c.mStages);
        EXPECT_EQ(mBg->findTagTexture(Vx::sTexture::nameToId("a/B_C.zktex"), "T") != nullptr, c.mbTagged);
        // No case writes enemy levels, so this message is expected each time and shows that the
        // set-up began normally.
        EXPECT_TRUE(contains(log(), "sBg::setup: Enemy Level file not found"));
        EXPECT_EQ(contains(log(), "(Param/Bg/Database.json)"), c.mbShapeLogged);
    }
}

// The barn's works come from the "ResourceEx" of HomeNaya's definition only: a later element
// of a name overwrites its archive and adds its resources, an element without a name is
// skipped.
TEST_F(sBgTest, BarnWorksComeOnlyFromHomeNaya) {
    tools::StageDefineDesc barn;
    // "Thresh" comes twice: the second element replaces the archive A by B but only appends to the
    // resources, which gives a, b and c. The unnamed third element leaves no trace.
    barn.mResourceEx = {tools::stageResourceEx("Thresh", "Naya/A.arc", {"a.zkmdl", "b.zkmdl"}),
                        tools::stageResourceEx("Thresh", "Naya/B.arc", {"c.zkmdl"}),
                        tools::stageResourceEx("", "Naya/C.arc", {"d.zkmdl"})};
    writeDefine("Home/Naya", barn);
    tools::StageDefineDesc other;
    other.mResourceEx = {tools::stageResourceEx("Mill", "Mill.arc", {})};
    writeDefine("Home/Ima", other);
    tools::StageDatabaseDesc desc;
    desc.mBg = {{{"HomeNaya", "Home/Naya"}, {"HomeIma", "Home/Ima"}}};
    writeDatabase(desc);
    // The table is static and outlives a manager. The stale entry shows that the set-up empties it
    // first, since exactly one entry is expected afterwards.
    sBg::getResourceExTable()["Stale"] = {};

    mBg->setup();
    const auto& table = sBg::getResourceExTable();
    ASSERT_EQ(table.size(), 1u);
    const sBg::RESOURCE_EX_T& thresh = table.at("Thresh");
    EXPECT_EQ(thresh.mArchivePath, "Naya/B.arc");
    EXPECT_EQ(thresh.mResources, (std::vector<std::string>{"a.zkmdl", "b.zkmdl", "c.zkmdl"}));
    EXPECT_EQ(thresh.mbLoaded, 0);
    // Emptied by hand, as the static table would otherwise carry the barn's entry into later
    // tests.
    sBg::getResourceExTable().clear();
}

// The tower's battle stages read the entry of the current floor's name ("Amagaeshi_%03d" of
// the floor rounded down to a multiple of 5); other stages their own.
TEST_F(sBgTest, TowerBattlesReadTheCurrentFloorsEnemyLevel) {
    // Floor 23 is rounded down to 20, which gives "Amagaeshi_020" and level 20, although the
    // battle stage has a row of its own with 41. "Amagaeshi_Other" only shares the start of the
    // name and keeps its 7.
    writeEnemyLevels({{"Amagaeshi_020", "20", "21", "-"},
                      {"Amagaeshi_41_Battle", "41", "41", "-"},
                      {"Amagaeshi_Other", "7", "7", "-"}});
    mBg->setup();
    // The floor is set after the set-up, so the entry has to be chosen at the time of the lookup
    // and not when the table is read.
    mSpec->getPlayData()->mAmagaeshi.mAmagaeshi_Floor = 23;
    const cBgEnemyLevel* entry = mBg->getEnemyLevelEntry(Vx::hashString("Amagaeshi_41_Battle"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mDayLevel, 20);
    ASSERT_NE(mBg->getEnemyLevelEntry(Vx::hashString("Amagaeshi_Other")), nullptr);
    EXPECT_EQ(mBg->getEnemyLevelEntry(Vx::hashString("Amagaeshi_Other"))->mDayLevel, 7);
    EXPECT_EQ(mBg->getEnemyLevelEntry(Vx::hashString("Nowhere")), nullptr);
}

// Tasks are made only of read databases; the current task's database answers the stage
// questions; freeing a stage kills only its own tasks.
TEST_F(sBgTest, TasksComeFromReadDatabasesAndAnswerForTheCurrentStage) {
    tools::StageDefineDesc village;
    village.mMain = {{"Region", "Mura"},         {"SaveBg", "Home"},           {"SaveLocator", "Gate"},
                     {"mStoryVoiceDir", "Vo/V"}, {"StageFlag", "TimeDisable"}, {"mWindRate", "2.5"},
                     {"mWindDirection", "10,20"}};
    cBgDatabase& first = addStage("Village", "Mura/Village", village);
    tools::StageDefineDesc field;
    field.mMain = {{"StageFlag", "AlwaysNight"}};
    cBgDatabase& second = addStage("Field", "Field", field);

    EXPECT_EQ(mBg->getCurrentTask(), nullptr);
    // The qualified call names the base class's version directly and so goes past any override in
    // the world object used for the test. Without a current task the answers are false and null.
    EXPECT_FALSE(mWorld.iSpecWorld::isStageTimeDisabled());
    EXPECT_EQ(mWorld.iSpecWorld::getStageWindDirection(), nullptr);
    mBg->killTasks();  // nothing to kill

    restartLogger();
    EXPECT_EQ(mBg->createTask("Nowhere"), nullptr);
    EXPECT_TRUE(contains(log(), "sBg::createTask: Database None Nowhere"));
    restartLogger();
    // The database is known but its resources were not read, so no task is made. That is a normal
    // state and not logged, unlike an unknown name.
    EXPECT_EQ(mBg->createTask("Village"), nullptr) << "resources never requested";
    EXPECT_FALSE(contains(log(), "sBg::createTask"));

    first.readResource();
    second.readResource();
    tBg* villageTask = mBg->createTask("Village");
    tBg* fieldTask = mBg->createTask("Field");
    ASSERT_NE(villageTask, nullptr);
    ASSERT_NE(fieldTask, nullptr);
    EXPECT_EQ(mBg->getCurrentTask(), nullptr) << "a new task is not live";
    // Creating a task doesn't make it current; adding it does. With both added, the first one
    // answers, so the order of these two lines decides the results below.
    mBg->addTask(villageTask);
    mBg->addTask(fieldTask);
    EXPECT_EQ(mBg->getCurrentTask(), villageTask);
    EXPECT_EQ(villageTask->getName(), "Village");
    EXPECT_EQ(villageTask->getId(), Vx::hashString("Village"));
    EXPECT_EQ(villageTask->getRegionHash(), Vx::hashString("Mura"));
    EXPECT_EQ(villageTask->getSaveBgHash(), Vx::hashString("Home"));
    EXPECT_EQ(villageTask->getSaveLocatorHash(), Vx::hashString("Gate"));
    std::string voice;
    EXPECT_TRUE(mBg->getStoryVoiceDir(voice));
    EXPECT_EQ(voice, "Vo/V");
    EXPECT_TRUE(mWorld.iSpecWorld::isStageTimeDisabled());
    EXPECT_FALSE(mWorld.iSpecWorld::isStageAlwaysNight());
    ASSERT_NE(mWorld.iSpecWorld::getStageWindDirection(), nullptr);
    // The text "10,20" is split into the two ends of a range, and 20 is the upper one.
    EXPECT_EQ(mWorld.iSpecWorld::getStageWindDirection()->mMax, 20.0f);
    EXPECT_EQ(mWorld.iSpecWorld::getStageWindStrength(), 2.5f);
    EXPECT_TRUE(mWorld.iSpecWorld::isKnownStage(Vx::hashString("Field")));
    EXPECT_FALSE(mWorld.iSpecWorld::isKnownStage(Vx::hashString("Nowhere")));

    // Freeing the village marks only its own task as dying. A dying task no longer counts as
    // current, so the field takes over and its night flag begins to answer.
    first.freeResource();
    EXPECT_EQ(villageTask->getState(), Vx::Task::STATE_DYING);
    EXPECT_NE(fieldTask->getState(), Vx::Task::STATE_DYING);
    EXPECT_EQ(mBg->getCurrentTask(), fieldTask);
    EXPECT_TRUE(mWorld.iSpecWorld::isStageAlwaysNight());
    mBg->killTasks();
    EXPECT_EQ(mBg->getCurrentTask(), nullptr);
    EXPECT_FALSE(mBg->getStoryVoiceDir(voice));
    // Killing only marks the tasks, as the state read from the dying village task shows. The
    // objects still exist, and the test deletes them.
    delete villageTask;
    delete fieldTask;

    // An empty database knows every name.
    mBg = std::make_unique<sBg>();
    EXPECT_TRUE(mWorld.iSpecWorld::isKnownStage(Vx::hashString("Nowhere")));
}

}  // namespace
}  // namespace yoha::test
