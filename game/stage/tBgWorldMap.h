#pragma once
#include <cstdint>
#include <vector>

#include "math/Vector.h"
#include "stage/tBgDungeon.h"

// The island world map: its cloud layers open with story progress and its waterfalls carry
// effects.
class tBgWorldMap : public tBgDungeon {
public:
    static constexpr const char* kIslandModel = "WorldMap_Island.zkmdl";
    static constexpr const char* kWaterfallEffect = "Effect/Common/Stage/WorldMap/Waterfall.eft";

    using tBgDungeon::tBgDungeon;
    // The dungeon load, then each area's two cloud materials of the island switched (material
    // flag bit 0) on when its landmark is in state 1 or 2, else by its story flag.
    bool load() override;
    // The dungeon start, then a waterfall effect at each of the island's four fall joints.
    void start() override;
    // The dungeon kill, then every waterfall group still live is ended.
    void kill() override;

    const std::vector<uint32_t>& getEffectGroups() const { return mEffectGroups; }

private:
    cBgModel* findIsland() const { return findModelByName(kIslandModel); }
    std::vector<uint32_t> mEffectGroups;
};

// For the script commands: the angle in degrees between the vector and the up axis,
// |wrap(atan2(y, x) - pi/2)| x 57.295776.
float bgAngleFromUp(const Vx::Vec2& vector);
