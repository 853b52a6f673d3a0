// Jumping the paddy and the calendar to the start of a step (script command 6).
#include <algorithm>

#include "farming/cSpecTanbo.h"
#include "items/cSpecDb.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace {

// The season and day of the season each step begins on.
constexpr int8_t kStepDates[iSoilwork::TYPE_COUNT][2] = {
    {3, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 2}, {2, 0}, {2, 0}, {2, 0}, {2, 1}, {2, 1},
};

// Only the jump to TYPE_YOHA calls this. Without a game state, a database or the seedling entry it
// adds nothing, and the jump carries on.
void addJumpSeedlings() {
    sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    const iDatabase* seedling = db ? db->getDatabase(0, Vx::hashStringConst("Nae"), true) : nullptr;
    if (!seedling) return;
    cSpecDb::ITEM_ADD_T request;
    request.mpDatabase = seedling;
    request.mCount = cSpecTanbo::kJumpSeedlings;
    request.mFlags = cSpecDb::ADD_NO_LOG;
    db->addItem(request);
}

// Sets the clock to one hour after sunrise on the day the step begins. The current year is tried
// first; if that moment has passed, the next year is used, so from season 2 a step dated {0, 1}
// lands in season 0 of the following year.
void moveCalendar(uint8_t type) {
    sSpec* spec = sSpec::get();
    cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date) return;
    int8_t season = 0;
    int8_t day = 0;
    cSpecTanbo::getSoilworkDate(type, season, day);
    const float hour = cSpecDate::kSunriseHours[season * GAMEDATE_T::kDaysPerSeason + day] + 1.0f;
    GAMEDATE_T target;
    target.set(date->mDate.mYear, season, day, hour);
    // The test is strict, so a clock exactly on the target keeps its year. In kMaxYear there is no
    // later year to use, and the calendar moves back within that year instead.
    if (date->getGameHours() > target.getGameHours() && date->mDate.mYear < GAMEDATE_T::kMaxYear)
        target.set(static_cast<uint16_t>(date->mDate.mYear + 1), season, day, hour);
    date->mDate = target;
    date->mFlags |= cSpecDate::FLAG_JUMP;
}

}  // namespace

// A type past the table reads row 0, so both outputs are set whatever comes in: an unknown type
// gives season 3, day 0.
void cSpecTanbo::getSoilworkDate(uint8_t type, int8_t& season, int8_t& day) {
    const uint8_t row = type < iSoilwork::TYPE_COUNT ? type : 0;
    season = kStepDates[row][0];
    day = kStepDates[row][1];
}

// The type is checked before anything is touched, so an unknown one leaves the paddy as it was.
// After that the year's soil, the step list and the seedlings are cleared first, because each case
// below builds its step on an emptied paddy.
void cSpecTanbo::setSoilwork(const SOILWORK_REQUEST_T& request) {
    const uint8_t type = request.mSoilwork;
    if (type >= iSoilwork::TYPE_COUNT) {
        VX_WARNING("cSpecTanbo::setSoilwork: Unknown Soilwork %d", type);
        return;
    }
    mpSoil->resetYear();
    clearSoilworks();
    mCurrentSoilwork = 0;
    mPrevSoilwork = 0;
    removeSeedlings();
    if (!(request.mFlags & SOILWORK_REQUEST_T::FLAG_KEEP_CALENDAR)) moveCalendar(type);

    cSpecTanboSoil& soil = *mpSoil;
    cSpecTanboIneGrow& crop = soil.getIneGrow();
    cSpecTanboSoil::PLANT_REQUEST_T plant;
    plant.mMode = request.mPlantMode;
    plant.mForcedCount = request.mForcedCount;
    plant.mKeep = 0;
    // The growing crop of a jump past the growing season: tilled, ripe, planted.
    const auto ripe = [&](float dryRate) {
        soil.completeTilling();
        crop.setPhase(cSpecTanboIneGrow::PHASE_SEIJYUKU);
        crop.mDryRate = dryRate;
        soil.plantRemaining(plant);
    };
    switch (type) {
        case iSoilwork::TYPE_NONE:
            addSoilwork(iSoilwork::TYPE_NONE);
            break;
        case iSoilwork::TYPE_TAOKOSHI:
        case iSoilwork::TYPE_SENBETSU:
            // Both types open the same pair of steps, so a jump to either one gives the same
            // result.
            addSoilwork(iSoilwork::TYPE_TAOKOSHI);
            addSoilwork(iSoilwork::TYPE_SENBETSU);
            break;
        case iSoilwork::TYPE_IKUBYO:
            soil.completeTilling();
            crop.setPhase(cSpecTanboIneGrow::PHASE_IKUBYO);
            soil.sowSeedbed();
            addSoilwork(iSoilwork::TYPE_IKUBYO);
            break;
        case iSoilwork::TYPE_YOHA:
            soil.completeTilling();
            crop.setPhase(cSpecTanboIneGrow::PHASE_NAE);
            // Read after setPhase, so the override holds the progress that goes with the new
            // phase.
            crop.mOverrideProgress = crop.mProgress;
            addJumpSeedlings();
            addSoilwork(iSoilwork::TYPE_YOHA);
            break;
        case iSoilwork::TYPE_IKUSEI:
            soil.completeTilling();
            crop.setPhase(cSpecTanboIneGrow::PHASE_NAE);
            soil.plantRemaining(plant);
            addSoilwork(iSoilwork::TYPE_IKUSEI);
            break;
        case iSoilwork::TYPE_SYUKAKU:
            // The argument is evaluated before ripe runs, so the crop's dry rate from before
            // setPhase is the one written back after it.
            ripe(crop.mDryRate);
            // The growing step's end queues the harvest.
            addSoilwork(iSoilwork::TYPE_IKUSEI);
            break;
        case iSoilwork::TYPE_HASAGAKE:
            ripe(0.0f);
            soil.harvestAll();
            soil.resetBundles();
            addSoilwork(iSoilwork::TYPE_HASAGAKE);
            break;
        case iSoilwork::TYPE_HASAHOSHI:
            ripe(0.0f);
            soil.harvestAll();
            soil.hangBundles();
            addSoilwork(iSoilwork::TYPE_HASAHOSHI);
            break;
        default:  // threshing and hulling
            // Here the crop counts as fully dried (1), while the two hanging steps above start
            // from 0.
            ripe(1.0f);
            soil.harvestAll();
            soil.hangBundles();
            // Runs after hangBundles, so every rack ends up at kBundlesPerRack whatever the
            // hanging put there.
            std::fill(std::begin(soil.HasaInataba), std::end(soil.HasaInataba),
                      cSpecTanboSoil::kBundlesPerRack);
            addSoilwork(type);
            break;
    }
}
