// One frame of the application with nothing to do and pacing off, against the device
// layer's own part of it: clearing the back buffer and presenting it.
#include <benchmark/benchmark.h>

#include "BenchHeadlessApp.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "sMain.h"

namespace {

void BM_EmptyFrame(benchmark::State& state) {
    BenchHeadlessApp headless;
    if (!headless.isStarted()) {
        state.SkipWithError("the application did not start headless");
        return;
    }
    for (auto _ : state) headless.app().frame();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_EmptyFrameDeviceOnly(benchmark::State& state) {
    BenchHeadlessApp headless;
    if (!headless.isStarted()) {
        state.SkipWithError("the application did not start headless");
        return;
    }
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (auto _ : state) {
        Zarnik::clearRenderTarget(black);
        Zarnik::frameEnd(0);
        Zarnik::frameBegin();
    }
}
BENCHMARK(BM_EmptyFrameDeviceOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
