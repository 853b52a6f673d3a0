#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "math/cRangeValue.h"

// One of the paddy's twelve living things: three allies (snails, spiders, frogs), four pests
// and five weeds. Each is a population 0..1 kept by the soil that grows or shrinks every
// frame by its kind's rule (season, weather, water, soil, planting, manure, ducks and the
// other populations, with coefficients from the living-things table); weeds also keep the
// plants that show in the field.
class iSpecTanboLive {
public:
    // The twelve kinds in the soil's order; their names are cSpecTanbo::kLiveNames.
    enum KIND : uint8_t {
        KIND_TANISHI,
        KIND_KUMO,
        KIND_KAERU,
        KIND_INETSUTOMUSHI,
        KIND_KAMEMUSHI,
        KIND_UNKA,
        KIND_INAGO,
        KIND_AOMIDORO,
        KIND_TAINUBIE,
        KIND_KONAGI,
        KIND_KUROGUWAI,
        KIND_MIZUGAYATSURI,
        KIND_COUNT,
    };
    static constexpr uint8_t kFirstPest = KIND_INETSUTOMUSHI;
    static constexpr uint8_t kFirstWeed = KIND_AOMIDORO;
    // What getKind answers.
    enum CLASS : uint8_t { CLASS_INSECT, CLASS_WEED };

    explicit iSpecTanboLive(uint8_t kind) : mKind(kind) {}
    virtual ~iSpecTanboLive() = default;
    iSpecTanboLive(const iSpecTanboLive&) = delete;
    iSpecTanboLive& operator=(const iSpecTanboLive&) = delete;

    // The living thing of a kind 0-11 (insects before the weeds); null for any other.
    static std::unique_ptr<iSpecTanboLive> create(uint8_t kind);

    // CLASS_INSECT or CLASS_WEED.
    virtual uint8_t getKind() const = 0;
    // One frame: the calendar's season and day of the season, night, and the game hours.
    // The growth factor over a day, halved for pests and weeds on easy difficulty, scaled by
    // the kind's fecundity row and to a third at night, moves the population (held for pests
    // and weeds while the paddy's assist switch is on). Nothing without a paddy.
    virtual void update(uint8_t season, uint8_t day, uint8_t night, float hours);
    // The kind's growth factor, -1..1: -1 outside its active days of the year, and for weeds
    // outside the steps from tilling to growing; else its rule on the paddy as it is now.
    // 0 without a paddy.
    float calcGrowth(uint8_t season, uint8_t day) const;
    // The active days of the year (season x 3 + day of season), inclusive at both ends.
    static Vx::cRangeValue<uint8_t> getActiveDays(uint8_t kind);

    // The kind 0-11 this object stands for.
    uint8_t getLiveKind() const { return mKind; }
    bool isAlly() const { return mKind < kFirstPest; }
    const char* getName() const;

    double mPopulation = 0.0;  // 0..1
    int8_t mTrend = 0;         // +1, -1 or 0 after each update (not saved)

private:
    uint8_t mKind;
};

// Snails, spiders, frogs and the four pests.
class cSpecTanboLiveInsect : public iSpecTanboLive {
public:
    using iSpecTanboLive::iSpecTanboLive;
    uint8_t getKind() const override { return CLASS_INSECT; }
};

// A weed, with the plants of it that show in the field.
class cSpecTanboLiveWeed : public iSpecTanboLive {
public:
    // x and y in paddy units around its centre (-0.5..0.5), rotation in radians.
    struct PLANT_T {
        float mX = 0.0f;
        float mY = 0.0f;
        float mRotation = 0.0f;
        float mScale = 1.0f;
    };
    // The plants a kind shows at population 1: none for the floating algae.
    static constexpr uint8_t kMostPlants = 16;

    // The list holds room for the most plants, so following the population never allocates.
    explicit cSpecTanboLiveWeed(uint8_t kind) : iSpecTanboLive(kind) { Plants.reserve(kMostPlants); }
    uint8_t getKind() const override { return CLASS_WEED; }
    uint8_t getMostPlants() const { return getLiveKind() == KIND_AOMIDORO ? 0 : kMostPlants; }
    // The population's frame, then the plants follow it: integer part of the most plants x
    // the population; new ones drawn from the random pool (scale, rotation, y, x), surplus
    // ones dropped from the end.
    void update(uint8_t season, uint8_t day, uint8_t night, float hours) override;
    void updatePlants();

    std::vector<PLANT_T> Plants;
};
