#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "farming/cSpecTanboInakabu.h"
#include "farming/cSpecTanboInataba.h"
#include "farming/cSpecTanboIne.h"
#include "farming/iSpecTanboLive.h"

class cBackupSpecTanbo;

// The paddy's field: its dryness, salt, immunity and three nutrients, the plough map and
// stones that tilling works on, the twelve living things, the growing crop, the planted rice
// hills and the rice bundles, and the bundles on the drying racks. Its per-frame update uses
// and balances the nutrients, dries or wets the soil, washes the salt out, runs the living
// things and steps the falling bundles.
class cSpecTanboSoil {
public:
    enum NUTORIENT : uint8_t { NUTORIENT_N, NUTORIENT_P, NUTORIENT_K, NUTORIENT_COUNT };
    static constexpr double kNutorientMax = 9999.0;
    // The plough map: 32 x 32 cells, row-major; 0 untouched, 255 fully ploughed.
    static constexpr uint8_t kPlowSide = 32;
    static constexpr size_t kPlowSize = size_t{kPlowSide} * kPlowSide;
    static constexpr uint8_t kLiveCount = iSpecTanboLive::KIND_COUNT;
    static constexpr uint8_t kHasaCount = 10;
    // One bundle is laid out for every this many hills.
    static constexpr uint32_t kHillsPerBundle = 25;

    // A stone in the field; x and z in paddy sides (-0.5..0.5).
    struct STONE_T {
        uint8_t mState = 0;
        float mX = 0.0f;
        float mZ = 0.0f;
        float mRotation = 0.0f;
        float mScale = 1.0f;
        uint8_t mKind = 0;
    };

    cSpecTanboSoil();
    virtual ~cSpecTanboSoil() = default;
    cSpecTanboSoil(const cSpecTanboSoil&) = delete;
    cSpecTanboSoil& operator=(const cSpecTanboSoil&) = delete;

    // A new rice year: salt gone, the plough map cleared, the crop reset, no hills, bundles or
    // racked bundles. Nutrients, dryness, immunity, stones and living things stay.
    void resetYear();
    // The plough map cleared; a paddy stage on show redraws its ground from it.
    void clearPlow();
    // The share of the paddy ploughed: the plough map's sum over 1024 x 255.
    float getPlowRate() const;
    // Finishes the tilling at once: the plough map full, the stones collected, the weeds gone,
    // every cell's ground mark offered to the effect receivers and the result's plough rate 1.
    void completeTilling();
    // Removes every rice hill.
    void clearRiceHills();

    // --- the nursery and planting (cSpecTanboSoilPlant.cpp) ---

    // How the seedlings the player leaves are planted.
    enum PLANT_MODE : uint8_t { PLANT_GRID, PLANT_RANDOM };
    struct PLANT_REQUEST_T {
        uint8_t mMode = PLANT_GRID;
        // Plants exactly this many hills in place of those there; 0: the seedlings the player
        // has, in hand and in the inventory.
        uint16_t mForcedCount = 0;
        // Seedlings left in the inventory; 0 leaves none.
        uint16_t mKeep = 0;
    };
    // The nursery's three beds of 300 x 80 at heights 10, 65 and 120, 7 rows of 22 hills each,
    // in place of the hills there.
    static constexpr uint32_t kSeedbedHills = 3 * 7 * 22;
    void sowSeedbed();
    // Plants the seedlings left (in a grid or at random in the field) and takes them from the
    // hand and the inventory. Nothing to plant changes nothing. Returns the units the inventory
    // could not give up.
    int32_t plantRemaining(const PLANT_REQUEST_T& request);
    // Empties the five weed populations: no plants, amounts 0.
    void clearWeeds();
    // When stones are left: as many "Sekizai" items, system sound 839, no stones and the
    // result's removed-stone count 10. Nothing when none are left.
    void collectStones();
    // Adds stone items ("Sekizai") to the inventory.
    static void addStoneItems(uint16_t count);
    // One frame of the field, by the calendar's game hours of the frame (none while the
    // clock runs backward).
    void update();

    // The mean share of the capacity the three nutrients fill; 0 without a capacity.
    float getNutorientRatio() const;
    // One nutrient (0-2) as a share of the capacity; 0 for another index or without a capacity.
    double getNutorientRatioOf(uint8_t nutorient) const;
    // What the crop draws of a nutrient (0-2) in a growth phase, per year and nutrient need.
    float getNutorientUse(uint8_t nutorient, uint8_t phase) const;
    // The nutrients expected after a number of game hours: drawn by the crop phase by phase
    // in the growing season, else drifting towards half the capacity.
    std::array<float, NUTORIENT_COUNT> forecastNutorient(float hours) const;
    // The immunity the lodging state takes from the soil.
    float getImmunityLoss() const;

    // A stone's or weed plant's matrix in the field's frame: turned about Y, scaled unless the
    // scale is within 1e-5 of 1, at (x x 1000, -4, y x 1000) - 4 units into the ground.
    static Vx::Matrix makeObjectMatrix(float x, float y, float rotation, float scale);

    // The three hill counters counted again from the hills.
    void refreshInakabuCount();
    // The bundles the hills make: none without hills, else one per 25 hills and at least one.
    uint32_t getBundleCount() const;

    // --- the save block (cSpecTanboBackup.cpp) ---

    // The soil's part of the paddy's save: the field values, the growing crop, the plough map,
    // stones, populations, weed plants, hills, the bundle count and the racks.
    void capture(cBackupSpecTanbo& block) const;
    // Takes them back: populations within 0..1, weed plants to the weeds of their kind (other
    // kinds skipped), hills rebuilt (new turns and sizes) and recounted, as many new bundles
    // (at most kMaxBundles) settled in the field, the crop's phase and the racks limited.
    void apply(const cBackupSpecTanbo& block);

    // --- the harvest and the racks ---

    // At most this many bundles lie in the field; each rack holds two.
    static constexpr size_t kMaxBundles = 20;
    static constexpr uint8_t kBundlesPerRack = 2;
    // Every hill cut, the counters recounted.
    void harvestAll();
    // The bundles in the field replaced by getBundleCount() fresh ones falling in.
    void resetBundles();
    // Cuts one standing hill: the given one when it stands, else the standing one nearest to
    // the field point (x and z); false when none stands. The counters are recounted.
    bool cutHill(int16_t hill, const Vx::Vec3& point);
    // With the stage's paddy on show: the bundles in the field onto the first racks of its
    // list with room (50 hanging experience each) and gone from the field, or, without
    // bundles, every rack of the list shown and filled; then the heroine carries nothing.
    // Nothing without the paddy on show.
    void hangBundles();

    cSpecTanboIneGrow& getIneGrow() { return mIneGrow; }
    const cSpecTanboIneGrow& getIneGrow() const { return mIneGrow; }
    // Hills planted, standing (not cut) and cut.
    uint16_t getInakabuCount() const { return mInakabuCount; }
    uint16_t getStandingHillCount() const { return mInakabuStandCount; }
    // The rice bundles lying in the field.
    const std::vector<cSpecTanboInataba>& getBundles() const { return Inatabas; }
    // The living thing of a kind 0-11, or null.
    iSpecTanboLive* getLive(uint8_t kind) const { return kind < kLiveCount ? Lives[kind].get() : nullptr; }
    double getPopulation(uint8_t kind) const { return kind < kLiveCount ? Lives[kind]->mPopulation : 0.0; }

    float mDry = 1.0f;
    float mSalt = 0.0f;
    float mImmunity = 0.0f;
    float mImmunityBegin = 0.0f;
    double Nutorient[NUTORIENT_COUNT] = {};
    // While nutrients are held fixed (assist bit 1), the share of the capacity they stay at.
    float mFixedNutorientRatio = 0.5f;
    // Holds the nutrients fixed (assist bit 1); a debug switch kept in the configuration.
    bool mbFixedNutorient = false;
    uint8_t Plow[kPlowSize] = {};
    std::vector<STONE_T> Stones;
    std::unique_ptr<iSpecTanboLive> Lives[kLiveCount];

    std::vector<cSpecTanboInakabu> Inakabus;
    // The field shows where the next seedlings go; cleared whenever seedlings are planted.
    bool mbPlantMarker = false;
    uint16_t mInakabuCount = 0;
    uint16_t mInakabuStandCount = 0;
    uint16_t mInakabuCutCount = 0;
    std::vector<cSpecTanboInataba> Inatabas;
    // Bundles hanging on each drying rack, 0 to 2.
    uint8_t HasaInataba[kHasaCount] = {};

private:
    void updateNutorient(float hours);
    void plantGrid(uint32_t count);

    cSpecTanboIneGrow mIneGrow;
};

// The request that replants the whole field: a grid of 500 hills, every seedling taken.
cSpecTanboSoil::PLANT_REQUEST_T makePlantRequest();
