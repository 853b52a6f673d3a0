/*
 * Breaks a rock into fragments as soon as it is constructed. Each fragment gets a random rotation
 * and a direction in a cone around the object's up axis, and that direction serves both its
 * starting offset and addPiece(). A camera shake and one effect with sound follow. Without source
 * data nothing is made.
 */
#include "event/cCrashObjectRock.h"

#include <cmath>

#include "particle/cFxSpawner.h"
#include "system/Hash.h"

namespace {
constexpr float kDegrees = 0.017453292f;
}

cCrashObjectRock::cCrashObjectRock(const CRASH_SOURCE_T& source) : iCrashObject(source) {
    const CRASH_DATA_T* data = findSourceData("cCrashObjectRock");
    if (!data) return;
    makeSlots(*data);
    const Vx::Vec3 right(mWorld.r0.x, mWorld.r0.y, mWorld.r0.z);
    const Vx::Vec3 up(mWorld.r1.x, mWorld.r1.y, mWorld.r1.z);
    const Vx::Vec3 forward(mWorld.r2.x, mWorld.r2.y, mWorld.r2.z);
    const Vx::Vec3 base = mCenter + up * kRaise;
    const size_t entries = data->mObjects.size();
    for (int i = 0; i < kPieceCount; ++i) {
        const size_t slot = static_cast<size_t>(i) % entries;
        const CRASH_PIECE_DATA_T& entry = data->mObjects[slot];
        const float scale = i < kSmallCount ? kSmallScale : 1.0f;
        const float azimuth = randomFloat(-180.0f, 180.0f) * kDegrees;
        const float tilt = randomFloat(0.0f, kMaxTiltDegrees) * kDegrees;
        // Both parts share the tilt: 0 degrees goes straight along up, 60 degrees gives 0.5 up and
        // 0.87 sideways, with the azimuth choosing the side.
        const Vx::Vec3 direction =
            up * std::cos(tilt) + (right * -std::cos(azimuth) + forward * std::sin(azimuth)) * std::sin(tilt);
        Vx::Matrix pose = randomRotation();
        const Vx::Vec3 position = base + direction * randomFloat(entry.mRadius[0], entry.mRadius[1]);
        pose.r3 = Vx::Vec4(position.x, position.y, position.z, 1.0f);
        addPiece(entry, pose, direction, scale, static_cast<uint8_t>(slot));
    }
    shakeCamera(Vx::Vec3(15.0f, 15.0f, 0.0f));
    FX_PLAY_T play;
    cFxSpawner(Vx::hashString(kEffectPath), kSound).spawn(base, up, play);
}
