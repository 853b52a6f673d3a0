#pragma once
#include <cstdint>
#include <string>

#include "input/iPadObject.h"

struct _SDL_Joystick;
typedef struct _SDL_Joystick SDL_Joystick;

namespace Vx {

// Any other joystick: six raw axes, a point-of-view hat and fifteen buttons. The rumble,
// when the device has one, stands for its force-feedback effect.
class cPadObjectDInput : public iPadObject {
public:
    // Device types, as the system report names them.
    static constexpr uint8_t kTypeJoystick = 20;
    static constexpr uint8_t kTypeGamepad = 21;
    static constexpr uint8_t kTypeDriving = 22;
    static constexpr uint8_t kTypeFlight = 23;
    static constexpr uint8_t kTypeSupplemental = 28;

    // Takes the opened joystick; closes it when deleted.
    cPadObjectDInput(SDL_Joystick* joystick, const std::string& name);
    ~cPadObjectDInput() override;

    uint8_t getType() override { return 1; }
    void vibrate(uint32_t delay, int32_t duration) override;
    void startVibration() override;
    void stopVibration() override;
    bool reacquire() override;
    void printInfo() override;
    void readState() override;

    bool hasEffect() const { return mbEffect; }
    SDL_Joystick* getJoystick() const { return mpJoystick; }

    // The device type of a joystick kind of the window system.
    static uint8_t deviceTypeOf(int32_t sdlJoystickType);
    // The system report's line for a device type.
    static const char* deviceTypeLine(uint8_t deviceType);

private:
    SDL_Joystick* mpJoystick;
    bool mbEffect = false;
};

}  // namespace Vx
