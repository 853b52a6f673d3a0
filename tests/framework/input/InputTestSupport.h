#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/KeyState.h"
#include "support/TempDir.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace yoha::test::input {

// A timer whose every frame lasts d base frames.
struct FixedTimer {
    Vx::sTimer timer{
        Vx::sTimer::Clock{[] { return int64_t(0); }, [] { return int64_t(1000000000); }, [](uint32_t) {}}};
    explicit FixedTimer(float d = 1.0f) {
        timer.mFrameWorkTime = 1.0;  // as after a present
        timer.mFixedDelta = d;
    }
};

// The keys held right now, as the key-state function reports them while the object lives.
struct FedKeys {
    std::set<uint32_t> mVirtualKeys;
    std::set<uint32_t> mCharacters;
    FedKeys() {
        platform::setAsyncKeyStateFeed([this](platform::KeyKind kind, uint32_t code) {
            return kind == platform::KeyKind::VirtualKey ? mVirtualKeys.count(code) != 0
                                                         : mCharacters.count(code) != 0;
        });
    }
    ~FedKeys() { platform::setAsyncKeyStateFeed({}); }
    FedKeys(const FedKeys&) = delete;
    FedKeys& operator=(const FedKeys&) = delete;
};

// The log of a test: a logger writing into a fresh working folder. text() is what was
// logged after the logger's banner.
struct PadLog {
    TempDir dir{true};
    Vx::sLogger logger{"InputTest"};
    size_t mBannerBytes = TempDir::read(dir / "InputTest.log").size();
    std::string text() const { return TempDir::read(dir / "InputTest.log").substr(mBannerBytes); }
};

// The window system's controller input, held for the test so that its virtual devices
// live while the pads start and stop it; detached at the end.
class VirtualPads {
public:
    // What a virtual controller was asked to rumble, in order.
    struct Rumble {
        std::vector<std::pair<uint16_t, uint16_t>> mCalls;
    };

    VirtualPads() {
        mbStarted = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    }
    ~VirtualPads() {
        for (SDL_Joystick* j : mHandles) SDL_JoystickClose(j);
        for (int i = SDL_NumJoysticks(); i-- > 0;) {
            if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
        }
        SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE);
        if (mbStarted) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    VirtualPads(const VirtualPads&) = delete;
    VirtualPads& operator=(const VirtualPads&) = delete;

    bool isStarted() const { return mbStarted; }

    // A game controller with the standard layout; returns its device index.
    int controller(const char* name, uint16_t vendor, uint16_t product, Rumble* rumble = nullptr) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = name;
        if (rumble) {
            desc.userdata = rumble;
            desc.Rumble = [](void* user, Uint16 low, Uint16 high) {
                static_cast<Rumble*>(user)->mCalls.emplace_back(low, high);
                return 0;
            };
        }
        return attach(desc);
    }

    // Another joystick: six axes, fifteen buttons and a hat.
    int joystick(const char* name, SDL_JoystickType type, uint16_t vendor, uint16_t product,
                 Rumble* rumble = nullptr) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = static_cast<Uint16>(type);
        desc.naxes = 6;
        desc.nbuttons = 15;
        desc.nhats = 1;
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = name;
        if (rumble) {
            desc.userdata = rumble;
            desc.Rumble = [](void* user, Uint16 low, Uint16 high) {
                static_cast<Rumble*>(user)->mCalls.emplace_back(low, high);
                return 0;
            };
        }
        return attach(desc);
    }

    // A handle of the device for setting its inputs (kept open until the end).
    SDL_Joystick* handle(int index) {
        SDL_Joystick* j = SDL_JoystickOpen(index);
        if (j) mHandles.push_back(j);
        return j;
    }

private:
    int attach(const SDL_VirtualJoystickDesc& desc) { return SDL_JoystickAttachVirtualEx(&desc); }

    bool mbStarted = false;
    std::vector<SDL_Joystick*> mHandles;
};

}  // namespace yoha::test::input
