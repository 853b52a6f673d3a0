/*
 * Keeps one matrix per planted seedling and draws them all as instances of a single model.
 * Planting only appends matrices; draw then rebuilds a list of the visible ones with a parallel
 * list of shadow masks and queues one callback per layer. The callback reads those member lists,
 * not copies, so their contents have to hold until the queued draws have run.
 */
#include "stage/tBgHomeFumoto.h"

#include <mutex>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/Aabb.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "graphics/tCamera.h"
#include "model/cModel.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sConfig.h"

tBgHomeFumoto::~tBgHomeFumoto() = default;

bool tBgHomeFumoto::load() {
    if (!tBgDungeon::load()) return false;
    mpSeedling = Vx::cModel::createFromFile(kSeedlingModel);
    // A missing model does not fail the load; seedlings can still be planted, and draw skips them.
    if (mpSeedling) {
        for (const char* name : kSeedlingMaterials) {
            if (Vx::cModel::MESH_DRAW_T* material = mpSeedling->findMaterial(name)) material->mFlags |= 1u;
        }
    }
    return true;
}

void tBgHomeFumoto::addSeedling(const Vx::Vec3& point) {
    const std::lock_guard lock(getStageMutex());
    // The left factor applies first: a quarter turn about X brings the model's Z axis to the
    // vertical, then the random turn spins it about Y. In the other order the random turn would
    // tip the seedling over. The position is written last, so neither rotation moves it.
    Vx::Matrix matrix =
        Vx::Matrix::fromAxisAngle(Vx::Vec3(1.0f, 0.0f, 0.0f), 1.5707964f) *
        Vx::Matrix::fromAxisAngle(Vx::Vec3(0.0f, 1.0f, 0.0f), Vx::randomFloat(-3.1415927f, 3.1415927f));
    matrix.r3 = Vx::Vec4(point.x, point.y, point.z, 1.0f);
    mPlanted.push_back(matrix);
}

void tBgHomeFumoto::plantRows(float from, float to, float step, float spacing) {
    const sCharacter* characters = sCharacter::get();
    if (!characters) return;
    for (const char* name : kPlanters) {
        const uint32_t hash = Vx::hashString(name);
        const tCharacter* planter = nullptr;
        // Teams are searched in order and the first member with the hash wins; a planter found in
        // no team is skipped without affecting the others.
        for (size_t team = 0; team < sCharacter::kTeamCount && !planter; ++team) {
            for (tCharacter* member : characters->getTeam(team).view()) {
                if (member->mNameHash == hash) {
                    planter = member;
                    break;
                }
            }
        }
        if (!planter) continue;
        // Read once per planter, so all rows of this call start from the same pose.
        const Vx::Matrix joint = planter->getJointMatrix(kPlanterJoint);
        // A step that does not advance would never end the row.
        if (!(step > 0.0f)) {
            if (from < to)
                for (int k = 0; k < 3; ++k)
                    addSeedling(Vx::Vec3::transform(Vx::Vec3(k * spacing - spacing, 0.0f, -from), joint));
            continue;
        }
        // The end is exclusive: from 1, to 3, step 1 gives rows at local z -1 and -2. With spacing
        // 2, the three seedlings of a row sit at x -2, 0 and 2.
        for (float a = from; a < to; a += step) {
            for (int k = 0; k < 3; ++k)
                addSeedling(Vx::Vec3::transform(Vx::Vec3(k * spacing - spacing, 0.0f, -a), joint));
        }
    }
}

void tBgHomeFumoto::draw() {
    tBgDungeon::draw();
    if (!mpSeedling) return;
    mVisible.clear();
    mMasks.clear();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    const Vx::sShadow* shadow = Vx::sShadow::get();
    const float* lo = mpSeedling->getModelData() ? mpSeedling->getModelData()->getBoundsMin() : nullptr;
    const float* hi = mpSeedling->getModelData() ? mpSeedling->getModelData()->getBoundsMax() : nullptr;
    const Vx::Vec3 boxMin = lo ? Vx::Vec3(lo[0], lo[1], lo[2]) : Vx::Vec3();
    const Vx::Vec3 boxMax = hi ? Vx::Vec3(hi[0], hi[1], hi[2]) : Vx::Vec3();
    for (const Vx::Matrix& matrix : mPlanted) {
        Vx::Aabb box;
        Vx::Aabb::setTransformedBox(&box, matrix, boxMin, boxMax);
        // Without a camera nothing is culled and every seedling counts as visible.
        if (camera && camera->cullBox(box.mMin, box.mMax)) continue;
        mVisible.push_back(matrix);
        // Pushed together with the matrix, so the same index in both lists means the same
        // seedling. Without a shadow manager all mask bits are set.
        mMasks.push_back(shadow ? shadow->cullBox(box.mMin, box.mMax) : 0xFF);
    }
    if (mVisible.empty()) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    const Vx::sConfig* config = Vx::sConfig::get();
    // The shadow layer is queued only for a shadow setting of 2 or more; a missing config leaves
    // just the main layer.
    if (config && config->mShadow > 1)
        renderer->addDraw(kShadowLayer, kDrawPriority, getCameraMask(), &tBgHomeFumoto::drawCallback, this);
    renderer->addDraw(kDrawLayer, kDrawPriority, getCameraMask(), &tBgHomeFumoto::drawCallback, this);
}

// Serves both layers with the same matrices and masks. Being static, it gets the stage through the
// pointer passed to addDraw.
void tBgHomeFumoto::drawCallback(void* object) {
    auto* stage = static_cast<tBgHomeFumoto*>(object);
    if (stage->mpSeedling && !stage->mVisible.empty())
        stage->mpSeedling->draw(stage->mVisible.data(), static_cast<uint32_t>(stage->mVisible.size()),
                                stage->mMasks.data());
}
