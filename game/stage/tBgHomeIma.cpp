/*
 * Creates a radial blur filter at start, moves it over the hearth in each first update and removes
 * it on kill or destruction. The stage keeps the filter's id instead of its pointer and asks the
 * renderer for it each time, so a filter no longer listed is simply not found. placeBlur uses the
 * hearth without a test and relies on updateA having made it.
 */
#include "stage/tBgHomeIma.h"

#include <algorithm>
#include <cmath>

#include "graphics/cRadialBlur.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "math/Matrix.h"
#include "stage/iBgObject.h"

tBgHomeIma::tBgHomeIma(cBgDatabase& database) : tBgHome(database) {}

tBgHomeIma::~tBgHomeIma() {
    releaseBlur();
}

bool tBgHomeIma::load() {
    tBgDungeon::load();
    mpHearth = findBgObject("Irori");
    return true;
}

void tBgHomeIma::start() {
    tBgHome::start();
    auto* blur = new Vx::cRadialBlur();
    mBlurFilterId = blur->getId();
    blur->mPower = kMaxStrength;
    // The framework's blend mode and colour are the filter's "sample count" and four ring values.
    blur->mBlendMode = 4;
    const float rings[4] = {0.6f, 0.75f, 0.9f, 0.4f};
    std::copy(rings, rings + 4, blur->mColor);
    blur->regist();
    // The renderer lists the filter; without one nothing holds it.
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer || renderer->findFilter(mBlurFilterId) != blur) {
        delete blur;
        // Id 0 means no filter; updateA and releaseBlur test for it before any lookup.
        mBlurFilterId = 0;
    }
}

float tBgHomeIma::calcStrength(const Vx::Vec2& point, float referenceHeight) {
    // For height 1080 the width is 1920 and the centre (960, 540). A hearth at (1460, 540) is 500
    // units away, so d is 0.5 and the strength 0.5 - 0.45 * 0.5 = 0.275.
    const Vx::Vec2 centre(std::trunc(referenceHeight * 1.7777778f) * 0.5f, referenceHeight * 0.5f);
    const float dx = point.x - centre.x;
    const float dy = point.y - centre.y;
    const float d = std::clamp(std::sqrt(dx * dx + dy * dy) / kFadeDistance, 0.0f, 1.0f);
    return kMaxStrength - kFade * d;
}

bool tBgHomeIma::placeBlur() {
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    auto* blur = renderer ? dynamic_cast<Vx::cRadialBlur*>(renderer->findFilter(mBlurFilterId)) : nullptr;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!blur || !cameras) return false;
    const auto renderHeight = static_cast<float>(cameras->getRenderHeight());
    const auto referenceHeight = static_cast<float>(cameras->getReferenceHeight());
    // No screen (and no window) yet: nothing to place the blur on this frame.
    if (renderHeight <= 0.0f || referenceHeight <= 0.0f) return false;
    const Vx::tCamera* camera = cameras->findCamera(0);
    if (!camera) return false;
    const Vx::Vec3 screen =
        Vx::projectToScreen(mpHearth->mPosition, camera->getViewport().mWidth, camera->getViewport().mHeight,
                            camera->getProjectionMatrix(), camera->getViewMatrix());
    // Turns render pixels into reference units, which calcStrength expects: rendering 2160 high
    // over a reference of 1080 gives scale 2, so pixel 1920 becomes 960.
    const float scale = renderHeight / referenceHeight;
    const Vx::Vec2 point(screen.x / scale, screen.y / scale);
    blur->mCenter[0] = point.x;
    blur->mCenter[1] = point.y;
    blur->mPower = calcStrength(point, referenceHeight);
    blur->setEnabled(true);
    return true;
}

void tBgHomeIma::updateA() {
    tBgHome::updateA();
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    Vx::iFilter* filter = renderer && mBlurFilterId != 0 ? renderer->findFilter(mBlurFilterId) : nullptr;
    if (!filter) return;
    // Switched off first, so each early return here or in placeBlur leaves the blur hidden; only a
    // complete placement switches it on again.
    filter->setEnabled(false);
    if (!mpHearth || mpHearth->hasState(iBgObject::STATE_FORCED_OFF)) return;
    placeBlur();
}

void tBgHomeIma::kill() {
    tBgHome::kill();
    releaseBlur();
}

void tBgHomeIma::releaseBlur() {
    // Both kill and the destructor come here; the cleared id makes the second call do nothing.
    if (mBlurFilterId == 0) return;
    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) {
        // Held across lookup, removal and delete, so nobody else taking this lock can find the
        // filter halfway through.
        Vx::cScopedLock lock(renderer);
        Vx::iFilter* filter = renderer->findFilter(mBlurFilterId);
        if (filter) {
            renderer->removeFilter(filter);
            delete filter;
        }
    }
    mBlurFilterId = 0;
}
