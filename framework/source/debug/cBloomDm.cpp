/*
 * Fills two debug-menu pages that show and edit the settings of a bloom filter. In both, onOpen
 * lays out one item per Line value, execute changes the setting under the cursor by mStep, and
 * drawItem prints the item it is given. The kind stored in the item ties the three together, so a
 * new line needs an enum value and a case in both switches. The filter is looked up on each call,
 * and without it nothing is edited or printed.
 */
#include "debug/cBloomDm.h"

#include "graphics/cToneMap.h"

namespace Vx {

cBloomDm::cBloomDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver)
    : iFilterDm(root, filter, std::move(resolver)) {
    // Named with its class because a virtual call made in a constructor does not reach a derived
    // class's override.
    cBloomDm::onOpen();
}

void cBloomDm::onOpen() {
    beginLines();
    // Counts through the enum, so its values must stay contiguous and LINE_RESOLUTION the last; a
    // kind added after it would get no item.
    for (int32_t kind = LINE_EXPOSURE; kind <= LINE_RESOLUTION; ++kind) addItem(kind);
}

void cBloomDm::execute() {
    cBloom* bloom = findTargetAs<cBloom>();
    const cDebugMenuItem* item = getCursorItem();
    if (!bloom || !item) return;
    switch (item->mKind) {
        case LINE_EXPOSURE:
            // The 0 is the upper limit here, with kNoLimit leaving the lower side open; where the
            // other cases pass a single limit, it is the lower one.
            stepFloat(bloom->mExposure, mStep, 0.01f, -kNoLimit, 0.0f);
            break;
        case LINE_SATURATION_ADD:
            // No limits are passed, so the value may be stepped below zero.
            stepFloat(bloom->mSaturationAdd, mStep, 0.01f);
            break;
        case LINE_DENSITY_MIN:
            stepFloat(bloom->BlendDensity.mMin, mStep, 0.01f, 0.0f);
            break;
        case LINE_DENSITY_MAX:
            stepFloat(bloom->BlendDensity.mMax, mStep, 0.01f, 0.0f);
            break;
        case LINE_DISPERSION:
            // Held between 0.01 and 1, so the dispersion cannot be stepped down to 0.
            stepFloat(bloom->mBlur.mDispersion, mStep, 0.01f, 0.01f, 1.0f);
            break;
        case LINE_CONTRAST:
            stepFloat(bloom->mContrast, mStep, 0.01f, 0.01f);
            break;
        case LINE_POWER:
            stepFloat(bloom->mPower, mStep, 0.01f, 0.0f);
            break;
        case LINE_RESOLUTION:
            // The size goes through the setter, and only on a real step, so that resting the
            // cursor on this line does not set it again.
            if (mStep != 0) bloom->setWorkSize(stepWorkSize(bloom->getWorkSize(), mStep));
            break;
        default:
            break;
    }
}

void cBloomDm::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    const cBloom* bloom = findTargetAs<cBloom>();
    if (!bloom) return;
    switch (item.mKind) {
        case LINE_EXPOSURE:
            // The labels on this page are padded to one width so that the colons line up.
            debug_print::format(color, "Exposure            : %0.2f\n", bloom->mExposure);
            break;
        case LINE_SATURATION_ADD:
            debug_print::format(color, "Saturation Add      : %0.2f\n", bloom->mSaturationAdd);
            break;
        case LINE_DENSITY_MIN:
            debug_print::format(color, "Blend Density Min   : %0.2f\n", bloom->BlendDensity.mMin);
            break;
        case LINE_DENSITY_MAX:
            debug_print::format(color, "Blend Density Max   : %0.2f\n", bloom->BlendDensity.mMax);
            break;
        case LINE_DISPERSION:
            debug_print::format(color, "Gauss Dispersion    : %0.2f\n", bloom->mBlur.mDispersion);
            break;
        case LINE_CONTRAST:
            debug_print::format(color, "Contrast            : %0.2f\n", bloom->mContrast);
            break;
        case LINE_POWER:
            debug_print::format(color, "Power               : %0.2f\n", bloom->mPower);
            break;
        case LINE_RESOLUTION:
            debug_print::format(color, "Resolution          : %d\n", bloom->getWorkSize());
            break;
        default:
            break;
    }
}

// ---- cVfxBloomDm ----

cVfxBloomDm::cVfxBloomDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver)
    : iFilterDm(root, filter, std::move(resolver)) {
    cVfxBloomDm::onOpen();
}

void cVfxBloomDm::onOpen() {
    beginLines();
    for (int32_t kind = LINE_BLEND; kind <= LINE_RESOLUTION; ++kind) addItem(kind);
}

void cVfxBloomDm::execute() {
    // Asks for the parameter interface and not for a concrete filter, so the page serves whichever
    // filter derives from it.
    auto* bloom = findTargetAs<iVfxBloomParams>();
    const cDebugMenuItem* item = getCursorItem();
    // A step of 0 ends the call here, so the cases below need no check of their own, unlike the
    // resolution case in cBloomDm.
    if (!bloom || !item || mStep == 0) return;
    switch (item->mKind) {
        case LINE_BLEND:
            bloom->mBlendMode = static_cast<uint8_t>(wrapStep(bloom->mBlendMode, mStep, 0, kBlendCount - 1));
            break;
        case LINE_DENSITY_MIN:
            stepFloat(bloom->mBlendDensity.mMin, mStep, 0.01f, 0.0f);
            break;
        case LINE_DENSITY_MAX:
            stepFloat(bloom->mBlendDensity.mMax, mStep, 0.01f, 0.0f);
            break;
        case LINE_DISPERSION:
            stepFloat(bloom->mDispersion, mStep, 0.01f, 0.01f, 1.0f);
            break;
        case LINE_RESOLUTION:
            // The work size is a plain field in this interface, so it is written directly and not
            // through a setter.
            bloom->mWorkSize = stepWorkSize(bloom->mWorkSize, mStep);
            break;
        default:
            break;
    }
}

void cVfxBloomDm::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    const auto* bloom = findTargetAs<iVfxBloomParams>();
    if (!bloom) return;
    switch (item.mKind) {
        case LINE_BLEND:
            // Prints the highest index, not the count: with 5 modes the text would read 0/4 to
            // 4/4.
            debug_print::format(color, "Blend : %d/%d %s\n", bloom->mBlendMode, kBlendCount - 1,
                                blendName(bloom->mBlendMode));
            break;
        case LINE_DENSITY_MIN:
            debug_print::format(color, "Blend Density Min   : %0.2f\n", bloom->mBlendDensity.mMin);
            break;
        case LINE_DENSITY_MAX:
            debug_print::format(color, "Blend Density Max   : %0.2f\n", bloom->mBlendDensity.mMax);
            break;
        case LINE_DISPERSION:
            debug_print::format(color, "Gauss Dispersion    : %0.2f\n", bloom->mDispersion);
            break;
        case LINE_RESOLUTION:
            debug_print::format(color, "Resolution          : %d\n", bloom->mWorkSize);
            break;
        default:
            break;
    }
}

}  // namespace Vx
