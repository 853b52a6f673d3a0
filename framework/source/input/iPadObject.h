#pragma once
#include <cstdint>
#include <string>

#include "input/cPadButton.h"
#include "math/Vector.h"

namespace Vx {

// One input device read as a game pad: a game controller, another joystick, or the
// keyboard. Each frame the device's state becomes three two-axis vectors (main stick,
// sub stick, direction pad, y growing downward) and the button words.
class iPadObject {
public:
    // Raw axes of a joystick, also the values of the sub-stick axis selectors.
    enum Axis : uint8_t { AXIS_X, AXIS_Y, AXIS_Z, AXIS_RX, AXIS_RY, AXIS_RZ };

    iPadObject() = default;
    virtual ~iPadObject() = default;
    iPadObject(const iPadObject&) = delete;
    iPadObject& operator=(const iPadObject&) = delete;

    // 0 keyboard, 1 joystick (DirectInput-type), 2 game controller (XInput-type).
    virtual uint8_t getType() = 0;
    // "Keyboard", "DirectInput" or "XInput" by getType.
    virtual const char* getTypeName();
    // Vibrates for `duration` base frames after `delay` base frames; nothing unless the
    // configuration allows vibration.
    virtual void vibrate(uint32_t delay, int32_t duration);
    virtual void startVibration() {}
    virtual void stopVibration() {}
    // After a change of the background setting; true on success.
    virtual bool reacquire() { return true; }
    // The device's lines for the system report.
    virtual void printInfo();
    // The pad's state on the debug print at its current position; returns the line count, 9.
    virtual int32_t debugPrint();
    // Fills main, sub, direction pad, axes and the data word's buttons from the device.
    virtual void readState() {}

    // Once a frame from the pad manager: the device read into the words.
    void update();
    // The vector that drives movement: the direction pad while the configuration makes it
    // the main stick and it is pushed past 0.4, else the main stick.
    Vec2 getMainVector() const;

    void setName(const std::string& name);

    std::string mName;
    uint32_t mNameHash = 0;
    uint32_t mProductId = 0;  // PID << 16 | VID; 0 for the keyboard
    uint8_t mModel = 0;       // controller model, 0 generic
    uint8_t mPlayer = 0;
    uint8_t mSubAxisX = 0;
    uint8_t mSubAxisY = 0;
    Vec2 mMain;
    Vec2 mSub;
    Vec2 mPov;
    float mAxes[6] = {};
    cPadButton mButtons;
    float mVibrationDelay = 0.0f;
    float mVibrationDuration = 0.0f;
};

// The controller model of a product id (PID << 16 | VID): 1 PS3, 2 PS4, 3 Switch,
// 4 Xbox360, 5 XboxOne; 0 when no list holds it.
uint8_t identifyPadModel(uint32_t productId);

}  // namespace Vx
