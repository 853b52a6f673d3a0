/*
 * Supplies the editing and printing that debug pages use for the value on a line. An edit helper
 * lets a decide press choose the component in mComponent and then adds the step to it; the print
 * helpers highlight by the same mComponent, so the user sees which number will change. The drag
 * helpers also move the value with the mouse while Shift is held and a camera is given. Input
 * comes through debug_input, where a missing pad or mouse reads as no input. Text leaves through
 * debug_print, where a capture hook can take it in place of sPrint.
 */
#include "debug/cDebugMenuItem.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "graphics/sCamera.h"
#include "graphics/sPrint.h"
#include "graphics/tCamera.h"
#include "input/cPadButton.h"
#include "input/sKeyboard.h"
#include "input/sMouseWindows.h"
#include "input/sPad.h"
#include "math/Matrix.h"
#include "math/ScalarMath.h"

namespace Vx {

namespace debug_print {

namespace {
Capture& capture() {
    // Built on first use, so a hook can be set during static initialisation, and shared by each
    // caller.
    static Capture hook;
    return hook;
}
}  // namespace

void text(uint32_t color, const char* text) {
    if (!text) return;
    if (capture()) {
        capture()(color, text);
        return;
    }
    // Passed as an argument to "%s" so that percent signs in the text print as they are.
    if (sPrint* print = sPrint::get()) print->printColor(color, "%s", text);
}

void format(uint32_t color, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    // Text past 511 characters is cut off. The result goes through text, so a capture hook
    // receives it already formatted.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    text(color, buffer);
}

void setCapture(Capture hook) {
    // Storing an empty hook sends the output back to sPrint.
    capture() = std::move(hook);
}

}  // namespace debug_print

namespace debug_input {

bool decidePressed() {
    sPad* pad = sPad::get();
    return pad != nullptr && (pad->getMerged().mTrigger & cPadButton::kOk) != 0;
}

bool allHeld() {
    return sKeyboard::heldNow('a');
}

uint32_t padHeld() {
    sPad* pad = sPad::get();
    return pad ? pad->getMerged().mData : 0u;
}

uint32_t padPressed() {
    sPad* pad = sPad::get();
    return pad ? pad->getMerged().mTrigger : 0u;
}

uint32_t padRepeat() {
    sPad* pad = sPad::get();
    return pad ? pad->getMerged().mRepeat : 0u;
}

bool shiftHeld() {
    return sKeyboard::heldNow(sKeyboard::KEY_SHIFT);
}

bool ctrlHeld() {
    return sKeyboard::heldNow(sKeyboard::KEY_CTRL);
}

uint32_t mouseFlags() {
    const sMouseWindows* mouse = sMouseWindows::get();
    return mouse ? mouse->mFrameFlags : 0u;
}

Vec2 mousePosition() {
    const sMouseWindows* mouse = sMouseWindows::get();
    return mouse ? mouse->mPosition : Vec2{};
}

Vec2 mouseMovement() {
    const sMouseWindows* mouse = sMouseWindows::get();
    return mouse ? mouse->mMovement : Vec2{};
}

void takeMouse() {
    // Adds the lock bits to those already set; nothing here clears them again.
    if (sCamera* cameras = sCamera::get()) cameras->mLockBits |= sCamera::LOCK_ALL;
}

}  // namespace debug_input

namespace {

void printText(uint32_t color, const char* text) {
    debug_print::text(color, text);
}

const char* precisionFormat(uint8_t precision) {
    static const char* const kFormats[] = {"%5.0f", "%5.1f", "%5.2f", "%5.3f", "%6.0f",
                                           "%6.1f", "%6.2f", "%6.3f", "%6.4f"};
    // Indices 0 to 3 are 5 wide and 4 to 8 are 6 wide, so columns line up: index 2 prints 1.5 as "
    // 1.50". A larger index falls back to "%f".
    return precision < 9 ? kFormats[precision] : "%f";
}

uint8_t swatchByte(float value) {
    // Clamped before the cast, since converting an out-of-range float to a byte is undefined. 0.5
    // gives 127 and 2.0 gives 255.
    return static_cast<uint8_t>(std::clamp(value * 255.0f, 0.0f, 255.0f));
}

}  // namespace

void cDebugMenuItem::editRange(cRangeValue<float>& range, float delta, float low, float high) {
    if (debug_input::decidePressed()) mComponent = mComponent == 0 ? 1 : 0;
    const bool both = debug_input::allHeld();
    if (both || mComponent == 0) range.mMin = std::clamp(range.mMin + delta, low, high);
    if (both || mComponent != 0) range.mMax = std::clamp(range.mMax + delta, low, high);
}

void cDebugMenuItem::editVector2(float (&value)[2], float delta) {
    if (debug_input::decidePressed()) mComponent = mComponent == 0 ? 1 : 0;
    // Any component other than 0 counts as the second, so a value left by a longer vector still
    // indexes within the array.
    value[mComponent == 0 ? 0 : 1] += delta;
}

void cDebugMenuItem::editVector(float (&value)[4], float delta, bool four) {
    const int count = four ? 4 : 3;
    if (debug_input::decidePressed()) mComponent = (mComponent + 1) % count;
    // mComponent may hold 3 from a four-component edit; with three components that goes back to 0.
    if (mComponent < 0 || mComponent >= count) mComponent = 0;
    value[mComponent] += delta;
}

void cDebugMenuItem::editVector(ColorF& colour, float delta, bool four) {
    // Edited through a copy. With three components the alpha passes through unchanged, and no
    // channel is clamped.
    float value[4] = {colour.r, colour.g, colour.b, colour.a};
    editVector(value, delta, four);
    colour = ColorF(value[0], value[1], value[2], value[3]);
}

void cDebugMenuItem::editColorComponent(Color& colour, int32_t delta, bool alpha) {
    editColorComponent(colour, delta, alpha, debug_input::decidePressed());
}

// Takes the decide press as an argument, so a caller can supply its own; the shorter overload
// reads it from the pad.
void cDebugMenuItem::editColorComponent(Color& colour, int32_t delta, bool alpha, bool decide) {
    const int count = alpha ? 4 : 3;
    if (decide) mComponent = (mComponent + 1) % count;
    if (mComponent < 0 || mComponent >= count) mComponent = 0;
    uint8_t bytes[4] = {colour.r(), colour.g(), colour.b(), colour.a()};
    const auto add = [delta](uint8_t& b) {
        // Unsigned arithmetic makes the byte wrap at both ends, also for a negative delta: 250 +
        // 10 gives 4 and 0 - 1 gives 255.
        b = static_cast<uint8_t>(static_cast<uint32_t>(b) + static_cast<uint32_t>(delta));
    };
    if (debug_input::allHeld()) {
        // Holding all moves red, green and blue together and leaves the alpha alone.
        for (int i = 0; i < 3; ++i) add(bytes[i]);
    } else {
        add(bytes[mComponent]);
    }
    colour = Color(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void cDebugMenuItem::editVector4(float (&value)[4], float delta) {
    editVector(value, delta, true);
}

// The pad step applies with or without a camera. The drag then adds the view vector's parts by
// button, left for x, right for y and middle for z, so holding several buttons moves several axes
// at once.
void cDebugMenuItem::editVector3Drag(Vec3& value, float delta, const tCamera* camera) {
    if (debug_input::decidePressed()) mComponent = (mComponent + 1) % 3;
    if (mComponent < 0 || mComponent >= 3) mComponent = 0;
    value.addToAxis(static_cast<AxisCode>(mComponent), delta);
    if (!camera || !debug_input::shiftHeld()) return;
    debug_input::takeMouse();
    const Vec3 d = camera->calcViewVector(0.01f);
    const uint32_t buttons = debug_input::mouseFlags();
    if (buttons & sMouse::FLAG_LEFT) value.x += d.x;
    if (buttons & sMouse::FLAG_RIGHT) value.y += d.y;
    if (buttons & sMouse::FLAG_MIDDLE) value.z += d.z;
}

void cDebugMenuItem::editVector2Drag(float (&value)[2], float delta, const tCamera* camera) {
    editVector2(value, delta);
    if (!camera || !debug_input::shiftHeld()) return;
    debug_input::takeMouse();
    // The scale is 1.0 here against 0.01 in editVector3Drag, so the same mouse movement changes
    // the value a hundred times as much.
    const Vec3 d = camera->calcViewVector(1.0f);
    const uint32_t buttons = debug_input::mouseFlags();
    if (buttons & sMouse::FLAG_LEFT) value[0] += d.x;
    if (buttons & sMouse::FLAG_RIGHT) value[1] += d.y;
}

void cDebugMenuItem::editPositionDrag(Vec3& value, int32_t delta, const tCamera* camera) {
    if (debug_input::decidePressed()) mComponent = (mComponent + 1) % 3;
    if (mComponent < 0 || mComponent >= 3) mComponent = 0;
    value.addToAxis(static_cast<AxisCode>(mComponent), static_cast<float>(delta));
    const uint32_t buttons = debug_input::mouseFlags();
    // The left button is required for either kind of drag; adding the right one switches from the
    // view vector to movement along the camera's direction.
    if (!camera || !debug_input::shiftHeld() || (buttons & sMouse::FLAG_LEFT) == 0) return;
    debug_input::takeMouse();
    const float distance = Vec3::distance(camera->mPosition, camera->mTarget);
    if (buttons & sMouse::FLAG_RIGHT) {
        // Scaled by the distance from camera to target, so a drag covers more ground from further
        // away. At distance 1000, a mouse y movement of 10 gives a factor of 1000 * -0.003 * 10 =
        // -30.
        value = value + camera->getDirection() * (distance * -0.003f * debug_input::mouseMovement().y);
    } else {
        value = value + camera->calcViewVector(distance * 0.003f);
    }
}

void cDebugMenuItem::editDirectionDrag(Vec3& direction, const tCamera* camera) {
    if (!camera || !debug_input::shiftHeld() || (debug_input::mouseFlags() & sMouse::FLAG_LEFT) == 0) return;
    debug_input::takeMouse();
    const Vec2 move = debug_input::mouseMovement();
    // Rotations keep the direction's length; a direction along an axis turns as well.
    const Vec3 turned =
        Vec3::transformNormal(direction, Matrix::fromAxisAngle(camera->getUp(), move.x * 0.2f * kDegToRad));
    // Turns the result of the first rotation, so both mouse axes count. Each unit of movement is
    // 0.2 degrees, so 10 units turn by 2 degrees.
    direction = Vec3::transformNormal(turned, Matrix::fromAxisAngle(camera->getRight(), move.y * 0.2f * kDegToRad));
}

void cDebugMenuItem::printNumbers(const float* values, int count, const char* format, const char* separator,
                                  bool isCursor, uint32_t color, bool allHighlighted) const {
    char text[64];
    for (int i = 0; i < count; ++i) {
        // Off the cursor line each number takes the line's colour. On it only the chosen component
        // does and the others drop to the default, unless all are highlighted.
        const bool lit = !isCursor || allHighlighted || i == mComponent;
        const uint32_t c = lit ? color : kDefaultColor;
        std::snprintf(text, sizeof(text), format, static_cast<double>(values[i]));
        printText(c, text);
        printText(c, i + 1 < count ? separator : "\n");
    }
}

void cDebugMenuItem::printRange(const char* label, float minimum, float maximum, bool isCursor,
                                uint32_t color) const {
    printText(color, label);
    const bool all = isCursor && debug_input::allHeld();
    char text[32];
    std::snprintf(text, sizeof(text), "%5.2f", static_cast<double>(minimum));
    // Uses the same test as editRange, where 0 is the minimum and anything else the maximum, so
    // the lit end is the one a step will change.
    printText(!isCursor || all || mComponent == 0 ? color : kDefaultColor, text);
    printText(kDefaultColor, "~");
    std::snprintf(text, sizeof(text), "%5.2f\n", static_cast<double>(maximum));
    printText(!isCursor || all || mComponent != 0 ? color : kDefaultColor, text);
}

void cDebugMenuItem::printVector(uint8_t precision, const char* label, const float (&value)[2], bool isCursor,
                                 uint32_t color) const {
    printText(color, label);
    printNumbers(value, 2, precisionFormat(precision), ",", isCursor, color, false);
}

void cDebugMenuItem::printVector3(uint8_t precision, const char* label, const Vec3& value, bool isCursor,
                                  uint32_t color) const {
    printText(color, label);
    const float values[3] = {value.x, value.y, value.z};
    printNumbers(values, 3, precisionFormat(precision), ",", isCursor, color, false);
}

void cDebugMenuItem::printColor(const char* label, const Color& colour, bool isCursor, uint32_t color,
                                bool alpha) const {
    printText(color, label);
    // The alpha is forced to full so that the sample stays visible even for a colour whose own
    // alpha is 0.
    printText(colour.value | 0xFF000000u, "* ");
    const int count = alpha ? 4 : 3;
    const int bytes[4] = {colour.r(), colour.g(), colour.b(), colour.a()};
    const bool all = isCursor && debug_input::allHeld();
    char text[16];
    for (int i = 0; i < count; ++i) {
        const uint32_t c = !isCursor || all || i == mComponent ? color : kDefaultColor;
        std::snprintf(text, sizeof(text), "%3d", bytes[i]);
        printText(c, text);
        printText(c, i + 1 < count ? "," : "\n");
    }
}

void cDebugMenuItem::printColorF(const char* label, const ColorF& colour, bool isCursor, uint32_t color,
                                 bool alpha) const {
    printText(color, label);
    // Only the sample is limited to the byte range. The numbers print unclamped, so a red of 1.5
    // reads 1.50 beside a sample with red at 255.
    const uint32_t swatch = 0xFF000000u | (uint32_t{swatchByte(colour.r)} << 16) |
                            (uint32_t{swatchByte(colour.g)} << 8) | swatchByte(colour.b);
    printText(swatch, "* ");
    const float values[4] = {colour.r, colour.g, colour.b, colour.a};
    printNumbers(values, alpha ? 4 : 3, "%4.2f", ",", isCursor, color, isCursor && debug_input::allHeld());
}

}  // namespace Vx
