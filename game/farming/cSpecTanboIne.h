#pragma once
#include <cstdint>

#include "farming/cSpecTanboIneState.h"

namespace Vx {
class cHudGroup;
}  // namespace Vx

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
    static constexpr double kMaxQuality = 9999.0;

    cSpecTanboIne() = default;
    virtual ~cSpecTanboIne() = default;
    cSpecTanboIne(const cSpecTanboIne&) = delete;
    cSpecTanboIne& operator=(const cSpecTanboIne&) = delete;

    // Takes the other crop's progress, override progress and qualities.
    virtual void copy(const cSpecTanboIne& other);
    // The heroine's base HP and five base parameters from the qualities (HP from Yield over
    // 87..999, the others as the getters below); once the common resources are loaded, her
    // four style grades from Taste, Fragrance, Appearance and Yield against their mean.
    virtual void applyToCharacter();
    // Shows the crop on a status group: the rice level in "Level_Value", and in the radar
    // chart "IneGraph" the qualities as axis texts and as the values of data row 0 or 1, with
    // that row's colours (easing over kStatusColourFrames) and an axis maximum of 5000, or
    // 9999 once a quality passes 5000.
    virtual void showStatus(Vx::cHudGroup& group, uint8_t row) const;
    // The qualities and progress, as a table for the debug output.
    virtual void debugPrint() const;

    static constexpr float kStatusColourFrames = 40.0f;
    static constexpr uint32_t kStatusColours[2][4] = {{0x8000C0FFu, 0xC040C0FFu, 0xFF80C0FFu, 0x8000C0FFu},
                                                      {0x2040FF00u, 0x40C0FF40u, 0x60C0FFC0u, 0x20C0FF00u}};

    // The heroine's parameters this rice gives: min + (max - min) * quality / 9999, the
    // fraction clamped to 0..1 and the result truncated.
    int32_t getStrength() const;  // Taste, 1..999
    int32_t getVital() const;     // Hardness, 1..999
    int32_t getMagic() const;     // Fragrance, 1..999
    int32_t getEat() const;       // Viscose, 99..200
    int32_t getLuck() const;      // Appearance, 1..999
    int32_t getHpMax() const;     // Yield, 87..999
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
    static constexpr uint8_t kStateCount = cSpecTanboIneState::TYPE_COUNT;

    enum PHASE : uint8_t {
        PHASE_NONE,
        PHASE_IKUBYO,
        PHASE_NAE,
        PHASE_BUNKETSU1,
        PHASE_BUNKETSU2,
        PHASE_BUNKETSU3,
        PHASE_SYUSSUI,
        PHASE_SEIJYUKU,
        PHASE_KAJYUKU,
        PHASE_COUNT,
    };
    // The progress at which each phase begins; progress runs at 2 per calendar year.
    static constexpr float kPhaseThresholds[PHASE_COUNT] = {-1.0f,   0.0f,  0.2f, 0.375f, 0.46875f,
                                                            0.5625f, 0.75f, 1.0f, 1.25f};
    static const char* const kPhaseNames[PHASE_COUNT];

    cSpecTanboIneGrow() {
        mOverrideProgress = -1.0f;
        for (uint8_t i = 0; i < kStateCount; ++i) States[i] = cSpecTanboIneState(i);
    }

    void copy(const cSpecTanboIne& other) override { (void)other; }
    void applyToCharacter() override {}
    // Past phase 0 the base crop's status, always on data row 0; in phase 0 the level, the
    // axis texts and the row's values are cleared. Both write the phase name into
    // "Phase_Value".
    void showStatus(Vx::cHudGroup& group, uint8_t row) const override;

    // --- improvement (cSpecTanboIneGrow.cpp) ---
    enum IMPROVE_FLAG : uint8_t {
        IMPROVE_MANURE = 1u << 0,  // the spread manure's quality bonus acts, while it acts
        IMPROVE_STATE = 1u << 1,   // the damage states' multipliers apply
    };
    // The hulling styles' season conditions look at these tools.
    static constexpr uint8_t kToolShioTsubo = 3;
    static constexpr uint8_t kToolAtsumaki = 4;
    // Adds the paddy's improvement rate ("Ine_ImprovePotential_Base" x
    // "Ine_ImprovePotential_Soilwork") times each gain to the qualities: negative gains add
    // nothing, no quality passes kMaxQuality. With IMPROVE_MANURE while the manure acts the
    // gain is doubled and the doubled part raised by the manure's bonus in percent.
    void improve(const double (&gains)[QUALITY_COUNT], uint8_t flags);
    // Redistributes a crop's gains over the base crop by the season's style: "Style" ranks
    // the eating qualities, fragrance and appearance and weighs each by its rank; "HpStyle"
    // (two or more of the season's conditions: no or poor seed selection, thick sowing,
    // excess nitrogen) favours yield and hardness. No quality ends below the base crop's.
    void applyStyle(cSpecTanboIne& crop);

    // The rounded year of the calendar's date: year + int(year fraction + 0.5); 0 without a
    // game state.
    static uint16_t calcBoostYear();
    // The yearly boost: the boost year becomes calcBoostYear() and each quality the base
    // crop's plus "Ine_ImprovePotential_Base" x (1 + a random value within
    // +-"Ine_ImprovePotential_BaseRandom"), at most kMaxQuality.
    void boost();

    // Back to an unstarted crop (phase 0, no birth, no override, sums, records and damage
    // states cleared); the qualities and the boost year stay.
    void reset();
    // Starts the crop (reset, and the yearly boost once per rounded year) or places it in a
    // phase. Phases 0 and 1 are born now; a later phase without a birth is born as long ago
    // as its threshold's progress takes, with half of that time as sunshine. Phases past the
    // last are refused.
    void setPhase(uint8_t phase);
    // One frame of the crop (cSpecTanboIneGrowUpdate.cpp): sums, progress and phase, the
    // catch-up help, the dry rate, the quality gains of the growth codes, the damage states
    // and the daily record. Nothing in phase 0 or while the clock runs back.
    void update();
    // Sunshine hours over the hours since birth; 0 within the first 0.00001 hours.
    float getSunshineRatio() const;
    // Calendar years since birth (negative before it).
    double getYearsSinceBirth() const;
    // The base crop's lines, then phase, dry rate, sums and the damage states by group.
    void debugPrint() const override;
    // The damage states' multipliers of the six qualities: 1 + the sum over the states of
    // (row multiplier - 1) x onset ^ "LiveState_Power", at least 0; a factor that is no
    // finite number counts 0.
    void getStateBuff(float (&values)[kQualityCount]) const;
    // The living things' multipliers, built the same way from their populations.
    void getLiveBuff(float (&values)[kQualityCount]) const;
    // The damage state of a type, or null past the last one.
    cSpecTanboIneState* getState(uint8_t type) { return type < kStateCount ? &States[type] : nullptr; }
    const cSpecTanboIneState* getState(uint8_t type) const {
        return type < kStateCount ? &States[type] : nullptr;
    }
    double getOnset(uint8_t type) const { return type < kStateCount ? States[type].mOnset : 0.0; }
    // The growth phase (PHASE_*).
    uint8_t getPhase() const { return mPhase; }

    bool mbStart = false;
    bool mbIkubyo = false;
    uint32_t mBirthYear = 0;
    float mBirth = -1.0f;  // year fraction; -1: not born
    // Phase 0: nothing grows yet.
    uint8_t mPhase = 0;
    float mPhaseRate = 0.0f;
    cSpecTanboIneState States[kStateCount];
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
    // Prints the buff table every frame of the growing season.
    bool mbDebug = false;

private:
    // Lifts the qualities towards the helped level's as far as the progress has come, when
    // a phase is passed in the first rice years or on the easy difficulty; never lowers one.
    void catchUp(double progress);
    // The growing season's gains: the buff vectors, the growth codes of the phase by this
    // frame's weight, the improvement and the ripening's marks in the season result.
    void grow(float weight, float surplus, bool morning, uint8_t weather, float hours);
};
