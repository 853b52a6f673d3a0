/*
 * Simulates the paddy field: its tilled grid, nutrients, dryness, salt, weeds and other live
 * populations, rice hills, and the bundles cut from them. update turns the calendar's advance into
 * hours and runs the parts in a fixed order: moisture, immunity, populations, nutrients, salt,
 * hill counts, bundle motion and finally the crop, which thus sees this frame's field. The
 * nutrient step also adds weed pressure to the year's growth record. Beside this, single calls
 * finish a whole job at once, such as tilling, cutting or hanging, and keep the derived counts and
 * the result record in step.
 */
#include "farming/cSpecTanboSoil.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "character/tYoruneFarm.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmLive.h"
#include "farming/cSwPrmState.h"
#include "farming/cSwPrmVarious.h"
#include "items/cSpecDb.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/iBgObject.h"
#include "stage/tBgHomeOut.h"
#include "stage/tTanbo.h"
#include "state/cSpecDate.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

// Tuning rates are per year, so hours are divided by this to get the share of a year: 12 hours are
// 1/24.
constexpr float kHoursPerYear = 288.0f;
// Below this a capacity or a divisor counts as none.
constexpr float kTiny = 0.00001f;
// The crop draws nutrients in these phases of the growing and harvest steps.
constexpr uint8_t kFirstDrawingPhase = cSpecTanboIneGrow::PHASE_IKUBYO;
// isDrawingPhase tests a range, so the phases between these two must stay contiguous in their
// enumeration.
constexpr uint8_t kLastDrawingPhase = cSpecTanboIneGrow::PHASE_SEIJYUKU;
// The experience category of hanging, and what one hung bundle gives.
constexpr uint8_t kXpHasagake = 5;
constexpr float kXpPerHungBundle = 50.0f;
// The assist flag that holds the nutrients fixed.
constexpr uint8_t kAssistFixedNutorient = 0x02;

// Null while there is no sSpec. The public getters below then return 0 or unchanged values.
cSpecTanbo* currentTanbo() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

// Hours over a tuning value in hours; a value that is missing or near 0 switches the term off
// (a still clock would otherwise make 0 / 0).
float perHours(float hours, float divisor) {
    // With a divisor of 24, 6 hours give 0.25.
    return std::fabs(divisor) < kTiny ? 0.0f : hours / divisor;
}

// NaN is caught first because std::clamp returns it unchanged, and it would then stay in the field
// for good. The upper bound is the fixed maximum, not the paddy's current capacity.
double clampNutorient(double value) {
    if (std::isnan(value)) return 0.0;
    return std::clamp(value, 0.0, cSpecTanboSoil::kNutorientMax);
}

// A nutrient's share of the capacity; every share is 0 without a capacity.
double ratioOf(double nutorient, double capacity) {
    return capacity < kTiny ? 0.0 : nutorient / capacity;
}

// Both the phase and the step must fit.
bool isDrawingPhase(uint8_t phase, uint8_t step) {
    return phase >= kFirstDrawingPhase && phase <= kLastDrawingPhase &&
           (step == iSoilwork::TYPE_IKUSEI || step == iSoilwork::TYPE_SYUKAKU);
}

uint32_t drainCode(uint8_t kind) {
    // The hashes are built on the first call and kept, as the strings need not be joined and
    // hashed each frame. The table follows kLiveNames, and kind must be below kLiveCount.
    static const auto codes = [] {
        std::array<uint32_t, cSpecTanboSoil::kLiveCount> out{};
        for (uint8_t i = 0; i < cSpecTanboSoil::kLiveCount; ++i)
            out[i] = Vx::hashString(std::string("NutorientDrain_") + cSpecTanbo::kLiveNames[i]);
        return out;
    }();
    return codes[kind];
}

}  // namespace

cSpecTanboSoil::cSpecTanboSoil() {
    // Each population sits at the index of its kind, which the loops starting at kFirstWeed depend
    // on.
    for (uint8_t kind = 0; kind < kLiveCount; ++kind) Lives[kind] = iSpecTanboLive::create(kind);
    resetYear();
}

// Clears the tilling, crop, hills, bundles and racks. Nutrients, dryness, stones and populations
// are not touched here and carry over. The hill counts are zeroed by hand to match the emptied
// list.
void cSpecTanboSoil::resetYear() {
    mSalt = 0.0f;
    clearPlow();
    mIneGrow.reset();
    Inakabus.clear();
    Inatabas.clear();
    mInakabuCount = 0;
    mInakabuStandCount = 0;
    mInakabuCutCount = 0;
    std::fill(std::begin(HasaInataba), std::end(HasaInataba), uint8_t{0});
}

void cSpecTanboSoil::clearPlow() {
    std::fill(std::begin(Plow), std::end(Plow), uint8_t{0});
    // The grid is cleared first, so that ground which reads it on reset finds it empty. Without a
    // shown paddy only the grid changes.
    if (tBgHomeOut* stage = cSpecTanbo::getShownPaddyStage()) {
        if (tSoil* ground = stage->getSoil()) ground->resetFromPlowGrid();
    }
}

// Cells run from 0 to 255, so the sum is divided by that of a fully tilled grid: with all cells at
// 51 the rate is 0.2. Summing as integers avoids rounding on the way.
float cSpecTanboSoil::getPlowRate() const {
    static constexpr float kFull = static_cast<float>(kPlowSize) * 255.0f;
    uint32_t sum = 0;
    for (const uint8_t value : Plow) sum += value;
    return static_cast<float>(sum) / kFull;
}

// Does the whole tilling in one call: the grid is filled, stones are gathered, weeds removed, the
// ground effects triggered and the rate recorded as full.
void cSpecTanboSoil::completeTilling() {
    std::fill(std::begin(Plow), std::end(Plow), uint8_t{255});
    collectStones();
    for (uint8_t kind = iSpecTanboLive::kFirstWeed; kind < kLiveCount; ++kind) {
        // Plants and population are separate, so both must be emptied. The cast yields null for a
        // kind that is not a plant-bearing weed, and its population is still zeroed.
        if (auto* weed = dynamic_cast<cSpecTanboLiveWeed*>(Lives[kind].get())) weed->Plants.clear();
        Lives[kind]->mPopulation = 0.0;
    }
    if (const sEffect* effects = sEffect::get()) {
        static constexpr uint32_t kHitGround = Vx::hashStringConst("tSoil");
        static constexpr float kCellStep = 0.0625f;
        // Under the manager's lock, so a receiver being destroyed cannot be reached.
        effects->forEachReceiver([](iEffectReceiver& receiver) {
            // Sends one hit per grid cell. Columns run right from -1 and rows run down from 1 in
            // steps of 0.0625, so row 4, column 4 lies at (-0.75, 0.75).
            for (uint8_t row = 0; row < kPlowSide; ++row) {
                for (uint8_t column = 0; column < kPlowSide; ++column) {
                    EFFECT_HIT_T hit;
                    hit.mKind = kHitGround;
                    hit.mSize = 62.0f;
                    hit.mStrength = 3.6f;
                    receiver.receiveLocal(hit, column * kCellStep - 1.0f, 1.0f - row * kCellStep);
                }
            }
        });
    }
    if (cSpecTanbo* tanbo = currentTanbo()) tanbo->getResult()->mTaokoshi_PlowRate = 1.0f;
}

// Uses the rice hills' own matrix builder, so other objects follow the same placement rules as the
// hills.
Vx::Matrix cSpecTanboSoil::makeObjectMatrix(float x, float y, float rotation, float scale) {
    Vx::Matrix m;
    const float position[2] = {x, y};
    cSpecTanboInakabu::makeMatrix(m, position, rotation, scale);
    return m;
}

void cSpecTanboSoil::clearRiceHills() {
    Inakabus.clear();
    // Refreshed at once, so that readers do not see the old counts until the next update.
    refreshInakabuCount();
}

// With no stones it returns before the sound and the record, so a field that had none keeps its
// recorded value.
void cSpecTanboSoil::collectStones() {
    if (Stones.empty()) return;
    addStoneItems(static_cast<uint16_t>(std::min<size_t>(Stones.size(), UINT16_MAX)));
    if (sAudio* audio = sAudio::get()) audio->play(0, 839);
    Stones.clear();
    // The result text shows this figure out of 10, so 10 means that all stones are gone.
    if (cSpecTanbo* tanbo = currentTanbo()) tanbo->getResult()->mTaokoshi_StoneErase = 10;
}

// Does nothing when the inventory or the item's entry is missing, or when the count is 0.
void cSpecTanboSoil::addStoneItems(uint16_t count) {
    static constexpr uint8_t kCategoryItem = 0;
    sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    const iDatabase* stone =
        db ? db->getDatabase(kCategoryItem, Vx::hashStringConst("Sekizai"), true) : nullptr;
    if (!stone || count == 0) return;
    cSpecDb::ITEM_ADD_T request;
    request.mpDatabase = stone;
    request.mCount = count;
    db->addItem(request);
}

void cSpecTanboSoil::update() {
    sSpec* spec = sSpec::get();
    cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    if (!tanbo) return;
    const cSpecDate& date = *spec->getDate();
    const float hours = static_cast<float>(date.mFrameAdvance * kHoursPerYear);
    // The negated test rejects NaN as well as negative time. Zero hours pass, so bundles keep
    // moving while the clock stands still.
    if (!(hours >= 0.0f)) return;
    const cSwPrmVarious& various = tanbo->getVarious();
    const cSpecTanboWater& water = *tanbo->getWater();

    const bool wet = water.isWet();
    // Dryness runs from 0 to 1. It rises by hours over the drying time while the field is dry and
    // falls by hours over the wetting time while it is wet.
    if (!wet) {
        mDry += perHours(hours, various.getFloat(Vx::hashStringConst("Soil_DryHour")));
    } else {
        mDry -= perHours(hours, various.getFloat(Vx::hashStringConst("Soil_WetHour")));
    }
    // NaN has to be tested before std::clamp, which would let it through, and it would then spoil
    // the sum in all later frames.
    mDry = std::isnan(mDry) ? 0.0f : std::clamp(mDry, 0.0f, 1.0f);

    // Falls in a straight line by the starting value over 12 hours, so 3 hours cost a quarter of
    // it. The loss pauses while manuring is under way.
    if (!tanbo->getManure()->isManuring())
        mImmunity = std::max(0.0f, mImmunity - hours / 12.0f * mImmunityBegin);

    const uint8_t night = date.isDaytime() ? 0 : 1;
    // Runs before the nutrients, whose weed drain is worked out from the populations as they stand
    // after this step.
    for (const auto& live : Lives) {
        live->update(static_cast<uint8_t>(date.mDate.mMonth), static_cast<uint8_t>(date.mDate.mDay), night,
                     hours);
    }

    updateNutorient(hours);

    if (wet) {
        // The tuning value is the number of hours that wash a salt level of 1 down to 0: at 12, 3
        // wet hours remove 0.25. A value near 0 switches washing off.
        const float washHours = tanbo->getState().getFirst(Vx::hashStringConst("Engai_Sub_Kakenagashi_Soil"));
        if (washHours >= kTiny) mSalt = std::max(0.0f, mSalt - hours / washHours);
    }

    // Catches hills added or removed directly in the list. A hill that is merely marked as cut
    // leaves the size alone, so code that does so must refresh the counts itself.
    if (Inakabus.size() != mInakabuCount) refreshInakabuCount();

    // Bundle motion follows the hit-stop time scale and not the game hours used above.
    const float dt = hitStop_getTimeScale();
    for (cSpecTanboInataba& bundle : Inatabas) {
        if (bundle.mbActive) bundle.step(dt);
    }

    // The crop grows on the field as the field is this frame.
    mIneGrow.update();
}

// Must be called with a current paddy, as it does not test for one; update returns early without
// it.
void cSpecTanboSoil::updateNutorient(float hours) {
    const cSpecTanbo* tanbo = currentTanbo();
    const double capacity = tanbo->getNutorientCapacity();
    // The assist pins the nutrients to a fixed share of the capacity. Returning here also means
    // that no weed pressure is recorded.
    if (tanbo->getAssistFlags() & kAssistFixedNutorient) {
        for (double& nutorient : Nutorient) nutorient = clampNutorient(capacity * mFixedNutorientRatio);
        return;
    }
    const sSpec* spec = sSpec::get();
    const double years = static_cast<double>(hours) / kHoursPerYear;
    // All changes below run at twice the rate by day and half the rate by night, four times slower
    // than by day.
    const double e = spec->getDate()->isDaytime() ? 2.0 : 0.5;
    const double need = tanbo->mNeedNutorient;

    cSpecTanboResult::GROWTH_T* record = tanbo->getResult()->getGrowthRecord();
    double weedUse = 0.0;
    for (uint8_t kind = iSpecTanboLive::kFirstWeed; kind < kLiveCount; ++kind) {
        const double population = Lives[kind]->mPopulation;
        // The drain grows with the square of the population, so half the population takes a
        // quarter as much.
        const double d = population * population * tanbo->getLive().getFirst(drainCode(kind));
        weedUse += d;
        // The record is null outside the growing season, while the drain itself still counts.
        if (record) record->mWeed += static_cast<double>(hours) * d * e;
    }
    const double overgrowth =
        static_cast<double>(tanbo->getState().getFirst(Vx::hashStringConst("KajyoSeiiku_Nutorient_Sub"))) *
        mIneGrow.getOnset(cSpecTanboIneState::TYPE_KAJYOSEIIKU);
    // Weeds and overgrowth take the same amount from each nutrient, before the crop draws or the
    // field settles. With a total of 0.3, a need of 100 and 12 hours of daylight, that is 0.3 *
    // 100 / 24 * 2 = 2.5.
    for (double& nutorient : Nutorient)
        nutorient = clampNutorient(nutorient - (overgrowth + weedUse) * need * years * e);

    // A drawing crop returns before the settling below, so the two never act in one frame. With
    // mbAssist set the crop draws nothing and the field settles instead.
    if (isDrawingPhase(mIneGrow.mPhase, tanbo->getCurrentSoilwork()) && !tanbo->mbAssist) {
        for (uint8_t j = 0; j < NUTORIENT_COUNT; ++j) {
            Nutorient[j] =
                clampNutorient(Nutorient[j] - need * getNutorientUse(j, mIneGrow.mPhase) * years * e);
        }
        return;
    }
    // Left alone, the field settles at two thirds of what it can hold.
    static constexpr double kSettled = 2.0 / 3.0;
    const double step =
        e * years * tanbo->getVarious().getFloat(Vx::hashStringConst("Soil_Nutorient_Adjust"));
    // Moves the share and not the amount, and min and max stop it from overshooting. With a step
    // of 0.1, a share of 0.4 rises to 0.5, while 0.7 falls only to two thirds.
    for (double& nutorient : Nutorient) {
        double r = ratioOf(nutorient, capacity);
        if (r < kSettled) {
            r = std::min(kSettled, r + step);
        } else if (r > kSettled) {
            r = std::max(kSettled, r - step);
        }
        nutorient = clampNutorient(capacity * r);
    }
}

// The plain average of the shares: 1, 0.5 and 0 give 0.5. It is 0 without a paddy or a capacity.
float cSpecTanboSoil::getNutorientRatio() const {
    const cSpecTanbo* tanbo = currentTanbo();
    const double capacity = tanbo ? tanbo->getNutorientCapacity() : 0.0;
    double sum = 0.0;
    for (double nutorient : Nutorient) sum += ratioOf(nutorient, capacity);
    return static_cast<float>(sum / static_cast<double>(NUTORIENT_COUNT));
}

double cSpecTanboSoil::getNutorientRatioOf(uint8_t nutorient) const {
    if (nutorient >= NUTORIENT_COUNT) return 0.0;
    const cSpecTanbo* tanbo = currentTanbo();
    return ratioOf(Nutorient[nutorient], tanbo ? tanbo->getNutorientCapacity() : 0.0);
}

// The codes stand in the order N, P, K, which must match the nutrient indices. The result is the
// phase's own element times a common rate.
float cSpecTanboSoil::getNutorientUse(uint8_t nutorient, uint8_t phase) const {
    static constexpr uint32_t kCodes[NUTORIENT_COUNT] = {Vx::hashStringConst("Soil_Nutorient_SubPhaseN"),
                                                         Vx::hashStringConst("Soil_Nutorient_SubPhaseP"),
                                                         Vx::hashStringConst("Soil_Nutorient_SubPhaseK")};
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo || nutorient >= NUTORIENT_COUNT) return 0.0f;
    const cSwPrmVarious& various = tanbo->getVarious();
    return various.getFloatElement(kCodes[nutorient], phase) *
           various.getFloat(Vx::hashStringConst("Soil_Nutorient_SubPhaseRate"));
}

// Works on a copy and leaves the field as it is. Weeds and overgrowth are not part of the
// forecast.
std::array<float, cSpecTanboSoil::NUTORIENT_COUNT> cSpecTanboSoil::forecastNutorient(float hours) const {
    std::array<float, NUTORIENT_COUNT> q;
    for (uint8_t j = 0; j < NUTORIENT_COUNT; ++j) q[j] = static_cast<float>(Nutorient[j]);
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return q;
    float x = hours;
    if (isDrawingPhase(mIneGrow.mPhase, tanbo->getCurrentSoilwork())) {
        const float need = tanbo->mNeedNutorient;
        uint8_t phase = mIneGrow.mPhase;
        float progress = mIneGrow.mProgress;
        while (x > 0.0f && phase < cSpecTanboIneGrow::PHASE_KAJYUKU) {
            // Takes the time left or the rest of the phase, whichever is shorter, in years. With
            // 72 hours left and 0.1 to go to the threshold, min(0.25, 0.2) uses 57.6 hours, and
            // the next phase gets 14.4.
            const float m = std::min(x / kHoursPerYear,
                                     (cSpecTanboIneGrow::kPhaseThresholds[phase + 1] - progress) * 2.0f);
            for (uint8_t j = 0; j < NUTORIENT_COUNT; ++j)
                q[j] = std::max(0.0f, q[j] - getNutorientUse(j, phase) * need * m);
            ++phase;
            progress = 0.0f;
            x -= m * kHoursPerYear;
        }
        return q;
    }
    const float capacity = tanbo->getNutorientCapacity();
    const float step =
        x / kHoursPerYear * tanbo->getVarious().getFloat(Vx::hashStringConst("Soil_Nutorient_Adjust"));
    for (float& value : q) {
        float r = static_cast<float>(ratioOf(value, capacity));
        if (r < 0.5f) {
            r = std::min(0.5f, r + step);
        } else if (r > 0.5f) {
            r = std::max(0.5f, r - step);
        }
        value = capacity * r;
    }
    return q;
}

// Scales with the immunity still left, so the loss fades as immunity runs out.
float cSpecTanboSoil::getImmunityLoss() const {
    const cSpecTanbo* tanbo = currentTanbo();
    if (!tanbo) return 0.0f;
    const float onset = static_cast<float>(mIneGrow.getOnset(cSpecTanboIneState::TYPE_TOUFUKU));
    return mImmunity * tanbo->getState().getInterpolated(Vx::hashStringConst("Toufuku_Immunity_Sub"), onset);
}

void cSpecTanboSoil::refreshInakabuCount() {
    uint32_t cut = 0;
    for (const cSpecTanboInakabu& hill : Inakabus) cut += hill.mbCut ? 1u : 0u;
    // The counts hold 16 bits, so larger numbers stop at 65535 instead of wrapping round.
    const auto saturated = [](size_t n) { return static_cast<uint16_t>(std::min<size_t>(n, UINT16_MAX)); };
    mInakabuCount = saturated(Inakabus.size());
    mInakabuStandCount = saturated(Inakabus.size() - cut);
    mInakabuCutCount = saturated(cut);
}

uint32_t cSpecTanboSoil::getBundleCount() const {
    if (Inakabus.empty()) return 0;
    // Rounds down but gives at least one bundle as soon as there is a hill. Cut and standing hills
    // count alike.
    return std::max<uint32_t>(1, static_cast<uint32_t>(Inakabus.size() / kHillsPerBundle));
}

void cSpecTanboSoil::harvestAll() {
    for (cSpecTanboInakabu& hill : Inakabus) hill.mbCut = true;
    refreshInakabuCount();
}

// The number comes from the hills, so they must still be in the list; after clearRiceHills this
// leaves no bundles.
void cSpecTanboSoil::resetBundles() {
    Inatabas.clear();
    const uint32_t count = getBundleCount();
    Inatabas.reserve(count);
    for (uint32_t i = 0; i < count; ++i) Inatabas.emplace_back();
}

// Takes the named hill if it exists and still stands, otherwise the standing hill nearest to the
// point. Returns false only when none is left standing.
bool cSpecTanboSoil::cutHill(int16_t hill, const Vx::Vec3& point) {
    size_t chosen = Inakabus.size();
    if (hill >= 0 && static_cast<size_t>(hill) < Inakabus.size() &&
        !Inakabus[static_cast<size_t>(hill)].mbCut) {
        chosen = static_cast<size_t>(hill);
    } else {
        float nearest = FLT_MAX;
        for (size_t i = 0; i < Inakabus.size(); ++i) {
            if (Inakabus[i].mbCut) continue;
            const Vx::Vec4& at = Inakabus[i].mMatrix.r3;
            // Height is ignored; only the distance across the ground counts.
            const float d = std::hypot(at.x - point.x, at.z - point.z);
            // A point that is no number picks the first standing hill.
            if (chosen == Inakabus.size() || d < nearest) {
                chosen = i;
                // A NaN distance is stored as the largest float, so that a later hill with a real
                // distance can still win.
                nearest = std::isnan(d) ? FLT_MAX : d;
            }
        }
    }
    if (chosen == Inakabus.size()) return false;
    Inakabus[chosen].mbCut = true;
    refreshInakabuCount();
    return true;
}

void cSpecTanboSoil::hangBundles() {
    tBgHomeOut* stage = cSpecTanbo::getShownPaddyStage();
    tTanbo* paddy = stage ? stage->getTanbo() : nullptr;
    if (!paddy) return;
    cSpecTanbo* tanbo = currentTanbo();
    // Adds without testing the index or the room, so both branches check these first.
    const auto hang = [&](uint8_t rack) {
        ++HasaInataba[rack];
        if (tanbo) tanbo->addSoilworkXp(kXpHasagake, kXpPerHungBundle);
    };
    if (!Inatabas.empty()) {
        for (size_t bundle = 0; bundle < Inatabas.size(); ++bundle) {
            // Each bundle goes to the first rack with room, so racks fill in list order. A bundle
            // that finds no room is dropped when the list is cleared.
            for (const tTanbo::RACK_T& rack : paddy->mRacks) {
                if (rack.mIndex < kHasaCount && HasaInataba[rack.mIndex] < kBundlesPerRack) {
                    hang(rack.mIndex);
                    break;
                }
            }
        }
        Inatabas.clear();
    } else {
        // Without loose bundles the racks are simply filled up, and only the bundles added now
        // earn experience. The objects are made visible to the game again even when their index is
        // out of range.
        for (const tTanbo::RACK_T& rack : paddy->mRacks) {
            if (rack.mpObject) rack.mpObject->clearState(iBgObject::STATE_FORCED_OFF);
            if (rack.mIndex >= kHasaCount) continue;
            while (HasaInataba[rack.mIndex] < kBundlesPerRack) hang(rack.mIndex);
        }
    }
    // Hanging ends the carrying in both cases, whether or not a bundle found room.
    if (tYoruneFarm* heroine = tYoruneFarm::findFarmHeroine())
        heroine->clearFlag(7, tYoruneFarm::USER_FLAG_HASAGAKE_CARRY);
}
