/*
 * Builds the pad list from SDL's joysticks and the keyboard, and decides which device messages
 * call for a new list. Enumeration restarts the controller subsystem, opens each accepted device,
 * hands it to a pad object and records its instance id. Those ids are what isDeviceChange later
 * compares with, so the list must match the pads that were really appended.
 */
#include "input/cPadInterfaceWindows.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "device/Window.h"
#include "input/cPadObjectDInput.h"
#include "input/iPadObject.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

template <class... Args>
void logRaw(const char* format, Args... args) {
    if (sLogger* logger = sLogger::get()) logger->print(format, args...);
}

}  // namespace

std::unordered_set<uint32_t> scanXInputDevices() {
    std::unordered_set<uint32_t> set;
    // Without the subsystem there is nothing to ask, so the set is empty.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return set;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        // Instance ids are kept because device indices shift when devices come and go.
        if (SDL_IsGameController(i)) set.insert(static_cast<uint32_t>(SDL_JoystickGetDeviceInstanceID(i)));
    }
    return set;
}

cPadInterfaceWindows::~cPadInterfaceWindows() {
    // Virtual calls made during destruction stop at this class, so a derived class's own
    // stopSubsystem is not reached from here.
    release();
}

bool cPadInterfaceWindows::startSubsystem() {
    return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void cPadInterfaceWindows::stopSubsystem() {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void cPadInterfaceWindows::release() {
    if (mbStarted) {
        stopSubsystem();
        mbStarted = false;
    }
    mInstances.clear();
    mNextUserIndex = 0;
}

bool cPadInterfaceWindows::enumerate() {
    if (mbStarted) {
        stopSubsystem();
        mbStarted = false;
    }
    mInstances.clear();
    if (!startSubsystem()) {
        // Without controller input the keyboard still plays.
        logRaw("  Pad: no controller input (%s)\n", SDL_GetError());
        appendKeyboard();
        return false;
    }
    mbStarted = true;

    const std::unordered_set<uint32_t> controllers = scanXInputDevices();
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(i);
        // Product in the high half, vendor in the low half: product 0x1234 and vendor 0xABCD give
        // 0x1234ABCD.
        const uint32_t productId =
            static_cast<uint32_t>(SDL_JoystickGetDeviceProduct(i)) << 16 | SDL_JoystickGetDeviceVendor(i);
        const bool controller = controllers.count(static_cast<uint32_t>(instance)) != 0;
        iPadObject* pad = nullptr;
        if (controller) {
            SDL_GameController* device = SDL_GameControllerOpen(i);
            // A device that cannot be opened is left out and the rest still get their pads.
            if (device == nullptr) continue;
            pad = createPadObject(2, device, productId, &mNextUserIndex);
        } else {
            const uint8_t type = cPadObjectDInput::deviceTypeOf(SDL_JoystickGetDeviceType(i));
            // Of the types deviceTypeOf can return, this turns away driving (22) and flight (23)
            // devices.
            if (type != cPadObjectDInput::kTypeJoystick && type != cPadObjectDInput::kTypeGamepad &&
                type != 24 && type != cPadObjectDInput::kTypeSupplemental) {
                const char* name = SDL_JoystickNameForIndex(i);
                logRaw("  パッドデバイス除外 : Type:%d, %s\n", type, name ? name : "");
                continue;
            }
            SDL_Joystick* device = SDL_JoystickOpen(i);
            if (device == nullptr) continue;
            pad = createPadObject(1, device, productId);
        }
        const int32_t index = appendPad(pad);
        // A refused pad leaves no instance id behind, and pad is not used after a refusal.
        if (index < 0) continue;
        mInstances.push_back(instance);
        logRaw("  Pad:%d, %s\n", index, pad->mName.c_str());
    }
    appendKeyboard();
    return true;
}

void cPadInterfaceWindows::appendKeyboard() {
    iPadObject* pad = createPadObject(0, nullptr, 0);
    const int32_t index = appendPad(pad);
    if (index >= 0) logRaw("  Pad:%d, %s\n", index, pad->mName.c_str());
}

bool cPadInterfaceWindows::isDeviceChange(uint64_t change, int64_t device) {
    auto held = [this](SDL_JoystickID instance) {
        return instance >= 0 && std::find(mInstances.begin(), mInstances.end(), instance) != mInstances.end();
    };
    if (change == Zarnik::DEVICE_ARRIVAL) {
        // An arrival carries a device index, which has to be turned into an instance id first.
        // Before the subsystem has started no id can be looked up, and the arrival counts as a
        // change.
        return !mbStarted || !held(SDL_JoystickGetDeviceInstanceID(static_cast<int>(device)));
    }
    // A removal already carries the instance id, since the device no longer has an index.
    if (change == Zarnik::DEVICE_REMOVE_COMPLETE) return held(static_cast<SDL_JoystickID>(device));
    return false;
}

}  // namespace Vx
