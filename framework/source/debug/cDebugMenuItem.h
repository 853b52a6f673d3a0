#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "math/Color.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"

namespace Vx {

class tCamera;

// One line of a debug page: what it shows (its kind, the page's own code or an id), the
// selected component of a vector, colour or range, a heading drawn above it and a text
// value. The editors read the pad and keyboard themselves and change the value in place; the
// printers print one line through the debug print and end it with a new line.
class cDebugMenuItem {
public:
    // Colour of text that is not highlighted.
    static constexpr uint32_t kDefaultColor = 0xFFFFFFFF;

    explicit cDebugMenuItem(int32_t kind) : mKind(kind) {}
    virtual ~cDebugMenuItem() = default;
    cDebugMenuItem(const cDebugMenuItem&) = delete;
    cDebugMenuItem& operator=(const cDebugMenuItem&) = delete;

    // Decide toggles the end (0 minimum, 1 maximum); with A held both ends move. Each changed
    // end is clamped to [low, high].
    void editRange(cRangeValue<float>& range, float delta, float low, float high);
    // Decide toggles the component; the delta goes to it.
    void editVector2(float (&value)[2], float delta);
    // Four components (colours): decide cycles 0..3; otherwise 0..2 and only x, y, z change.
    void editVector(float (&value)[4], float delta, bool four);
    void editVector(ColorF& colour, float delta, bool four);
    // An 8-bit colour: decide moves to the next component (red, green, blue, then alpha when
    // it is shown); with 'a' held red, green and blue change together. Bytes wrap modulo 256.
    void editColorComponent(Color& colour, int32_t delta, bool alpha);
    void editColorComponent(Color& colour, int32_t delta, bool alpha, bool decide);
    // Decide cycles 0..3; the delta goes to that component.
    void editVector4(float (&value)[4], float delta);
    // Decide cycles 0..2 and the delta goes on that axis. With a camera and Shift held the
    // mouse drags too: left moves x, right y, middle z by the camera's screen move (0.01).
    void editVector3Drag(Vec3& value, float delta, const tCamera* camera);
    // Decide toggles 0 and 1. With a camera and Shift held: left moves x, right y by the
    // camera's screen move (1.0).
    void editVector2Drag(float (&value)[2], float delta, const tCamera* camera);
    // Decide cycles 0..2. With a camera, Shift and the left button held the position follows
    // the mouse across the screen, or along the view direction while right is held too, both
    // scaled by the camera's distance to its target.
    void editPositionDrag(Vec3& value, int32_t delta, const tCamera* camera);
    // With a camera, Shift and the left button held: the direction turns about the camera's
    // up axis by the horizontal and about its right axis by the vertical mouse movement,
    // 0.2 degrees per unit.
    void editDirectionDrag(Vec3& direction, const tCamera* camera);

    // The label, then minimum "~" maximum as "%5.2f".
    void printRange(const char* label, float minimum, float maximum, bool isCursor, uint32_t color) const;
    // The label, then x "," y in the precision's format (0 "%5.0f" ... 8 "%6.4f").
    void printVector(uint8_t precision, const char* label, const float (&value)[2], bool isCursor,
                     uint32_t color) const;
    // The label, then x "," y "," z in the precision's format.
    void printVector3(uint8_t precision, const char* label, const Vec3& value, bool isCursor,
                      uint32_t color) const;
    // The label, a swatch "* " in the colour itself (opaque), then the bytes as "%3d".
    void printColor(const char* label, const Color& colour, bool isCursor, uint32_t color, bool alpha) const;
    // The label, a swatch "* " in the colour itself (opaque), then the channels as "%4.2f".
    void printColorF(const char* label, const ColorF& colour, bool isCursor, uint32_t color,
                     bool alpha) const;

    int32_t mKind;
    int32_t mComponent = 0;
    // Which of several like lines this is, or a choice the line keeps (a corner, a flag).
    int32_t mValue = 0;
    std::string mHeader;
    uint8_t mHeaderStyle = 0;
    std::string mText;
    // Set when the line's typed text is to be used (the grass texture line).
    uint8_t mApply = 0;
    uint8_t mEditing = 0;
    // Lines the item takes in the panel, and units added below it.
    uint8_t mLineCount = 1;
    int16_t mExtraSpacing = 0;

    // Page-defined numbers; reading or writing entry n grows the list with zeros to n + 1.
    int32_t getParam(size_t n) {
        if (mParams.size() <= n) mParams.resize(n + 1, 0);
        return mParams[n];
    }
    void setParam(size_t n, int32_t value) {
        if (mParams.size() <= n) mParams.resize(n + 1, 0);
        mParams[n] = value;
    }
    std::vector<int32_t> mParams;
    // Free for the pages' use.
    std::vector<int32_t> mList32;
    std::vector<int64_t> mList64;

private:
    // Prints the numbers with the separators, the selected one highlighted on the cursor line.
    void printNumbers(const float* values, int count, const char* format, const char* separator,
                      bool isCursor, uint32_t color, bool allHighlighted) const;
};

// Where the pages' text goes: the debug print, or a capture that tests install.
namespace debug_print {

using Capture = std::function<void(uint32_t color, const char* text)>;
void text(uint32_t color, const char* text);
// Formats into 512 bytes, then text().
void format(uint32_t color, const char* format, ...) __attribute__((format(printf, 2, 3)));
// An empty capture hands the text back to the debug print.
void setCapture(Capture capture);

}  // namespace debug_print

// Shared by the editors and by pages that switch components themselves.
namespace debug_input {

// The decide button went down this frame.
bool decidePressed();
// The 'a' key (both ends, all channels) is held.
bool allHeld();
// The merged pad's words: held, pressed this frame, repeating.
uint32_t padHeld();
uint32_t padPressed();
uint32_t padRepeat();
bool shiftHeld();
bool ctrlHeld();
// The mouse's frame flags (1 left, 2 right, 4 middle held; 8 left, 0x10 right pressed), its
// position and this frame's movement in render pixels; zero without a mouse.
uint32_t mouseFlags();
Vec2 mousePosition();
Vec2 mouseMovement();
// Sets the camera manager's mouse-taken bit for this frame.
void takeMouse();

}  // namespace debug_input

}  // namespace Vx
