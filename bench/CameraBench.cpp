// Culling 100,000 spheres against one camera from the job threads: through
// Vx::tCamera::cullSphere (which checks the frustum cache each call) against the same six
// plane tests on a plain array of planes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "system/sTask.h"

namespace {

constexpr int kSpheres = 100000;
constexpr int kChunks = 64;

struct Sphere {
    Vx::Vec3 centre;
    float radius;
};

std::vector<Sphere> makeSpheres() {
    std::vector<Sphere> spheres;
    spheres.reserve(kSpheres);
    // The fixed seed and the xorshift below give the same spheres in every run. Results are whole
    // numbers from -10000 to 9999; y is scaled to a fifth, about -2000 to 2000.
    uint32_t x = 12345;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return static_cast<float>(x % 20000) - 10000.0f;
    };
    for (int i = 0; i < kSpheres; ++i) spheres.push_back({{next(), next() * 0.2f, next()}, 50.0f});
    return spheres;
}

// Shared by the jobs of one run, which add their counts to culled from several threads, hence the
// atomic.
struct Work {
    const std::vector<Sphere>* spheres;
    Vx::tCamera* camera;
    Vx::Vec4 planes[6];
    std::atomic<uint32_t> culled{0};
};

void cullThroughCamera(void* object, uint64_t chunk) {
    auto* work = static_cast<Work*>(object);
    // Multiplying before dividing makes neighbouring chunks meet without gap or overlap: 100,000 /
    // 64 is 1562.5, so chunk 0 covers 0 to 1561 and chunk 1 covers 1562 to 3124.
    const size_t begin = chunk * kSpheres / kChunks;
    const size_t end = (chunk + 1) * kSpheres / kChunks;
    uint32_t culled = 0;
    for (size_t i = begin; i < end; ++i) {
        const Sphere& s = (*work->spheres)[i];
        culled += work->camera->cullSphere(s.centre, s.radius) ? 1u : 0u;
    }
    // Counted locally and added once per chunk, so the threads do not contend for the atomic at
    // each sphere.
    work->culled.fetch_add(culled, std::memory_order_relaxed);
}

void cullPlainPlanes(void* object, uint64_t chunk) {
    auto* work = static_cast<Work*>(object);
    const size_t begin = chunk * kSpheres / kChunks;
    const size_t end = (chunk + 1) * kSpheres / kChunks;
    uint32_t culled = 0;
    for (size_t i = begin; i < end; ++i) {
        const Sphere& s = (*work->spheres)[i];
        bool out = false;
        for (const Vx::Vec4& p : work->planes) {
            // Outside when the centre lies more than a radius behind one plane, which takes planes
            // with unit normals. One such plane settles it.
            if (p.x * s.centre.x + p.y * s.centre.y + p.z * s.centre.z + p.w < -s.radius) {
                out = true;
                break;
            }
        }
        culled += out ? 1u : 0u;
    }
    work->culled.fetch_add(culled, std::memory_order_relaxed);
}

template <Vx::JobFunc1 Func>
void runCull(benchmark::State& state) {
    Vx::sCamera cameras(1280, 720);
    Vx::sTask scheduler;
    Vx::tCamera camera(0);
    camera.mPosition = {0, 500, -3000};
    camera.mTarget = {0, 0, 0};
    camera.updateMatrices();
    const std::vector<Sphere> spheres = makeSpheres();
    Work work;
    work.spheres = &spheres;
    work.camera = &camera;
    // The planes are copied after updateMatrices(), so the plain run tests against the view just
    // set.
    const Vx::Vec4* planes = camera.getFrustumPlanes();
    for (int i = 0; i < 6; ++i) work.planes[i] = planes[i];
    for (auto _ : state) {
        // Reset per iteration, so the counter reported at the end is that of one pass and can be
        // compared between the two runs.
        work.culled.store(0, std::memory_order_relaxed);
        for (uint64_t chunk = 0; chunk < kChunks; ++chunk) scheduler.addJob(&work, Func, chunk);
        scheduler.runJobs(false);
        benchmark::DoNotOptimize(work.culled.load(std::memory_order_relaxed));
    }
    state.counters["culled"] = static_cast<double>(work.culled.load());
    state.SetItemsProcessed(state.iterations() * kSpheres);
}

void BM_CameraCullSphere(benchmark::State& state) {
    runCull<cullThroughCamera>(state);
}
// The work is spread over job threads, so wall time is measured; CPU time of the main thread would
// miss their share.
BENCHMARK(BM_CameraCullSphere)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CameraCullSphere_Baseline(benchmark::State& state) {
    runCull<cullPlainPlanes>(state);
}
BENCHMARK(BM_CameraCullSphere_Baseline)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
