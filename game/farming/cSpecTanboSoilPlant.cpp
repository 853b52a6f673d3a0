// The soil's nursery, its automatic planting and weeding at once.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "farming/cSoilworkYoha.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "items/cSpecDb.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

// Fills the soil's list of rice hills and settles the seedlings spent on them. The nursery
// replaces the list with three raised beds, while field planting first fixes a count, caps it,
// appends that many hills and only then takes the seedlings from hand and inventory. Both routes
// end by recounting the hills, since the counters are kept apart from the list. Weeding works on
// the soil's living things and leaves the hills alone.
constexpr float kPi = 3.14159265358979f;
constexpr uint8_t kCategoryItem = 0;
constexpr uint32_t kSeedlingCode = Vx::hashStringConst("Nae");

// The nursery: three beds of 300 x 80, 22 columns and 7 rows each, starting at the margins and
// spread over the whole bed, so that the last column and row lean on its far edges.
constexpr uint8_t kBedCount = 3;
constexpr uint8_t kBedColumns = 22;
constexpr uint8_t kBedRows = 7;
constexpr float kBedWidth = 300.0f;
constexpr float kBedDepth = 80.0f;
constexpr float kBedMarginX = 29.0f;
constexpr float kBedMarginZ = 12.0f;
constexpr float kBedHeight = 10.0f;
constexpr float kBedStep = 55.0f;
constexpr float kBedMaxHeight = 1000.0f;

// The random planting keeps this far from the field's edges.
constexpr float kRandomReach = 450.0f;
// A grid's hills stray this far from their points.
constexpr float kGridJitter = 10.0f;

const iDatabase* seedlingEntry(const cSpecDb& db) {
    return db.getDatabase(kCategoryItem, kSeedlingCode, true);
}

// Puts seedlings back into the inventory without the got-item line: they were the player's
// already.
void returnSeedlings(cSpecDb& db, const iDatabase* entry, uint32_t count) {
    // An item request is filled with at most 65535 units, so a larger count goes in several: 70000
    // becomes 65535 and then 4465. A count of 0 adds nothing.
    while (count > 0) {
        const uint16_t part = static_cast<uint16_t>(std::min<uint32_t>(count, 0xFFFF));
        cSpecDb::ITEM_ADD_T request;
        request.mpDatabase = entry;
        request.mCount = part;
        request.mFlags =
            cSpecDb::ADD_NO_LOG | cSpecDb::ADD_NOT_NEW | cSpecDb::ADD_NO_TICKET | cSpecDb::ADD_NO_UNLOCK_XP;
        db.addItem(request);
        count -= part;
    }
}

// Null without the game state or when the step found is not of this class, so callers test the
// result before using the hand count.
cSoilworkYoha* plantingStep() {
    const sSpec* spec = sSpec::get();
    return spec ? dynamic_cast<cSoilworkYoha*>(spec->getTanbo()->getSoilwork(iSoilwork::TYPE_YOHA)) : nullptr;
}

}  // namespace

cSpecTanboSoil::PLANT_REQUEST_T makePlantRequest() {
    cSpecTanboSoil::PLANT_REQUEST_T request;
    request.mMode = cSpecTanboSoil::PLANT_GRID;
    // Being non-zero, this count bypasses the seedlings held and clears the old hills first. It is
    // also the count at which the grid reaches its full side of 950.
    request.mForcedCount = 500;
    request.mKeep = 0;
    return request;
}

void cSpecTanboSoil::sowSeedbed() {
    Inakabus.clear();
    Inakabus.reserve(kSeedbedHills);
    for (uint8_t bed = 0; bed < kBedCount; ++bed) {
        const float height = std::clamp(kBedHeight + kBedStep * bed, 0.0f, kBedMaxHeight);
        for (uint8_t row = 0; row < kBedRows; ++row) {
            for (uint8_t column = 0; column < kBedColumns; ++column) {
                // One angle feeds both sine and cosine, so each hill is shifted by one unit in a
                // random direction.
                const float angle = Vx::randomFloat(-kPi, kPi);
                const float x = kBedMarginX + kBedWidth * column / (kBedColumns - 1) + std::sin(angle);
                const float z = kBedMarginZ + kBedDepth * row / (kBedRows - 1) + std::cos(angle);
                // Clamping happens in bed coordinates, before centring: the last row's 12 + 80 =
                // 92 is held at 80 and ends up at 40.
                Inakabus.emplace_back(std::clamp(x, 0.0f, kBedWidth) - kBedWidth * 0.5f, height,
                                      std::clamp(z, 0.0f, kBedDepth) - kBedDepth * 0.5f);
            }
        }
    }
    refreshInakabuCount();
}

void cSpecTanboSoil::plantGrid(uint32_t count) {
    // Rounded down, so only a count of 0 gives no rows; returning then avoids dividing by zero
    // below.
    const uint32_t rows = static_cast<uint32_t>(std::sqrt(static_cast<double>(count)));
    if (rows == 0) return;
    // Every column but the last is full, so the hills planted are exactly the count.
    const uint32_t columns = (count + rows - 1) / rows;
    // For 500 hills: 22 rows, 23 columns, and 500 - 22 x 22 = 16 hills in the last column.
    const uint32_t lastColumn = count - rows * (columns - 1);
    // Small plantings cover less ground: up to 100 hills the side is 665, at 300 it is 807.5, and
    // from 500 on 950.
    const float share = std::clamp((static_cast<float>(count) - 100.0f) / 400.0f, 0.0f, 1.0f);
    const float side = (0.7f + 0.3f * share) * 950.0f;
    const float rowPitch = side / static_cast<float>(rows);
    const float columnPitch = side / static_cast<float>(columns);
    Inakabus.reserve(Inakabus.size() + count);
    for (uint32_t i = 0; i < rows; ++i) {
        for (uint32_t j = 0; j < columns; ++j) {
            if (j == columns - 1 && i >= lastColumn) continue;
            const float angle = Vx::randomFloat(-kPi, kPi);
            // Subtracting half the span between the first and last column centres the grid on the
            // field's origin.
            const float x = static_cast<float>(j) * columnPitch -
                            static_cast<float>(columns - 1) * columnPitch * 0.5f +
                            kGridJitter * std::sin(angle);
            const float z = static_cast<float>(i) * rowPitch -
                            static_cast<float>(rows - 1) * rowPitch * 0.5f + kGridJitter * std::cos(angle);
            Inakabus.emplace_back(x, 0.0f, z);
        }
    }
}

int32_t cSpecTanboSoil::plantRemaining(const PLANT_REQUEST_T& request) {
    sSpec* spec = sSpec::get();
    if (!spec) return 0;
    cSpecDb& db = *spec->getDb();
    cSpecTanbo& tanbo = *spec->getTanbo();
    cSoilworkYoha* step = plantingStep();
    const uint32_t inHand = step ? step->mNaeHand : 0;
    uint32_t count = 0;
    if (request.mForcedCount != 0) {
        clearRiceHills();
        count = request.mForcedCount;
    } else {
        // Summed in 64 bits so that a huge hand count cannot wrap. Holding 120 with 20 to keep
        // plants 100.
        const uint64_t held = uint64_t{inHand} + tanbo.countSeedlings();
        count = held > request.mKeep ? static_cast<uint32_t>(held - request.mKeep) : 0;
        if (count == 0) return 0;
    }
    // A paddy holds no more hills than a forced planting can ask for; a larger hand (a script
    // may set it to anything) is cut there rather than allocated.
    static constexpr size_t kMaxHills = UINT16_MAX;
    // Unforced planting adds to the hills already there, so they use up part of the limit.
    const size_t room = Inakabus.size() < kMaxHills ? kMaxHills - Inakabus.size() : 0;
    if (count > room) {
        VX_WARNING("cSpecTanboSoil::plantRemaining: %u hills asked, %u planted", count,
                   static_cast<uint32_t>(room));
        count = static_cast<uint32_t>(room);
        if (count == 0) return 0;
    }

    if (request.mMode == PLANT_RANDOM) {
        Inakabus.reserve(Inakabus.size() + count);
        for (uint32_t i = 0; i < count; ++i) {
            const float x = Vx::randomFloat(-kRandomReach, kRandomReach);
            const float z = Vx::randomFloat(-kRandomReach, kRandomReach);
            Inakabus.emplace_back(x, 0.0f, z);
        }
    } else {
        plantGrid(count);
    }
    refreshInakabuCount();

    int32_t left = 0;
    const iDatabase* entry = seedlingEntry(db);
    if (entry) {
        if (request.mKeep != 0) {
            // The hand goes back first because the removal draws on the inventory alone. With 30
            // in hand, 90 stored and 20 to keep, the stock rises to 120 and loses 100.
            returnSeedlings(db, entry, inHand);
            left = db.removeItemByDatabase(entry, static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX)),
                                           false);
        } else {
            cSpecTanbo::removeSeedlings();
        }
    }
    // The hand's seedlings are settled by now; leaving the number would count them again at the
    // next planting.
    if (step) step->mNaeHand = 0;
    mbPlantMarker = false;
    return left;
}

void cSpecTanboSoil::clearWeeds() {
    for (uint8_t kind = iSpecTanboLive::kFirstWeed; kind < kLiveCount; ++kind) {
        iSpecTanboLive* live = Lives[kind].get();
        if (!live) continue;
        live->mPopulation = 0.0;
        // The plant list belongs to the weed class, hence the cast; the population above is zeroed
        // through the common base.
        if (auto* weed = dynamic_cast<cSpecTanboLiveWeed*>(live)) weed->Plants.clear();
    }
}
