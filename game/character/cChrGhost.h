#pragma once
#include <cstdint>
#include <memory>

class btCapsuleShape;
class btPairCachingGhostObject;

// A character's ghost capsule in the physics world: a pair-caching ghost with an upright
// capsule shape that reports what overlaps it. The character owns it; deleting it takes the
// ghost out of the world under the physics lock, so it may go while another thread steps the
// world.
class cChrGhost {
public:
    // Collision group and mask of every character ghost.
    static constexpr int32_t kGroup = 4;
    static constexpr int32_t kMask = 7;
    // The removal tag: only the removal of every body takes a ghost (its character does).
    static constexpr int32_t kRemoveGroup = 1 << 30;
    // Bullet's character-object flag.
    static constexpr int32_t kCollisionFlags = 16;

    // The ghost of the radius and half height (the shape's cylinder is twice that) with the
    // user value (1 player, 2 others), added to the world under the physics lock with a new
    // physics id; null when there is no physics world.
    static std::unique_ptr<cChrGhost> create(float radius, float halfHeight, int32_t userValue);
    ~cChrGhost();
    cChrGhost(const cChrGhost&) = delete;
    cChrGhost& operator=(const cChrGhost&) = delete;

    btPairCachingGhostObject* getObject() const { return mpObject; }
    uint32_t getId() const { return mId; }
    float getHalfHeight() const { return mHalfHeight; }

private:
    cChrGhost() = default;

    btPairCachingGhostObject* mpObject = nullptr;
    btCapsuleShape* mpShape = nullptr;
    uint32_t mId = 0;
    float mHalfHeight = 0.0f;
};
