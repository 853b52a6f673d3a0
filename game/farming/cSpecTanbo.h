#pragma once
#include <cstdint>
#include <vector>

// The paddy part of the game state. The rice year's simulation joins it; here it keeps
// the harvest count, its size and the level table shared by every paddy.
class cSpecTanbo {
public:
    struct LEVEL_T {
        uint16_t mParameter = 0;
        float mEnemyAttack = 0.0f;
        float mNutorient = 0.0f;
    };

    cSpecTanbo() = default;
    virtual ~cSpecTanbo() = default;
    cSpecTanbo(const cSpecTanbo&) = delete;
    cSpecTanbo& operator=(const cSpecTanbo&) = delete;

    // Reads the rows of "LevelData" of "Param/Game/XpTable.json" (the table is
    // replaced, never appended to).
    static void setupLevelTable();
    static const std::vector<LEVEL_T>& getLevelTable() { return sLevelTable; }

    void update() {}
    // A non-zero count also sets "201_InasakuComplete", unless "FreePlay" is set.
    void setHarvestCount(uint16_t count);
    // Bit 0: the paddy is in its first year (outside free play).
    uint8_t getStateFlags() const;
    // The paddy size for a number of reached travel points (kCountNow: counted from the
    // travels now): the base count plus 5 for every full 10 points above 20, the extra
    // capped by the story, at most 50.
    static constexpr uint16_t kCountNow = 0xFFFF;
    uint16_t getTanboCount(uint16_t travelPoints) const;
    // The rice level of the base crop. The crop model comes later; until then the stored
    // level.
    float calcIneLevel() const { return mIneLevel; }
    // The nutrient need of a level given in tenths, interpolated over the level table; 0
    // without a table.
    static float getLevelNutorient(uint32_t levelTenths);

    float mIneLevel = 0.0f;
    float mNeedNutorient = 0.0f;
    uint16_t mHarvestCount = 0;
    uint16_t mTanboCountBase = 1;
    uint16_t mNaeSourceCount = 50;
    // Debug switches, kept in the configuration's flags: the assist switch (automatic
    // soilwork) and the soil's fixed nutrients.
    bool mbAssist = false;
    bool mbFixedNutorient = false;

private:
    static std::vector<LEVEL_T> sLevelTable;
};
