#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "device/Device.h"
#include "device/TransientBuffer.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sTexture.h"
#include "system/cRandomPool.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace yoha::bench {

// Opens the device on an off-screen window of the given size, as the GPU benchmarks run it;
// false when no GL context can be had.
inline bool openBenchDevice(int32_t width, int32_t height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Zarnik::INITIALIZE_PARAM_T param;
    param.width = width;
    param.height = height;
    param.title = "bench";
    return Zarnik::initialize(param);
}

// The device and the framework managers a GPU benchmark draws with, on a square off-screen
// target. A scene that adds its own objects holds them as members of a derived class, so
// they go before the managers do.
struct GpuBenchScene {
    explicit GpuBenchScene(int32_t side = 256) {
        open = openBenchDevice(side, side);
        if (!open) return;
        logger = std::make_unique<Vx::sLogger>("bench");
        config = std::make_unique<Vx::sConfig>();
        graphics = std::make_unique<Vx::sGraphics>(side, side);
        cameras = std::make_unique<Vx::sCamera>(side, side);
        textures = std::make_unique<Vx::sTexture>();
        pool = std::make_unique<Vx::cRandomPool>(1, 5);
    }
    ~GpuBenchScene() {
        if (!open) return;
        pool.reset();
        textures.reset();
        cameras.reset();
        graphics.reset();
        config.reset();
        logger.reset();
        Zarnik::shutdown();
    }
    GpuBenchScene(const GpuBenchScene&) = delete;
    GpuBenchScene& operator=(const GpuBenchScene&) = delete;

    bool open = false;
    std::unique_ptr<Vx::sLogger> logger;
    std::unique_ptr<Vx::sConfig> config;
    std::unique_ptr<Vx::sGraphics> graphics;
    std::unique_ptr<Vx::sCamera> cameras;
    std::unique_ptr<Vx::sTexture> textures;
    std::unique_ptr<Vx::cRandomPool> pool;
};

// Lets the GPU finish what the timed part queued and frees the frame's vertex room.
inline void drainGpu() {
    glFinish();
    if (Zarnik::CTransientRing* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX))
        ring->reset();
}

}  // namespace yoha::bench
