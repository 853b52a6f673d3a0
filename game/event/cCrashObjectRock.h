#pragma once
#include "event/iCrashObject.h"

// Sixteen fragments thrown upward in a cone: twelve small ones at a third of the size, then
// four full-size ones.
class cCrashObjectRock : public iCrashObject {
public:
    static constexpr int kPieceCount = 16;
    static constexpr int kSmallCount = 12;
    static constexpr float kSmallScale = 0.3333f;
    static constexpr float kRaise = 70.0f;
    static constexpr float kMaxTiltDegrees = 75.0f;
    static constexpr const char* kEffectPath = "Effect/Common/Stage/CrashRock.eft";
    static constexpr uint16_t kSound = 891;

    explicit cCrashObjectRock(const CRASH_SOURCE_T& source);
    ~cCrashObjectRock() override = default;
};
