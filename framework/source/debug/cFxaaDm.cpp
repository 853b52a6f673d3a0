/*
 * Lets the debug menu change and show four tuning values of a cFxaa filter. The constructor builds
 * the lines, execute applies the menu's step to the value under the cursor, and drawItem prints
 * the line it is given. Both look the filter up again on each call and do nothing without it.
 */
#include "debug/cFxaaDm.h"

#include "graphics/cFxaa.h"

namespace Vx {

cFxaaDm::cFxaaDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver)
    : iFilterDm(root, filter, std::move(resolver)) {
    cFxaaDm::onOpen();
}

void cFxaaDm::onOpen() {
    beginLines();
    for (int32_t kind = LINE_SUBPIX_SHIFT; kind <= LINE_QUALITY_SUBPIX; ++kind) addItem(kind);
}

void cFxaaDm::execute() {
    cFxaa* fxaa = findTargetAs<cFxaa>();
    const cDebugMenuItem* item = getCursorItem();
    if (!fxaa || !item) return;
    switch (item->mKind) {
        case LINE_SUBPIX_SHIFT:
            // Each step size matches the decimals that drawItem prints, 0.1 with %0.1f and 0.001
            // with %0.3f; a finer step would change the value without the text showing it.
            stepFloat(fxaa->SubpixShift, mStep, 0.1f);
            break;
        case LINE_EDGE_THRESHOLD:
            stepFloat(fxaa->EdgeThreshold, mStep, 0.001f);
            break;
        case LINE_EDGE_THRESHOLD_MIN:
            stepFloat(fxaa->EdgeThresholdMin, mStep, 0.001f);
            break;
        case LINE_QUALITY_SUBPIX:
            stepFloat(fxaa->QualitySubpix, mStep, 0.01f);
            break;
        default:
            break;
    }
}

void cFxaaDm::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    const cFxaa* fxaa = findTargetAs<cFxaa>();
    if (!fxaa) return;
    switch (item.mKind) {
        case LINE_SUBPIX_SHIFT:
            debug_print::format(color, "SubpixShift      : %0.1f\n", fxaa->SubpixShift);
            break;
        case LINE_EDGE_THRESHOLD:
            debug_print::format(color, "EdgeThreshold    : %0.3f\n", fxaa->EdgeThreshold);
            break;
        case LINE_EDGE_THRESHOLD_MIN:
            debug_print::format(color, "EdgeThresholdMin : %0.3f\n", fxaa->EdgeThresholdMin);
            break;
        case LINE_QUALITY_SUBPIX:
            debug_print::format(color, "QualitySubpix    : %0.2f\n", fxaa->QualitySubpix);
            break;
        default:
            break;
    }
}

}  // namespace Vx
