/*
 * Covers or uncovers the screen with one colour by easing its alpha. start and startToColor set
 * the easing going, draw advances it and then paints, and isVisible and isCovered judge the alpha
 * reached so far.
 */
#include "graphics/cColorFade.h"

#include <cstring>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/MainThread.h"
#include "device/Shader.h"
#include "graphics/sGraphics.h"

namespace Vx {

cColorFade::cColorFade() : iTransition(kLayer) {
    mFade.setValue(Color(0x00FFFFFFu));
}

bool cColorFade::isVisible() const {
    return mbActive && mFade.mCurrent.a() != 0;
}

bool cColorFade::isCovered() const {
    return mbActive && mFade.mCurrent.a() > 254;
}

void cColorFade::draw() {
    // Must come before the visibility test: a fade to a colour begins at alpha 0, so testing first
    // would return before the alpha could rise.
    mFade.update(timerDelta());
    if (!isVisible() || !Zarnik::hasGpuContext() || !Zarnik::isMainThread()) return;
    sGraphics* graphics = sGraphics::get();
    const auto& shader = Zarnik::getBuiltinShader(0);
    const auto& buffer = Zarnik::getBuiltinConstantBuffer(0);
    if (!graphics || !shader || !buffer) return;
    // The triangle's corners are already in clip space: identity matrix, white tint.
    static constexpr float kRows[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    void* mapped = buffer->mapVsPs(0);
    std::memcpy(mapped, kRows, sizeof(kRows));
    buffer->unmap();
    graphics->applyShader(0, 2);
    graphics->drawFullScreenColor(mFade.mCurrent.value, nullptr, -1);
}

void cColorFade::start(uint16_t frames, uint8_t r, uint8_t g, uint8_t b) {
    if (frames == 0) {
        mFade.setValue(Color(r, g, b, 0));
        return;
    }
    mFade.play(iEasing::Normal, frames, iEasing::Linear, 0.0f, Color(r, g, b, 255), Color(r, g, b, 0), true);
}

void cColorFade::startToColor(uint16_t frames, uint8_t r, uint8_t g, uint8_t b) {
    const Color full(r, g, b, 255);
    // Both ends are compared because the current colour can still be full while a fade is heading
    // to alpha 0; that fade has to be replaced, whereas a finished or held cover is left alone.
    if (mFade.mCurrent == full && mFade.mEnd == full) return;
    if (frames == 0) {
        mFade.setValue(full);
        return;
    }
    mFade.play(iEasing::Normal, frames, iEasing::Linear, 0.0f, Color(r, g, b, 0), full, true);
}

}  // namespace Vx
