#pragma once
#include <cstdint>
#include <memory>

#include "graphics/iFilter.h"

namespace Zarnik {
class CRenderTarget;
}

namespace Vx {

// How much layers 3 and 4 changed each pixel: the renderer captures the scene around them
// (first camera only) and draws the colour distance of the two pictures into the result,
// which the depth of field uses as a mask. Its own render draws nothing. Made disabled.
class cScreenColorDiff : public iFilter {
public:
    cScreenColorDiff();
    const char* getTypeName() const override { return "ScreenColorDiff"; }
    // A new frame has no result until the renderer draws one.
    void update() override;
    void render() override {}

    // The renderer's steps: after layer 3 the scene into capture 0; after layer 4 the scene
    // into capture 1 and the difference of both into the result.
    void captureBefore(const Zarnik::CRenderTarget& scene);
    void captureAfter(const Zarnik::CRenderTarget& scene);
    // A quarter of the render size, capped by the back buffer's width.
    static void getTargetSize(int32_t& width, int32_t& height);

    bool isCaptured() const { return mbCaptured != 0; }
    bool isResultReady() const { return mbResultReady != 0; }
    const Zarnik::CRenderTarget* getResultTarget() const { return mpResult.get(); }
    const Zarnik::CRenderTarget* getCaptureTarget(uint32_t index) const { return mpCapture[index & 1].get(); }

private:
    bool fitTargets();

    std::shared_ptr<Zarnik::CRenderTarget> mpResult;
    std::shared_ptr<Zarnik::CRenderTarget> mpCapture[2];
    uint8_t mbCaptured = 0;
    uint8_t mbResultReady = 0;
};

}  // namespace Vx
