#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "input/cPadButton.h"
#include "input/iPadInterface.h"
#include "input/iPadObject.h"
#include "system/Singleton.h"

namespace Vx {

// Physical masks of the twelve logical button positions per controller model. On an
// XInput pad the positions are 0 B, 1 A, 2 Y, 3 X, 4 left shoulder, 5 right shoulder,
// 6 left trigger, 7 right trigger, 8 left stick press, 9 right stick press, 10 START, 11 BACK.
extern const uint32_t PAD_MODEL_BUTTONS[6][12];

// The pad manager: it owns the pads, updates them once a frame, merges their words into the
// program-wide word set, picks the active pad (the one last used) and enumerates the devices
// again about a second after a device change. The game plugs in its keyboard map, its remap
// of the virtual buttons and a callback for changed devices.
class sPad : public Singleton, public GlobalInstance<sPad> {
public:
    enum Kind : uint8_t { KIND_HELD = 0, KIND_PRESSED = 1, KIND_RELEASED = 2, KIND_REPEAT = 3 };
    // Logical masks (positions of PAD_MODEL_BUTTONS).
    static constexpr uint32_t kLeftShoulder = 0x10;
    static constexpr uint32_t kLeftTrigger = 0x40;
    static constexpr uint32_t kRightShoulder = 0x20;
    static constexpr uint32_t kRightTrigger = 0x80;
    static constexpr uint32_t kRightStick = 0x200;
    static constexpr uint32_t kStart = 0x400;
    // Bits that make a pad the active one: buttons, main stick and direction pad.
    static constexpr uint32_t kActiveBits = 0x787FFFF;

    // Physical mask of a virtual button bit (27-31).
    using Remap = std::function<uint32_t(uint32_t bit)>;
    // Reads the keyboard pad instead of the built-in map when it returns true.
    using KeyboardHook = std::function<bool(iPadObject& pad)>;
    using DeviceChangedCallback = std::function<void()>;

    // Enumerates the devices through the interface (the desktop's when null).
    explicit sPad(std::unique_ptr<iPadInterface> padInterface = nullptr);
    ~sPad() override;

    // Once a frame after the keyboard and mouse.
    virtual void update();
    // From the window hook on a device notice (any thread): the pads are dropped at the next
    // update and enumerated again a second later.
    void notifyDeviceChange();
    bool isDeviceChangePending() const;

    // The active pad's word of the kind masked with the logical mask, translated to
    // the pad's model; 0 without an active pad or on the keyboard pad.
    uint32_t isPressed(uint8_t kind, uint32_t mask);
    // getType of the active pad, 255 when there is none.
    uint8_t getActivePadType();
    iPadObject* getActivePad();

    // The physical mask of a virtual button; 0 with no remap.
    uint32_t remapVirtualButton(uint32_t bit) const { return mRemap ? mRemap(bit) : 0; }
    // The built-in remap: Ok 0x1, Cancel 0x2, Prev 0x40, Next 0x80, Pause 0x100.
    static uint32_t defaultRemap(uint32_t bit);
    void setRemap(Remap remap) { mRemap = std::move(remap); }
    void setKeyboardHook(KeyboardHook hook) { mKeyboardHook = std::move(hook); }
    void setDeviceChangedCallback(DeviceChangedCallback callback) { mDeviceChanged = std::move(callback); }
    // True when the keyboard hook is installed and read the pad.
    bool callKeyboardHook(iPadObject& pad) const { return mKeyboardHook && mKeyboardHook(pad); }

    std::vector<std::unique_ptr<iPadObject>>& getPads() { return mPads; }
    int32_t getActiveIndex() const { return mActiveIndex; }
    void setActiveIndex(int32_t index) { mActiveIndex = index; }
    // The program-wide button words (every player's words ORed together).
    cPadButton& getMerged() { return mMerged; }
    std::vector<cPadButton>& getPlayers() { return mPlayers; }
    iPadInterface* getInterface() { return mInterface.get(); }
    float getReenumerateDelay() const { return mReenumerateDelay; }

private:
    // Drops the pads and enumerates the devices again, with the on-screen report.
    void reenumerate();

    std::unique_ptr<iPadInterface> mInterface;
    float mPollAccumulator = 0.0f;
    std::vector<std::unique_ptr<iPadObject>> mPads;
    int32_t mActiveIndex = -1;
    std::vector<cPadButton> mPlayers;
    cPadButton mMerged;
    Remap mRemap;
    bool mbDeviceChanged = false;
    float mReenumerateDelay = 0.0f;
    DeviceChangedCallback mDeviceChanged;
    KeyboardHook mKeyboardHook;
};

}  // namespace Vx
