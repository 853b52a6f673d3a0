/*
 * Edits and prints the parameters that a projection-map filter exposes through
 * iProjectionMapParams. The page reaches the filter through that interface alone, so a filter that
 * derives from it can be edited without this code knowing its class. onOpen lays out the lines,
 * execute steps the one under the cursor and drawItem prints them, both from the values held in
 * the filter.
 */
#include "debug/cProjectionMapDm.h"

namespace Vx {

cProjectionMapDm::cProjectionMapDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver)
    : iFilterDm(root, filter, std::move(resolver)) {
    cProjectionMapDm::onOpen();
}

void cProjectionMapDm::onOpen() {
    beginLines();
    // Adds one line for each kind in enum order, which is therefore the order on the page; it
    // relies on the kinds being consecutive, so a new kind must go between the first and the last.
    for (int32_t kind = LINE_BLEND; kind <= LINE_FADE_DISTANCE; ++kind) addItem(kind);
}

void cProjectionMapDm::execute() {
    auto* map = findTargetAs<iProjectionMapParams>();
    cDebugMenuItem* item = getCursorItem();
    if (!map || !item) return;
    const float step = static_cast<float>(mStep);
    switch (item->mKind) {
        case LINE_BLEND:
            // The mode is written only on a real step. The bounds are inclusive, so kBlendCount -
            // 1 is the last mode and also the maximum that drawItem prints.
            if (mStep != 0) map->mBlendMode = static_cast<uint8_t>(wrapStep(map->mBlendMode, mStep, 0, kBlendCount - 1));
            break;
        case LINE_COLOR:
            item->editVector(map->mColor, step * 0.01f, true);
            break;
        case LINE_CONTRAST:
            stepFloat(map->mContrast, mStep, 0.01f);
            break;
        case LINE_UV_SCALE:
            item->editVector2(map->mUvScale, step * 0.1f);
            break;
        case LINE_UV_DEPTH_SCALE:
            stepFloat(map->mUvDepthScale, mStep, 0.1f);
            break;
        case LINE_SCROLL_SCALE:
            // The finest step of the page, hence the four decimals in drawItem; with fewer, single
            // steps would not show.
            stepFloat(map->mScrollScale, mStep, 0.0001f);
            break;
        case LINE_FADE_POINT:
            stepFloat(map->mFadePoint, mStep, 0.001f);
            break;
        case LINE_FADE_DISTANCE:
            stepFloat(map->mFadeDistance, mStep, 0.001f);
            break;
        default:
            break;
    }
}

void cProjectionMapDm::drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) {
    const auto* map = findTargetAs<iProjectionMapParams>();
    if (!map) return;
    switch (item.mKind) {
        case LINE_BLEND:
            debug_print::format(color, "Blend : %d/%d %s\n", map->mBlendMode, kBlendCount - 1, blendName(map->mBlendMode));
            break;
        case LINE_COLOR:
            // The filter keeps its colour as four plain floats, which execute edits in place; a
            // ColorF is built here just for printing.
            item.printColorF("Color : ", ColorF(map->mColor[0], map->mColor[1], map->mColor[2], map->mColor[3]),
                             isCursor, color, true);
            break;
        case LINE_CONTRAST:
            debug_print::format(color, "Contrast : %0.2f\n", map->mContrast);
            break;
        case LINE_TEXTURE:
            debug_print::text(color, "Texture : \n");
            break;
        case LINE_UV_SCALE:
            item.printVector(1, "UvScale : ", map->mUvScale, isCursor, color);
            break;
        case LINE_UV_DEPTH_SCALE:
            debug_print::format(color, "UvDepthScale : %0.1f\n", map->mUvDepthScale);
            break;
        case LINE_SCROLL_SCALE:
            debug_print::format(color, "ScrollScale : %0.4f\n", map->mScrollScale);
            break;
        case LINE_FADE_POINT:
            debug_print::format(color, "FadePoint : %0.3f\n", map->mFadePoint);
            break;
        case LINE_FADE_DISTANCE:
            debug_print::format(color, "FadeDistance : %0.3f\n", map->mFadeDistance);
            break;
        default:
            break;
    }
}

}  // namespace Vx
