/*
 * Edits and prints the three wave values of a cRasterScroll filter. The constructor fills the page
 * through onOpen; execute then changes the value under the cursor by the menu's step, and drawItem
 * reads it back from the filter, so the page keeps no copy of its own.
 */
#include "debug/cRasterScrollDm.h"

#include "graphics/cRasterScroll.h"

namespace Vx {

cRasterScrollDm::cRasterScrollDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver)
    : iFilterDm(root, filter, std::move(resolver)) {
    cRasterScrollDm::onOpen();
}

void cRasterScrollDm::onOpen() {
    beginLines();
    for (int32_t kind = LINE_AMPLITUDE; kind <= LINE_SPEED; ++kind) addItem(kind);
}

void cRasterScrollDm::execute() {
    cRasterScroll* scroll = findTargetAs<cRasterScroll>();
    const cDebugMenuItem* item = getCursorItem();
    if (!scroll || !item) return;
    switch (item->mKind) {
        case LINE_AMPLITUDE:
            // The step sizes differ with the value, and drawItem prints each with just enough
            // decimals to show one step: three for 0.001, none for 1 and one for 0.1.
            stepFloat(scroll->mAmplitude, mStep, 0.001f);
            break;
        case LINE_PERIOD:
            stepFloat(scroll->mPeriod, mStep, 1.0f);
            break;
        case LINE_SPEED:
            stepFloat(scroll->mSpeed, mStep, 0.1f);
            break;
        default:
            break;
    }
}

void cRasterScrollDm::drawItem(cDebugMenuItem& item, bool, uint32_t color) {
    const cRasterScroll* scroll = findTargetAs<cRasterScroll>();
    if (!scroll) return;
    switch (item.mKind) {
        case LINE_AMPLITUDE:
            debug_print::format(color, "Amplitude : %0.3f\n", scroll->mAmplitude);
            break;
        case LINE_PERIOD:
            debug_print::format(color, "Period : %0.0f\n", scroll->mPeriod);
            break;
        case LINE_SPEED:
            debug_print::format(color, "Speed : %0.1f\n", scroll->mSpeed);
            break;
        default:
            break;
    }
}

}  // namespace Vx
