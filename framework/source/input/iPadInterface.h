#pragma once
#include <cstdint>

namespace Vx {

class iPadObject;

// The pad manager's source of devices: it creates the pads and appends them to the
// manager's list. This base creates only the keyboard pad.
class iPadInterface {
public:
    iPadInterface() = default;
    virtual ~iPadInterface() = default;
    iPadInterface(const iPadInterface&) = delete;
    iPadInterface& operator=(const iPadInterface&) = delete;

    // Drops the platform's input objects; called after the pads are deleted.
    virtual void release() = 0;
    // Appends the devices' pads to the pad manager's list (behind what it holds); false when
    // the platform's input system could not be started.
    virtual bool enumerate();
    // Whether a device notice of the window (DEVICE_ARRIVAL with a device index,
    // DEVICE_REMOVE_COMPLETE with an instance id) changes the devices: every notice does here.
    virtual bool isDeviceChange(uint64_t /*change*/, int64_t /*device*/) { return true; }

protected:
    // Appends a pad to the pad manager's list (deletes it when there is no manager); returns
    // its list index, -1 when dropped.
    static int32_t appendPad(iPadObject* pad);
};

// A new pad: type 0 the keyboard (device null), 1 a joystick (an opened SDL_Joystick),
// 2 a game controller (an opened SDL_GameController, which takes the user index
// *nextUserIndex, then counts it up). The pad owns the device. Null for a bad type or a
// missing device.
iPadObject* createPadObject(uint8_t type, void* device, uint32_t productId,
                            uint32_t* nextUserIndex = nullptr);

}  // namespace Vx
