#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "stage/tBgDungeon.h"

namespace Vx {
class cModel;
}

// The field at the foot of the mountain, where the villagers plant rice together: script
// commands plant seedlings, singly or in rows behind the planting villagers, and the stage
// draws them all in one instanced render per pass.
class tBgHomeFumoto : public tBgDungeon {
public:
    static constexpr const char* kSeedlingModel = "Model/Bg/Mura/Tanbo/TA_Nae/TA_Nae.zkmdl";
    static constexpr const char* kSeedlingMaterials[4] = {"TA_Nae_L_Stem", "TA_Nae_L_Soil", "TA_Nae_L_Leaf",
                                                          "TA_Nae_L_Root"};
    // The villagers who plant, in planting order, and the joint their rows start from.
    static constexpr const char* kPlanters[5] = {"Yorune", "Yohamon", "Dudavi", "Duvad", "Dud"};
    static constexpr const char* kPlanterJoint = "Y";
    static constexpr uint16_t kDrawPriority = 4215;
    static constexpr uint8_t kDrawLayer = 2;
    static constexpr uint8_t kShadowLayer = 9;

    using tBgDungeon::tBgDungeon;
    ~tBgHomeFumoto() override;

    bool load() override;
    void draw() override;

    // Plants one seedling standing at the point, turned at random about the vertical. Any
    // thread.
    void addSeedling(const Vx::Vec3& point);
    // For each present planter, rows of three seedlings `spacing` apart across, at distances
    // from, from + step, ... below `to` behind the planter's joint.
    void plantRows(float from, float to, float step, float spacing);
    // The depth the scripts measure the player's walk from.
    float mReferenceDepth = 0.0f;

    const std::vector<Vx::Matrix>& getPlanted() const { return mPlanted; }
    const std::vector<Vx::Matrix>& getVisible() const { return mVisible; }
    const std::vector<uint8_t>& getVisibleMasks() const { return mMasks; }
    Vx::cModel* getSeedlingModel() const { return mpSeedling.get(); }

private:
    static void drawCallback(void* object);

    std::shared_ptr<Vx::cModel> mpSeedling;
    std::vector<Vx::Matrix> mPlanted;
    std::vector<Vx::Matrix> mVisible;
    std::vector<uint8_t> mMasks;
};
