/*
 * Covers the building and loading of stages: the class chosen for a database, the flags,
 * components, models, grids and objects read from the stage's JSON files, the log lines for
 * malformed input, and a headless run. Most tests write the files first, take a database from
 * makeStage and pass it to loaded(), then inspect the stage. Where log lines matter, mark() or
 * restartLogger() comes just before the load, so that older lines cannot satisfy the check. The
 * last test instead builds the stage on a loader thread and hands it to the task system.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include <thread>
#include "game/stage/StageLoadFixture.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "collision/sPhysics.h"
#include "flow/sAction.h"
#include "graphics/sRenderer.h"
#include "stage/tBgDungeon.h"
#include "stage/tBgHome.h"
#include "stage/tBgHomeIma.h"
#include "stage/tBgHomeNaya.h"
#include "stage/tBgHomeFumoto.h"
#include "stage/tBgHomeOut.h"
#include "stage/tBgHomeOutMatsuri.h"
#include "stage/tBgHomeSuisha.h"
#include "stage/tBgHomeOutRuin.h"
#include "stage/tBgMiyakoHanasaka.h"
#include "stage/tBgMiyakoRoukaA.h"
#include "stage/tBgMokuMainBoss.h"
#include "stage/tBgTest.h"
#include "stage/tBgWorldMap.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

using tools::StageJson;
using tools::toObject;
using Grid = Vx::cResourceCollisionGrid;

class tBgLoadTest : public StageLoadFixture {};

TEST_F(tBgLoadTest, FactoryBuildsTheClassOfTheTaskClass) {
    struct Case {
        uint8_t taskClass;
        const std::type_info& type;
    };
    // 14 and 255 stand for numbers without a class of their own and must give the plain tBg. The
    // comparison is of exact types, so a derived class in its place would fail.
    const Case cases[] = {
        {cBgDatabase::TASK_WORLD_MAP, typeid(tBgWorldMap)},
        {cBgDatabase::TASK_DUNGEON, typeid(tBgDungeon)},
        {cBgDatabase::TASK_HOME, typeid(tBgHome)},
        {cBgDatabase::TASK_HOME_OUT, typeid(tBgHomeOut)},
        {cBgDatabase::TASK_HOME_OUT_MATSURI, typeid(tBgHomeOutMatsuri)},
        {cBgDatabase::TASK_HOME_OUT_RUIN, typeid(tBgHomeOutRuin)},
        {cBgDatabase::TASK_HOME_IMA, typeid(tBgHomeIma)},
        {cBgDatabase::TASK_HOME_NAYA, typeid(tBgHomeNaya)},
        {cBgDatabase::TASK_HOME_SUISHA, typeid(tBgHomeSuisha)},
        {cBgDatabase::TASK_HOME_FUMOTO, typeid(tBgHomeFumoto)},
        {cBgDatabase::TASK_MOKU_MAIN1_BOSS, typeid(tBgMokuMainBoss)},
        {cBgDatabase::TASK_MIYAKO_ROUKA_A, typeid(tBgMiyakoRoukaA)},
        {cBgDatabase::TASK_MIYAKO_HANASAKA, typeid(tBgMiyakoHanasaka)},
        {cBgDatabase::TASK_TEST, typeid(tBgTest)},
        {14, typeid(tBg)},
        {255, typeid(tBg)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.taskClass));
        cBgDatabase database;
        database.mTaskClass = c.taskClass;
        const std::unique_ptr<tBg> stage(tBg::createByClass(database));
        // typeid gives the dynamic type only for an object of a polymorphic class; applied to the
        // pointer it would name the pointer's type and every row would fail.
        const tBg& built = *stage;
        EXPECT_EQ(typeid(built), c.type);
        // The stage refers to the caller's database and holds no copy, so the database must
        // outlive it. Here it does, because it is declared before the stage and so is destroyed
        // after it.
        EXPECT_EQ(&stage->getDatabase(), &database);
    }
    cBgDatabase outdoors;
    outdoors.mTaskClass = cBgDatabase::TASK_HOME_OUT_MATSURI;
    const std::unique_ptr<tBg> festival(tBg::createByClass(outdoors));
    EXPECT_TRUE(festival->isHome());
    EXPECT_NE(tBgHomeOut::asHomeOut(festival.get()), nullptr) << "the festival is the village outdoors";
}

TEST_F(tBgLoadTest, AnUnknownTaskClassNameBuildsADungeonAndInitializeRunsOnce) {
    // A class name that is not known falls back to the dungeon, unlike an unknown class number,
    // which gives the plain tBg in the test above.
    cBgDatabase& database = makeStageOfClass("Castle");
    // The stage comes straight from createTask here and not through loaded(), so the test reads
    // the database's resources itself and frees them at the end.
    database.readResource();
    std::unique_ptr<tBg> stage(mBg->createTask("Field"));
    ASSERT_NE(stage, nullptr);
    const tBg& built = *stage;
    EXPECT_EQ(typeid(built), typeid(tBgDungeon));
    EXPECT_TRUE(stage->initialize());
    EXPECT_TRUE(stage->getStageState() & tBg::STATE_INITIALISED);
    EXPECT_TRUE(stage->getScene()->getSceneParams().empty()) << "no scene table is loaded";
    EXPECT_TRUE(contains(log(), "cBgScene::addSceneParam: Param/Bg/Field/Scene.csvbs is not loaded"));
    mark();
    // A second call still answers true, so the return value cannot tell a repeat from a first run.
    // The log line and the missing addSceneParam line show that nothing was done.
    EXPECT_TRUE(stage->initialize());
    EXPECT_TRUE(contains(logSinceMark(), "tBg::initialize: 既にセットアップ済み"));
    EXPECT_FALSE(contains(logSinceMark(), "addSceneParam")) << "nothing is loaded again";
    database.freeResource();
}

TEST_F(tBgLoadTest, DefineFlagsAndComponents) {
    tools::StageDefineDesc desc;
    // Flag values are texts holding numbers, and fractions and negative numbers are accepted: 1.7
    // and -2 both read as true. Dark appears in two elements of the list and ends up true.
    desc.mMore = {
        {"EventFlag",
         StageJson::list({StageJson::object({{"Lit", "1.7"}, {"Dark", "0.9"}, {"Minus", "-2"}}, false),
                          StageJson::object({{"Dark", "3"}}, true)})},
        {"Components", StageJson::list({toObject({{"Type", "0"}, {"mLife", "5"}}),
                                        toObject({{"Type", "7"}, {"mLife", "9"}}),
                                        toObject({{"Type", "0"}, {"mLifeMax", "10"}})})},
    };
    std::unique_ptr<tBg> stage = loaded(makeStage(desc));
    struct Flag {
        const char* name;
        bool declared;
        bool value;
    };
    for (const Flag& f : {Flag{"Lit", true, true}, Flag{"Dark", true, true}, Flag{"Minus", true, true},
                          Flag{"_e", false, false}, Flag{"Undeclared", false, false}}) {
        SCOPED_TRACE(f.name);
        const uint32_t hash = Vx::hashString(f.name);
        EXPECT_EQ(stage->hasBgFlag(hash), f.declared);
        EXPECT_EQ(stage->getBgFlag(hash), f.value);
        // Writing the opposite value makes the write visible. A declared flag then reads back
        // flipped, while an undeclared one is offered true and must still read false, so setting a
        // flag does not declare it.
        stage->setBgFlag(hash, !f.value);
        EXPECT_EQ(stage->getBgFlag(hash), f.declared ? !f.value : false) << "undeclared flags stay absent";
    }
    ASSERT_EQ(stage->getComponents().size(), 2u) << "type 7 is ignored";
    cBgComDayIlluminate* lamp = stage->getDayIlluminate();
    ASSERT_NE(lamp, nullptr);
    // With two components of the same type, getDayIlluminate gives the first one in the list.
    EXPECT_EQ(lamp, stage->getComponents()[0].get());
    EXPECT_FLOAT_EQ(lamp->mLife, 5.0f);
    EXPECT_FLOAT_EQ(lamp->mLifeMax, 0.0f);
    const auto* second = static_cast<cBgComDayIlluminate*>(stage->getComponents()[1].get());
    EXPECT_FLOAT_EQ(second->mLife, -1.0f) << "the default life counts as lit";
    EXPECT_TRUE(second->isLit());
    second = nullptr;
    // A life this close to zero counts as out, while the default of -1 above counts as lit. A
    // plain test for a life above zero would be wrong in both cases.
    lamp->mLife = 0.000001f;
    EXPECT_FALSE(lamp->isLit());
}

TEST_F(tBgLoadTest, ResourceListModelsAndInstances) {
    residentModel("Model/Bg/Rock.zkmdl");
    residentModel("Model/Bg/Tree.zkmdl");
    // Rock and Tree are resident, Gone is not and only leaves a log line, and the animation makes
    // no model. The instance counts include the listed model, so 3 rocks means two more and 1 tree
    // means none: 2 + 2 + 0 = 4.
    writeStageFile("ResourceList.json", tools::writeStageResourceList(
                                            {"Model/Bg/Rock.zkmdl", "Model/Bg/Tree.zkmdl",
                                             "Model/Bg/Gone.zkmdl", "Anim/Bg/Rock.zkanm"},
                                            {{"Model/Bg/Tree.zkmdl", "1"}, {"Model/Bg/Rock.zkmdl", "3"}}));
    mark();
    std::unique_ptr<tBg> stage = loaded(makeStage());
    EXPECT_TRUE(contains(logSinceMark(), "モデル生成に失敗 Model/Bg/Gone.zkmdl"));
    const uint32_t rock = Vx::hashPath("Model/Bg/Rock.zkmdl");
    const uint32_t tree = Vx::hashPath("Model/Bg/Tree.zkmdl");
    ASSERT_EQ(stage->getModels().size(), 4u) << "two listed, two more rocks, no extra tree";
    // The models listed come first and the extra instances after them, giving Rock, Tree, Rock,
    // Rock. The second argument of findModel counts only models of that path, so rock 1 is at
    // index 2 and rock 3 does not exist.
    EXPECT_EQ(stage->findModel(rock, 0), stage->getModels()[0].get());
    EXPECT_EQ(stage->findModel(rock, 1), stage->getModels()[2].get());
    EXPECT_EQ(stage->findModel(rock, 2), stage->getModels()[3].get());
    EXPECT_EQ(stage->findModel(rock, 3), nullptr);
    EXPECT_EQ(stage->findModel(tree, 1), nullptr);
    EXPECT_TRUE(stage->getModels()[0]->mbFromResourceList);
    EXPECT_FALSE(stage->getModels()[2]->mbFromResourceList);
    // The name looked up is the bare file name, without directory or extension.
    EXPECT_EQ(stage->findModelByName("Tree"), stage->getModels()[1].get());
    EXPECT_EQ(stage->findModelByName("Bush"), nullptr);
}

// Counts are read wide and checked: one past the wide type, a huge negative one, one above the
// most a stage places and text without a number are logged and add nothing; the rest of the
// list still counts.
TEST_F(tBgLoadTest, InstanceCountsOutOfRangeAreLoggedAndSkipped) {
    residentModel("Model/Bg/Rock.zkmdl");
    struct CASE_T {
        const char* mCount;
        size_t mModels;  // the listed rock included
        bool mbLogged;
    };
    // A count of 0 is accepted without a line and still leaves the listed rock, and 5 adds four to
    // it. 0x3 is read as hexadecimal and gives three models.
    const CASE_T cases[] = {
        {"-9223372036854775808", 1, true}, {"-99999999999999999999", 1, true},
        {"99999999999999999999", 1, true},  {"-1", 1, true},
        {"4098", 1, true},                  {"rock", 1, true},
        {"0", 1, false},                    {"5", 5, false},
        {"0x3", 3, false},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mCount);
        writeStageFile("ResourceList.json",
                       tools::writeStageResourceList({"Model/Bg/Rock.zkmdl"}, {{"Model/Bg/Rock.zkmdl", c.mCount}}));
        mark();
        std::unique_ptr<tBg> stage = loaded(makeStage());
        EXPECT_EQ(stage->getModels().size(), c.mModels);
        // The log quotes the count as it was written, so the expected line is built from the same
        // text. Comparing with mbLogged also checks that the accepted counts leave no such line.
        EXPECT_EQ(contains(logSinceMark(), std::string("InstanceCount out of range Model/Bg/Rock.zkmdl: ") + c.mCount),
                  c.mbLogged)
            << logSinceMark();
    }
}

TEST_F(tBgLoadTest, GridsAndObjectsFromBgObjectJson) {
    // Only the static grid is made resident, with its floor at height 10, so the stage has to
    // manage without a file for the dynamic one.
    residentGrid("Static", {10});
    writeBgObjects(
        StageJson::object({{"Area", StageJson::list({toObject(
                                        {{"WholeRangeMin", "0,0,0"}, {"WholeRangeMax", "1000,400,100"}})})}}),
        {toObject({{"mName", "NoType"}}), toObject({{"Type", "Cloud"}}), toObject({{"Type", "Model"}})});
    mark();
    std::unique_ptr<tBg> stage = loaded(makeStage());
    const std::string log = logSinceMark();
    EXPECT_TRUE(contains(log, "iBgObject::create: Type code not found"));
    EXPECT_TRUE(contains(log, "iBgObject::create: Unknwon type code : Cloud"));
    EXPECT_TRUE(contains(log, "tBg::applyBgObjectFromJson: Object create failed. Index:0"));
    // Two of the three entries fail, one for lack of a type and one for an unknown type, and
    // neither stops the entry after it from being created.
    ASSERT_EQ(stage->getObjects().size(), 1u);
    EXPECT_EQ(stage->getObjects()[0]->getType(), iBgObject::KIND_MODEL);

    ASSERT_NE(stage->getStaticGrid(), nullptr);
    const Grid* dynamic = stage->getDynamicGrid();
    ASSERT_NE(dynamic, nullptr) << "a missing dynamic grid file gives an empty grid";
    EXPECT_EQ(dynamic->getTriangleCount(), 0u);
    EXPECT_EQ(dynamic->getHeader().mPlane, Grid::PLANE_XY);
    // The empty grid takes its extent from the area in the JSON: 4 columns of 250 span the 1000
    // units from the range's minimum x to its maximum.
    EXPECT_EQ(dynamic->getHeader().mColumns, 4u);
    EXPECT_EQ(dynamic->getHeader().mRows, 1u);
    EXPECT_FLOAT_EQ(dynamic->getHeader().mCellSize, 250.0f);
    tBg::RAY_RESULT_T result;
    // The ray starts at height 100 and the static floor is at 10, hence 90. The empty dynamic grid
    // must neither answer the ray nor stop it.
    EXPECT_TRUE(stage->castRayBetween(Vx::Vec3(0, 100, 0), Vx::Vec3(0, -100, 0), result));
    EXPECT_FLOAT_EQ(result.mDistance, 90.0f) << "the static grid still answers";
}

// Cloud layers follow the story flags when their landmarks are not open; a map without its
// island switches nothing.
TEST_F(tBgLoadTest, WorldMapCloudsFollowStoryFlags) {
    setFlags({"302_GetDog,bool,1,1,-", "201_Moku_Begin,bool,0,1,-"});
    const uint8_t white[4] = {255, 255, 255, 255};
    std::vector<tools::MDL_MESH_T> meshes;
    // The part after the underscore ties a cloud to its landmark, and both kinds of Sui cloud must
    // follow the same flag. Sea is there as a mesh that no flag may touch.
    for (const char* name : {"CloudSmoke_Sui", "CloudMoyou_Sui", "CloudSmoke_Moku", "Sea"})
        meshes.push_back(rectangle(name, 0, 0, 1, 1, white, true));
    const std::vector<uint8_t> bytes = tools::writeModel(meshModel(meshes));
    resident("Model/Bg/WorldMap_Island.zkmdl", std::string(bytes.begin(), bytes.end()));
    writeStageFile("ResourceList.json", tools::writeStageResourceList({"Model/Bg/WorldMap_Island.zkmdl"}));
    std::unique_ptr<tBg> stage = loaded(makeStageOfClass("WorldMap"));
    cBgModel* island = stage->findModelByName(tBgWorldMap::kIslandModel);
    ASSERT_NE(island, nullptr);
    Vx::cModel& model = *island->getModel();
    EXPECT_EQ(model.findMaterial("CloudSmoke_Sui")->mFlags & 1u, 1u);
    EXPECT_EQ(model.findMaterial("CloudMoyou_Sui")->mFlags & 1u, 1u);
    EXPECT_EQ(model.findMaterial("CloudSmoke_Moku")->mFlags & 1u, 0u);
    // The bit is set by hand so that the next load has something to clear. This shows that loading
    // writes the off state too and does not merely switch clouds on.
    model.findMaterial("CloudSmoke_Moku")->mFlags |= 1u;
    mSpec->getEvent()->setFlagByName("302_GetDog", false);
    // Loading again applies the changed flags to the same stage. The test goes on using its
    // reference to the island's model, so it relies on load leaving that model in place.
    EXPECT_TRUE(stage->load());
    EXPECT_EQ(model.findMaterial("CloudSmoke_Sui")->mFlags & 1u, 0u) << "switched off with the flag";
    EXPECT_EQ(model.findMaterial("CloudSmoke_Moku")->mFlags & 1u, 0u);
    EXPECT_EQ(model.findMaterial("Sea")->mFlags & 1u, 0u) << "other meshes untouched";
}

// Each case damages one member; the logger writes three errors a life, so each gets a new one.
TEST_F(tBgLoadTest, WrongShapesAreLoggedAndSkipped) {
    struct Case {
        const char* file;
        const char* json;
        const char* line;
    };
    // Each line names the damaged member and the file it stands in. Some rows keep a good member
    // beside the bad one, as with Ok next to Bad, to show that the rest of an object is still
    // read.
    const Case cases[] = {
        {"Define.json", R"({"-": [{}], "EventFlag": ["Lit", {"Ok": "1"}]})",
         "an element of EventFlag is not an object (Param/Bg/Field/Define.json)"},
        {"Define.json", R"({"-": [{}], "EventFlag": [{"Ok": "1", "Bad": [1]}]})",
         "Bad is not a text (Param/Bg/Field/Define.json)"},
        {"Define.json", R"({"-": [{}], "Components": {"Type": "0"}})",
         "Components is not an array (Param/Bg/Field/Define.json)"},
        {"Define.json", R"({"-": [{}], "Components": [3, {"Type": {}}]})",
         "an element of Components is not an object (Param/Bg/Field/Define.json)"},
        {"ResourceList.json", R"({"-": ["Model/A.zkmdl", 4]})",
         "an element of - is not a text (Param/Bg/Field/ResourceList.json)"},
        {"ResourceList.json", R"({"InstanceCount": ["x"]})",
         "InstanceCount is not an object (Param/Bg/Field/ResourceList.json)"},
        {"BgObject.json", R"({"Info": {"Models": "x"}})",
         "Models is not an array (Param/Bg/Field/BgObject.json)"},
        {"BgObject.json", R"({"Info": {"Area": {"WholeRangeMin": "1,1,1"}}})",
         "Area is not an array (Param/Bg/Field/BgObject.json)"},
        {"BgObject.json", R"({"Info": {"Area": [{"ScrollLimitX": [1, 2]}]}})",
         "ScrollLimitX is not a text (Param/Bg/Field/BgObject.json)"},
        {"BgObject.json", R"({"BgObject": [3]})",
         "an element of BgObject is not an object (Param/Bg/Field/BgObject.json)"},
        {"BgObject.json", R"({"BgObject": [{"Type": ["Model"]}]})",
         "Type is not a text (Param/Bg/Field/BgObject.json)"},
        {"BgObject.json", R"([1, 2])", "the root is not an object (Param/Bg/Field/BgObject.json)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The files stay from one case to the next, so both are put back to an empty object first.
        // Otherwise the damage of an earlier row would add its own errors to this one.
        writeStageFile("ResourceList.json", "{}");
        writeStageFile("BgObject.json", "{}");
        cBgDatabase& database = makeStage();
        // After the database has read its own definition.
        writeStageFile(c.file, c.json);
        restartLogger();
        std::unique_ptr<tBg> stage(tBg::createByClass(database));
        // Damaged data does not make initialize fail; the log is the only sign of it.
        EXPECT_TRUE(stage->initialize());
        EXPECT_TRUE(contains(log(), c.line)) << log();
        if (std::string(c.json).find("\"Ok\"") != std::string::npos) {
            EXPECT_TRUE(stage->getBgFlag(Vx::hashString("Ok"))) << "the good members are still read";
        }
        // One row gives Area as an object with a minimum of 1,1,1. The minimum must stay 0 there,
        // which shows that a member of the wrong shape is skipped and not half used.
        EXPECT_FLOAT_EQ(stage->getArea()->mWholeRange.mMin.x, 0.0f);
    }
}

// A stage built on a loader thread, run headless for 300 frames with a game process, then
// killed: the sanitiser checks that nothing leaks or is touched after it is freed.
TEST_F(tBgLoadTest, RunsHeadlessFramesAndDiesInOrder) {
    residentModel("Model/Bg/Rock.zkmdl");
    writeStageFile("ResourceList.json", tools::writeStageResourceList({"Model/Bg/Rock.zkmdl"}));
    // The floors lie at different heights, 0 and 40, so that the distance of the ray below tells
    // which grid answered.
    residentGrid("Static", {0});
    residentGrid("Dynamic", {40});
    writeBgObjects(StageJson::object({{"Area", StageJson::list({toObject({{"ScrollLimitX", "-900,900"}})})}}),
                   {});
    cBgDatabase& database = makeStage();
    database.readResource();

    Vx::sTask tasks(2);
    Vx::sRenderer renderer;
    Vx::sPhysics physics;
    sAction game;
    game.create();
    tBg* stage = nullptr;
    std::thread loader([this, &stage] {
        stage = mBg->createTask("Field");
        if (stage) stage->initialize();
    });
    // Joining before the pointer is read makes the loader's write visible here, so stage needs no
    // lock or atomic.
    loader.join();
    ASSERT_NE(stage, nullptr);
    mBg->addTask(stage);
    // Loading leaves the static body waiting; this call puts it into the physics world. The
    // dynamic grid adds no body, so the world holds one object.
    physics.addPendingBodies();
    ASSERT_EQ(physics.getWorld()->getNumCollisionObjects(), 1) << "the static body";
    for (int frame = 0; frame < 300; ++frame) {
        tasks.updateFrame();
        physics.update();
        tasks.draw();
        // Nothing here renders the draw lists, so the loop empties them itself after each draw.
        for (uint8_t list = 0; list < Vx::sRenderer::kLayerCount; ++list) renderer.getDrawList(list).clear();
    }
    EXPECT_EQ(stage->getFrameCount(), 300u);
    EXPECT_EQ(stage->getModels().size(), 1u);
    tBg::RAY_RESULT_T result;
    EXPECT_TRUE(stage->castRayBetween(Vx::Vec3(0, 100, 0), Vx::Vec3(0, -100, 0), result));
    // From height 100 the ray meets the dynamic floor at 40 before the static one at 0, so the
    // nearer hit wins at 60.
    EXPECT_FLOAT_EQ(result.mDistance, 60.0f) << "the dynamic copy's floor";
    mBg->killTasks();
    // Killing the stage is not enough to free it at once. A few more frames let the task system
    // drop it and the physics take its body out, and stage must not be used from here on.
    for (int frame = 0; frame < 3; ++frame) {
        tasks.updateFrame();
        physics.update();
    }
    EXPECT_EQ(physics.getWorld()->getNumCollisionObjects(), 0) << "the body left with its stage";
    EXPECT_EQ(physics.getRemoveMeshCount(), 0u);
    game.exit();
    tasks.killAll();
    // The database is freed last, once the stage built from it is gone.
    database.freeResource();
}

}  // namespace
}  // namespace yoha::test
