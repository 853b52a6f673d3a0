#pragma once
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "input/iPadInterface.h"

namespace Vx {

// The desktop's devices: the window system's game controllers become XInput-type pads,
// its other joysticks DirectInput-type pads, in its device order, and the keyboard pad
// comes last.
class cPadInterfaceWindows : public iPadInterface {
public:
    cPadInterfaceWindows() = default;
    ~cPadInterfaceWindows() override;

    void release() override;
    bool enumerate() override;
    // The window system announces every device it finds when its input starts, also those
    // the pads already hold: an arrival changes the devices only when no pad holds the
    // device, a removal only when a pad does.
    bool isDeviceChange(uint64_t change, int64_t device) override;

    bool isStarted() const { return mbStarted; }

protected:
    // Starts the window system's controller input; false when it cannot.
    virtual bool startSubsystem();
    virtual void stopSubsystem();

private:
    // The keyboard pad, last in the list.
    void appendKeyboard();

    bool mbStarted = false;
    uint32_t mNextUserIndex = 0;
    // Instance ids of the devices the pads hold.
    std::vector<int32_t> mInstances;
};

// The instance ids of the devices the window system takes as game controllers.
std::unordered_set<uint32_t> scanXInputDevices();

}  // namespace Vx
