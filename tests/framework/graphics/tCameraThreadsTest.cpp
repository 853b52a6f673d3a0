/*
 * Runs eight jobs against one shared camera and checks that its cached data is built once per
 * round and looks the same to all of them. Each round moves the camera, updates its matrices, then
 * lets the jobs cull and fetch the view-projection together. The jobs share the camera but write
 * only their own result slot, so the results need no lock.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "system/sTask.h"

namespace {

constexpr int kJobs = 8;

struct JobResult {
    Vx::Matrix viewProjection;
    uint32_t culled = 0;
};

struct Shared {
    Vx::tCamera* camera;
    std::array<JobResult, kJobs> results;
};

// Culls a row of spheres across the view, then asks for the view-projection.
void cullJob(void* object, uint64_t index) {
    auto* shared = static_cast<Shared*>(object);
    JobResult& result = shared->results[index];
    result.culled = 0;
    for (int i = 0; i < 64; ++i) {
        const Vx::Vec3 centre{-1600.0f + 50.0f * static_cast<float>(i), 0.0f, 500.0f};
        // Spheres i and i + 32 share a bit, which keeps the shift below 32: bit 5 is set when
        // cullSphere returns true for sphere 5 (x = -1350) or sphere 37 (x = 250).
        if (shared->camera->cullSphere(centre, 10.0f)) result.culled |= 1u << (i % 32);
    }
    result.viewProjection = shared->camera->getViewProjectionMatrix();
}

TEST(CameraThreads, CachesAreBuiltOnceWhenManyJobsAskAtOnce) {
    Vx::sCamera cameras(1280, 720);
    Vx::sTask scheduler(kJobs);
    Vx::tCamera camera(0);
    Shared shared{&camera, {}};
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        camera.mPosition = {static_cast<float>(round) * 10.0f, 0.0f, -500.0f};
        camera.mTarget = {static_cast<float>(round) * 5.0f, 0.0f, 0.0f};
        camera.updateMatrices();
        // Read after updateMatrices, so the difference below covers only what happens while the
        // jobs run.
        const uint32_t before = camera.getCacheBuilds();
        for (uint64_t i = 0; i < kJobs; ++i) scheduler.addJob(&shared, cullJob, i);
        scheduler.runJobs(false);
        // One frustum build and one view-projection build between all of them.
        EXPECT_EQ(camera.getCacheBuilds() - before, 2u);
        for (const JobResult& r : shared.results) {
            EXPECT_EQ(r.viewProjection, shared.results[0].viewProjection);
            EXPECT_EQ(r.culled, shared.results[0].culled);
        }
        EXPECT_EQ(shared.results[0].viewProjection,
                  Vx::Matrix::multiply(camera.getViewMatrix(), camera.getProjectionMatrix()));
    }
}

}  // namespace
