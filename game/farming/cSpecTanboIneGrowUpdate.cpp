// The growing crop's frame: sums, progress, the dry rate, the growth codes and the daily
// record.
#include <algorithm>
#include <cmath>

#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmGrow.h"
#include "farming/cSwPrmVarious.h"
#include "graphics/sPrint.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "village/cSpecNpc.h"

namespace {

using Q = cSpecTanboIne::QUALITY;
// A water volume or nutrient store below this counts as none, and it also guards divisions by the
// paddy's nutrient capacity.
constexpr float kTiny = 0.00001f;
constexpr float kHoursPerYear = GAMEDATE_T::kHoursPerYear;
// The crop's growth runs at two progress units per calendar year.
constexpr double kProgressPerHour = 2.0 / kHoursPerYear;
// The seedling bed holds the crop just short of the planting threshold.
constexpr float kSeedbedLimit = 0.19999f;
// Growing starts with planting done; the harvest ends it; drying is the last step of the dry rate.
constexpr uint8_t kStepGrowing = iSoilwork::TYPE_IKUSEI;
constexpr uint8_t kStepHarvest = iSoilwork::TYPE_SYUKAKU;
constexpr uint8_t kStepDrying = iSoilwork::TYPE_HASAHOSHI;
// The soilwork experience a day's record gives and its category.
constexpr uint8_t kRecordXpCategory = 3;
constexpr float kRecordXp = 60.0f;
// The action process's flag bit that keeps the daily report away.
constexpr uint32_t kActionNoDailyReport = 1u << 10;
// Hours without a nutrient until its shortage stops all growth.
constexpr float kShortageHours = 5.0f;

// printBuffLine uses grey for a factor that costs the crop nothing and red for one that holds
// growth back.
constexpr uint32_t kColorGrey = 0xFF808080u;
constexpr uint32_t kColorRed = 0xFFFF4040u;

// Holds a factor in 0 to 1. NaN has to be caught first, because std::clamp would hand it on into
// the qualities.
float c(float x) {
    return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
}
// The falling counterpart of c: 0 gives 1, 0.25 gives 0.75, and 1 or more gives 0. A NaN input
// gives 1, as c turns it into 0.
float v(float x) {
    return 1.0f - c(x);
}

// What the growth codes read of the paddy in one frame.
struct CONDITIONS_T {
    // The rise of mPhaseRate in this frame. Weighting by it makes a code add the same amount over
    // a phase whether the phase passes in few long frames or many short ones.
    float mP = 0.0f;  // this frame's share of the phase
    float mW = 0.0f;  // water volume
    // The three nutrients are shares of the paddy's capacity, and stay 0 when that capacity is
    // below kTiny.
    float mN = 0.0f;
    float mPn = 0.0f;
    float mK = 0.0f;
    float mT = 0.0f;   // temperature surplus in degree-days
    float mTn = 0.0f;  // the same over the night
    // The date's temperature deviation, which only the code for open stoppers reads here.
    float mDeviation = 0.0f;
    float mKamemushi = 0.0f;
    // How far the phase has run, 0 to 1. PHASE_SYUSSUI changes its set of codes at 0.5.
    float mPhaseRate = 0.0f;
    uint8_t mWeather = 0;
    bool mbManure = false;
    bool mbDucks = false;
    // True only in the hour after sunrise + 1.2, when the night's growth is caught up. It makes
    // the phases that tell day from night read the night sum instead of the day's heat.
    bool mbMorning = false;
    bool mbThrough = false;  // both water stoppers out
};

// Adds the codes of a phase to g, in table order. Returns the nitrogen factor of the
// ripening codes, or -1 when they did not run.
float addGrowthCodes(const cSwPrmGrow& grow, uint8_t phase, const CONDITIONS_T& in,
                     float (&g)[iSoilworkParameter::kQualityCount]) {
    const float P = in.mP;
    const float W = in.mW;
    const float N = in.mN;
    const float Pn = in.mPn;
    const float T = in.mT;
    const auto add = [&](uint32_t code, float weight) { grow.apply(g, code, weight); };
    // A peak at a volume of 0.15 that falls to 0 at 0 and at 0.30. A volume of 0.225 is 0.075
    // away, half the width, and gives 0.5.
    const float shallow = v(std::fabs(0.15f - W) / 0.15f);
    // Begins above 0.25 and is full at 0.40, so 0.325 gives 0.5. Between 0.25 and 0.30 shallow and
    // deep both count a little.
    const float deep = c((W - 0.25f) / 0.15f);
    const float hot = c(T / 4.0f);
    // Zero for any surplus at or above 0 and full at -4: a surplus of -1 gives 1 - 3/4 = 0.25. At
    // most one of hot and cold is above 0 in a frame.
    const float cold = v((T + 4.0f) / 4.0f);
    // Full when the water's sum matches the standard and gone at 4 degree-days either way, so it
    // fades as hot or cold grows.
    const float even = v(std::fabs(T) / 4.0f);
    const float nightCold = v((in.mTn + 4.0f) / 4.0f);
    float ripeningN = -1.0f;
    switch (phase) {
        case cSpecTanboIneGrow::PHASE_IKUBYO:
        case cSpecTanboIneGrow::PHASE_NAE:
            add(Vx::hashStringConst("Nae_Base"), P);
            add(Vx::hashStringConst("Nae_Water"), c(W / 0.1f) * P);
            break;
        case cSpecTanboIneGrow::PHASE_BUNKETSU1:
            add(Vx::hashStringConst("Bunketsu1_Base"), P);
            add(Vx::hashStringConst("Bunketsu1_Water"), c(W / 0.1f) * P);
            add(Vx::hashStringConst("Bunketsu1_Water_Deep"), deep * P);
            if (in.mbManure) {
                add(Vx::hashStringConst("Bunketsu1_Medicine_WaterDeep"), deep * P);
            } else {
                add(Vx::hashStringConst("Bunketsu1_Medicine_WaterSharrow"), shallow * P);
            }
            // Full once the mean share of the three nutrients reaches a quarter of the capacity;
            // shares of 0.1, 0.2 and 0.15 give 4 * 0.45 / 3 = 0.6.
            add(Vx::hashStringConst("Bunketsu1_Nutorient"), c(4.0f * (N + Pn + in.mK) / 3.0f) * P);
            add(Vx::hashStringConst("Bunketsu1_NutorientP_Shortage"), v(4.0f * Pn) * P);
            if (in.mWeather == cSpecDate::WEATHER_SUN) add(Vx::hashStringConst("Bunketsu1_Sun"), P);
            // Standing water shields the crop from heat and cold: at 0.05 three quarters of the
            // effect remain, and from 0.2 on none.
            add(Vx::hashStringConst("Bunketsu1_Temperature_Hot"), hot * v(W / 0.2f) * P);
            add(Vx::hashStringConst("Bunketsu1_Temperature_Cold"), cold * v(W / 0.2f) * P);
            if (in.mbDucks) add(Vx::hashStringConst("Bunketsu1_Aigamo"), P);
            break;
        case cSpecTanboIneGrow::PHASE_BUNKETSU2:
            add(Vx::hashStringConst("Bunketsu2_Base"), P);
            // Below 0.75 the first code peaks at a share of 0.5 and is 0 at 0.25 or less; above it
            // the second climbs to full at 1. A share of 0.6 gives 0.6 of the first, and 0.9 gives
            // 0.6 of the second.
            if (Pn < 0.75f) {
                add(Vx::hashStringConst("Bunketsu2_NutorientP_Much"), v(4.0f * std::fabs(Pn - 0.5f)) * P);
            } else {
                add(Vx::hashStringConst("Bunketsu2_NutorientP_Over"), c(4.0f * (Pn - 0.75f)) * P);
            }
            add(Vx::hashStringConst("Bunketsu2_Water_Sharrow"), shallow * P);
            add(Vx::hashStringConst("Bunketsu2_Water_Deep"), deep * P);
            add(Vx::hashStringConst("Bunketsu2_Temperature_Hot"), hot * v(4.0f * W) * P);
            add(Vx::hashStringConst("Bunketsu2_Temperature_Cold"), cold * v(4.0f * W) * P);
            add(Vx::hashStringConst("Bunketsu2_Temperature_Much"), even * P);
            if (in.mbDucks) add(Vx::hashStringConst("Bunketsu2_Aigamo"), P);
            break;
        case cSpecTanboIneGrow::PHASE_BUNKETSU3:
            add(Vx::hashStringConst("Bunketsu3_Base"), P);
            // Only a field that is truly dry earns the dry code; any remaining film of water goes
            // to the deep code, which is 0 up to a volume of 0.2.
            if (W < kTiny) {
                add(Vx::hashStringConst("Bunketsu3_Water_None"), P);
            } else {
                add(Vx::hashStringConst("Bunketsu3_Water_Deep"), c((W - 0.2f) / 0.2f) * P);
            }
            add(Vx::hashStringConst("Bunketsu3_Temperature_Much"), even * P);
            if (in.mbMorning) {
                add(Vx::hashStringConst("Bunketsu3_Temperature_NightCold"), nightCold * P);
            } else {
                add(Vx::hashStringConst("Bunketsu3_Temperature_DayHot"), hot * P);
            }
            break;
        case cSpecTanboIneGrow::PHASE_SYUSSUI: {
            // Each half of this phase covers only 0.5 of the phase rate, so the doubled weight
            // lets its codes sum to a full 1 over that half. The temperature codes keep the plain
            // P and sum to 0.5.
            const float a = 2.0f * P;
            if (in.mPhaseRate < 0.5f) {
                add(Vx::hashStringConst("Syussui_Base"), a);
                // The P share at which plenty turns into excess drops as nitrogen rises: 0.75 with
                // no nitrogen, 0.5625 at a share of 0.5 and 0.375 at 1.
                const float e = (1.0f - 0.5f * N) * 0.75f;
                if (Pn < e) {
                    // A peak in the middle of the range from 0 to e. Without nitrogen e is 0.75,
                    // so a share of 0.375 gets the full weight and 0 or 0.75 get none. The test on
                    // e avoids a division by 0.
                    const float g1 = e == 0.0f ? 0.0f : c(std::fabs(Pn - e / 2.0f) / (e / 2.0f));
                    add(Vx::hashStringConst("Syussui_NutorientP_Much"), (1.0f - g1) * a);
                } else {
                    // Climbs from 0 at e to full at a share of 1. With e at 0.375, a share of
                    // 0.6875 gives 0.3125 / 0.625 = 0.5.
                    const float g2 = e == 1.0f ? 0.0f : c((Pn - e) / (1.0f - e));
                    add(Vx::hashStringConst("Syussui_NutorientP_Over"), g2 * a);
                }
                // The next three lines split the volume into bands that exclude one another: above
                // 0.4, from kTiny to 0.4, and dry. The deep code after them is separate and can
                // add to either of the wet bands.
                if (W > 0.4f) add(Vx::hashStringConst("Syussui_Water_Over"), c((W - 0.4f) / 0.3f) * a);
                if (W >= kTiny && W <= 0.4f) add(Vx::hashStringConst("Syussui_Water_Much"), shallow * a);
                if (W < kTiny) add(Vx::hashStringConst("Syussui_Water_None"), a);
                add(Vx::hashStringConst("Syussui_Water_Deep"), deep * a);
                add(Vx::hashStringConst("Syussui_Temperature_Hot"), hot * v(4.0f * W) * P);
                add(Vx::hashStringConst("Syussui_Temperature_Much"), even * P);
                if (in.mbMorning) {
                    add(Vx::hashStringConst("Syussui_Temperature_NightCold"), nightCold * P);
                } else {
                    add(Vx::hashStringConst("Syussui_Temperature_DayHot"), hot * P);
                }
                if (in.mbDucks) add(Vx::hashStringConst("Syussui_Aigamo"), a);
            } else {
                add(Vx::hashStringConst("Toujyuku_Base"), a);
                // Nitrogen falls into one of three bands. Above 0.5 the factor climbs to 1 at a
                // full share, so 0.75 gives 0.5; from 0.5 down to kTiny it climbs the other way,
                // so 0.25 gives about 0.5.
                if (N > 0.5f) {
                    ripeningN = c(2.0f * (N - 0.5f));
                    add(Vx::hashStringConst("Toujyuku_NutorientN_Many"), ripeningN * a);
                } else if (N >= kTiny) {
                    ripeningN = v((N - kTiny) / 0.49999f);
                    add(Vx::hashStringConst("Toujyuku_NutorientN_Few"), ripeningN * a);
                } else {
                    // The code is added at full weight here, while the returned factor is the
                    // share itself, about 0, which still tells the caller that the ripening codes
                    // ran.
                    ripeningN = N;
                    add(Vx::hashStringConst("Toujyuku_NutorientN_None"), a);
                }
                add(Vx::hashStringConst("Toujyuku_Water_None"), v(W / 0.1f) * a);
                add(Vx::hashStringConst("Toujyuku_Water_Sharrow"), shallow * a);
                add(Vx::hashStringConst("Toujyuku_Water_Deep"), deep * a);
                // Letting water run through has a code of its own, plus one that grows with the
                // year's temperature deviation and is full at 4.
                if (in.mbThrough) {
                    add(Vx::hashStringConst("Toujyuku_Water_Through"), a);
                    add(Vx::hashStringConst("Toujyuku_Water_ThroughHot"), c(in.mDeviation / 4.0f) * P);
                }
                add(Vx::hashStringConst("Toujyuku_Temperature_Hot"), hot * P);
                add(Vx::hashStringConst("Toujyuku_Temperature_Cold"), cold * P);
                add(Vx::hashStringConst("Toujyuku_Temperature_Much"), even * P);
                if (in.mbMorning) {
                    add(Vx::hashStringConst("Toujyuku_Temperature_NightCold"), nightCold * P);
                } else {
                    add(Vx::hashStringConst("Toujyuku_Temperature_DayHot"), hot * P);
                }
                // Few stink bugs do the grain good; many spoil it.
                const float x = in.mKamemushi;
                // Runs from -1 without bugs through 0 at 0.25 to +1 at a full population: 0.1
                // gives -0.6 and 0.625 gives 0.5. The weight is signed, so one code serves both
                // directions.
                const float k = x <= 0.25f ? -(1.0f - c(4.0f * x)) : c((x - 0.25f) / 0.75f);
                add(Vx::hashStringConst("Toujyuku_Kamemushi"), k * P);
            }
            break;
        }
        default:
            break;
    }
    return ripeningN;
}

void printBuffLine(Vx::sPrint& print, const char* label,
                   const float (&values)[cSpecTanboIne::kQualityCount]) {
    print.print("%-7s", label);
    for (const float value : values)
        print.printColor(value >= 0.99999f ? kColorGrey : kColorRed, "%6.2f%%   ", value * 100.0);
    print.print("\n");
}

}  // namespace

// Advances the crop by one frame. The order matters: the temperature sums come first, progress and
// phase are found next, grow then uses the phase share, and the damage states follow, so grow
// still works with the onsets of the frame before. The daily record comes last to store the
// qualities after growth. A crop before PHASE_IKUBYO is left alone.
void cSpecTanboIneGrow::update() {
    if (mPhase < PHASE_IKUBYO) return;
    sSpec* spec = sSpec::get();
    cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (!tanbo) return;
    const cSpecDate& date = *spec->getDate();
    // mFrameAdvance is in years, so A is the hours this frame covers; the sums below are scaled by
    // it.
    const float A = static_cast<float>(date.mFrameAdvance * kHoursPerYear);
    // The clock running back undoes nothing.
    if (!(A >= 0.0f)) return;
    const cSpecTanboWater& water = *tanbo->getWater();
    const cSpecTanboSoil& soil = *tanbo->getSoil();
    cSpecTanboResult& result = *tanbo->getResult();
    const uint8_t S = tanbo->getCurrentSoilwork();
    const uint8_t Sp = tanbo->getPrevSoilwork();
    // May be null, so each use below checks it.
    cSpecTanboResult::GROWTH_T* D = result.getGrowthRecord();
    const bool night = !date.isDaytime();
    // The season's sums and quality growth run only while the previous step has reached growing
    // and the current one is not past the harvest.
    const bool season = Sp >= kStepGrowing && S <= kStepHarvest;
    const float hour = date.mDate.mTime;
    const float sunrise = date.getSunriseHour(0);
    const float sunset = date.getSunsetHour(0);
    const uint8_t weather = date.getWeather();

    // 1-3: degree-days and sunshine.
    const double F = static_cast<double>(water.mTemperature) * A / 24.0;
    const double G = static_cast<double>(date.mDate.getTemperature()) * A / 24.0;
    // Cleared only on the change into night, so last night's sums last through the next day and
    // can still be read in the morning hour.
    if ((date.mFlags & cSpecDate::FLAG_DAYNIGHT_CHANGED) && night) {
        mNightTotalTemperature = 0.0;
        mNightStandardTemperature = 0.0;
    }
    if (season) {
        float sun = 0.0f;
        if (hour > sunrise && sunset > hour - A) {
            // The frame spans hour - A to hour, and the parts before sunrise and after sunset are
            // cut off. With sunrise at 6, hour 6.5 and A of 1, half an hour is left; a cloudy sky
            // makes it 0.125.
            sun = A - std::max(0.0f, sunrise - (hour - A)) - std::max(0.0f, hour - sunset);
            if (weather == cSpecDate::WEATHER_CLOUD) sun *= 0.25f;
            if (weather >= cSpecDate::WEATHER_RAIN) sun = 0.0f;
        }
        mSunshineHours += sun;
        mTotalTemperature += F;
        mStandardTemperature += G;
        if (night) {
            mNightTotalTemperature += F;
            mNightStandardTemperature += G;
        }
        if (D) {
            D->mTotalTime += A;
            D->mSunlight += sun;
            D->mTotalTemperature += F;
            D->mStandardTemperature += G;
            // Depth times hours, so that dividing by mTotalTime yields a mean weighted by time:
            // 0.2 for 3 hours and 0.1 for 1 hour sum to 0.7, a mean of 0.175.
            D->mWaterDepth += static_cast<double>(water.mVolume) * A;
        }
    }

    // 4-5: progress and phase.
    const double T = mTotalTemperature - mStandardTemperature;
    // Kept because the rate is overwritten below and P is the difference between the two.
    const float oldRate = mPhaseRate;
    bool morning = false;
    if (S <= kStepHarvest) {
        // Progress is worked out anew from the crop's age each frame instead of being summed up,
        // so frame lengths leave no drift. Half a year gives 1.0.
        double J = 2.0 * std::max(0.0, getYearsSinceBirth());
        const bool freePlay = spec->getEvent()->getFlagByName("FreePlay");
        // Before the first harvest, unless in free play, the crop grows around the clock and this
        // block is skipped.
        if ((S == kStepGrowing || S == kStepHarvest) && (freePlay || tanbo->mHarvestCount != 0)) {
            // Grown rice grows by day only; the night's growth comes in the hour after sunrise + 1.2.
            const float K = sunrise + 1.2f;
            if (hour < K + 1.0f) {
                // The progress at yesterday's sunset: the hours since midnight and those from that
                // sunset to midnight are taken off. At 3:00 with a sunset at 18:00 that is 3 + 6 =
                // 9 hours.
                const double x0 =
                    J - kProgressPerHour * hour - kProgressPerHour * (24.0f - date.getSunsetHour(-1));
                if (hour > K) {
                    morning = true;
                    // Blends from the value held overnight to the true one within the hour. With
                    // sunrise at 6, K is 7.2; at 7.7 half of the gap is closed, and at 8.2 J is
                    // fully caught up, so there is no jump.
                    J = x0 + (J - x0) * (hour - K);
                } else {
                    J = x0;
                }
            } else if (hour > sunset) {
                // Holds progress at its value at sunset. It joins x0 at midnight, so the curve
                // stays continuous there.
                J -= kProgressPerHour * (hour - sunset);
            }
        }
        // A negative override means none is set. A set one also passes over the seedling bed's
        // limit.
        if (mOverrideProgress >= 0.0f) {
            J = mOverrideProgress;
        } else if (mbIkubyo) {
            J = std::min(static_cast<double>(kSeedbedLimit), J);
        }
        // Ends on the highest phase whose threshold J has reached.
        uint8_t n = PHASE_NONE;
        for (uint8_t p = PHASE_NONE; p < PHASE_COUNT; ++p) {
            if (kPhaseThresholds[p] <= J) n = p;
        }
        const float f = n + 1 < PHASE_COUNT
                            ? static_cast<float>((J - kPhaseThresholds[n]) /
                                                 (kPhaseThresholds[n + 1] - kPhaseThresholds[n]))
                            : 1.0f;
        const uint8_t old = mPhase;
        // A phase is never taken back. If J falls below the current phase, the phase stays and its
        // rate is held at 1.
        const uint8_t next = std::max(mPhase, n);
        mPhaseRate = next == n ? f : 1.0f;
        mProgress = static_cast<float>(J);
        mPhase = next;
        // Help is given once per step up and before grow, so this frame's growth is added on top
        // of it. A crop that was already ripe gets none.
        if (next > old && old < PHASE_SEIJYUKU) catchUp(J);
        if (next != old && D) {
            double pests = 0.0;
            for (uint8_t kind = iSpecTanboLive::kFirstPest; kind < iSpecTanboLive::kFirstWeed; ++kind)
                pests += soil.getPopulation(kind);
            // The mean over the pest kinds at the moment the phase changes; each later change
            // replaces it.
            D->mInsect = pests / (iSpecTanboLive::kFirstWeed - iSpecTanboLive::kFirstPest);
        }
    }
    // A new phase restarts its rate near 0, and the floor keeps that drop from becoming negative
    // growth.
    const float P = std::max(0.0f, mPhaseRate - oldRate);

    // 7: the dry rate.
    if (S <= kStepDrying) {
        float e = A;
        // On the drying step only the hours after mHasagakeEndTime count. If that moment lies half
        // an hour back in a frame of 2 hours, e is 0.5.
        if (S == kStepDrying) {
            const double after = date.getGameHours() - static_cast<double>(result.mHasagakeEndTime);
            e = static_cast<float>(std::clamp(after, 0.0, static_cast<double>(A)));
        }
        // Twelve dry hours take the rate from 0 to 1. Before the drying step the limit of 0.25 is
        // reached after 3 hours.
        e /= 12.0f;
        // Standing water or rain wets the crop again at the same speed at which it dries.
        if (water.mVolume >= kTiny || weather == cSpecDate::WEATHER_RAIN) e = -e;
        const float most = S == kStepDrying ? 1.0f : 0.25f;
        const float dry = mDryRate + e;
        mDryRate = std::isnan(dry) ? 0.0f : std::clamp(dry, 0.0f, most);
    }

    // 8: the seedling bed's warmth.
    if (mPhase == PHASE_IKUBYO) {
        result.mIkubyo_TotalTemperature += F;
        result.mIkubyo_StandardTemperature += G;
    }

    // 9: quality growth.
    if (season) grow(P, static_cast<float>(T), morning, weather, A);

    // 10: the damage states.
    cSpecTanboIneState::FRAME_T frame;
    // The frame is built once for all states, and after grow, because the rules read this frame's
    // phase and hours without nutrients through the crop pointer it holds.
    if (cSpecTanboIneState::makeFrame(*this, frame)) {
        for (cSpecTanboIneState& state : States) state.update(frame);
    }

    // 11: the daily record.
    if (S == kStepGrowing || S == kStepHarvest) {
        const uint32_t today = static_cast<uint32_t>(date.getDayIndex());
        // One record a day, taken from the first whole hour at or after sunrise: with sunrise at
        // 5.4, 5:59 still floors to 5 and the record comes at 6:00.
        if (today != mRecordDay && sunrise <= std::floor(hour)) {
            // The records form a ring: the index moves on before the write, so it points at the
            // newest one, and the oldest is overwritten.
            mRecordIndex = mRecordIndex + 1 < kRecordCount ? mRecordIndex + 1 : 0;
            for (uint8_t i = 0; i < kQualityCount; ++i) {
                const double q = Potential[i];
                // Clamped before the cast, because converting a double outside the range of
                // int16_t is undefined.
                ParameterRecords[mRecordIndex][i] =
                    std::isnan(q) ? int16_t{0} : static_cast<int16_t>(std::clamp(q, -32768.0, 32767.0));
            }
            iSpecWorld& world = sSpec::getWorld();
            // A mRecordDay of 0 means no earlier record, so the first one brings no report. The
            // day and the experience below are set either way.
            if (mRecordDay != 0 && world.hasActionProcess() &&
                !(world.getActionFlags(0) & kActionNoDailyReport))
                world.showIneDailyReport();
            mRecordDay = today;
            tanbo->addSoilworkXp(kRecordXpCategory, kRecordXp);
        }
    }
}

// Lifts the qualities towards a row of the level table in proportion to progress. It starts from
// the StatusIne values, not from the current ones, so repeated calls do not pile up.
void cSpecTanboIneGrow::catchUp(double progress) {
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (!tanbo) return;
    // The first two rice years are helped towards a level's qualities as the crop grows.
    float factor = 0.0f;
    uint32_t level = 0;
    if (!spec->getEvent()->getFlagByName("FreePlay")) {
        if (tanbo->mHarvestCount == 0) {
            factor = 0.77f;
            level = 1;
        } else if (tanbo->mHarvestCount == 1) {
            factor = 0.33f;
            level = 2;
        }
    }
    const cSpecPlayData* play = spec->getPlayData();
    // Difficulty 0 guarantees a factor of at least 0.5. The first year keeps its 0.77; in other
    // years the goal becomes the level after the current one, with the cast dropping the fraction.
    if (play && play->mSoilworkDiffic == 0 && factor < 0.5f) {
        factor = 0.5f;
        level = static_cast<uint32_t>(cSpecTanbo::calcIneLevel(*tanbo->StatusIne, nullptr) + 1.0f);
    }
    const std::vector<cSpecTanbo::LEVEL_T>& table = cSpecTanbo::getLevelTable();
    if (factor < kTiny || table.empty()) return;
    // A level beyond the end of the table uses its last row.
    const double target = table[std::min<size_t>(level, table.size() - 1)].mParameter;
    for (uint8_t i = 0; i < kQualityCount; ++i) {
        const double base = tanbo->StatusIne->Potential[i];
        // With a base of 100, a target of 500, a factor of 0.77 and progress 1.0 this gives 100 +
        // 400 * 0.77 = 408. A quality already above that is not lowered to it.
        const double helped = base + (target - base) * factor * progress;
        if (std::isfinite(helped)) Potential[i] = std::min(kMaxQuality, std::max(Potential[i], helped));
    }
}

// Turns the frame's share of the phase into quality gains. Factors for field life, damage and
// nutrients are multiplied into one buff per quality, addGrowthCodes sums what the conditions
// give, and improve receives the product of both.
void cSpecTanboIneGrow::grow(float weight, float surplus, bool morning, uint8_t weather, float hours) {
    sSpec* spec = sSpec::get();
    cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (!tanbo) return;
    const cSpecTanboSoil& soil = *tanbo->getSoil();
    const cSpecTanboWater& water = *tanbo->getWater();
    const cSpecDate& date = *spec->getDate();

    float live[kQualityCount];
    float state[kQualityCount];
    float npk[kQualityCount];
    getLiveBuff(live);
    getStateBuff(state);
    std::fill(std::begin(npk), std::end(npk), 1.0f);
    bool shortage = false;
    // One nutrient running out is enough. The negated test makes a NaN store count as empty too.
    for (const double nutorient : soil.Nutorient) shortage = shortage || !(nutorient >= kTiny);
    if (shortage) {
        // mNoNutorientElapse measures the present shortage and returns to 0 once it ends, while
        // mNoNutorientTotal keeps the sum over all of them.
        mNoNutorientElapse += hours;
        mNoNutorientTotal += hours;
        // Two hours of shortage give a loss of 0.4 and leave a factor of 0.6; after five hours
        // nothing is left.
        const float loss = std::min(1.0f, mNoNutorientElapse / kShortageHours);
        for (float& factor : npk) factor -= loss;
    } else {
        mNoNutorientElapse = 0.0f;
    }
    float buff[kQualityCount];
    // The factors multiply, so any one of them at 0 stops that quality's growth.
    for (uint8_t i = 0; i < kQualityCount; ++i) buff[i] = live[i] * state[i] * npk[i];
    if (mbDebug) {
        if (Vx::sPrint* print = Vx::sPrint::get()) {
            print->print("%s Yield     Taste     Hardness  Viscose   Appearanc Fragrance\n", "[Buff]");
            printBuffLine(*print, "Live", live);
            printBuffLine(*print, "State", state);
            printBuffLine(*print, "NPK", npk);
            printBuffLine(*print, "Total", buff);
        }
    }

    CONDITIONS_T in;
    in.mP = weight;
    in.mW = water.mVolume;
    const double capacity = tanbo->getNutorientCapacity();
    if (capacity >= kTiny) {
        in.mN = static_cast<float>(soil.Nutorient[cSpecTanboSoil::NUTORIENT_N] / capacity);
        in.mPn = static_cast<float>(soil.Nutorient[cSpecTanboSoil::NUTORIENT_P] / capacity);
        in.mK = static_cast<float>(soil.Nutorient[cSpecTanboSoil::NUTORIENT_K] / capacity);
    }
    in.mT = surplus;
    in.mTn = static_cast<float>(mNightTotalTemperature - mNightStandardTemperature);
    in.mDeviation = date.getTemperatureDeviation();
    in.mKamemushi = static_cast<float>(soil.getPopulation(iSpecTanboLive::KIND_KAMEMUSHI));
    in.mPhaseRate = mPhaseRate;
    in.mWeather = weather;
    in.mbManure = tanbo->getManure()->isManuring();
    const cSpecNpc* npc = spec->getNpc();
    in.mbDucks = npc && (npc->mAigamoFlag & 1u);
    in.mbMorning = morning;
    in.mbThrough = !water.mbStopperIn && !water.mbStopperOut;

    float g[kQualityCount] = {};
    const float ripeningN = addGrowthCodes(tanbo->getGrow(), mPhase, in, g);
    double gains[kQualityCount];
    for (uint8_t i = 0; i < kQualityCount; ++i) {
        // Only the buff is floored. A negative sum of codes still passes, so conditions can lower
        // a quality, but a negative buff cannot turn a loss into a gain.
        const float gain = g[i] * std::max(0.0f, buff[i]);
        gains[i] = std::isfinite(gain) ? gain : 0.0;
    }
    improve(gains, IMPROVE_MANURE);

    if (ripeningN >= 0.0f) {
        cSpecTanboResult& result = *tanbo->getResult();
        // NaN marks the value as not yet taken, so the deviation of the first ripening frame is
        // kept and later frames leave it alone.
        if (std::isnan(result.mSeijyuku_TemperatureDiff))
            result.mSeijyuku_TemperatureDiff = date.getTemperatureDeviation();
        if (ripeningN >= 0.75f) result.mFlag |= cSpecTanboResult::FLAG_EXCESS_NITROGEN;
    }
}
