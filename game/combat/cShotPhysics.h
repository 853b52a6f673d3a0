#pragma once
#include <cstdint>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Object.h"

class btRigidBody;
class iShot;

// The rigid body that makes a shot a physical object: a box that falls, bounces and tumbles in
// the physics world, and whose turns on impact play sounds and may end the shot. The shot takes
// its frame from the body while it has one.
class cShotPhysics : public Vx::Object {
public:
    // Bodies of shots meet everything of the groups 1, 2, 4 and 8.
    static constexpr int32_t kGroup = 8;
    static constexpr int32_t kMask = 15;
    // Sounds of game pool 0.
    static constexpr uint16_t kSoundSharp = 921;
    static constexpr uint16_t kSoundHard = 918;
    static constexpr uint16_t kSoundSoftA = 919;
    static constexpr uint16_t kSoundSoftB = 920;
    // Impacts this far from the active camera are silent.
    static constexpr float kSilentDistance = 2400.0f;
    static constexpr float kSoundDistance = 800.0f;

    // The body at the shot's world matrix, in the world at once (none when the world refuses
    // it or the shot has no physics block).
    explicit cShotPhysics(iShot& shot);
    // The body leaves the world at the next physics update.
    ~cShotPhysics() override;
    cShotPhysics(const cShotPhysics&) = delete;
    cShotPhysics& operator=(const cShotPhysics&) = delete;

    // Measures the body's movement over the frame; false ends the shot.
    bool update(iShot& shot);
    // An impact at the speed (units per frame) turning by the angle (radians): true unless the
    // turn was sharp enough to end the shot.
    bool impact(float speed, float angle);

    btRigidBody* getBody() const { return mpBody; }
    uint32_t getBodyId() const { return mBodyId; }
    bool hasBody() const { return mpBody != nullptr; }
    // The body's frame as an engine matrix (rows are the basis' columns).
    Vx::Matrix getTransform() const;
    const Vx::Vec3& getVelocity() const { return mVelocity; }

private:
    static void onStep(void* argument) { (void)argument; }

    iShot& mShot;
    btRigidBody* mpBody = nullptr;
    uint32_t mBodyId = 0;
    Vx::Vec3 mVelocity;
};
