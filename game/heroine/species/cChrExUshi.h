#pragma once
#include <cstdint>

#include "character/iChrEx.h"

// The ox: the wheels of the harrow it pulls turn with its walk while the harrow is shown.
class cChrExUshi : public iChrEx {
public:
    // Radians the wheels turn per unit walked.
    static constexpr float kWheelRate = 0.02094395f;

    explicit cChrExUshi(tCharacter& owner);
    ~cChrExUshi() override;

    void reset() override { mWheelAngle = 0.0f; }
    void updateA() override;

    // The flag word of the harrow material's draw record, found on the first moving frame.
    uint32_t* mpWheelFlags = nullptr;
    float mWheelAngle = 0.0f;
};
