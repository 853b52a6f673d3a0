#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "camera/iCameraComponent.h"
#include "camera/iCameraComponentData.h"
#include "platform/RecursiveMutex.h"

class tCharacter;

// The camera behind the player: it orbits a point above her at a distance, swings behind
// her while she runs away from the view, turns with the player's view input and stays out
// of walls. Script commands lay named offsets on the look-at point and the distance.
class cCameraComponentBehind : public iCameraComponent {
public:
    struct LOOKAT_OFFSET_T {
        uint32_t mNameHash;
        Vx::Vec3 mOffset;
        float mDistance;
    };

    // The values of a "Behind" block; another kind of block is ignored.
    cCameraComponentBehind(tGameCamera* owner, const std::string& name,
                           const iCameraComponentData* block = nullptr);
    ~cCameraComponentBehind() override = default;

    // Behind the player at the default pitch, the offsets dropped.
    void reset() override;
    void update() override;
    // The base line and " Angle" with yaw and pitch in degrees.
    void describe(std::string& out) const override;

    // Appends the offset unless one of that name is present. Any thread.
    void addOffset(const std::string& name, const Vx::Vec3& offset, float distance);
    // Removes every offset of that name. Any thread.
    void removeOffset(const std::string& name);
    size_t getOffsetCount() const;

    // The block's values (the defaults without a block).
    cCameraComponentBehindData mData;
    // Radians.
    float mYaw = 0.0f;
    float mPitch = 0.0f;

private:
    // One step towards the view behind the player with the position and height rates.
    void compute(float positionRate, float heightRate);
    // The yaw that puts the camera straight behind the player.
    static float calcBehindYaw(const tCharacter& player);

    std::vector<LOOKAT_OFFSET_T> mOffsets;
    mutable platform::RecursiveMutex mMutex;
};
