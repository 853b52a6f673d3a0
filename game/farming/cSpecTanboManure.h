#pragma once
#include <cstdint>

#include "farming/cManureParameter.h"
#include "state/GAMEDATE_T.h"

// The paddy's manure. Spreading a manure puts its parameters into effect for a few game
// hours; while they act, the growing crop, the soil and the damage states use them. So far
// it keeps the spread manure; making one joins it later.
class cSpecTanboManure {
public:
    static constexpr uint8_t kMaxSupplyCapacity = 8;
    // The release lasts mSustain + kSustainBase hours, within kMinSustainHours..kMaxSustainHours.
    static constexpr int32_t kSustainBase = 10;
    static constexpr int32_t kMinSustainHours = 1;
    static constexpr int32_t kMaxSustainHours = 16;

    cSpecTanboManure() = default;
    virtual ~cSpecTanboManure() = default;
    cSpecTanboManure(const cSpecTanboManure&) = delete;
    cSpecTanboManure& operator=(const cSpecTanboManure&) = delete;

    // Whether the manure spread last still acts: no more than its sustain hours have passed
    // since ManuringBegin (false when no manure was ever spread).
    bool isManuring() const;
    // The hours a spread manure acts.
    int32_t getSustainHours() const;
    // Once per frame, last in the paddy's update.
    void update() {}

    uint8_t mSupplyCapacity = kMaxSupplyCapacity;
    // When a manure was last spread (year 0: never) and its parameters.
    GAMEDATE_T ManuringBegin;
    cManureParameter ManuringParameter;
};
