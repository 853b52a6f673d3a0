/*
 * Breaks an object into the number of pieces its record asks for, then plays the record's shake,
 * effect and sound.
 */
#include "event/cCrashObjectStandard.h"

#include "particle/cFxSpawner.h"

cCrashObjectStandard::cCrashObjectStandard(const CRASH_SOURCE_T& source) : iCrashObject(source) {
    const CRASH_DATA_T* data = findSourceData("cCrashObjectStandard");
    if (!data) return;
    makeSlots(*data);
    const size_t entries = data->mObjects.size();
    for (int i = 0; i < data->mPieceCount; ++i) {
        const size_t slot = static_cast<size_t>(i) % entries;
        const CRASH_PIECE_DATA_T& entry = data->mObjects[slot];
        Vx::Matrix pose = randomRotation();
        // The random rotation's own up axis doubles as the scatter direction, so offset and
        // direction agree with the piece's pose.
        const Vx::Vec3 up(pose.r1.x, pose.r1.y, pose.r1.z);
        const Vx::Vec3 position = mCenter + up * randomFloat(entry.mRadius[0], entry.mRadius[1]);
        pose.r3 = Vx::Vec4(position.x, position.y, position.z, 1.0f);
        addPiece(entry, pose, up, 1.0f, static_cast<uint8_t>(slot));
    }
    // A shake of practically zero length is skipped.
    if (Vx::Vec3::lengthSq(data->mCameraShake) >= 1e-5f) shakeCamera(data->mCameraShake);
    const int32_t sound = data->mFx.findSound();
    FX_PLAY_T play;
    // A negative result means no sound and must be caught before the narrowing cast.
    cFxSpawner(data->mFx.mEffect, sound < 0 ? cFxSpawner::kNoSound : static_cast<uint16_t>(sound))
        .spawn(mCenter, Vx::Vec3(1.0f, 0.0f, 0.0f), play);
}
