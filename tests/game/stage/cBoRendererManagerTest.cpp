#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/stage/StageModelFixture.h"

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "flow/sAction.h"
#include "graphics/sRenderer.h"
#include "stage/cBgModelGimmick.h"
#include "stage/cBoFlagChecker.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"

namespace yoha::test {
namespace {

using tools::StageJson;
using tools::toObject;
using Vx::Vec3;

constexpr const char* kRock = "Model/Bg/Rock.zkmdl";
constexpr const char* kBarrel = "Model/Bg/Barrel.zkmdl";
constexpr const char* kTerrain = "Model/Bg/Terrain_A.zkmdl";
constexpr const char* kParts = "Model/Bg/TerrainParts_B.zkmdl";

StageJson model(int path, const std::string& layer = "Action", const std::string& position = "0,0,0",
                const std::string& attribute = {}) {
    tools::StageKeys keys{{"Type", "Model"}, {"ModelPath", std::to_string(path)}, {"Layer", layer}, {"mPos", position}};
    if (!attribute.empty()) keys.push_back({"Attribute", attribute});
    return toObject(keys);
}

struct TestStriker : tCharacter {};

class cBoRendererManagerTest : public StageModelFixture {
protected:
    tBg& stageOf(const std::vector<std::string>& paths, const std::vector<StageJson>& objects) {
        for (const std::string& path : paths) residentStageModel(path);
        return loadStage(paths, paths, objects);
    }
    cBoRendererManager& renderer() const { return *mStage->getRendererManager(); }
    const Vx::cModel* modelOf(size_t i) const { return mStage->getModels()[i]->getModel(); }
    // The models of the batches in the pass's order.
    std::vector<const Vx::cModel*> passModels(uint8_t pass) {
        renderer().sortPass(pass);
        std::vector<const Vx::cModel*> out;
        for (const cBoRenderer* batch : renderer().getPassList(pass).mBatches) out.push_back(batch->mpModel);
        return out;
    }
    // The translation x of each matrix of the first recorded render.
    std::vector<float> renderedZ(size_t draw = 0) const {
        std::vector<float> out;
        for (const Vx::Matrix& m : mDraws.at(draw).mMatrices) out.push_back(m.r3.z);
        return out;
    }
};

// Plain model objects go into their model's batch; overrides, the InstancingDisable list, the
// Model_InstancingOff attribute and other kinds are drawn one by one. A colour override moves
// an object to the direct list from the next update on.
TEST_F(cBoRendererManagerTest, InstanceableRule) {
    tools::StageDatabaseDesc database;
    database.mModelLists[0] = {kBarrel};
    writeDatabase(database);
    mBg->setup();
    stageOf({kRock, kBarrel}, {model(0), model(0, "Action", "0,0,0", "Model_InstancingOff"), model(1),
                               toObject({{"Type", "Box"}}), model(0, "Skydome"), model(0, "Near", "0,0,0", "DrawUnitEffect")});
    frame();
    frame();
    const struct {
        size_t mObject;
        bool mInstanceable;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, true}, {5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mObject);
        const iBgObject& object = *mStage->getObjects()[c.mObject];
        EXPECT_EQ(cBoRendererManager::isInstanceable(object), c.mInstanceable);
        const std::vector<iBgObject*>& direct = renderer().getDirectList(object.getDrawGroup());
        EXPECT_EQ(std::count(direct.begin(), direct.end(), &object), c.mInstanceable ? 0 : 1);
    }
    EXPECT_EQ(mStage->getObjects()[5]->getDrawGroup(), 3);
    const cBoRenderer* batch = renderer().findBatch(Vx::hashPath(kRock) + 1);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->mVisible.size(), 1u);

    modelObject(0).setColor(Vx::ColorF(1, 0, 0, 1));
    frame();
    EXPECT_TRUE(batch->mVisible.empty());
    const std::vector<iBgObject*>& direct = renderer().getDirectList(1);
    EXPECT_EQ(std::count(direct.begin(), direct.end(), &modelObject(0)), 1);
}

// The renderer keeps each object's verdict while nothing it covers changed: every way of
// changing the model, layer, attributes or draw overrides moves the object at the next update,
// and a flag checker's result (which changes without the object knowing) is asked every time.
TEST_F(cBoRendererManagerTest, ChangedObjectsAreDecidedAgain) {
    // The other objects make the batches object 0 moves between.
    stageOf({kRock, kBarrel}, {model(0), model(0, "Action", "0,0,100"), model(1, "Action", "0,0,200"),
                               model(1, "Near", "0,0,300")});
    frame();
    frame();
    ASSERT_EQ(renderer().getBatches().size(), 3u);
    cBgObjectModel& object = modelObject(0);
    // Where object 0 is drawn: "direct", "none", or the batch's model index and draw group.
    const auto where = [&]() -> std::string {
        for (uint8_t group = 0; group < cBoRendererManager::kGroupCount; ++group) {
            const std::vector<iBgObject*>& direct = renderer().getDirectList(group);
            if (std::find(direct.begin(), direct.end(), &object) != direct.end()) return "direct";
        }
        for (const cBoRendererManager::BATCH_T& batch : renderer().getBatches()) {
            const auto& visible = batch.mRenderer.mVisible;
            if (std::find(visible.begin(), visible.end(), &object.mMatrix) == visible.end()) continue;
            const std::string model = batch.mRenderer.mpModel == modelOf(0) ? "rock" : "barrel";
            return model + "/" + std::to_string(batch.mRenderer.mGroup);
        }
        return "none";
    };
    const auto read = [&](const std::string& text) {
        picojson::value value;
        std::string error;
        Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
        ASSERT_TRUE(error.empty()) << error;
        object.readJson(value.get<picojson::object>(), {kRock, kBarrel}, "Test.json");
    };
    EXPECT_EQ(where(), "rock/1");
    const struct {
        const char* mName;
        std::function<void()> mChange;
        const char* mWhere;
    } steps[] = {
        {"mesh override", [&] { ASSERT_NE(object.findMeshState("Box"), nullptr); }, "direct"},
        {"options reset", [&] { object.resetOptions(); }, "rock/1"},
        {"material override", [&] { ASSERT_NE(object.findMaterialSnapshot("Mat"), nullptr); }, "direct"},
        {"options bound", [&] { ASSERT_TRUE(object.bindOptions()); }, "rock/1"},
        {"another model", [&] { read(R"({"ModelPath":"1"})"); }, "barrel/1"},
        {"another layer", [&] { read(R"({"ModelPath":"1","Layer":"Near"})"); }, "barrel/2"},
        {"hidden by attribute", [&] { read(R"({"ModelPath":"1","Layer":"Near","Attribute":"Hide"})"); }, "none"},
        {"attribute cleared", [&] { read(R"({"ModelPath":"0","Layer":"Action","Attribute":""})"); }, "rock/1"},
        {"colour override", [&] { object.setColor(Vx::ColorF(1, 0, 0, 1)); object.update(); }, "direct"},
        {"colour restored", [&] { object.setColor(Vx::ColorF(1, 1, 1, -1)); object.update(); }, "rock/1"},
        {"flag checker", [&] { read(R"({"FlagCheckers":[{}]})"); }, "rock/1"},
        {"checker false", [&] { object.mFlagCheckers.back()->mbResult = false; }, "none"},
        {"checker true", [&] { object.mFlagCheckers.back()->mbResult = true; }, "rock/1"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mName);
        step.mChange();
        renderer().update();
        EXPECT_EQ(where(), step.mWhere);
    }
}

// One model on the Far and Near layers forms two batches; a mask selects groups; each object
// draw of the direct list follows the batches.
TEST_F(cBoRendererManagerTest, BatchesPerDrawGroupAndMask) {
    stageOf({kRock}, {model(0, "Far", "0,0,100"), model(0, "Near", "0,0,200"), model(0, "Far", "0,0,50"),
                      toObject({{"Type", "Box"}, {"Layer", "Far"}})});
    frame();
    frame();
    ASSERT_EQ(renderer().getBatches().size(), 2u);
    renderer().draw(2, 2);
    ASSERT_EQ(mDraws.size(), 2u);
    EXPECT_EQ(mDraws[0].mpModel, modelOf(0));
    EXPECT_EQ(renderedZ(0), (std::vector<float>{50, 100})) << "front to back in distance mode";
    EXPECT_EQ(mDraws[1].mpObject, mStage->getObjects()[3].get());
    mDraws.clear();
    renderer().draw(4, 3);
    ASSERT_EQ(mDraws.size(), 1u);
    EXPECT_EQ(renderedZ(0), (std::vector<float>{200}));
}

// The sorted lists stay while the set stays, whatever the camera does; a queued object of the
// batch's key or a change of the set sorts again.
TEST_F(cBoRendererManagerTest, UnchangedSetsKeepTheirOrder) {
    addCamera(Vec3(0, 0, -1000), Vec3(0, 0, 0));
    stageOf({kRock}, {model(0, "Action", "0,0,0"), model(0, "Action", "0,0,300")});
    frame();
    frame();
    const cBoRenderer& batch = *renderer().findBatch(Vx::hashPath(kRock) + 1);
    const uint32_t sorts = batch.mSortCount;
    ASSERT_EQ(batch.mFrontToBack.size(), 2u);
    EXPECT_EQ(batch.mFrontToBack[0].r3.z, 0.0f);
    mCamera->mPosition = Vec3(0, 0, 2000);
    mCamera->mTarget = Vec3(0, 0, 0);
    mCamera->updateMatrices();
    frame();
    frame();
    EXPECT_EQ(batch.mSortCount, sorts);
    EXPECT_EQ(batch.mFrontToBack[0].r3.z, 0.0f) << "last sort's order";
    renderer().addObject(&modelObject(0));
    EXPECT_EQ(renderer().getPendingCount(), 1u);
    frame();
    EXPECT_EQ(batch.mSortCount, sorts + 1);
    EXPECT_EQ(batch.mFrontToBack[0].r3.z, 300.0f) << "nearest to the moved eye first";
}

// A change of one batch's set sorts that batch again and no other; batches made again after a
// clear build their lists afresh.
TEST_F(cBoRendererManagerTest, ChangesSortOnlyTheirBatch) {
    stageOf({kRock, kBarrel}, {model(0, "Action", "0,0,0"), model(1, "Action", "0,0,100"),
                               model(0, "Action", "0,0,200"), model(1, "Action", "0,0,300")});
    frame();
    frame();
    const cBoRenderer& rock = *renderer().findBatch(Vx::hashPath(kRock) + 1);
    const cBoRenderer& barrel = *renderer().findBatch(Vx::hashPath(kBarrel) + 1);
    const uint32_t rockSorts = rock.mSortCount;
    const uint32_t barrelSorts = barrel.mSortCount;
    modelObject(2).putState(iBgObject::STATE_HIDDEN, true);
    frame();
    EXPECT_EQ(rock.mSortCount, rockSorts + 1);
    EXPECT_EQ(rock.mFrontToBack.size(), 1u);
    EXPECT_EQ(barrel.mSortCount, barrelSorts);
    EXPECT_EQ(barrel.mFrontToBack.size(), 2u);
    frame();
    EXPECT_EQ(rock.mSortCount, rockSorts + 1) << "the same set as last frame";
    modelObject(2).putState(iBgObject::STATE_HIDDEN, false);
    frame();
    EXPECT_EQ(rock.mSortCount, rockSorts + 2);
    EXPECT_EQ(rock.mFrontToBack.size(), 2u);
    EXPECT_EQ(barrel.mSortCount, barrelSorts);

    renderer().clear();
    for (const std::unique_ptr<iBgObject>& object : mStage->getObjects()) renderer().addObject(object.get());
    renderer().update();
    ASSERT_EQ(renderer().getBatches().size(), 2u);
    for (const char* path : {kRock, kBarrel}) {
        SCOPED_TRACE(path);
        const cBoRenderer* batch = renderer().findBatch(Vx::hashPath(path) + 1);
        ASSERT_NE(batch, nullptr);
        EXPECT_EQ(batch->mSortCount, 1u);
        EXPECT_EQ(batch->mFrontToBack.size(), 2u);
    }
}

// A culled instance that casts a shadow is only in the shadow pass, with its cascade mask.
// An update that finds the same instances as the last one keeps last update's arrays; after
// any run of such updates, a change (hidden, culled, shadow, back again) is still measured
// against the set drawn just before it, and a batch made later gets its instances.
TEST_F(cBoRendererManagerTest, SetsAfterUnchangedUpdatesFollowEachChange) {
    for (const int steady : {0, 1, 2, 3}) {
        SCOPED_TRACE(steady);
        stageOf({kRock, kBarrel}, {model(0, "Action", "0,0,0"), model(0, "Action", "0,0,100"),
                                   model(1, "Action", "0,0,200"), model(0, "Action", "0,0,300")});
        const auto updates = [&](int n) {
            for (int i = 0; i < n; ++i) renderer().update();
        };
        renderer().update();
        const cBoRenderer& rock = *renderer().findBatch(Vx::hashPath(kRock) + 1);
        const auto counts = [&rock] {
            return std::vector<size_t>{rock.mFrontToBack.size(), rock.mBackToFront.size(), rock.mShadowList.size()};
        };
        updates(steady);
        EXPECT_EQ(counts(), (std::vector<size_t>{3, 3, 0}));
        modelObject(1).putState(iBgObject::STATE_HIDDEN, true);
        updates(1 + steady);
        EXPECT_EQ(counts(), (std::vector<size_t>{2, 2, 0}));
        modelObject(1).putState(iBgObject::STATE_HIDDEN, false);
        updates(1 + steady);
        EXPECT_EQ(counts(), (std::vector<size_t>{3, 3, 0})) << "back to the set of two changes ago";
        modelObject(3).setState(iBgObject::STATE_CULLED);
        modelObject(3).mShadowMask = 2;
        updates(1 + steady);
        EXPECT_EQ(counts(), (std::vector<size_t>{2, 2, 1}));
        ASSERT_EQ(rock.mSortedShadowMasks.size(), 1u);
        EXPECT_EQ(rock.mSortedShadowMasks[0], 2u);
        modelObject(3).mShadowMask = 4;
        updates(1 + steady);
        EXPECT_EQ(rock.mSortedShadowMasks, (std::vector<uint8_t>{4})) << "same objects, another mask";

        // A queued object with a model of its own makes a batch after the steady updates.
        const size_t batches = renderer().getBatches().size();
        auto lone = std::make_unique<cBgObjectModel>();
        lone->mpStage = mStage.get();
        lone->mModelHash = Vx::hashPath(kRock) + 7;
        lone->mLayer = modelObject(0).mLayer;
        iBgObject* added = lone.get();
        mStage->addObject(std::move(lone));
        renderer().addObject(added);
        updates(1 + steady);
        EXPECT_EQ(renderer().getBatches().size(), batches + 1);
    }
}

TEST_F(cBoRendererManagerTest, CulledShadowCastersOnlyInTheShadowPass) {
    stageOf({kRock}, {model(0)});
    frame();
    modelObject(0).setState(iBgObject::STATE_CULLED);
    modelObject(0).mShadowMask = 5;
    renderer().update();
    EXPECT_TRUE(passModels(cBoRenderer::PASS_FRONT_TO_BACK).empty());
    EXPECT_TRUE(passModels(cBoRenderer::PASS_BACK_TO_FRONT).empty());
    EXPECT_EQ(passModels(cBoRenderer::PASS_SHADOW), (std::vector<const Vx::cModel*>{modelOf(0)}));
    renderer().draw(0xF, 9);
    ASSERT_EQ(mDraws.size(), 1u);
    EXPECT_EQ(mDraws[0].mMasks, (std::vector<uint8_t>{5}));
    modelObject(0).mShadowMask = 0;
    renderer().update();
    EXPECT_TRUE(passModels(cBoRenderer::PASS_SHADOW).empty()) << "culled without shadow: not drawn";
}

// Terrain batches ("Terrain" without "Parts") come last in pass 0 and first in pass 1;
// side view orders by z, distance mode by the distance to the eye.
TEST_F(cBoRendererManagerTest, PassOrderTerrainAndMode) {
    addCamera(Vec3(0, 0, 1000), Vec3(0, 0, 0));
    stageOf({kTerrain, kParts, kRock}, {model(0, "Action", "0,0,100"), model(1, "Action", "0,0,900"),
                                         model(2, "Action", "0,0,500")});
    frame();
    frame();
    const Vx::cModel* terrain = modelOf(0);
    const Vx::cModel* parts = modelOf(1);
    const Vx::cModel* rock = modelOf(2);
    EXPECT_EQ(passModels(0), (std::vector<const Vx::cModel*>{parts, rock, terrain})) << "nearest to z=1000 first";
    EXPECT_EQ(passModels(1), (std::vector<const Vx::cModel*>{terrain, rock, parts}));

    sAction game;
    ASSERT_FALSE(game.is3DMove());
    // A stopped game clock holds the stage's updates; the batches' order follows the view.
    renderer().update();
    EXPECT_EQ(passModels(0), (std::vector<const Vx::cModel*>{rock, parts, terrain})) << "z ascending";
    EXPECT_EQ(passModels(1), (std::vector<const Vx::cModel*>{terrain, parts, rock}));
}

// A stage of model objects loaded by the stage loader and drawn through the renderer's layers:
// in the opaque layer the sky batch (group 0, drawn first), then the batches of groups 1 and 2
// nearest first, then the direct objects; a gate struck from its open side opens.
TEST_F(cBoRendererManagerTest, LoadedStageDrawsThroughTheRendererLayers) {
    constexpr const char* kSky = "Model/Bg/Common/Skydome/Skydome.zkmdl";
    constexpr const char* kGate = "Model/Bg/Kin/L05_GateKabuki/L05_GateKabuki_Door.zkmdl";
    Vx::sRenderer renderer;
    addCamera(Vec3(0, 100, -1000), Vec3(0, 100, 0));
    stageOf({kRock, kSky, kGate}, {model(1, "Skydome"), model(0, "Action", "0,0,400"),
                                    model(0, "Action", "0,0,0", "Model_InstancingOff"), model(2, "Action", "0,0,100")});
    frame();
    frame();
    mStage->draw();
    renderer.render();
    const Vx::cModel* rock = modelOf(0);
    const Vx::cModel* sky = modelOf(1);
    const Vx::cModel* gate = modelOf(2);
    ASSERT_GE(mDraws.size(), 5u);
    EXPECT_EQ(mDraws[0].mpModel, sky);
    EXPECT_EQ(mDraws[1].mpModel, gate) << "the gate is nearer to the eye";
    EXPECT_EQ(mDraws[2].mpModel, rock);
    EXPECT_EQ(mDraws[2].mMatrices.size(), 1u);
    EXPECT_EQ(mDraws[3].mpObject, mStage->getObjects()[2].get()) << "then the direct objects";
    EXPECT_EQ(mDraws[4].mpModel, rock);

    TestStriker striker;
    striker.mId = 3;
    striker.setPosition(Vec3(-300, 0, 100));
    sCharacter characters;
    characters.getTeam(0).add(&striker);
    iBgObject::STRIKER_T who;
    who.mKind = iBgObject::STRIKER_T::KIND_CHARACTER;
    who.mId = 3;
    const iBgObject::CONTACT_T contact{Vec3(-50, 50, 100), Vec3(1, 0, 0)};
    modelObject(3).onHit(&who, &contact);
    EXPECT_TRUE(static_cast<iBgModelGate*>(mStage->getModels()[2].get())->isOpen());
    characters.getTeam(0).remove(&striker);
}

// A hidden stage model instance is drawn by none of its objects, batched or direct; the other
// instance of the same file still is, and showing it again brings its objects back.
TEST_F(cBoRendererManagerTest, HiddenModelInstancesAreNotDrawn) {
    residentStageModel(kRock);
    const auto rockObject = [](int instance, const std::string& position, const std::string& attribute = {}) {
        tools::StageKeys keys{{"Type", "Model"}, {"ModelPath", "0"}, {"mModelId", std::to_string(instance)},
                              {"Layer", "Action"}, {"mPos", position}};
        if (!attribute.empty()) keys.push_back({"Attribute", attribute});
        return toObject(keys);
    };
    loadStage({kRock, kRock}, {kRock},
              {rockObject(0, "0,0,0"), rockObject(1, "0,0,300"), rockObject(1, "0,0,100", "Model_InstancingOff")});
    ASSERT_EQ(mStage->getModels().size(), 2u);
    cBgModel& second = *mStage->getModels()[1];
    const auto drawn = [&] {
        frame();
        mDraws.clear();
        renderer().draw(0xF, 2);
        std::vector<std::string> out;
        for (const DRAW_T& draw : mDraws) {
            if (draw.mpObject) {
                out.push_back("object");
                continue;
            }
            std::string line = draw.mpModel == second.getModel() ? "second:" : "first:";
            for (const Vx::Matrix& m : draw.mMatrices) line += " " + std::to_string(static_cast<int>(m.r3.z));
            out.push_back(line);
        }
        return out;
    };
    frame();
    const std::vector<std::string> all = drawn();
    EXPECT_EQ(all, (std::vector<std::string>{"first: 0 300", "object", "second: 100"}))
        << "one batch of the file (drawn with the first instance's model), then the direct object";

    second.setHidden(true);
    EXPECT_EQ(second.mFlags, cBgModel::FLAG_HIDDEN);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"first: 0", "object"}));
    EXPECT_EQ(second.mbActive, 1) << "hidden, not stopped";

    second.setHidden(false);
    EXPECT_EQ(drawn(), all);
}

// Sorting uses 16-bit indices: a longer list draws its first 65,535 and says so once.
TEST(cBoRendererTest, ListsStopAt65535Instances) {
    cBgObjectModel object;
    cBoRenderer batch(nullptr, 1, 0);
    batch.mInstances[1].assign(cBoRenderer::kMaxInstances + 2, {&object, 0, 1});
    batch.refresh(true, 1, {});
    EXPECT_EQ(batch.mFrontToBack.size(), cBoRenderer::kMaxInstances);
    EXPECT_EQ(batch.mShadowList.size(), cBoRenderer::kMaxInstances);
    EXPECT_EQ(batch.mSortedShadowMasks.size(), cBoRenderer::kMaxInstances);
    EXPECT_TRUE(batch.mbOverflowLogged);
}

}  // namespace
}  // namespace yoha::test
