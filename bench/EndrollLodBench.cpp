// The credits' background thinning of one frame: five lists of 2,000 stage model instances
// (three plant lists by the stepped table, road and water by one distance each) and the
// thinning tables of four grass fields refilled, the camera moving each iteration. The
// baseline does the same table search and hidden-bit writes over plain arrays of positions and
// flag words, and the same four five-row refills into plain vectors.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "flow/cEndroll.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "stage/cBgGrass.h"
#include "stage/cBgModel.h"

namespace {

constexpr int kPerList = 2000;
constexpr int kGrassFields = 4;

// Spreads instances over x from -1000 to 6999 and z from 0 to 5999, with each list 50 higher than
// the last. Instance 300 of list 0 lands at x 11100 % 8000 - 1000 = 2100 and z 15900 % 6000 =
// 3900. Both benchmarks use it, so they thin the same layout.
Vx::Vec3 instancePosition(int list, int i) {
    return {static_cast<float>((i * 37) % 8000) - 1000.0f, static_cast<float>(list) * 50.0f,
            static_cast<float>((i * 53) % 6000)};
}

struct Scene {
    Scene() {
        cameras = std::make_unique<Vx::sCamera>(1280, 720);
        camera = std::make_unique<Vx::tCamera>(0);
        cameras->setCurrent(0);
        for (uint32_t list = 0; list < cEndroll::kModelListCount; ++list) {
            for (int i = 0; i < kPerList; ++i) {
                // Apart from its position, the path is all that sets one list's models apart from
                // another's.
                auto model = std::make_shared<cBgModel>(nullptr, cEndroll::kModelPaths[list], nullptr);
                model->mPosition = instancePosition(static_cast<int>(list), i);
                models.push_back(model);
            }
        }
        // Called once every model exists and has its position.
        credits.collectModels(models);
    }
    // The camera goes before the sCamera it was made current in, and both go before the models and
    // credits, which are destroyed after this body.
    ~Scene() {
        camera.reset();
        cameras.reset();
    }
    std::unique_ptr<Vx::sCamera> cameras;
    std::unique_ptr<Vx::tCamera> camera;
    std::vector<std::shared_ptr<cBgModel>> models;
    cEndroll credits;
};

void BM_EndrollLod(benchmark::State& state) {
    Scene scene;
    std::vector<cBgGrass::THINNING_T> grass[kGrassFields];
    float x = 0.0f;
    for (auto _ : state) {
        scene.camera->mPosition = {x, 0.0f, 0.0f};
        // Moves in steps of 13 up to 4004, the first value past 4000, then returns to 0, giving a
        // cycle of 309 camera positions.
        x = x > 4000.0f ? 0.0f : x + 13.0f;
        scene.credits.updateLod();
        for (auto& table : grass) cEndroll::fillThinning(table);
        benchmark::DoNotOptimize(grass[0].data());
    }
}
BENCHMARK(BM_EndrollLod);

void BM_EndrollLod_Baseline(benchmark::State& state) {
    constexpr int kLists = 5;
    std::vector<Vx::Vec3> positions[kLists];
    std::vector<uint32_t> flags[kLists];
    for (int list = 0; list < kLists; ++list) {
        for (int i = 0; i < kPerList; ++i) positions[list].push_back(instancePosition(list, i));
        flags[list].assign(kPerList, 0);
    }
    struct Row {
        float d2;
        uint8_t step;
    };
    // Squared distances, farthest first: 3000, 2400, 1800 and 1200. The search stops at the first
    // row reached, so the order must stay descending.
    const Row plants[] = {{9000000.0f, 0}, {5760000.0f, 8}, {3240000.0f, 4}, {1440000.0f, 2}};
    const Row grassRows[] = {{25000000.0f, 0}, {16000000.0f, 16}, {9000000.0f, 8}, {5760000.0f, 4}, {3240000.0f, 2}};
    // Squares of 10000 and 2000. Nothing in this layout gets as far as 10000 from the camera, so
    // list 3 stays visible while list 4 is cut.
    const float far[2] = {100000000.0f, 4000000.0f};
    std::vector<cBgGrass::THINNING_T> grass[kGrassFields];
    float x = 0.0f;
    for (auto _ : state) {
        const Vx::Vec3 eye{x, 0.0f, 0.0f};
        x = x > 4000.0f ? 0.0f : x + 13.0f;
        for (int list = 0; list < 3; ++list) {
            for (int i = 0; i < kPerList; ++i) {
                const float d2 = (positions[list][i] - eye).lengthSq();
                // Kept when no row is reached, meaning nearer than 1200, where every instance
                // shows.
                uint8_t step = 1;
                for (const Row& row : plants) {
                    // At distance 2000, d2 is 4000000: it misses the first two rows and reaches
                    // 3240000, so the step is 4 and one instance in four stays.
                    if (row.d2 <= d2) {
                        step = row.step;
                        break;
                    }
                }
                // Step 0 hides everything and must be tested first, since i % 0 is undefined.
                const bool hidden = step == 0 || i % step != 0;
                // Writes only bit 0x40, and in both directions, so an instance comes back when the
                // camera nears and the word's other bits survive.
                flags[list][i] = hidden ? (flags[list][i] | 0x40u) : (flags[list][i] & ~0x40u);
            }
        }
        for (auto& table : grass) {
            // Clearing keeps the capacity, so after the first iteration the refill needs no
            // allocation.
            table.clear();
            for (const Row& row : grassRows) table.push_back({row.d2, row.step});
        }
        for (int list = 3; list < 5; ++list) {
            for (int i = 0; i < kPerList; ++i) {
                const bool hidden = (positions[list][i] - eye).lengthSq() >= far[list - 3];
                flags[list][i] = hidden ? (flags[list][i] | 0x40u) : (flags[list][i] & ~0x40u);
            }
        }
        benchmark::DoNotOptimize(flags[0].data());
        benchmark::DoNotOptimize(grass[0].data());
    }
}
BENCHMARK(BM_EndrollLod_Baseline);

}  // namespace
