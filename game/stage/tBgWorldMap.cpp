/*
 * Dresses the island model from saved progress and attaches effects to it. load switches the cloud
 * materials once, start spawns the waterfall groups and records their ids, and kill uses those ids
 * to end them. Without an island model both load and start keep just the dungeon part. A separate
 * helper measures a 2D vector's angle from the up axis.
 */
#include "stage/tBgWorldMap.h"

#include <cmath>

#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "math/ScalarMath.h"
#include "math/cAttachment.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

struct CLOUD_AREA_T {
    const char* mMaterials[2];
    const char* mLandmark;
    const char* mStoryFlag;
};
const CLOUD_AREA_T kCloudAreas[] = {
    {{"CloudSmoke_Moku", "CloudMoyou_Moku"}, "Moku_Main", "201_Moku_Begin"},
    {{"CloudSmoke_Sui", "CloudMoyou_Sui"}, "Sui_Main", "302_GetDog"},
    {{"CloudSmoke_Ka", "CloudMoyou_Ka"}, "Ka_Main", "402_HomeTalk"},
    {{"CloudSmoke_Kin", "CloudMoyou_Kin"}, "Kin_Main", "406_HomeTalk"},
};
const char* const kFallJoints[] = {"EffLoc_Fall01", "EffLoc_Fall02", "EffLoc_Fall03", "EffLoc_Fall04"};

}  // namespace

bool tBgWorldMap::load() {
    tBgDungeon::load();
    cBgModel* island = findIsland();
    Vx::cModel* model = island ? island->getModel() : nullptr;
    if (!model) return true;
    const sSpec* spec = sSpec::get();
    const cSpecEvent* events = spec ? spec->getEvent() : nullptr;
    for (const CLOUD_AREA_T& area : kCloudAreas) {
        // Without a save to ask, the area stays off and its materials have the bit cleared.
        bool on = false;
        if (events) {
            const uint8_t landmark = events->getWMLandmark(Vx::hashString(area.mLandmark));
            on = landmark == 1 || landmark == 2 || events->getFlagByName(area.mStoryFlag);
        }
        for (const char* name : area.mMaterials) {
            if (Vx::cModel::MESH_DRAW_T* material = model->findMaterial(name)) {
                // Only bit 0 changes; the material's other flags are kept.
                material->mFlags = on ? (material->mFlags | 1u) : (material->mFlags & ~1u);
            }
        }
    }
    return true;
}

void tBgWorldMap::start() {
    tBgDungeon::start();
    cBgModel* island = findIsland();
    const Vx::cModel* model = island ? island->getModel() : nullptr;
    const sEffect* effects = sEffect::get();
    Vx::sEffect* spawner = Vx::sEffect::get();
    if (!model || !effects || !spawner) return;
    const Vx::cEftResChain* resource = effects->findResource(Vx::hashString(kWaterfallEffect));
    for (const char* joint : kFallJoints) {
        const Vx::Matrix matrix = model->getJointMatrix(joint);
        // The first row of the joint's matrix gives the direction. Dividing by its length takes
        // out the joint's scale, so (3, 0, 4) becomes (0.6, 0, 0.8); a zero row is passed on as it
        // is, which avoids a division by zero.
        const Vx::Vec3 row(matrix.r0.x, matrix.r0.y, matrix.r0.z);
        const float length = std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z);
        const Vx::Vec3 facing =
            length > 0.0f ? Vx::Vec3(row.x / length, row.y / length, row.z / length) : row;
        const Vx::cAttachment attachment(matrix.getTranslation());
        if (Vx::cEftGroup* group = spawner->spawnToward(resource, attachment, facing))
            mEffectGroups.push_back(group->mId);
    }
}

void tBgWorldMap::kill() {
    tBgDungeon::kill();
    if (Vx::sEffect* effects = Vx::sEffect::get()) {
        // Ids are kept instead of pointers because a group may have ended by itself; findGroup
        // then gives null and the id is skipped.
        for (const uint32_t id : mEffectGroups) {
            if (Vx::cEftGroup* group = effects->findGroup(id)) group->kill();
        }
    }
}

// Up (0, 1) gives 0, and right and left both give 90, since the sign is dropped. The wrap matters
// on the lower left: (-1, -1) is -135 degrees, less 90 is -225, which wraps to 135.
float bgAngleFromUp(const Vx::Vec2& vector) {
    return std::fabs(Vx::wrapAngle(std::atan2(vector.y, vector.x) - 1.5707964f)) * 57.295776f;
}
