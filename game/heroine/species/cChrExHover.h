#pragma once
#include "math/Vector.h"

class tCharacter;

// The small wobble of a hovering bird: its amplitude grows toward 25 while the bird flies in
// its neutral state and dies out by a tenth a frame otherwise; the offset is applied to the
// position on a script's request.
class cChrExHover {
public:
    static constexpr float kAmplitude = 25.0f;
    static constexpr float kGrowRate = 0.01f;
    static constexpr float kDecayRate = 0.1f;

    void reset() { *this = cChrExHover(); }
    // The frame's amplitude and offset.
    void update(const tCharacter& character);
    // Moves the position by the offset not applied yet (x and y only).
    void apply(tCharacter& character);

    Vx::Vec2 mOffset;
    Vx::Vec2 mApplied;
    float mAmplitude = 0.0f;
};
