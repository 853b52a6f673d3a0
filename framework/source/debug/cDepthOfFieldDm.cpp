/*
 * Edits and prints the settings of one depth-of-field filter, one setting per line. The filter is
 * looked up again on each call rather than kept, and without it nothing is changed or printed.
 * Lines are told apart by their kind, not their position, so the last line is the seventh although
 * its kind is 7 and no line has kind 5.
 */
#include "debug/cDepthOfFieldDm.h"

#include <algorithm>

#include "graphics/cDepthOfField.h"
#include "system/Hash.h"

namespace Vx {

cDepthOfFieldDm::cDepthOfFieldDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver)
    : iFilterDm(root, filter, std::move(resolver), hashString("Vx::cDepthOfFieldDm")) {
    // The qualified name matters: during construction an override in a derived class would not
    // run, so this class's lines are the ones built here.
    cDepthOfFieldDm::onOpen();
}

void cDepthOfFieldDm::onOpen() {
    beginLines();
    for (int32_t kind : {LINE_NEAR, LINE_FAR, LINE_FADE, LINE_DISPERSION, LINE_GAUSS_SCALE, LINE_MASK_SCALE,
                         LINE_RT_SCALE}) {
        addItem(kind);
    }
}

void cDepthOfFieldDm::execute() {
    cDepthOfField* dof = findTargetAs<cDepthOfField>();
    const cDebugMenuItem* item = getCursorItem();
    if (!dof || !item || mStep == 0) return;
    const float step = static_cast<float>(mStep);
    switch (item->mKind) {
        // Near stops at far instead of pushing it along: with far at 0.500, a step of 5 from 0.498
        // gives 0.500, not 0.503.
        case LINE_NEAR: {
            const float value = dof->mDepthNear + step * 0.001f;
            dof->mDepthNear = value < 0.0f ? 0.0f : std::min(value, dof->mDepthFar);
            break;
        }
        case LINE_FAR:
            // The limit by near is applied last, so it wins over the upper limit of 1.
            dof->mDepthFar = std::max(std::min(dof->mDepthFar + step * 0.001f, 1.0f), dof->mDepthNear);
            break;
        case LINE_FADE:
            stepFloat(dof->mDepthFade, mStep, 0.001f, 0.0f);
            break;
        case LINE_DISPERSION:
            stepFloat(dof->mBlur.mDispersion, mStep, 0.01f, 0.01f, 1.0f);
            break;
        case LINE_GAUSS_SCALE:
            stepFloat(dof->mGaussScale, mStep, 0.01f);
            break;
        case LINE_MASK_SCALE:
            stepFloat(dof->mMaskScale, mStep, 0.1f, 0.0f);
            break;
        case LINE_RT_SCALE:
            // The sum is an int and is clamped before the cast, so 255 + 1 stays 255 instead of
            // wrapping to 0.
            dof->mRtScale = static_cast<uint8_t>(std::clamp(dof->mRtScale + mStep, 1, 255));
            break;
        default:
            break;
    }
}

// Each format shows the decimal place that one step changes, so a single step is visible in the
// text.
void cDepthOfFieldDm::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    const cDepthOfField* dof = findTargetAs<cDepthOfField>();
    if (!dof) return;
    switch (item.mKind) {
        case LINE_NEAR:
            debug_print::format(color, "Near : %0.3f\n", dof->mDepthNear);
            break;
        case LINE_FAR:
            debug_print::format(color, "Far  : %0.3f\n", dof->mDepthFar);
            break;
        case LINE_FADE:
            debug_print::format(color, "Fade : %0.3f\n", dof->mDepthFade);
            break;
        case LINE_DISPERSION:
            debug_print::format(color, "Gauss Dispersion : %0.2f\n", dof->mBlur.mDispersion);
            break;
        case LINE_GAUSS_SCALE:
            debug_print::format(color, "Gauss Scale : %0.2f\n", dof->mGaussScale);
            break;
        case LINE_MASK_SCALE:
            debug_print::format(color, "Vfx Mask Scale : %0.1f\n", dof->mMaskScale);
            break;
        case LINE_RT_SCALE:
            debug_print::format(color, "RtScale : %d\n", dof->mRtScale);
            break;
        default:
            break;
    }
}

}  // namespace Vx
