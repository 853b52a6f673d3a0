/*
 * Turns the heroine's stance into rice hills and, when the step ends, turns the finished field
 * into crop gains. plant() works out the hill points from her position, facing and the technique
 * findTechnique() picks, appends them to the soil's list and pays experience. evaluate() first
 * lets the soil plant what is left after a timeout, then rates the spacing over that same list,
 * mixes it with date, water, wind and warmth, and queues the next step. mNaeHand feeds the finish
 * test, the progress and the technique choice, but nothing here lowers it, so the caller has to
 * subtract what plant() returns.
 */
#include "farming/cSoilworkYoha.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "character/sCharacter.h"
#include "character/tPlayer.h"
#include "character/tYoruneFarm.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSwPrmGrow.h"
#include "farming/cSwPrmVarious.h"
#include "items/cSpecDb.h"
#include "state/cSpecDate.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = 0.017453292f;
constexpr uint8_t kWorkYoha = 3;
constexpr float kFieldHalf = 500.0f;
constexpr float kFieldSide = 1000.0f;
// The spot lies this far ahead of her; patterns around it keep this radius.
constexpr float kSpotAhead = 50.0f;
constexpr float kRingRadius = 40.0f;
// No neighbour in the cells around: as good as infinitely far.
constexpr float kNoNeighbour = 100000.0f;
constexpr float kTouching = 30.0f;
constexpr float kWideSpan = 60.0f;
constexpr const char* kCompleteScript = "Script/process/Tanbo/Complete/Complete_Yoha.vxs";

float clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

// A grid cell index from a coordinate's share of the field, kept within the grid (NaN counts 0).
uint32_t gridCell(float share) {
    const float cell = share * cSoilworkYoha::kGridSide;
    // Written as a negated comparison so that NaN fails it too, along with zero and negative
    // cells.
    if (!(cell > 0.0f)) return 0;
    // The upper bound is tested before the cast, because converting an out-of-range float to an
    // integer is undefined. A share of 1.0 gives cell 32 and is kept at 31.
    return cell >= cSoilworkYoha::kGridSide - 1 ? cSoilworkYoha::kGridSide - 1u : static_cast<uint32_t>(cell);
}

// An offset turned by a yaw in radians, as her facing turns (0, 0, -1) into (-sin, 0, -cos).
Vx::Vec3 turn(const Vx::Vec3& offset, float sinYaw, float cosYaw) {
    return {offset.x * cosYaw + offset.z * sinYaw, offset.y, -offset.x * sinYaw + offset.z * cosYaw};
}

bool isNumber(const Vx::Vec3& v) {
    return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z);
}

// Gives 0 when there is no character manager or the player is not a tPlayer; evaluate() compares
// the result with kWorkYoha, so 0 simply means no completion script.
uint8_t currentWork() {
    const sCharacter* characters = sCharacter::get();
    const auto* player = characters ? dynamic_cast<const tPlayer*>(characters->getPlayer()) : nullptr;
    return player ? player->mAct : 0;
}

}  // namespace

bool cSoilworkYoha::isFinished() {
    if (iSoilwork::isFinished()) return true;
    const sSpec* spec = sSpec::get();
    if (!spec) return false;
    // Widened to 64 bits so that a large sum of the two counts cannot wrap round to 0 and end the
    // step.
    return uint64_t{spec->getTanbo()->countSeedlings()} + mNaeHand == 0;
}

float cSoilworkYoha::getProgress() const {
    const sSpec* spec = sSpec::get();
    if (!spec) return 0.0f;
    const cSpecTanbo& tanbo = *spec->getTanbo();
    if (tanbo.mNaeSourceCount == 0) return 1.0f;
    // Seedlings in her hands count as unplanted. With 50 for the year, 10 in the inventory and 5
    // in hand, 15 are left and the progress is 0.7; more left than the year's count clamps to 0.
    const double left = static_cast<double>(tanbo.countSeedlings()) + mNaeHand;
    return clamp01(static_cast<float>(1.0 - left / tanbo.mNaeSourceCount));
}

uint8_t cSoilworkYoha::findTechnique() {
    const sSpec* spec = sSpec::get();
    if (!spec) return kNoTechnique;
    const cSpecDb& db = *spec->getDb();
    // The order of kTechniques is the priority, and the seedlings in hand play no part here. An
    // active ring of eight therefore hides the smaller patterns: with 5 in hand the callers fall
    // back to one hill, not to a ring of four.
    for (uint8_t i = 0; i < TECH_COUNT; ++i) {
        if (db.isSoilworkSkillActive(kTechniques[i].mSkill)) return i;
    }
    return kNoTechnique;
}

// Repeats the choice plant() makes, so both must change together. The answer matches the next
// plant() only while mNaeHand and the active skills stay the same.
uint32_t cSoilworkYoha::getPlantCount() const {
    const uint8_t technique = findTechnique();
    if (technique == kNoTechnique) return 1;
    const uint32_t need = kTechniques[technique].mNeed;
    if (mNaeHand < need) return 1;
    return technique == TECH_SCATTER ? mNaeHand : need;
}

uint32_t cSoilworkYoha::plant() {
    sSpec* spec = sSpec::get();
    const tYoruneFarm* heroine = tYoruneFarm::findFarmHeroine();
    if (!spec || !heroine || !mpSoil) return 0;
    const float yaw = heroine->mAngle.y * kDegToRad;
    const float sinYaw = std::sin(yaw);
    const float cosYaw = std::cos(yaw);
    // Turned once here and reused by ring(), which adds it to offsets that are already turned.
    const Vx::Vec3 spotOffset = turn({0.0f, 0.0f, -kSpotAhead}, sinYaw, cosYaw);
    const Vx::Vec3 spot = heroine->getWorkPosition(spotOffset);
    // A NaN spot ends the call before the marker, the hill list or the experience has been
    // touched.
    if (!isNumber(spot)) return 0;
    mpSoil->mbPlantMarker = false;

    std::vector<Vx::Vec3> points;
    // Offsets from the heroine, turned with her and taken into the field.
    const auto place = [&](const Vx::Vec3& offset) {
        points.push_back(heroine->getWorkPosition(turn(offset, sinYaw, cosYaw)));
    };
    const auto ring = [&](uint32_t count, float phase) {
        for (uint32_t i = 0; i < count; ++i) {
            // Spreads the points evenly round the circle. Four points with a phase of 45 degrees
            // land at 45, 135, 225 and 315 degrees, the corners of a square that turns with her.
            const float angle = 2.0f * kPi / static_cast<float>(count) * static_cast<float>(i) + phase;
            const Vx::Vec3 around =
                turn({std::sin(angle) * kRingRadius, 0.0f, std::cos(angle) * kRingRadius}, sinYaw, cosYaw);
            points.push_back(heroine->getWorkPosition(around + spotOffset));
        }
    };
    const uint8_t technique = findTechnique();
    if (technique != kNoTechnique && mNaeHand >= kTechniques[technique].mNeed) {
        switch (technique) {
            case TECH_SCATTER: {
                // The circle widens with the load up to 32 seedlings: 1 gives a radius of about
                // 12.8, 16 give 55, and 32 or more give 100.
                const float radius = clamp01(static_cast<float>(mNaeHand) * 0.03125f) * 90.0f + 10.0f;
                points.reserve(mNaeHand);
                for (uint32_t i = 0; i < mNaeHand; ++i) {
                    const float t = Vx::randomFloat(-kPi, kPi);
                    const float u = Vx::randomFloat(0.0f, radius);
                    // These points do not go through getWorkPosition(), so they are clamped to the
                    // field here and take the height of the spot.
                    points.push_back({std::clamp(spot.x + std::sin(t) * u, -kFieldHalf, kFieldHalf), spot.y,
                                      std::clamp(spot.z + std::cos(t) * u, -kFieldHalf, kFieldHalf)});
                }
                break;
            }
            case TECH_RING8:
                ring(8, 0.0f);
                break;
            case TECH_RING4:
                ring(4, kPi * 0.25f);
                break;
            case TECH_ROW3:
                // Measured from the heroine and not from the spot, which leaves the three hills 40
                // apart along her facing.
                for (const float ahead : {40.0f, 80.0f, 120.0f}) place({0.0f, 0.0f, -ahead});
                break;
            // Only TECH_PAIR gets here: two hills 50 apart, 100 ahead of her.
            default:
                place({-25.0f, 0.0f, -100.0f});
                place({25.0f, 0.0f, -100.0f});
                break;
        }
    } else {
        // Reached without a technique, and also when her hands hold too few for the one found.
        points.push_back(spot);
    }
    for (const Vx::Vec3& point : points) mpSoil->Inakabus.emplace_back(point.x, point.y, point.z);
    // The soil keeps its hill counters apart from the list, so they are refreshed after the last
    // hill is added.
    mpSoil->refreshInakabuCount();
    const uint32_t planted = static_cast<uint32_t>(points.size());
    mPlantCount += planted;
    // Two points for each hill, so a ring of eight passes 16 on, before the boosts addSoilworkXp()
    // applies.
    spec->getTanbo()->addSoilworkXp(kXpCategory, 2.0f * static_cast<float>(planted));
    return planted;
}

float cSoilworkYoha::rateSpacing(const std::vector<cSpecTanboInakabu>& hills) {
    const size_t n = hills.size();
    if (n == 0) return 0.0f;
    constexpr uint32_t kCells = uint32_t{kGridSide} * kGridSide;
    // The hills sorted by cell (a counting sort), each cell a run of positions.
    std::vector<uint32_t> cellOf(n);
    // One entry more than there are cells, so start[c + 1] ends the run of cell c even for the
    // last cell. Cells holding 2, 0 and 3 hills give 0, 2, 2, 5.
    std::vector<uint32_t> start(kCells + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        const Vx::Vec3 at = hills[i].mMatrix.getTranslation();
        const uint32_t gx = gridCell(at.x / kFieldSide + 0.5f);
        // Rows run against z: z = 500 falls in row 0 and z = -500 in row 31.
        const uint32_t gz = gridCell(0.5f - at.z / kFieldSide);
        cellOf[i] = gz * kGridSide + gx;
        ++start[cellOf[i] + 1];
    }
    for (uint32_t c = 0; c < kCells; ++c) start[c + 1] += start[c];
    struct SLOT_T {
        float mX;
        float mZ;
        uint32_t mIndex;
    };
    std::vector<SLOT_T> slots(n);
    {
        // A working copy moves forward as the slots fill, because start itself must stay intact
        // for the neighbour search below.
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < n; ++i) {
            const Vx::Vec3 at = hills[i].mMatrix.getTranslation();
            slots[fill[cellOf[i]]++] = {at.x, at.z, static_cast<uint32_t>(i)};
        }
    }

    const double b = 1.0 / static_cast<double>(n);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const Vx::Vec3 at = hills[i].mMatrix.getTranslation();
        const uint32_t gx = cellOf[i] % kGridSide;
        const uint32_t gz = cellOf[i] / kGridSide;
        float nearest = std::numeric_limits<float>::infinity();
        for (uint32_t z = gz > 0 ? gz - 1 : 0; z <= std::min<uint32_t>(gz + 1, kGridSide - 1); ++z) {
            for (uint32_t x = gx > 0 ? gx - 1 : 0; x <= std::min<uint32_t>(gx + 1, kGridSide - 1); ++x) {
                const uint32_t cell = z * kGridSide + x;
                for (uint32_t s = start[cell]; s < start[cell + 1]; ++s) {
                    // A hill skips itself by index and not by distance, so two hills on the same
                    // point still count as 0 apart.
                    if (slots[s].mIndex == i) continue;
                    const float dx = slots[s].mX - at.x;
                    const float dz = slots[s].mZ - at.z;
                    nearest = std::min(nearest, dx * dx + dz * dz);
                }
            }
        }
        // A cell is 31.25 wide, so the nine cells surely hold any neighbour closer than kTouching.
        // Farther ones may lie outside them, and a hill that finds none gets the full positive
        // share.
        const float d = std::isinf(nearest) ? kNoNeighbour : std::sqrt(nearest);
        // The two ramps meet at 0 when d is 30. With b as one hill's share, d = 0 gives -b, 15
        // gives -b/2, 60 gives b/2, and 90 or more gives b.
        sum += d < kTouching ? -b + b * clamp01(d / kTouching) : b * clamp01((d - kTouching) / kWideSpan);
    }
    // Rounding while adding up the shares could carry the sum slightly past either end.
    return std::clamp(static_cast<float>(sum), -1.0f, 1.0f);
}

void cSoilworkYoha::evaluate() {
    recordFinish();
    sSpec* spec = sSpec::get();
    if (!spec || !mpSoil) return;
    cSpecTanbo& tanbo = *spec->getTanbo();
    // Has to come before the rating, so that the hills planted by the timeout count in the spacing
    // too.
    if (mbTimeOut) mpSoil->plantRemaining({cSpecTanboSoil::PLANT_GRID, 0, 0});

    const cSpecDate& date = *spec->getDate();
    float a = 0.0f;
    // Without hills the crop gains nothing and the recorded spacing stays 0, yet the next step is
    // still requested.
    if (!mpSoil->Inakabus.empty()) {
        a = rateSpacing(mpSoil->Inakabus);
        const cSwPrmGrow& grow = tanbo.getGrow();
        float gains[cSpecTanboIne::kQualityCount] = {};
        // A tent over the spacing: a = 0.5 gives 1, 0.25 and 0.75 give 0.5, while 1 and anything
        // from 0 down give 0.
        const float p = 1.0f - 2.0f * std::abs(clamp01(a) - 0.5f);
        const int32_t dayOfYear = date.mDate.mMonth * GAMEDATE_T::kDaysPerSeason + date.mDate.mDay;
        const float water = tanbo.getWater()->mVolume;
        const float deviation = date.getTemperatureDeviation();
        // Full at a spacing of 0 and gone once the score is 0.5 away on either side.
        grow.apply(gains, Vx::hashStringConst("Yoha_Sparse_Standard"), 1.0f - clamp01(2.0f * std::abs(a)));
        // Peaks where p is 0.5, that is at a spacing of 0.25 or 0.75.
        grow.apply(gains, Vx::hashStringConst("Yoha_Sparse_PlantingWeak"),
                   1.0f - clamp01(2.0f * std::abs(0.5f - p)));
        grow.apply(gains, Vx::hashStringConst("Yoha_Sparse_Planting"), p);
        grow.apply(gains, Vx::hashStringConst("Yoha_Early"),
                   dayOfYear == 0   ? 1.0f
                   : dayOfYear == 1 ? 0.5f
                                    : 0.0f);
        // Full at a water volume of 0.15, fading to nothing at 0 and at 0.30.
        grow.apply(gains, Vx::hashStringConst("Yoha_Water"), 1.0f - clamp01(std::abs(0.15f - water) / 0.15f));
        grow.apply(gains, Vx::hashStringConst("Yoha_Wind_Strong"), clamp01(date.getWindStrength() - 2.0f));
        // Cold is full from 4 below the norm and gone at the norm, so -2 gives 0.5; the heat gain
        // below mirrors it upwards.
        grow.apply(gains, Vx::hashStringConst("Yoha_Temperature_Cold"),
                   1.0f - clamp01((deviation + 4.0f) * 0.25f));
        grow.apply(gains, Vx::hashStringConst("Yoha_Temperature_Hot"), clamp01(deviation * 0.25f));

        const float v = tanbo.getVarious().getFloat(Vx::hashStringConst("SkipPenalty_Yoha"));
        const float f = tanbo.getResult()->SkipPenalty[cSpecTanboResult::SKIP_YOHA];
        // Blends from 1 towards the table's value by the recorded skip share: v = 0.8 and f = 0.5
        // give 0.9. Only a factor below 1 is applied, so skipping can never enlarge the gains.
        const float m = (v - 1.0f) * f + 1.0f;
        double improvement[cSpecTanboIne::kQualityCount];
        for (uint8_t i = 0; i < cSpecTanboIne::kQualityCount; ++i)
            improvement[i] = m < 1.0f ? static_cast<double>(gains[i] * m) : gains[i];
        mpSoil->getIneGrow().improve(improvement, cSpecTanboIneGrow::IMPROVE_STATE);
    }
    mpSoil->getIneGrow().mOverrideProgress = -1.0f;
    // Only queued here: cSpecTanbo::update() creates the step after its walk over the live ones.
    tanbo.requestSoilwork(TYPE_IKUSEI);
    cSpecTanboResult& result = *tanbo.getResult();
    result.mYoha_Day = static_cast<uint8_t>(date.mDate.mMonth * GAMEDATE_T::kDaysPerSeason + date.mDate.mDay);
    result.mYoha_Interval = a;
    // Runs last, so the script finds the gains and the result already filled in, and only while
    // the player is still at the planting work.
    if (currentWork() == kWorkYoha) sSpec::getWorld().runEventScript(kCompleteScript);
}
