#pragma once
#include <cstdint>

#include "file/cResourceCsv.h"

// What an item adds when it goes into the manure: the nutrient balance, the effect values
// on the rice qualities and the paddy's protection, how long the effect lasts, its effect
// kinds and the heroine's pollutions it cures. Materials and foods read it from their rows.
class cManureParameter {
public:
    static constexpr uint8_t kBalanceCount = 3;  // N, P, K
    static constexpr uint8_t kValueCount = 10;   // Yield ... Toxic
    static constexpr uint8_t kCureCount = 8;     // Hp ... Eat
    static constexpr uint8_t kNoColumn = 255;
    // The entries of the effect values that guard the paddy.
    static constexpr uint8_t kImmunityValue = 6;
    static constexpr uint8_t kPesticideValue = 7;
    static constexpr uint8_t kHerbicideValue = 8;
    static constexpr uint8_t kToxicValue = 9;
    static const char* const kKindNames[6];
    static const char* const kPollutionNames[kCureCount];

    enum FLAG : uint8_t {
        FLAG_EMPTY = 1u << 0,  // alone: the item does nothing
        FLAG_AGING_ACCEL = 1u << 1,  // a manure holding it counts as aged at once
        FLAG_ANTIBIOTIC = 1u << 2,
        FLAG_TONIC = 1u << 3,
        FLAG_CONDITIONER = 1u << 4,
        FLAG_ABURA = 1u << 5,  // oil: keeps planthoppers down while the manure acts
    };

    // Reads the record from a table row whose manure columns start at column c: three
    // balances, ten values, the sustain, then the effect-kind list. c = kNoColumn (the
    // table has no manure columns) logs and leaves the record as it is.
    void initialize(const Vx::cResourceCsv::ROW_T& row, uint8_t c);

    uint8_t mFlag = 0;
    uint8_t mNutorientBalance[kBalanceCount] = {};
    uint32_t mNutorient = 0;
    int8_t mValue[kValueCount] = {};
    int8_t mSustain = 0;
    uint8_t mCurePollutionLevel[kCureCount] = {};
};
