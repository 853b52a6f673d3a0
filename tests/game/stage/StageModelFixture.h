#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/stage/StageLoadFixture.h"

#include "event/sEvent.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "model/cModel.h"
#include "stage/cBgModel.h"
#include "stage/cBgObjectModel.h"
#include "stage/cBoRendererManager.h"
#include "system/sTimer.h"

namespace yoha::test {

// A box mesh of the colour format between lo and hi, listed as triangles.
inline tools::MDL_MESH_T boxMesh(const std::string& name, const Vx::Vec3& lo, const Vx::Vec3& hi,
                                 uint32_t joint = 0, uint32_t material = 0) {
    tools::MDL_MESH_T m;
    m.name = name;
    m.material = material;
    m.joint = joint;
    m.format = kColorFormat;
    std::vector<std::vector<float>> vertices;
    for (int i = 0; i < 8; ++i) {
        vertices.push_back(
            {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z, 255, 255, 255, 255});
    }
    m.vertices = tools::packVertices(kColorFormat, vertices);
    m.vertexCount = 8;
    m.flags = 4;
    m.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    return m;
}

// A stage model description: the joints, named materials (with their first UV-scroll times)
// and box meshes given; the bounding sphere around the first box.
struct STAGE_MODEL_T {
    std::vector<std::string> joints{"Root"};
    std::vector<std::pair<std::string, float>> materials{{"Mat", 0.0f}};
    std::vector<tools::MDL_MESH_T> meshes;
};

// The model file's description of a stage model.
inline tools::MDL_DESC_T describeStageModel(const STAGE_MODEL_T& model) {
    tools::MDL_DESC_T d;
    for (size_t i = 0; i < model.joints.size(); ++i)
        d.joints.push_back(joint(model.joints[i], i == 0 ? tools::kMdlNone : 0));
    for (const auto& [name, scroll] : model.materials) {
        tools::MDL_MATERIAL_T material;
        material.name = name;
        material.scrollPeriods = {scroll, 0.0f, 0.0f};
        d.materials.push_back(material);
    }
    d.meshes = model.meshes;
    if (d.meshes.empty()) d.meshes.push_back(boxMesh("Box", Vx::Vec3(-50, 0, -50), Vx::Vec3(50, 100, 50)));
    d.boundingSphere = {0.0f, 50.0f, 0.0f, 87.0f};
    return d;
}
// Stage fixtures with stage models made by the model writer, a camera, a timer and the
// instanced renderer's draws recorded in order.
class StageModelFixture : public StageLoadFixture {
protected:
    struct DRAW_T {
        const Vx::cModel* mpModel = nullptr;  // a model render (batch or single object)
        const iBgObject* mpObject = nullptr;  // a direct object draw
        std::vector<Vx::Matrix> mMatrices;
        std::vector<uint8_t> mMasks;
    };

    void SetUp() override {
        StageLoadFixture::SetUp();
        mEvents = std::make_unique<sEvent>();
        mTimer = std::make_unique<Vx::sTimer>();
        cBoRendererManager::DRAW_HOOK_T hook;
        hook.mpContext = this;
        hook.mpRender = [](void* context, Vx::cModel& model, const Vx::Matrix* matrices, uint32_t count,
                           const uint8_t* masks) {
            DRAW_T draw;
            draw.mpModel = &model;
            draw.mMatrices.assign(matrices, matrices + count);
            if (masks) draw.mMasks.assign(masks, masks + count);
            static_cast<StageModelFixture*>(context)->mDraws.push_back(std::move(draw));
        };
        hook.mpDirect = [](void* context, iBgObject& object, uint8_t layer) {
            (void)layer;
            DRAW_T draw;
            draw.mpObject = &object;
            static_cast<StageModelFixture*>(context)->mDraws.push_back(std::move(draw));
        };
        cBoRendererManager::setDrawHook(hook);
    }
    void TearDown() override {
        cBoRendererManager::setDrawHook({});
        mStage.reset();
        mCamera.reset();
        mCameras.reset();
        mTimer.reset();
        mEvents.reset();
        StageLoadFixture::TearDown();
    }

    void residentStageModel(const std::string& path, const STAGE_MODEL_T& model = {}) {
        const std::vector<uint8_t> bytes = tools::writeModel(describeStageModel(model));
        resident(path, std::string(bytes.begin(), bytes.end()));
    }
    void residentAnimation(const std::string& path) {
        tools::ANM_DESC_T animation;
        animation.frameCount = 10;
        animation.tracks.push_back(track("Root:t", 3, std::vector<float>(33, 0.0f)));
        const std::vector<uint8_t> bytes = tools::writeAnimation(animation);
        resident(path, std::string(bytes.begin(), bytes.end()));
    }
    // A camera of id 0 at the eye looking at the target.
    void addCamera(const Vx::Vec3& eye = Vx::Vec3(0, 100, -1000),
                   const Vx::Vec3& target = Vx::Vec3(0, 100, 0)) {
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = eye;
        mCamera->mTarget = target;
        mCamera->updateMatrices();
    }
    // The stage "Field" with the resource list's models and BgObject.json's objects.
    tBg& loadStage(const std::vector<std::string>& resources, const std::vector<std::string>& paths,
                   const std::vector<tools::StageJson>& objects) {
        writeStageFile("ResourceList.json", tools::writeStageResourceList(resources));
        writeBgObjects(tools::StageJson::object({{"Models", tools::StageJson::texts(paths)}}), objects);
        mStage = loaded(makeStage());
        return *mStage;
    }
    cBgObjectModel& modelObject(size_t i) const {
        return static_cast<cBgObjectModel&>(*mStage->getObjects()[i]);
    }
    // One frame of the stage: models, objects, batches.
    void frame() {
        mStage->updateA();
        mStage->updateB();
        mStage->updateC();
    }

    std::unique_ptr<sEvent> mEvents;
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<tBg> mStage;
    std::vector<DRAW_T> mDraws;
};

}  // namespace yoha::test
