// One frame of the instanced stage-object renderer: 5,000 model objects over 200 models, its
// update, the pass sorts and the draw calls of the two scene passes into a counting stub;
// against a plain loop that gathers each visible object's matrix pointer per model, compares
// it with last frame's, orders the models by their first instance's z and counts one draw per
// model and pass. The changed run toggles 1 % of the objects' visibility every frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "device/Model.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgModel.h"
#include "stage/cBgObjectModel.h"
#include "stage/cBoRendererManager.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/sTimer.h"

namespace {

constexpr int kObjects = 5000;
constexpr int kModels = 200;

std::vector<uint8_t> boxModelBytes() {
    yoha::tools::MDL_DESC_T d;
    yoha::tools::MDL_JOINT_T root;
    root.name = "Root";
    d.joints.push_back(root);
    yoha::tools::MDL_MATERIAL_T material;
    material.name = "Mat";
    d.materials.push_back(material);
    yoha::tools::MDL_MESH_T mesh;
    mesh.name = "Box";
    mesh.format = 4;
    std::vector<std::vector<float>> vertices;
    // The three low bits of i pick the corner: 5 is binary 101, so x = 50, y = 0 and z = 50. The
    // box stands on y = 0.
    for (int i = 0; i < 8; ++i)
        vertices.push_back({(i & 1) ? 50.0f : -50.0f, (i & 2) ? 100.0f : 0.0f, (i & 4) ? 50.0f : -50.0f, 255, 255, 255, 255});
    mesh.vertices = yoha::tools::packVertices(4, vertices);
    mesh.vertexCount = 8;
    // Four triangles: corners 0 to 3 form the side at z = -50 and 4 to 7 the one at z = 50. The
    // other sides stay open, which does not matter here since the draw hook just counts.
    mesh.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6};
    d.meshes.push_back(mesh);
    return yoha::tools::writeModel(d);
}

// The member order matters: the stage is built from a reference to database, so database comes
// before it. The stage owns the objects; the list keeps plain pointers to them in creation order,
// and the runs index by that order.
struct RendererScene {
    std::unique_ptr<Vx::sTimer> timer = std::make_unique<Vx::sTimer>();
    cBgDatabase database;
    std::unique_ptr<tBg> stage = std::make_unique<tBg>(database);
    std::vector<cBgObjectModel*> objects;
    uint64_t draws = 0;

    RendererScene() {
        const std::vector<uint8_t> bytes = boxModelBytes();
        auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
        for (int m = 0; m < kModels; ++m) {
            auto model = std::make_shared<Vx::cModel>(data, nullptr);
            stage->addModel(std::make_shared<cBgModel>(stage.get(), "Model/Bg/M" + std::to_string(m) + ".zkmdl",
                                                       std::move(model)));
        }
        for (int i = 0; i < kObjects; ++i) {
            auto object = std::make_unique<cBgObjectModel>();
            object->mpStage = stage.get();
            object->mModelHash = stage->getModels()[static_cast<size_t>(i % kModels)]->getPathHash();
            // 100 objects to a row: object 250 stands at x = 50 * 50 = 2500, z = 2 * 37 = 74.
            object->mPosition = Vx::Vec3(static_cast<float>(i % 100) * 50.0f, 0.0f, static_cast<float>(i / 100) * 37.0f);
            object->updateTransform();
            objects.push_back(object.get());
            stage->addObject(std::move(object));
        }
        cBoRendererManager::DRAW_HOOK_T hook;
        hook.mpContext = &draws;
        // The counter arrives as the context pointer, since the lambda captures nothing.
        hook.mpRender = [](void* context, Vx::cModel&, const Vx::Matrix*, uint32_t, const uint8_t*) {
            ++*static_cast<uint64_t*>(context);
        };
        cBoRendererManager::setDrawHook(hook);
        for (cBgObjectModel* object : objects) stage->getRendererManager()->addObject(object);
    }
    ~RendererScene() {
        // The hook is set on the class, not on this scene's manager, and points at draws, so it is
        // cleared before the scene goes.
        cBoRendererManager::setDrawHook({});
        stage.reset();
    }
    void frame() {
        cBoRendererManager& manager = *stage->getRendererManager();
        manager.update();
        manager.draw(0xF, 2);
        manager.draw(0xF, 3);
    }
};

void runRenderer(benchmark::State& state, bool toggling) {
    RendererScene scene;
    // An untimed first frame, so that work done just once stays out of the measurement.
    scene.frame();
    uint32_t frame = 0;
    for (auto _ : state) {
        if (toggling) {
            // 1 % of the objects, a different set each frame.
            for (int i = static_cast<int>(frame % 100); i < kObjects; i += 100) {
                // Frame 3 flips objects 3, 103, 203 and so on, 50 in all. With 200 models these
                // are the 25 instances of model 3 and the 25 of model 103, so whole models vanish
                // or return. An object is flipped again 100 frames later.
                cBgObjectModel& object = *scene.objects[static_cast<size_t>(i)];
                object.putState(iBgObject::STATE_HIDDEN, !object.hasState(iBgObject::STATE_HIDDEN));
            }
        }
        scene.frame();
        ++frame;
    }
    benchmark::DoNotOptimize(scene.draws);
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_BoRenderer(benchmark::State& state) {
    runRenderer(state, false);
}
BENCHMARK(BM_BoRenderer)->Unit(benchmark::kMicrosecond);

void BM_BoRenderer_Changed(benchmark::State& state) {
    runRenderer(state, true);
}
BENCHMARK(BM_BoRenderer_Changed)->Unit(benchmark::kMicrosecond);

void BM_BoRenderer_Baseline(benchmark::State& state) {
    RendererScene scene;
    std::vector<std::vector<const Vx::Matrix*>> lists[2];
    lists[0].resize(kModels);
    lists[1].resize(kModels);
    std::vector<uint32_t> order(kModels);
    uint64_t draws = 0;
    uint32_t parity = 0;
    for (auto _ : state) {
        parity ^= 1u;
        // The two sets swap roles by parity, so last frame's pointers stay for the compare without
        // a copy. Clearing a list keeps its capacity.
        auto& current = lists[parity];
        for (auto& list : current) list.clear();
        for (int i = 0; i < kObjects; ++i) {
            const cBgObjectModel& object = *scene.objects[static_cast<size_t>(i)];
            if (!object.isDrawnIn(0xFFFFFFFFu) || object.hasState(iBgObject::STATE_CULLED)) continue;
            current[static_cast<size_t>(i % kModels)].push_back(&object.mMatrix);
        }
        bool same = true;
        // Stops at the first model that differs; with nothing changed it goes through all 200.
        for (int m = 0; m < kModels && same; ++m) same = current[static_cast<size_t>(m)] == lists[parity ^ 1u][static_cast<size_t>(m)];
        benchmark::DoNotOptimize(same);
        for (uint32_t m = 0; m < kModels; ++m) order[m] = m;
        // A model without visible instances sorts as z = 0. With everything visible, model m's
        // first instance is object m, so the keys are just 0 for models below 100 and 37 for the
        // others; the order among equals is unspecified.
        std::sort(order.begin(), order.end(), [&current](uint32_t a, uint32_t b) {
            const float za = current[a].empty() ? 0.0f : current[a].front()->r3.z;
            const float zb = current[b].empty() ? 0.0f : current[b].front()->r3.z;
            return za < zb;
        });
        for (int pass = 0; pass < 2; ++pass) {
            for (const uint32_t m : order) {
                if (!current[m].empty()) ++draws;
            }
        }
    }
    benchmark::DoNotOptimize(draws);
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_BoRenderer_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
