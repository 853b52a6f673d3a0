#pragma once
#include <cstdint>

#include "math/Vector.h"

class cChrPlatoon;
class tCharacter;

// A named platoon's update callback that keeps a wandering centre near the player; the
// members circle that centre on rings and dive at targets along their move curves.
class cChrCrowd {
public:
    static constexpr float kRingRadius = 60.0f;
    static constexpr uint32_t kRingSize = 8;
    static constexpr float kMoveDistance = 300.0f;
    static constexpr float kFarDistance = 800.0f;
    static constexpr float kMaxTurn = 1.047198f;
    static constexpr uint32_t kMoveTries = 4;
    static constexpr uint16_t kRayMask = 511;

    virtual ~cChrCrowd() = default;

    // The platoon's update callback; always true.
    static bool update(cChrPlatoon& platoon);
    // The character's place on the ring around its named platoon's centre; NaN when it is not
    // a member of a named platoon.
    static Vx::Vec3 getRoundPoint(const tCharacter& character);
    // A move curve from the character to its ring place; false when there is no curve or no
    // way to go.
    static bool setupMoveRoundPlayer(tCharacter& character, float speed);
    // A move curve through the target and on past it.
    static bool setupMoveAttack(tCharacter& character, const Vx::Vec3& target, float speed);
    // Joins the character to the named platoon (kind 1), making its crowd on first use.
    static cChrPlatoon* join(tCharacter& character, const char* name);

    // Frames until the next centre move.
    float mTimer = 0.0f;
    uint16_t mMoves = 0;
    uint8_t mActive = 0;
    uint8_t mForce = 0;

private:
    // Moves the crowd's centre when it is due; the platoon's lock is not held.
    void step(cChrPlatoon& platoon);
};
