#pragma once
#include <cstdint>

#include "math/Vector.h"

class cChrStatus;
class tCharacter;

// What every life of a character reads of it in one frame's step. The status reads it once a
// frame for all its lives: the ability union and the buffs fold over every named container.
struct LIFE_STEP_T {
    float mDelta = 1.0f;
    // The timer's frames (1 without a timer).
    float mFrames = 1.0f;
    // Flag words 0 (character), 1 (action) and 2 (state).
    uint32_t mChrFlags = 0;
    uint32_t mActFlags = 0;
    uint32_t mStateFlags = 0;
    uint32_t mAbilityA = 0;
    uint32_t mAbilityB = 0;
    // Buffs 0 and 1 (regeneration rates the main life adds).
    float mBuff0 = 0.0f;
    float mBuff1 = 0.0f;
    // Frames since the character last took a hit (regeneration waits for it).
    float mSinceHitTaken = 0.0f;
    // The character's centre, where a life without volumes of its own sits.
    Vx::Vec3 mCenter;
    bool mPlayer = false;
    // LifeRecover without damage this frame.
    bool mFill = false;
    // The character has hit volumes (a part sits at the mean of its own).
    bool mHasHitVolumes = false;

    static LIFE_STEP_T read(const tCharacter& character);
};

// What the status's own steps after its lives read of the frame.
struct STATUS_FRAME_T {
    float mDelta = 1.0f;
    // The timer's frames, read only when some life needed more than the quiet step (always
    // so with mFill); 1 otherwise.
    float mFrames = 1.0f;
    bool mFill = false;
};

// Steps every life of the status on one read of the frame: the parts in creation order, then
// the main life (a part's death charges the main life before it steps). Fills in frame.
void stepStatusLives(cChrStatus& status, tCharacter& character, STATUS_FRAME_T& frame);
