/*
 * Debug pages for the radial blur and for the god rays, which extend it. cRadialBlurDm edits the
 * blur's values and marks its centre on the screen; when the centre lies outside, findEdgePoint
 * gives the place on an inset rectangle where the marker and two lines of text go instead.
 * cGodRayDm runs the radial-blur method first in onOpen, execute and drawItem and then handles its
 * own lines, so the line kinds of the two classes must not overlap.
 */
#include "debug/cRadialBlurDm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "debug/sDebugMenu.h"
#include "graphics/cRadialBlur.h"
#include "graphics/iPrim.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "input/sMouseWindows.h"

namespace Vx {

namespace {

// Tolerance at the ends of a segment, so that a line through a corner is not missed on both
// adjoining edges through rounding.
constexpr float kSegmentSlack = 0.00001f;

// The parameters where segment a0-a1 meets segment b0-b1; false for parallel ones.
bool intersect(const Vec2& a0, const Vec2& a1, const Vec2& b0, const Vec2& b1, float& s, float& t) {
    const Vec2 r{a1.x - a0.x, a1.y - a0.y};
    const Vec2 q{b1.x - b0.x, b1.y - b0.y};
    const float denominator = r.x * q.y - r.y * q.x;
    // Parallel segments, and a segment of zero length, have no single crossing; s and t are left
    // unwritten.
    if (denominator == 0.0f) return false;
    const Vec2 d{b0.x - a0.x, b0.y - a0.y};
    // Solves a0 + r * s = b0 + q * t: the cross product with q removes t, and the one with r
    // removes s.
    s = (d.x * q.y - d.y * q.x) / denominator;
    t = (d.x * r.y - d.y * r.x) / denominator;
    return true;
}

bool within(float value) {
    return value >= -kSegmentSlack && value <= 1.0f + kSegmentSlack;
}

}  // namespace

cRadialBlurDm::cRadialBlurDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver)
    : iFilterDm(root, filter, std::move(resolver)) {
    // A virtual call in a constructor does not reach a derived class, so cGodRayDm has to call its
    // own onOpen to get its extra lines.
    cRadialBlurDm::onOpen();
}

void cRadialBlurDm::onOpen() {
    beginLines();
    // The kinds have gaps, so they are listed one by one rather than counted through.
    for (int32_t kind : {LINE_CENTER, LINE_POWER, LINE_BLEND, LINE_COLOR, LINE_ALPHA}) addItem(kind);
}

void cRadialBlurDm::execute() {
    cRadialBlur* blur = findTargetAs<cRadialBlur>();
    cDebugMenuItem* item = getCursorItem();
    if (!blur || !item) return;
    switch (item->mKind) {
        case LINE_CENTER: {
            // Decide switches between the horizontal and the vertical component; the step below
            // then moves the chosen one by whole pixels.
            if (debug_input::decidePressed()) item->mComponent = item->mComponent == 0 ? 1 : 0;
            blur->mCenter[item->mComponent == 0 ? 0 : 1] += static_cast<float>(mStep);
            // Dragging moves both components at once, whichever is chosen, with the mouse movement
            // scaled by pixelScale first.
            if (debug_input::shiftHeld() && (debug_input::mouseFlags() & sMouse::FLAG_LEFT) != 0) {
                const Vec2 move = debug_input::mouseMovement();
                const float scale = sDebugMenu::pixelScale();
                blur->mCenter[0] += move.x * scale;
                blur->mCenter[1] += move.y * scale;
                debug_input::takeMouse();
            }
            break;
        }
        case LINE_POWER:
            stepFloat(blur->mPower, mStep, 0.01f);
            break;
        case LINE_BLEND:
            if (mStep != 0) blur->mBlendMode = static_cast<uint8_t>(wrapStep(blur->mBlendMode, mStep, 0, kBlendCount - 1));
            break;
        case LINE_COLOR:
            item->editVector(blur->mColor, static_cast<float>(mStep) * 0.01f, true);
            break;
        case LINE_ALPHA:
            stepFloat(blur->mAlpha, mStep, 0.01f, 0.0f, 1.0f);
            break;
        default:
            break;
    }
}

void cRadialBlurDm::drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) {
    const cRadialBlur* blur = findTargetAs<cRadialBlur>();
    if (!blur) return;
    switch (item.mKind) {
        case LINE_CENTER:
            item.printVector(0, "Center : ", blur->mCenter, isCursor, color);
            break;
        case LINE_POWER:
            debug_print::format(color, "Power : %0.2f\n", blur->mPower);
            break;
        case LINE_BLEND:
            debug_print::format(color, "Blend : %d/%d %s\n", blur->mBlendMode, kBlendCount - 1,
                                blendName(blur->mBlendMode));
            break;
        case LINE_COLOR:
            item.printColorF("Color : ", ColorF(blur->mColor[0], blur->mColor[1], blur->mColor[2], blur->mColor[3]),
                             isCursor, color, true);
            break;
        case LINE_ALPHA:
            debug_print::format(color, "Alpha : %0.2f\n", blur->mAlpha);
            break;
        default:
            break;
    }
}

// Tries the four edges in turn and takes the first crossing. For a 1280 x 720 screen and the point
// (1600, 360), the segment starts at (640, 360); the top edge is parallel, and the right edge at x
// = 1264 gives s = 0.65 and t = 0.5, so out is (1264, 360). A point inside the inset rectangle
// gives no crossing, and out is then left unchanged.
bool cRadialBlurDm::findEdgePoint(const Vec2& point, float width, float height, Vec2& out) {
    const Vec2 centre{width / 2.0f, height / 2.0f};
    const float left = kEdgeInset;
    const float top = kEdgeInset;
    const float right = width - kEdgeInset;
    const float bottom = height - kEdgeInset;
    const Vec2 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int edge = 0; edge < 4; ++edge) {
        float s = 0.0f;
        float t = 0.0f;
        if (!intersect(centre, point, corners[edge], corners[(edge + 1) % 4], s, t)) continue;
        if (!within(s) || !within(t)) continue;
        out = Vec2{centre.x + (point.x - centre.x) * s, centre.y + (point.y - centre.y) * s};
        return true;
    }
    return false;
}

void cRadialBlurDm::draw() {
    iFilterDm::draw();
    const cRadialBlur* blur = findTargetAs<cRadialBlur>();
    if (!blur) return;
    // A blink value of 0 gives 255 and 1 gives 139. The mask keeps the result within one byte, so
    // that it cannot spill into the neighbouring channels.
    const auto shade = static_cast<uint32_t>(255.0f - 116.0f * mBlinkValue) & 0xFF;
    const Color marker(0xFF000000u | (shade << 16) | (shade << 8));
    const auto width = static_cast<float>(sDebugMenu::screenWidth());
    const auto height = static_cast<float>(sDebugMenu::screenHeight());
    const Vec2 centre{blur->mCenter[0], blur->mCenter[1]};
    sPrim* prims = sPrim::get();
    // The test uses the full screen, not the inset rectangle, so a centre at (5, 100) is still
    // marked where it is.
    if (centre.x >= 0.0f && centre.x < width && centre.y >= 0.0f && centre.y < height) {
        if (prims) prims->addPrim2Cross(cPrim2Cross(centre, kCrossSize, marker));
        return;
    }
    Vec2 edge;
    if (!findEdgePoint(centre, width, height, edge)) return;
    if (prims) prims->addPrim2Cross(cPrim2Cross(edge, kCrossSize, marker));
    char position[64];
    char distance[64];
    std::snprintf(position, sizeof(position), "%0.0f, %0.0f\n", static_cast<double>(centre.x),
                  static_cast<double>(centre.y));
    const float length = std::hypot(centre.x - edge.x, centre.y - edge.y);
    std::snprintf(distance, sizeof(distance), "Out length : %0.0f", static_cast<double>(length));
    // The text is put on the inner side of the marker, counting 8 pixels for each character. With
    // the edge point at x = 1264 and the 16 characters of "Out length : 336", it starts at 1264 -
    // (128 + 8) = 1128.
    const float x = edge.x < width / 2.0f ? edge.x + 8.0f
                                          : edge.x - (8.0f * static_cast<float>(std::strlen(distance)) + 8.0f);
    // In the lower half the text moves up by 32 pixels to keep its two lines on the screen.
    const float y = edge.y > height / 2.0f ? edge.y - 32.0f : edge.y;
    sPrint* print = sPrint::get();
    // Push and pop hang on the same pointer, so the print position is restored whenever it was
    // changed.
    if (print) print->pushLocate(std::trunc(x), std::trunc(y));
    debug_print::text(marker.value, position);
    debug_print::text(marker.value, distance);
    if (print) print->popLocate();
}

// ---- cGodRayDm ----

cGodRayDm::cGodRayDm(cDebugMenuRoot* root, uint32_t filter, Resolver resolver)
    : cRadialBlurDm(root, filter, std::move(resolver)) {
    cGodRayDm::onOpen();
}

void cGodRayDm::onOpen() {
    // The base constructor has already built these lines once, so this relies on beginLines to
    // start the list afresh.
    cRadialBlurDm::onOpen();
    for (int32_t kind : {LINE_CONTRAST, LINE_TONE_EXPOSURE, LINE_RT_SCALE}) addItem(kind);
}

void cGodRayDm::execute() {
    cRadialBlurDm::execute();
    cGodRay* ray = findTargetAs<cGodRay>();
    const cDebugMenuItem* item = getCursorItem();
    if (!ray || !item) return;
    switch (item->mKind) {
        case LINE_CONTRAST:
            stepFloat(ray->mContrast, mStep, 0.01f);
            break;
        case LINE_TONE_EXPOSURE:
            if (debug_input::decidePressed()) ray->mToneExposure = std::numeric_limits<float>::quiet_NaN();
            if (mStep != 0) {
                // NaN stands for no exposure, and adding to NaN gives NaN again, so the first step
                // in either direction sets 0 and later steps add 0.01 each.
                ray->mToneExposure =
                    std::isnan(ray->mToneExposure) ? 0.0f : ray->mToneExposure + static_cast<float>(mStep) * 0.01f;
            }
            break;
        case LINE_RT_SCALE:
            // The sum is an int, so 1 - 1 gives 0 and is raised to 1 before the cast. The clamp
            // runs without a step too, so a value out of range is corrected once the cursor is on
            // this line.
            ray->mRtScale = static_cast<uint8_t>(std::clamp(ray->mRtScale + mStep, 1, 16));
            break;
        default:
            break;
    }
}

void cGodRayDm::drawItem(cDebugMenuItem& item, bool isCursor, uint32_t color) {
    cRadialBlurDm::drawItem(item, isCursor, color);
    const cGodRay* ray = findTargetAs<cGodRay>();
    if (!ray) return;
    switch (item.mKind) {
        case LINE_CONTRAST:
            debug_print::format(color, "Contrast : %0.2f\n", ray->mContrast);
            break;
        case LINE_TONE_EXPOSURE:
            debug_print::format(color, "Tone Exposure : %0.2f\n", ray->mToneExposure);
            break;
        case LINE_RT_SCALE:
            debug_print::format(color, "RenderTargetScale : %d\n", ray->mRtScale);
            break;
        default:
            break;
    }
}

}  // namespace Vx
