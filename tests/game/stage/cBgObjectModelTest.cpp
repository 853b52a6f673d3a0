#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/stage/StageModelFixture.h"

#include "event/cEventObject.h"
#include "graphics/sLight.h"
#include "script/ScriptCmdGroups.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"
#include "stage/sBg.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sConfig.h"

namespace yoha::test {
namespace {

using tools::StageJson;
using tools::toObject;
using Vx::Vec3;
using RayResult = Vx::cResourceCollisionGrid::RAY_RESULT_T;

constexpr const char* kRock = "Model/Bg/Rock.zkmdl";
constexpr const char* kTree = "Model/Bg/Tree.zkmdl";

// An option of a given kind that counts its updates and remembers its switch.
class CountingOption : public Vx::iModelOption {
public:
    CountingOption(Vx::iModelOptionOwner* owner, uint8_t type) : iModelOption(owner), mType(type) {}
    uint8_t getType() const override { return mType; }
    iModelOption* clone(Vx::iModelOptionOwner* owner) const override { return new CountingOption(owner, mType); }
    void update(float dt) override {
        (void)dt;
        ++mUpdates;
    }
    uint8_t mType;
    int mUpdates = 0;
};

class cBgObjectModelTest : public StageModelFixture {
protected:
    // Rock and Tree on the stage; objects as given (Rock is path 0, Tree path 1).
    tBg& twoModelStage(const std::vector<StageJson>& objects, const STAGE_MODEL_T& rock = {}) {
        residentStageModel(kRock, rock);
        residentStageModel(kTree);
        return loadStage({kRock, kTree}, {kRock, kTree}, objects);
    }
    std::unique_ptr<iBgObject> parsed(const std::string& members, const std::vector<std::string>& models) {
        auto object = iBgObject::create(*mStage, iBgObject::KIND_MODEL);
        picojson::value value;
        const std::string text = "{" + members + "}";
        std::string error;
        Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
        EXPECT_TRUE(error.empty()) << error;
        object->readJson(value.get<picojson::object>(), models, "Test.json");
        object->updateTransform();
        return object;
    }
    Vx::cModel& rockModel() const { return *mStage->getModels()[0]->getModel(); }
};

// ModelPath names the path by its index in the file's list; mModelId is signed 8-bit read
// with base 0. The writer puts both first (mModelId only when not 0) and writes nothing for
// an object without a model. An index past the list is logged and gives no model.
TEST_F(cBgObjectModelTest, ModelPathAndInstanceKeys) {
    twoModelStage({});
    const std::vector<std::string> models{kRock, kTree};
    auto tree = parsed(R"("ModelPath":"1","mModelId":"0x0")", models);
    auto& object = static_cast<cBgObjectModel&>(*tree);
    EXPECT_EQ(object.mModelHash, Vx::hashPath(kTree));
    EXPECT_EQ(object.mModelId, 0);
    EXPECT_EQ(object.findModel(), mStage->getModels()[1].get());
    std::string out;
    object.writeJson(out, models);
    EXPECT_EQ(out.find("\"ModelPath\""), out.find_first_of('"'));
    EXPECT_TRUE(contains(out, "\"ModelPath\"\t: \"1\"")) << out;
    EXPECT_FALSE(contains(out, "mModelId"));

    auto second = parsed(R"("ModelPath":"0","mModelId":"0x2")", models);
    EXPECT_EQ(static_cast<cBgObjectModel&>(*second).mModelId, 2);
    EXPECT_EQ(static_cast<cBgObjectModel&>(*second).findModel(), nullptr) << "only one Rock instance";
    out.clear();
    second->writeJson(out, models);
    EXPECT_TRUE(out.empty()) << "no model, no keys: " << out;

    mark();
    auto outside = parsed(R"("ModelPath":"5","mName":"Far")", models);
    EXPECT_TRUE(contains(logSinceMark(), "ModelPath 5 is outside the model list of 2 (Test.json)"));
    EXPECT_EQ(static_cast<cBgObjectModel&>(*outside).findModel(), nullptr);
    EXPECT_EQ(outside->getName(), "Far") << "the common keys are still read";

    // A path the writer's list lacks gets the list's length, with a warning.
    mark();
    out.clear();
    tree->writeJson(out, {kRock});
    EXPECT_TRUE(contains(out, "\"ModelPath\"\t: \"1\""));
    EXPECT_TRUE(contains(logSinceMark(), "is not in the model list"));
}

// Options are bound on the first update after the model is ready and again when ModelPath
// changes; mask bit i switches option i below 32; effect options stop while culled; a clone
// keeps flag bits 0x87 and binds its own options.
TEST_F(cBgObjectModelTest, OptionsFollowMaskActivityAndCulling) {
    twoModelStage({toObject({{"Type", "Model"}, {"ModelPath", "0"}})});
    Vx::cModel& model = rockModel();
    for (int i = 0; i < 41; ++i)
        model.mOptions.emplace_back(new CountingOption(&model.mOptionOwner, i == 5 ? 1 : 2));
    cBgObjectModel& rock = modelObject(0);
    ASSERT_EQ(model.mbOptionsReady, 0);
    rock.update();
    EXPECT_TRUE(rock.mOptions.empty()) << "the model is not ready before its first update";
    frame();
    ASSERT_TRUE(rock.mModelFlags & cBgObjectModel::FLAG_OPTIONS_BOUND);
    ASSERT_EQ(rock.mOptions.size(), 41u);
    EXPECT_EQ(rock.mOptions[0]->mpOwner, &rock.mOptionOwner);

    rock.clearOptionMask(1u << 3);
    frame();
    EXPECT_EQ(rock.mOptions[3]->mbEnable, 0);
    EXPECT_EQ(rock.mOptions[4]->mbEnable, 1);
    rock.clearOptionMask(0xFFFFFFFFu);
    frame();
    EXPECT_EQ(rock.mOptions[40]->mbEnable, 1) << "options past 31 ignore the mask";
    rock.setOptionMask(0xFFFFFFFFu);

    rock.setState(iBgObject::STATE_CULLED);
    rock.update();
    // The update recomputes culling; without a camera nothing culls, so hide it instead.
    rock.setState(iBgObject::STATE_HIDDEN);
    rock.update();
    EXPECT_EQ(rock.mOptions[5]->mbEnable, 0) << "an effect option is off while not shown";
    EXPECT_EQ(rock.mOptions[6]->mbEnable, 1) << "a sound option keeps running";
    rock.clearState(iBgObject::STATE_HIDDEN);
    rock.setState(iBgObject::STATE_FORCED_OFF);
    rock.update();
    EXPECT_EQ(rock.mOptions[40]->mbEnable, 0) << "an inactive object runs no option";
    rock.clearState(iBgObject::STATE_FORCED_OFF);

    rock.mModelFlags |= cBgObjectModel::FLAG_LOW_SHADOW | cBgObjectModel::FLAG_MATERIAL | 0x40;
    std::unique_ptr<iBgObject> copy = rock.clone();
    auto& twin = static_cast<cBgObjectModel&>(*copy);
    EXPECT_EQ(twin.mModelFlags, rock.mModelFlags & 0x87u);
    EXPECT_TRUE(twin.mOptions.empty());
    twin.update();
    EXPECT_EQ(twin.mOptions.size(), 41u);
    EXPECT_NE(twin.mOptions[0].get(), rock.mOptions[0].get());

    // Another ModelPath binds again: the tree has no options.
    picojson::value value;
    const std::string text = R"({"ModelPath":"1"})";
    std::string error;
    Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
    rock.readJson(value.get<picojson::object>(), {kRock, kTree}, "Test.json");
    EXPECT_TRUE(rock.mOptions.empty());
}

// The colour tints every material of the object's snapshot while alpha >= 0; below 0 the
// snapshot takes the model's own colours again. The shared model shows the object's values
// only during its render and its own afterwards; a colour override leaves the batches.
TEST_F(cBgObjectModelTest, ColourAndMeshOverridesLastOneRender) {
    STAGE_MODEL_T desc;
    desc.materials = {{"Mat", 0.0f}, {"Other", 0.0f}};
    for (int i = 0; i < 6; ++i)
        desc.meshes.push_back(boxMesh("Mesh" + std::to_string(i), Vec3(-50, 0, -50), Vec3(50, 100, 50)));
    twoModelStage({toObject({{"Type", "Model"}, {"ModelPath", "0"}})}, desc);
    cBgObjectModel& rock = modelObject(0);
    frame();
    frame();
    Vx::cModel& model = rockModel();
    EXPECT_TRUE(rock.isInstanceable());

    rock.setColor(Vx::ColorF(1.0f, 0.0f, 0.0f, 0.5f));
    rock.update();
    EXPECT_FALSE(rock.isInstanceable());
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(rock.mpMaterials[i].mColor[1], 0.0f);
    std::vector<float> seen;
    cBoRendererManager::DRAW_HOOK_T hook;
    hook.mpContext = &seen;
    hook.mpRender = [](void* context, Vx::cModel& drawn, const Vx::Matrix*, uint32_t, const uint8_t*) {
        for (const auto& material : drawn.mMaterials) static_cast<std::vector<float>*>(context)->push_back(material.mColor[1]);
    };
    cBoRendererManager::setDrawHook(hook);
    rock.draw(2);
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ(model.mMaterials[0].mColor[1], 1.0f) << "the model's own colour is back";

    // The restore follows the flag the previous update left: one update later.
    rock.setColor(Vx::ColorF(1.0f, 1.0f, 1.0f, -1.0f));
    rock.update();
    EXPECT_TRUE(rock.mModelFlags & cBgObjectModel::FLAG_RESTORE_COLOR);
    rock.update();
    EXPECT_EQ(rock.mpMaterials[0].mColor[1], 1.0f) << "a negative alpha restores the model's colours";

    // Mesh states: a hidden mesh while rendering only; a count that does not match warns on
    // every draw and leaves the model's states.
    Vx::cModel::MESH_DRAW_T* state = rock.findMeshState("Mesh2");
    ASSERT_NE(state, nullptr);
    state->mFlags |= 1u;
    std::vector<uint32_t> flags;
    hook.mpContext = &flags;
    hook.mpRender = [](void* context, Vx::cModel& drawn, const Vx::Matrix*, uint32_t, const uint8_t*) {
        static_cast<std::vector<uint32_t>*>(context)->push_back(drawn.mMeshDraws[2].mFlags & 1u);
    };
    cBoRendererManager::setDrawHook(hook);
    rock.draw(2);
    EXPECT_EQ(flags, (std::vector<uint32_t>{1u}));
    EXPECT_EQ(model.mMeshDraws[2].mFlags & 1u, 0u);
    rock.mMeshStates.pop_back();
    mark();
    rock.draw(2);
    rock.draw(2);
    const std::string log = logSinceMark();
    EXPECT_NE(log.find("cModel::overwriteMesh"), std::string::npos);
    EXPECT_NE(log.find("cModel::overwriteMesh", log.find("cModel::overwriteMesh") + 1), std::string::npos);
    EXPECT_EQ(flags, (std::vector<uint32_t>{1u, 0u, 0u})) << "drawn unchanged";
}

// mShadow 0 casts nothing, 2 everything; 1 keeps low-priority models out unless the object
// has ShadowCastPriHigh.
TEST_F(cBgObjectModelTest, ShadowCastingByConfiguration) {
    tools::StageDatabaseDesc database;
    database.mModelLists[3] = {kRock};
    writeDatabase(database);
    mBg->setup();
    twoModelStage({toObject({{"Type", "Model"}, {"ModelPath", "0"}}),
                   toObject({{"Type", "Model"}, {"ModelPath", "0"}, {"Attribute", "ShadowCastPriHigh"}}),
                   toObject({{"Type", "Model"}, {"ModelPath", "1"}})});
    frame();
    frame();
    Vx::sConfig config;
    const struct {
        uint8_t mShadow;
        bool mLow, mHigh, mPlain;
    } cases[] = {{0, false, false, false}, {1, false, true, true}, {2, true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mShadow));
        config.mShadow = c.mShadow;
        EXPECT_EQ(modelObject(0).castsShadow(), c.mLow);
        EXPECT_EQ(modelObject(1).castsShadow(), c.mHigh);
        EXPECT_EQ(modelObject(2).castsShadow(), c.mPlain);
    }
}

// hitTest reports the distance to the model's sphere centre, not to the box; castRay takes
// the nearest triangle and skips inactive objects unless asked; the collision lists offset
// each part's indices.
TEST_F(cBgObjectModelTest, RayTestsAndCollisionLists) {
    STAGE_MODEL_T desc;
    desc.meshes = {boxMesh("A", Vec3(-50, 0, -50), Vec3(50, 100, 50)),
                   boxMesh("B", Vec3(100, 0, -10), Vec3(120, 20, 10))};
    twoModelStage({toObject({{"Type", "Model"}, {"ModelPath", "0"}, {"mPos", "0,0,500"}})}, desc);
    frame();
    cBgObjectModel& rock = modelObject(0);
    float distance = 0.0f;
    EXPECT_TRUE(rock.hitTest(Vec3(0, 20, 0), Vec3(0, 0, 1), 0.0f, &distance));
    EXPECT_FLOAT_EQ(distance, std::sqrt(30.0f * 30.0f + 500.0f * 500.0f)) << "|origin - sphere centre|";
    EXPECT_FALSE(rock.hitTest(Vec3(0, 500, 0), Vec3(0, 0, 1), 0.0f, &distance));
    EXPECT_FALSE(rock.hitTest(Vec3(0, 20, 0), Vec3(0, 0, 1), 10.0f, &distance)) << "too far for the range";

    RayResult result;
    EXPECT_TRUE(rock.castRay(Vec3(0, 50, 0), Vec3(0, 0, 1), 1000.0f, result));
    EXPECT_FLOAT_EQ(result.mDistance, 450.0f);
    EXPECT_EQ(result.mpObject, &rock);
    EXPECT_FLOAT_EQ(result.mNormal.z, -1.0f);
    RayResult nearer;
    nearer.mDistance = 100.0f;
    EXPECT_FALSE(rock.castRay(Vec3(0, 50, 0), Vec3(0, 0, 1), 1000.0f, nearer));
    rock.setState(iBgObject::STATE_FORCED_OFF);
    RayResult none;
    EXPECT_FALSE(rock.castRay(Vec3(0, 50, 0), Vec3(0, 0, 1), 1000.0f, none));
    EXPECT_TRUE(rock.castRayQuery(Vec3(0, 50, 0), Vec3(0, 0, 1), 1000.0f, iBgObject::RAY_QUERY_INACTIVE, none));

    std::vector<Vec3> vertices{Vec3()};
    std::vector<uint32_t> triangles, edges;
    rock.enumCollisionInternal(vertices, &triangles, &edges);
    ASSERT_EQ(vertices.size(), 17u);
    EXPECT_EQ(vertices[1], Vec3(-50, 0, 450));
    ASSERT_EQ(triangles.size(), 72u);
    EXPECT_EQ(triangles[0], 1u);
    EXPECT_EQ(triangles[36], 9u) << "the second part starts after the first's vertices";
    EXPECT_EQ(edges.size(), 2u * 2u * 18u);
    EXPECT_EQ(*std::min_element(edges.begin() + 36, edges.end()), 9u);
}

// The event volume fits the model: a sphere at the sphere centre with its radius over the
// largest scale (0 below 1e-5), else a box at the box centre sized max - centre.
TEST_F(cBgObjectModelTest, EventVolumesFitTheModel) {
    const StageJson event = StageJson::list({toObject({{"mHash", "0x1"}})});
    twoModelStage({StageJson::object({{"Type", "Model"}, {"ModelPath", "0"}, {"mScale", "2,1,1"},
                                      {"Attribute", "Model_EventSphere"}, {"mPos", "10,0,0"}, {"Event", event}}),
                   StageJson::object({{"Type", "Model"}, {"ModelPath", "0"}, {"Event", event}}),
                   StageJson::object({{"Type", "Model"}, {"ModelPath", "0"}, {"mScale", "0,0,0"},
                                      {"Attribute", "Model_EventSphere"}, {"Event", event}})});
    auto* sphere = dynamic_cast<cEventSphere*>(modelObject(0).mpEventObject.get());
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(sphere->mRadius, 87.0f / 2.0f);
    EXPECT_EQ(sphere->mPosition, Vec3(10, 50, 0));
    auto* box = dynamic_cast<cEventBox*>(modelObject(1).mpEventObject.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mSize, Vec3(50, 50, 50));
    EXPECT_EQ(box->mPosition, Vec3(0, 50, 0));
    auto* flat = dynamic_cast<cEventSphere*>(modelObject(2).mpEventObject.get());
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->mRadius, 0.0f);
}

// "Illuminate" models join list 10; "BgMat" gives the ground material below 9; the option
// owner's light group is the model's index clamped to the list, 0 without a model.
TEST_F(cBgObjectModelTest, StageTablesAndLightGroups) {
    tools::StageDatabaseDesc database;
    database.mModelLists[1] = {kTree};
    database.mBgMat = {{"Wood", {kTree}}};
    writeDatabase(database);
    mBg->setup();
    twoModelStage({toObject({{"Type", "Model"}, {"ModelPath", "0"}, {"BgMaterial", "Stone"}}),
                   toObject({{"Type", "Model"}, {"ModelPath", "1"}, {"BgMaterial", "Stone"}})});
    const auto& illuminated = mStage->getRegistration(cBgObjectModel::kListIlluminate);
    ASSERT_EQ(illuminated.size(), 1u);
    EXPECT_EQ(illuminated[0], &modelObject(1));
    EXPECT_EQ(modelObject(0).getBgMaterial(), iBgObject::BGMAT_STONE);
    EXPECT_EQ(modelObject(1).getBgMaterial(), iBgObject::BGMAT_WOOD);

    Vx::sLight lights;
    EXPECT_EQ(modelObject(0).mOptionOwner.getLightGroup(), nullptr) << "no groups";
    for (int i = 0; i < 3; ++i) lights.mGroups.push_back(std::make_unique<Vx::cLightGroup>());
    rockModel().mLightGroup = 7;
    EXPECT_EQ(modelObject(0).mOptionOwner.getLightGroup(), lights.mGroups[2].get());
    rockModel().mLightGroup = 1;
    EXPECT_EQ(modelObject(0).mOptionOwner.getLightGroup(), lights.mGroups[1].get());
    cModelOptionOwnerBgObject plain(nullptr);
    EXPECT_EQ(plain.getLightGroup(), lights.mGroups[0].get());
    EXPECT_EQ(modelObject(0).mOptionOwner.getMatrix(), &modelObject(0).mMatrix);
    EXPECT_EQ(modelObject(0).mOptionOwner.findJoint("Root"), nullptr);
}

// Commands 51/65-66 of a script hand out the model object's own material snapshot and mesh state
// by name; names the model lacks give 0.
TEST_F(cBgObjectModelTest, ScriptsFindTheSnapshotAndMeshStateByName) {
    STAGE_MODEL_T desc;
    desc.materials = {{"Mat", 0.0f}, {"Other", 0.0f}};
    for (int i = 0; i < 2; ++i)
        desc.meshes.push_back(boxMesh("Mesh" + std::to_string(i), Vec3(-50, 0, -50), Vec3(50, 100, 50)));
    twoModelStage({toObject({{"Type", "Model"}, {"ModelPath", "0"}})}, desc);
    cBgObjectModel& rock = modelObject(0);
    frame();
    frame();
    mBg->addTask(mStage.get());
    const auto lookup = [&](const std::string& line) {
        const auto result = tools::assembleVxs(".script 1 8 64\nat: " + line + "\nend: 0.0\n");
        EXPECT_TRUE(result.ok()) << result.errorText();
        tScriptCmd script(result.mImage, "stage.vxs", nullptr);
        script.getRecord(1)[11] = scriptCmd::addressOf(&rock);
        const uint8_t* ip = script.getImage() + result.mLabels.at("at");
        scriptCmd_stageObject(&script, script.getRecord(1), ip, 51);
        EXPECT_EQ(ip - script.getImage(), static_cast<ptrdiff_t>(result.mLabels.at("end"))) << line;
        EXPECT_EQ(script.getRecord(1)[3], script.getRecord(1)[6]) << "result and flag alike";
        return script.getRecord(1)[6];
    };
    ASSERT_NE(rock.findMaterialSnapshot("Other"), nullptr);
    ASSERT_NE(rock.findMeshState("Mesh1"), nullptr);
    EXPECT_EQ(lookup("51.65 r11, \"Other\""), scriptCmd::addressOf(rock.findMaterialSnapshot("Other")));
    EXPECT_EQ(lookup("51.66 r11, \"Mesh1\""), scriptCmd::addressOf(rock.findMeshState("Mesh1")));
    EXPECT_EQ(lookup("51.65 r11, \"Missing\""), 0u);
    EXPECT_EQ(lookup("51.66 r11, \"Other\""), 0u) << "a material is not a mesh";
    mBg->killTasks();
}

}  // namespace
}  // namespace yoha::test
