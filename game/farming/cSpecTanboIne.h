#pragma once
#include <cstdint>

// A rice crop: its growth progress and six quality potentials (0..9999), in the order
// Yield, Taste, Hardness, Viscose, Appearance, Fragrance. The paddy keeps the base crop
// (the rice harvested last, which sets the heroine's parameters) and the growing crop of
// the soil.
class cSpecTanboIne {
public:
    enum QUALITY : uint8_t {
        QUALITY_YIELD,
        QUALITY_TASTE,
        QUALITY_HARDNESS,
        QUALITY_VISCOSE,
        QUALITY_APPEARANCE,
        QUALITY_FRAGRANCE,
        QUALITY_COUNT,
    };
    static constexpr uint8_t kQualityCount = QUALITY_COUNT;

    cSpecTanboIne() = default;
    virtual ~cSpecTanboIne() = default;
    cSpecTanboIne(const cSpecTanboIne&) = delete;
    cSpecTanboIne& operator=(const cSpecTanboIne&) = delete;

    // Takes the other crop's progress, override progress and qualities.
    virtual void copy(const cSpecTanboIne& other);
    // The heroine's base parameters from the qualities; joins with the character's rice
    // values.
    virtual void applyToCharacter() {}
    // The qualities and progress, as a table for the debug output.
    virtual void debugPrint() const;

    // The heroine's parameters this rice gives: min + (max - min) * quality / 9999, the
    // fraction clamped to 0..1 and the result truncated.
    int32_t getStrength() const;  // Taste, 1..999
    int32_t getVital() const;     // Hardness, 1..999
    int32_t getMagic() const;     // Fragrance, 1..999
    int32_t getEat() const;       // Viscose, 99..200
    int32_t getLuck() const;      // Appearance, 1..999
    // The mean of the six qualities, summed as floats.
    float getMeanQuality() const;

    float mProgress = 1.0f;
    float mOverrideProgress = 1.0f;
    double Potential[QUALITY_COUNT] = {150.0, 150.0, 150.0, 150.0, 150.0, 150.0};
};

// The crop growing in the soil. It never takes another crop's values by copy and never
// sets the heroine's parameters; its phase only moves forward while it lives.
class cSpecTanboIneGrow : public cSpecTanboIne {
public:
    static constexpr uint8_t kRecordCount = 2;

    cSpecTanboIneGrow() { mOverrideProgress = -1.0f; }

    void copy(const cSpecTanboIne& other) override { (void)other; }
    void applyToCharacter() override {}

    // Back to an unstarted crop (phase 0, no birth, no override, sums and records cleared);
    // the qualities and the boost year stay.
    void reset();
    // The damage states' multipliers of the six qualities; 1 each while no damage state acts.
    void getStateBuff(float (&values)[kQualityCount]) const;

    bool mbStart = false;
    bool mbIkubyo = false;
    uint32_t mBirthYear = 0;
    float mBirth = -1.0f;  // year fraction; -1: not born
    // Phase 0: nothing grows yet.
    uint8_t mPhase = 0;
    float mPhaseRate = 0.0f;
    float mDryRate = 0.0f;
    float mSunshineHours = 0.0f;
    double mTotalTemperature = 0.0;
    double mStandardTemperature = 0.0;
    double mNightTotalTemperature = 0.0;
    double mNightStandardTemperature = 0.0;
    float mNoNutorientElapse = 0.0f;
    float mNoNutorientTotal = 0.0f;
    uint16_t mBoostYear = 0;
    // The qualities of the last two days, as a ring.
    int16_t ParameterRecords[kRecordCount][kQualityCount] = {};
    uint8_t mRecordIndex = 0;
    uint32_t mRecordDay = 0;  // 0: none
    // Lets improve apply the damage states' multipliers.
    bool mbStateMultiplier = true;
    bool mbDebug = false;
};
