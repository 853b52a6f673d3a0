/*
 * A debug page that edits the live shadow manager in place. onOpen builds one row per Line value,
 * and that value, kept as the row's kind, tells execute which setting to change and drawItem which
 * one to print. The page holds no copy of the settings, so a change shows the next time the rows
 * are drawn. Both methods look sShadow up again on each call and do nothing when it is absent.
 */
#include "debug/cShadowDm.h"

#include <algorithm>

#include "debug/cSceneDm.h"
#include "graphics/sShadow.h"

namespace Vx {

namespace {

// Stops at zero and has no upper limit: 50 with step -1 and k 100 would be -50 and becomes 0.
void stepAtLeastZero(float& value, int32_t step, float k) {
    value = std::max(value + static_cast<float>(step) * k, 0.0f);
}

void stepWithinOne(float& value, int32_t step, float k) {
    value = std::clamp(value + static_cast<float>(step) * k, 0.0f, 1.0f);
}

}  // namespace

void cShadowDm::onOpen() {
    cDebugMenu::onOpen();
    mTitle = "Shadow";
    mWidth = cSceneDm::kSubPageWidth;
    clearItems();
    // The kinds run without gaps up to LINE_DEPTH_TARGET, so a line added to the enum after it
    // needs this bound moved as well.
    for (int32_t kind = LINE_ENABLE; kind <= LINE_DEPTH_TARGET; ++kind) addItem(kind);
}

void cShadowDm::execute() {
    sShadow* shadow = sShadow::get();
    const cDebugMenuItem* item = getCursorItem();
    // A zero step has to leave here, because the switches below flip on a step of either sign
    // without testing it again.
    if (!shadow || !item || mStep == 0) return;
    switch (item->mKind) {
        case LINE_ENABLE:
            // Flips what isActive() reports, which is also what drawItem prints, and not the old
            // value of mbEnable.
            shadow->mbEnable = !shadow->isActive();
            break;
        case LINE_RESOLUTION: {
            const uint32_t size = shadow->getWidth();
            // Only the sign of the step counts, picking double or half. 2048 goes up to 4096, and
            // a further step gives 8192 and is held at 4096; 128 halves to 64 and is held at 128.
            // The upper limit also keeps the casts to uint16_t below from losing bits.
            const uint32_t stepped = std::clamp(mStep > 0 ? size * 2 : size / 2, kMinResolution, kMaxResolution);
            shadow->createTargets(static_cast<uint16_t>(stepped), static_cast<uint16_t>(stepped));
            break;
        }
        case LINE_LIGHT_BACKWARD:
            stepAtLeastZero(shadow->mLightBackward, mStep, 100.0f);
            break;
        case LINE_NEAR:
            stepAtLeastZero(shadow->mNear, mStep, 100.0f);
            break;
        case LINE_FAR:
            stepAtLeastZero(shadow->mFar, mStep, 100.0f);
            break;
        case LINE_DIVISION_LAMBDA:
            stepWithinOne(shadow->mDivisionLambda, mStep, 0.01f);
            break;
        case LINE_INTERPOLATE:
            stepWithinOne(shadow->mInterpolate, mStep, 0.01f);
            break;
        case LINE_DEPTH_BIAS:
            stepAtLeastZero(shadow->mDepthBias, mStep, 0.1f);
            break;
        case LINE_SLOPE_BIAS:
            stepAtLeastZero(shadow->mSlopeScaledDepthBias, mStep, 0.01f);
            break;
        case LINE_STABLE_ROTATION:
            shadow->mbStableRotation = !shadow->mbStableRotation;
            break;
        case LINE_DEPTH_TARGET:
            shadow->mbDepthTargetDisp = shadow->mbDepthTargetDisp != 0 ? 0 : 1;
            break;
        default:
            break;
    }
}

// The decimals printed follow the step sizes in execute: none for steps of 100, one for 0.1 and
// two for 0.01, so a single step is visible.
void cShadowDm::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    const sShadow* shadow = sShadow::get();
    if (!shadow) return;
    switch (item.mKind) {
        case LINE_ENABLE:
            debug_print::format(color, "Enable : %s\n", shadow->isActive() ? "On" : "Off");
            break;
        case LINE_RESOLUTION:
            debug_print::format(color, "Resolution : %d\n", static_cast<int>(shadow->getWidth()));
            break;
        case LINE_LIGHT_BACKWARD:
            debug_print::format(color, "Light Backward : %0.0f\n", shadow->mLightBackward);
            break;
        case LINE_NEAR:
            debug_print::format(color, "Near : %0.0f\n", shadow->mNear);
            break;
        case LINE_FAR:
            debug_print::format(color, "Far  : %0.0f\n", shadow->mFar);
            break;
        case LINE_DIVISION_LAMBDA:
            debug_print::format(color, "Division Lambda : %0.2f\n", shadow->mDivisionLambda);
            break;
        case LINE_INTERPOLATE:
            debug_print::format(color, "Interpolate : %0.2f\n", shadow->mInterpolate);
            break;
        case LINE_DEPTH_BIAS:
            debug_print::format(color, "Depth Bias : %0.1f\n", shadow->mDepthBias);
            break;
        case LINE_SLOPE_BIAS:
            debug_print::format(color, "Slope Scaled Bias : %0.2f\n", shadow->mSlopeScaledDepthBias);
            break;
        case LINE_STABLE_ROTATION:
            debug_print::format(color, "Stable Rotation : %s\n", shadow->mbStableRotation ? "On" : "Off");
            break;
        case LINE_DEPTH_TARGET:
            debug_print::format(color, "Depth Target : %s\n", shadow->mbDepthTargetDisp != 0 ? "Show" : "Hide");
            break;
        default:
            break;
    }
}

}  // namespace Vx
