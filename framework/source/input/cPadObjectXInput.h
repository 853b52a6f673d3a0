#pragma once
#include <cstdint>

#include "input/iPadObject.h"

struct _SDL_GameController;
typedef struct _SDL_GameController SDL_GameController;

namespace Vx {

// A game controller: a device the window system's controller database knows, read with
// its standard layout (face buttons, shoulders, triggers, two sticks, direction pad).
class cPadObjectXInput : public iPadObject {
public:
    // The controller's last state, in the ranges the reading uses.
    struct STATE_T {
        uint32_t mPacket = 0;  // grows with every read that saw a change
        uint16_t mButtons = 0;
        uint8_t mLeftTrigger = 0;  // 0-255
        uint8_t mRightTrigger = 0;
        int16_t mThumbLX = 0;  // y grows downward
        int16_t mThumbLY = 0;
        int16_t mThumbRX = 0;
        int16_t mThumbRY = 0;
    };

    // Takes the opened controller; closes it when deleted.
    cPadObjectXInput(SDL_GameController* controller, uint8_t userIndex);
    ~cPadObjectXInput() override;

    uint8_t getType() override { return 2; }
    void startVibration() override;
    void stopVibration() override;
    void printInfo() override;
    void readState() override;

    SDL_GameController* getController() const { return mpController; }

    STATE_T mState;
    uint8_t mUserIndex = 0;

private:
    SDL_GameController* mpController;
};

}  // namespace Vx
