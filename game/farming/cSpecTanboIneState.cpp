/*
 * Moves the onset, from 0 to 1, of each benefit, disorder and disease of the crop. makeFrame
 * gathers the paddy's conditions once, increment turns them into a change for the state's own type
 * using rates from the state table, and update applies that change. Two types get their onset
 * outside the frame loop: addDouwaremai adds it from the work after the harvest, and rollBakanae
 * draws it at random. Rules read other types' onsets through the crop, so one trouble can feed
 * another.
 */
#include "farming/cSpecTanboIneState.h"

#include <algorithm>
#include <cmath>

#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmState.h"
#include "farming/cSwPrmVarious.h"
#include "state/cSpecDate.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

// Must stay in the order of kGroupFirst and kGroupEnd, as all three use the same group number.
const char* const cSpecTanboIneState::kGroupNames[GROUP_COUNT] = {"Good", "Bad", "Sick"};

namespace {

using H = uint32_t;
constexpr float kTiny = 0.00001f;
constexpr uint8_t kToolDoroTsubo = 2;
constexpr uint8_t kToolShioTsubo = 3;
// Manure flag bits the cures look at.
constexpr uint8_t kAntibiotic = 1u << 2;
// Lowers TYPE_TOCHOU and TYPE_DESUKUMI.
constexpr uint8_t kTonic = 1u << 3;
// Lowers TYPE_ENGAI and TYPE_KAJYOSEIIKU.
constexpr uint8_t kConditioner = 1u << 4;
// The assist bit that holds every disorder and disease at 0.
constexpr uint8_t kAssistNoDamage = 0x04;

float c(float x) {
    return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
}

cSpecTanbo* currentTanbo() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

// The state table's two readings: L interpolates between its pair, V is its first value.
// Both stay single precision: a term is a single-precision product, and only a factor of the
// days (a double) or the accumulation widens it, so saved onsets match bit for bit.
struct ROWS_T {
    // Only a reference, so a ROWS_T is made afresh in each call and not kept.
    const cSwPrmState& mTable;
    float L(H code, float t) const { return mTable.getInterpolated(code, t); }
    float V(H code) const { return mTable.getFirst(code); }
};

// Terms scaled by days, floored at 0 where a rule says so.
double floor0(double x) {
    // NaN also becomes 0, since the comparison is false for it.
    return x > 0.0 ? x : 0.0;
}

}  // namespace

// Each group is a range of type numbers whose end is excluded. A type outside all of them gets
// GROUP_NONE, which the assist check in update treats like the harmful groups.
uint8_t cSpecTanboIneState::getGroup() const {
    for (uint8_t g = 0; g < GROUP_COUNT; ++g) {
        if (kGroupFirst[g] <= mType && mType < kGroupEnd[g]) return g;
    }
    return GROUP_NONE;
}

// Collects everything the rules need, so that a loop over the states does not repeat the lookups.
// Returns false and leaves the frame untouched when there is no paddy.
bool cSpecTanboIneState::makeFrame(const cSpecTanboIneGrow& crop, FRAME_T& frame) {
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (!tanbo) return false;
    const cSpecDate& date = *spec->getDate();
    const cSpecTanboSoil& soil = *tanbo->getSoil();
    const cSpecTanboWater& water = *tanbo->getWater();
    const cSpecTanboResult& result = *tanbo->getResult();
    const cSpecTanboManure& manure = *tanbo->getManure();

    // The crop is pointed to, not copied, so the frame must not outlive it.
    frame.mpCrop = &crop;
    frame.mHours = static_cast<float>(date.mFrameAdvance * GAMEDATE_T::kHoursPerYear);
    frame.mDays = static_cast<double>(frame.mHours) / 24.0;
    frame.mStep = tanbo->getCurrentSoilwork();
    frame.mAssistFlags = tanbo->getAssistFlags();
    const cSpecPlayData* play = spec->getPlayData();
    frame.mbEasy = play && play->mSoilworkDiffic == 0;
    frame.mSeason = static_cast<uint8_t>(date.mDate.mMonth);
    frame.mDayOfSeason = static_cast<uint8_t>(date.mDate.mDay);
    frame.mSunshine = crop.getSunshineRatio();
    // The season's degree-days above the standard; negative when the water ran colder.
    frame.mHot = static_cast<float>(crop.mTotalTemperature - crop.mStandardTemperature);
    const double capacity = tanbo->getNutorientCapacity();
    for (uint8_t i = 0; i < cSpecTanboSoil::NUTORIENT_COUNT; ++i) {
        // No capacity: no ratio and so no excess.
        const float ratio = capacity < kTiny ? 0.0f : static_cast<float>(soil.Nutorient[i] / capacity);
        // Nothing counts as excess up to three quarters of the capacity, and a full store gives 1:
        // a ratio of 0.9 gives 0.6.
        frame.mNutorientExcess[i] = c((ratio - 0.75f) * 4.0f);
    }
    frame.mSalt = soil.mSalt;
    frame.mImmunity = soil.mImmunity;
    frame.mVolume = water.mVolume;
    frame.mbWet = water.isWet();
    frame.mWind = date.mWindVector.length();
    for (uint8_t i = 0; i < cSpecTanboSoil::kLiveCount; ++i)
        frame.mPopulation[i] = static_cast<float>(soil.getPopulation(i));

    const uint8_t day = result.mYoha_Day;
    // Planting on day 0 is fully early and on day 1 a third; day 2 is a third late, and day 3 or
    // more fully late. No day is both.
    frame.mEarly = day == 0 ? 1.0f : day == 1 ? 1.0f / 3.0f : 0.0f;
    frame.mLate = day >= 3 ? 1.0f : day == 2 ? 1.0f / 3.0f : 0.0f;
    // An interval of -1 gives 1, -0.75 gives 0.5, and anything from -0.5 up gives 0.
    frame.mDense = 1.0f - c((result.mYoha_Interval + 1.0f) * 2.0f);
    // Despite its name this is 1 for a field that was not plowed and 0 from a plow rate of 0.25
    // on. It is squared below, so a rate of 0.125 leaves 0.5 and then only a quarter of the
    // table's immunity.
    const float plowed = 1.0f - c(result.mTaokoshi_PlowRate * 4.0f);
    frame.mNoPlow =
        tanbo->getVarious().getFloat(Vx::hashStringConst("Work_Taokoshi_NoPlowImmunity")) * plowed * plowed;
    frame.mSelectionTool = result.mSenbetsu_Tool;
    frame.mSelectionRate = result.mSenbetsu_WeightRate;

    frame.mbManuring = manure.isManuring();
    // Flags and toxicity are 0 unless manuring is under way, so old manure settings have no effect
    // on the rules.
    frame.mManureFlag = frame.mbManuring ? manure.ManuringParameter.mFlag : 0;
    static constexpr uint8_t kToxicValue = 9;
    frame.mToxic = frame.mbManuring ? manure.ManuringParameter.mValue[kToxicValue] / 100.0f : 0.0f;
    return true;
}

// For updating one state alone: it builds a frame from the paddy's own crop. Loops over several
// states pass a shared frame to the other overload.
void cSpecTanboIneState::update() {
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return;
    FRAME_T frame;
    if (makeFrame(tanbo->getSoil()->getIneGrow(), frame)) update(frame);
}

// Applies one frame's change to the onset. The assist check comes before the step check, so the
// flag clears harmful onsets even before growing starts.
void cSpecTanboIneState::update(const FRAME_T& frame) {
    if (getGroup() != GROUP_GOOD && (frame.mAssistFlags & kAssistNoDamage)) {
        mOnset = 0.0;
        mTrend = 0;
        return;
    }
    if (frame.mStep < iSoilwork::TYPE_IKUSEI) return;
    // Called before any scaling, because increment works from the raw conditions and knows nothing
    // of the difficulty.
    double inc = increment(frame);
    // A damaged table or save must not carry a non-number into the onset.
    if (!std::isfinite(inc)) inc = 0.0;
    // Easy play halves only what makes things worse: a change of 0.04 becomes 0.02, while a cure
    // of -0.04 keeps its full strength.
    if (frame.mbEasy && mType >= TYPE_TOCHOU && inc > 0.0) inc *= 0.5;
    const double onset = mOnset + inc;
    // The change is finite by now, so a NaN here can only come from a stored onset, which starts
    // over at 0.
    mOnset = std::isnan(onset) ? 0.0 : std::clamp(onset, 0.0, 1.0);
    // A frame in which practically no time passes keeps the last trend. Otherwise the trend
    // follows the change before clamping, so an onset held at 1 can still show as rising.
    if (frame.mHours >= 1e-7f) {
        static constexpr double kLeast = 1.1754944e-38;
        mTrend = inc > kLeast ? 1 : inc < -kLeast ? -1 : 0;
    }
}

// Returns the change for this frame without touching the onset. Where floor0 stands decides what a
// term can do: a reduction before it can only cancel this frame's gain, while one after it, such
// as a cure, can bring the onset down. Rates multiplied by d are per day and those by h per hour.
double cSpecTanboIneState::increment(const FRAME_T& f) {
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo || !f.mpCrop) return 0.0;
    const ROWS_T rows{tanbo->getState()};
    const cSpecTanboIneGrow& crop = *f.mpCrop;
    const auto on = [&](uint8_t type) { return static_cast<float>(crop.getOnset(type)); };
    const auto pop = [&](uint8_t kind) { return f.mPopulation[kind]; };
    const uint8_t phase = crop.mPhase;
    // Only the upper end is tested, as update has already turned away steps before growing.
    const bool growing = f.mStep <= iSoilwork::TYPE_SYUKAKU;
    const bool phase2to7 =
        phase >= cSpecTanboIneGrow::PHASE_NAE && phase <= cSpecTanboIneGrow::PHASE_SEIJYUKU;
    const bool heading =
        phase == cSpecTanboIneGrow::PHASE_SYUSSUI || phase == cSpecTanboIneGrow::PHASE_SEIJYUKU;
    const double d = f.mDays;
    const float h = f.mHours;
    // All cures share one daily rate, and a cure works only while manuring is under way with the
    // matching flag set.
    const auto cure = [&](uint8_t bit) {
        return f.mbManuring && (f.mManureFlag & bit) ? rows.V(Vx::hashStringConst("Medicine_Cure")) * d : 0.0;
    };
    // The common end of the disease rules. Immunity from the unplowed field and the soil is taken
    // off before the floor, so it can stop a disease from spreading but not heal it: a gain of
    // 0.02 against a guard of 0.03 gives 0, not -0.01.
    const auto diseaseTail = [&](double& inc) {
        inc -= f.mNoPlow * d;
        inc += rows.V(Vx::hashStringConst("Immunity_Add_Toxic")) * f.mToxic * h;
        // The soil's immunity is scaled by a row read at the TYPE_TOUFUKU onset, so that onset
        // affects a disease here as well as in its own term.
        const float guard =
            f.mImmunity * rows.L(Vx::hashStringConst("Toufuku_Immunity_Sub"), on(TYPE_TOUFUKU));
        inc -= guard * d;
        inc = floor0(inc);
    };
    // Full without sunshine and gone from a ratio of 0.5: 0.25 gives 0.5.
    const float dark = 1.0f - c(f.mSunshine * 2.0f);
    const float hot4 = c(f.mHot * 0.25f);
    // Starts above a volume of 0.2 and is full at 0.4, a different range from the deep factor of
    // the growth codes.
    const float deep = c((f.mVolume - 0.2f) / 0.2f);
    const float toufuku = on(TYPE_TOUFUKU);

    double inc = 0.0;
    switch (mType) {
        // Builds up by the hour while the field stands dry in PHASE_BUNKETSU3. No term takes it
        // back, and later rules read it as a record of that drying.
        case TYPE_NAKABOSHI:
            if (phase == cSpecTanboIneGrow::PHASE_BUNKETSU3 && f.mVolume < kTiny)
                inc += rows.V(Vx::hashStringConst("Nakaboshi_Add_NoWater")) * h;
            break;
        case TYPE_TOCHOU:
            if (!phase2to7 || !growing) break;
            inc += rows.L(Vx::hashStringConst("Tochou_Add_NutorientP"), f.mNutorientExcess[0]) * d;
            inc += rows.L(Vx::hashStringConst("Tochou_Add_YohaDense"), f.mDense) * d;
            inc += rows.L(Vx::hashStringConst("Tochou_Add_Sunshine"), dark) * d;
            // The toxic and cure terms come after the floor, so both can lower an onset that
            // already exists.
            inc = floor0(inc);
            inc -= rows.V(Vx::hashStringConst("Tochou_Sub_Toxic")) * f.mToxic * h;
            inc -= cure(kTonic);
            break;
        case TYPE_DESUKUMI:
            if (phase < cSpecTanboIneGrow::PHASE_NAE || phase > cSpecTanboIneGrow::PHASE_BUNKETSU3 ||
                !growing)
                break;
            inc += rows.L(Vx::hashStringConst("Desukumi_Add_Tochou"), on(TYPE_TOCHOU)) * d;
            // Full after 8 hours without a nutrient; 2 hours give 0.25. The crop clears the count
            // when the shortage ends, so this term drops back to the row's low value at once.
            inc += rows.L(Vx::hashStringConst("Desukumi_Add_NutorientShortage"),
                          c(crop.mNoNutorientElapse * 0.125f)) *
                   d;
            inc += rows.V(Vx::hashStringConst("Desukumi_Add_Toxic")) * f.mToxic * h;
            inc = floor0(inc);
            inc -= cure(kTonic);
            break;
        case TYPE_TOUFUKU: {
            if (!phase2to7 || !growing) break;
            const float s =
                rows.L(Vx::hashStringConst("Toufuku_Add_Tochou"), on(TYPE_TOCHOU)) +
                rows.L(Vx::hashStringConst("Toufuku_Add_KajyoSeiiku"), on(TYPE_KAJYOSEIIKU)) +
                rows.L(Vx::hashStringConst("Toufuku_Add_KouonShogai"), on(TYPE_KOUONSHOGAI)) +
                rows.L(Vx::hashStringConst("Toufuku_Add_Aomidoro"), pop(iSpecTanboLive::KIND_AOMIDORO)) +
                rows.L(Vx::hashStringConst("Toufuku_Add_Kuroguwai"), pop(iSpecTanboLive::KIND_KUROGUWAI)) +
                rows.L(Vx::hashStringConst("Toufuku_Add_YohaDense"), f.mDense);
            const float w = rows.L(Vx::hashStringConst("Toufuku_Add_Wind"), f.mWind / 3.0f);
            // The wind row multiplies the sum of the weakening terms, so neither causes much
            // without the other. Deep water is then taken off before the floor: it holds the onset
            // back but does not undo it.
            inc += w * s * d;
            inc -= rows.L(Vx::hashStringConst("Toufuku_Sub_Water"), deep) * d;
            inc = floor0(inc);
            break;
        }
        case TYPE_ENGAI: {
            if (!phase2to7 || !growing) break;
            // Bit 0 marks the seed selection's share as settled. It is a single amount, not scaled
            // by days, so without the bit it would be added again each frame. The bit is set for
            // other tools too.
            if (!(mFlag & 1u)) {
                if (f.mSelectionTool == kToolShioTsubo)
                    inc += rows.L(Vx::hashStringConst("Engai_Add_SenbetsuShio"),
                                  f.mSelectionRate * f.mSelectionRate);
                mFlag |= 1u;
            }
            inc += rows.L(Vx::hashStringConst("Engai_Add_SoilSalt"), f.mSalt) * d;
            inc = floor0(inc);
            if (f.mbWet) {
                const double v = rows.V(Vx::hashStringConst("Engai_Sub_Kakenagashi_State"));
                // The row is the number of hours in which flowing water clears a full onset: with
                // 48, twelve hours take off 0.25. A row near 0 is skipped to avoid dividing by it.
                if (v >= kTiny) inc -= d * 24.0 / v;
            }
            inc -= cure(kConditioner);
            break;
        }
        case TYPE_KOUONSHOGAI:
            if (!heading || !growing) break;
            // A surplus of -4 or less reads the row at 0, none at 0.5 and +4 at 1, so heat already
            // counts at the standard temperature. This rule has neither floor nor cure.
            inc +=
                rows.L(Vx::hashStringConst("KouonShogai_Add_Temperature"), c((f.mHot + 4.0f) * 0.125f)) * d;
            inc += rows.L(Vx::hashStringConst("KouonShogai_Add_Sunshine"), dark) * d;
            break;
        case TYPE_KAJYOSEIIKU:
            if (!phase2to7 || !growing) break;
            // Each nutrient in excess adds its own share, so overfeeding with several adds up.
            for (const float excess : f.mNutorientExcess)
                inc += rows.L(Vx::hashStringConst("KajyoSeiiku_Add_NutorientOver"), excess) * d;
            // Any drying onset at all works against this one. Without it the third tillering phase
            // adds a penalty, while other phases add nothing.
            if (on(TYPE_NAKABOSHI) >= kTiny) {
                inc -= rows.L(Vx::hashStringConst("KajyoSeiiku_Sub_Nakaboshi"), on(TYPE_NAKABOSHI)) * d;
            } else if (phase == cSpecTanboIneGrow::PHASE_BUNKETSU3) {
                inc += rows.V(Vx::hashStringConst("KajyoSeiiku_Add_NoNakaboshi")) * d;
            }
            inc = floor0(inc);
            inc -= rows.V(Vx::hashStringConst("KajyoSeiiku_Sub_Toxic")) * f.mToxic * h;
            inc -= cure(kConditioner);
            break;
        case TYPE_SHIRATAMAI:
            // Only the second half of PHASE_SYUSSUI counts, the same half in which the crop runs
            // its ripening codes. The negated test also turns away a NaN rate.
            if (phase != cSpecTanboIneGrow::PHASE_SYUSSUI || !(crop.mPhaseRate >= 0.5f)) break;
            inc += rows.L(Vx::hashStringConst("Shiratamai_Add_YohaEarly"), f.mEarly) * d;
            inc += rows.L(Vx::hashStringConst("Shiratamai_Add_YohaDense"), f.mDense) * d;
            inc += rows.L(Vx::hashStringConst("Shiratamai_Add_NoNakaboshi"), on(TYPE_NAKABOSHI)) * d;
            inc += rows.L(Vx::hashStringConst("Shiratamai_Add_Hot"), hot4) * d;
            inc = floor0(inc);
            break;
        // Nothing happens per frame; addDouwaremai sets this onset.
        case TYPE_DOUWAREMAI:
            break;
        case TYPE_IMOCHI:
            if (!growing || f.mSeason != 1) break;
            inc += rows.L(Vx::hashStringConst("Imochi_Add_YohaEarly"), f.mEarly) * d;
            inc += rows.L(Vx::hashStringConst("Imochi_Add_YohaDense"), f.mDense) * d;
            if (f.mSelectionTool == kToolShioTsubo) {
                // The squared remainder makes even moderate selection count: a rate of 0.5 leaves
                // 0.25 and reads the row at 0.75.
                const float left = 1.0f - f.mSelectionRate;
                inc -= rows.L(Vx::hashStringConst("Imochi_Sub_SenbetsuShio"), 1.0f - left * left) * d;
            }
            inc += rows.L(Vx::hashStringConst("Imochi_Add_NutorientN"), f.mNutorientExcess[0]) * d;
            inc += rows.L(Vx::hashStringConst("Imochi_Add_Sunshine"), dark) * d;
            inc += rows.L(Vx::hashStringConst("Imochi_Add_Toufuku"), toufuku) * d;
            diseaseTail(inc);
            inc -= cure(kAntibiotic);
            break;
        case TYPE_SHIMAHAGARE:
            if (!growing) break;
            inc += rows.L(Vx::hashStringConst("Shimahagare_Add_YohaEarly"), f.mEarly) * d;
            inc += rows.L(Vx::hashStringConst("Shimahagare_Add_NutorientN"), f.mNutorientExcess[0]) * d;
            inc += rows.L(Vx::hashStringConst("Shimahagare_Add_Unka"), pop(iSpecTanboLive::KIND_UNKA)) * d;
            inc +=
                rows.L(Vx::hashStringConst("Shimahagare_Add_Tainubie"), pop(iSpecTanboLive::KIND_TAINUBIE)) *
                d;
            inc += rows.L(Vx::hashStringConst("Shimahagare_Add_Toufuku"), toufuku) * d;
            diseaseTail(inc);
            inc -= cure(kAntibiotic);
            break;
        case TYPE_SUSU:
            if (!growing || f.mSeason != 1 || (f.mDayOfSeason != 1 && f.mDayOfSeason != 2)) break;
            inc += rows.L(Vx::hashStringConst("Susu_Add_YohaLate"), f.mLate) * d;
            inc += rows.L(Vx::hashStringConst("Susu_Add_Unka"), pop(iSpecTanboLive::KIND_UNKA)) * d;
            inc += rows.L(Vx::hashStringConst("Susu_Add_Toufuku"), toufuku) * d;
            diseaseTail(inc);
            inc -= cure(kAntibiotic);
            break;
        case TYPE_TSUBOGARE:
            // The season and day window closes the whole rule, cures included, so outside it the
            // onset stays as it is.
            if (!growing || f.mSeason != 2 || f.mDayOfSeason > 1) break;
            inc += rows.L(Vx::hashStringConst("Tsubogare_Add_NutorientN"), f.mNutorientExcess[0]) * d;
            inc += rows.L(Vx::hashStringConst("Tsubogare_Add_Unka"), pop(iSpecTanboLive::KIND_UNKA)) * d;
            inc += rows.L(Vx::hashStringConst("Tsubogare_Add_Hot"), hot4) * d;
            inc += rows.L(Vx::hashStringConst("Tsubogare_Add_WaterDeep"), deep) * d;
            inc += rows.L(Vx::hashStringConst("Tsubogare_Add_Toufuku"), toufuku) * d;
            diseaseTail(inc);
            inc -= cure(kAntibiotic);
            break;
        case TYPE_HANTENMAI:
            if (!growing || !heading) break;
            inc += rows.L(Vx::hashStringConst("Hantenmai_Add_YohaEarly"), f.mEarly) * d;
            inc +=
                rows.L(Vx::hashStringConst("Hantenmai_Add_Kamemushi"), pop(iSpecTanboLive::KIND_KAMEMUSHI)) *
                d;
            inc +=
                rows.L(Vx::hashStringConst("Hantenmai_Add_Tainubie"), pop(iSpecTanboLive::KIND_TAINUBIE)) * d;
            inc += rows.L(Vx::hashStringConst("Hantenmai_Add_Toufuku"), toufuku) * d;
            // No cure follows, so this onset can rise or stand still here but not fall.
            diseaseTail(inc);
            break;
        case TYPE_BAKANAE:
            // The onset comes from rollBakanae alone; during growth it can only be cured.
            inc -= cure(kAntibiotic);
            break;
        default:
            break;
    }
    return inc;
}

namespace {

// The cracked grains of work at an hour: most at 14:00, none added beyond the row's low
// value four hours or more away from it.
double dayTimeTerm(const ROWS_T& rows, float hour) {
    // A saved hour that is no number, or far out of range, counts as midnight rather than
    // looping or poisoning the onset.
    float x = std::isfinite(hour) ? hour : 0.0f;
    // Hours past midnight wrap round, so 26 counts as 2.
    if (x >= 24.0f) x = std::fmod(x, 24.0f);
    // The distance from 14:00 in units of four hours: noon is 2 away and gives 0.5, so the row is
    // read at 0.5.
    const float a = std::min(1.0f, std::fabs(14.0f - x) * 0.25f);
    return rows.L(Vx::hashStringConst("Douwaremai_Add_DayTime"), 1.0f - a);
}

}  // namespace

// Adds the cracking caused by the work after the harvest. Mode 0 counts drying, harvest day,
// threshing hour and hulling hour, mode 1 the hulling hour only, and other modes do nothing. Each
// call adds to the onset, so a step must not be reported twice.
void cSpecTanboIneState::addDouwaremai(uint8_t mode) {
    if (mode > 1) return;
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return;
    const ROWS_T rows{tanbo->getState()};
    const cSpecTanboResult& result = *tanbo->getResult();
    double onset = mOnset;
    if (mode == 0) {
        // The wetter the crop was after drying, the higher the row is read: a dry rate of 0.8
        // reads it at 0.2.
        onset += rows.L(Vx::hashStringConst("Douwaremai_Add_Dry"), 1.0f - result.mHasahoshi_DryRate);
        const uint8_t day = result.mSyukaku_Day;
        const float late = day >= 9 ? 1.0f : day == 8 ? 2.0f / 3.0f : day == 7 ? 1.0f / 3.0f : 0.0f;
        onset += rows.L(Vx::hashStringConst("Douwaremai_Add_Syukaku"), late);
        onset += dayTimeTerm(rows, result.mDakkoku_Time);
    }
    onset += dayTimeTerm(rows, result.mMomisuri_Time);
    // If a stored value makes the sum unusable, the old onset stays.
    if (std::isfinite(onset)) mOnset = onset;
}

// Draws the starting onset from the year's warmth and lowers it by the seed selection. The result
// replaces the onset. A year that is no warmer than usual, or a missing scale, returns early and
// leaves the onset as it was.
void cSpecTanboIneState::rollBakanae() {
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (!tanbo) return;
    const ROWS_T rows{tanbo->getState()};
    const double scale = rows.V(Vx::hashStringConst("Bakanae_Temperature"));
    // Without a temperature scale there is nothing to measure the year's warmth by.
    if (!(scale >= kTiny)) return;
    const double a = spec->getDate()->getTemperatureDeviation() / scale;
    if (!(a >= 0.0)) return;
    const float t = static_cast<float>(std::min(a, 1.0));
    if (t < kTiny) return;
    // Warmth sets only the upper end of the draw. With a deviation of 1 and a scale of 2, t is 0.5
    // and the row is read somewhere between 0 and 0.5, so a warm year can still turn out mild.
    double onset = rows.L(Vx::hashStringConst("Bakanae_Base"), Vx::randomFloat(0.0f, t));
    const cSpecTanboResult& result = *tanbo->getResult();
    static constexpr H kSubDoro = Vx::hashStringConst("Bakanae_Sub_Doro");
    static constexpr H kSubShio = Vx::hashStringConst("Bakanae_Sub_Shio");
    // Only these two tools reduce the onset; with any other the drawn value stands.
    if (result.mSenbetsu_Tool == kToolDoroTsubo || result.mSenbetsu_Tool == kToolShioTsubo) {
        const H row = result.mSenbetsu_Tool == kToolDoroTsubo ? kSubDoro : kSubShio;
        // Selection has its full effect from a rate of 0.25: a rate of 0.1 reads the row at 0.6,
        // and 0.25 or more reads it at 0.
        onset *= rows.L(row, 1.0f - c(result.mSenbetsu_WeightRate * 4.0f));
    }
    if (std::isfinite(onset)) mOnset = onset;
}
