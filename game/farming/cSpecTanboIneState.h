#pragma once
#include <cstdint>

class cSpecTanboIneGrow;

// One damage state of the growing crop: mid-season drainage (the one good state), the growth
// disorders and the diseases. Its onset (0..1) rises and falls with the paddy's conditions and
// weighs on the crop's qualities; the crop owns one record per type.
class cSpecTanboIneState {
public:
    enum TYPE : uint8_t {
        TYPE_NAKABOSHI,
        TYPE_TOCHOU,
        TYPE_DESUKUMI,
        TYPE_TOUFUKU,
        TYPE_ENGAI,
        TYPE_KOUONSHOGAI,
        TYPE_KAJYOSEIIKU,
        TYPE_SHIRATAMAI,
        TYPE_DOUWAREMAI,
        TYPE_IMOCHI,
        TYPE_SHIMAHAGARE,
        TYPE_SUSU,
        TYPE_TSUBOGARE,
        TYPE_HANTENMAI,
        TYPE_BAKANAE,
        TYPE_COUNT,
    };
    enum GROUP : uint8_t { GROUP_GOOD, GROUP_BAD, GROUP_SICK, GROUP_COUNT, GROUP_NONE = 255 };
    static constexpr uint8_t kGroupFirst[GROUP_COUNT] = {TYPE_NAKABOSHI, TYPE_TOCHOU, TYPE_IMOCHI};
    static constexpr uint8_t kGroupEnd[GROUP_COUNT] = {TYPE_TOCHOU, TYPE_IMOCHI, TYPE_COUNT};
    static const char* const kGroupNames[GROUP_COUNT];

    // Everything a frame's rules read besides the onsets, gathered once per frame by the
    // crop so that fifteen updates do not each walk the game state.
    struct FRAME_T {
        const cSpecTanboIneGrow* mpCrop = nullptr;
        float mHours = 0.0f;  // h: game hours of the frame
        double mDays = 0.0;   // d = h / 24
        uint8_t mStep = 0;
        uint8_t mAssistFlags = 0;
        bool mbEasy = false;
        uint8_t mSeason = 0;
        uint8_t mDayOfSeason = 0;
        float mSunshine = 0.0f;  // the crop's sunshine ratio
        float mHot = 0.0f;       // the crop's temperature surplus in degree-days
        float mNutorientExcess[3] = {};
        float mSalt = 0.0f;
        float mImmunity = 0.0f;
        float mVolume = 0.0f;
        bool mbWet = false;
        float mWind = 0.0f;  // the wind vector's length
        float mPopulation[12] = {};
        // From the season result.
        float mEarly = 0.0f;
        float mLate = 0.0f;
        float mDense = 0.0f;
        float mNoPlow = 0.0f;
        uint8_t mSelectionTool = 0;
        float mSelectionRate = 0.0f;
        // The manure in effect: its flag bits and toxic share; all 0 without one.
        bool mbManuring = false;
        uint8_t mManureFlag = 0;
        float mToxic = 0.0f;
    };

    explicit cSpecTanboIneState(uint8_t type = TYPE_NAKABOSHI) : mType(type) {}

    uint8_t getType() const { return mType; }
    // A new crop carries no damage.
    void reset() {
        mFlag = 0;
        mOnset = 0.0;
        mTrend = 0;
    }

    // Advances the state by this frame's time, reading the paddy's growing crop.
    void update();
    // The same with the frame's inputs already gathered (see makeFrame).
    void update(const FRAME_T& frame);
    // The inputs of this frame for the crop's states; false without a paddy.
    static bool makeFrame(const cSpecTanboIneGrow& crop, FRAME_T& frame);
    // The group of the type, GROUP_NONE past the last.
    uint8_t getGroup() const;
    // The cracked grains of threshing (mode 0: the dryness, the harvest day, the threshing
    // hour and the hulling hour) and of hulling (mode 1: the hulling hour); other modes add
    // nothing. The onset is not clamped.
    void addDouwaremai(uint8_t mode);
    // The seedling disease rolled at seed selection from the year's warmth, lessened by a
    // mud or salt-water selection; a cold year, or no temperature scale in the table, leaves
    // the onset as it was.
    void rollBakanae();

    uint32_t mFlag = 0;   // bit 0: the salt-water seed selection has been counted (Engai)
    double mOnset = 0.0;  // 0..1
    int8_t mTrend = 0;    // +1 rising, -1 falling, 0 still (not saved)

private:
    // The increment of the type's rule for this frame.
    double increment(const FRAME_T& frame);

    uint8_t mType;
};
