/*
 * Ties a water surface to a stage object: it builds the surface from JSON or a clone, hands it to
 * the task system, and moves it with its owner. Loading and copying both drop the old surface
 * first and then go through one binding step, which installs the visibility test as hit filter and
 * settles who owns the surface. Each update copies placement, size and visibility from the owner,
 * and a sphere that moved also gets two hits on its own surface.
 */
#include "stage/cBoWater.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "math/Quaternion.h"
#include "particle/iWater.h"
#include "particle/tWaterBump.h"
#include "particle/tWaterSphere.h"
#include "stage/iBgObject.h"
#include "stage/tBg.h"
#include "stage/tWaterFlat.h"
#include "system/JsonGetters.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

// The task list water surfaces run in.
constexpr uint8_t kWaterTaskList = 11;
constexpr float kDegToRad = 0.017453292f;
constexpr float kPlaneUnit = 100.0f;

}  // namespace

cBoWater::cBoWater(iBgObject* owner) : mpOwner(owner) {}

cBoWater::~cBoWater() {
    kill();
}

// Ownership decides the path: a held surface is destroyed here, while a queued one belongs to the
// task list and is only detached and asked to end.
void cBoWater::kill() {
    if (mpHeld) {
        mpHeld.reset();
    } else if (mpWater) {
        // The task goes later: it must not ask a visibility test of an object that is gone.
        mpWater->setOwner(nullptr, iWater::HitFilter());
        mpWater->kill();
    }
    mpWater = nullptr;
}

void cBoWater::bind(std::unique_ptr<iWater> water) {
    if (!water) return;
    // The filter captures this object, so it must be replaced before this object goes away; kill()
    // does that for a queued surface.
    water->setOwner(mpOwner ? mpOwner->mpStage : nullptr, [this] { return isVisible(); });
    mpWater = water.get();
    Vx::sTask* tasks = Vx::sTask::get();
    if (tasks && tasks->add(water.get(), kWaterTaskList)) {
        // Released only once the list has accepted it; otherwise mpHeld keeps it alive, and
        // mpWater stays valid either way.
        water.release();
    } else {
        mpHeld = std::move(water);
    }
}

void cBoWater::readJson(const picojson::object& object) {
    kill();
    for (uint8_t kind = 0; kind < 3; ++kind) {
        const picojson::value* value = Vx::jsonFind(object, kKeys[kind]);
        if (!value) continue;
        std::unique_ptr<iWater> water;
        if (kind == 0) water = std::make_unique<tWaterFlat>(nullptr, iWater::HitFilter());
        if (kind == 1) water = std::make_unique<tWaterBump>(nullptr, iWater::HitFilter());
        if (kind == 2) water = std::make_unique<tWaterSphere>(nullptr, iWater::HitFilter());
        if (value->is<picojson::object>()) {
            water->readJson(value->get<picojson::object>());
        } else {
            // A value that is not an object leaves the settings to be read from the enclosing
            // object, with the key passed along.
            water->readJson(object, kKeys[kind]);
        }
        bind(std::move(water));
        return;
    }
}

void cBoWater::writeJson(std::string& out, uint8_t depth) const {
    (void)depth;
    if (!mpWater) return;
    const uint8_t kind = mpWater->getKind();
    // The kind indexes the same key table that readJson walks, so the two orders must agree.
    if (kind < 3) mpWater->writeJson(out, kKeys[kind]);
}

void cBoWater::copyFrom(const cBoWater& other) {
    kill();
    if (other.mpWater) bind(other.mpWater->clone());
}

bool cBoWater::isVisible() const {
    const iBgObject* object = mpOwner;
    if (!object) return false;
    if (object->mpStage && (object->mpStage->getStageState() & tBg::STATE_HIDDEN)) return false;
    if (!object->isActive()) return false;
    if (object->hasState(iBgObject::STATE_HIDDEN) || (object->mAttribute & iBgObject::ATTR_HIDE))
        return false;
    return !(object->mLayer == iBgObject::LAYER_EVENT && !object->mpMaterial);
}

// The outputs stay untouched on false. With distance 4 and delta 1 the push is 0.5, giving -0.5 in
// front and 0.35 behind, where the cap applies; with distance 2 both are 0.25 in size.
bool cBoWater::pushStrengths(float distance, float delta, float& front, float& behind) {
    if (distance < 1e-5f || !(delta >= 1e-5f)) return false;
    const float push = distance * kPushScale / delta;
    front = -push;
    behind = std::min(push, kPushBehindCap * delta);
    return true;
}

void cBoWater::update() {
    if (!mpWater || !mpOwner) return;
    // Read before the new matrix is set, because the sphere's move is measured from it.
    const Vx::Vec3 old = mpWater->mPosition;
    Vx::Matrix world = Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(mpOwner->mRotation * kDegToRad));
    world.r3 = Vx::Vec4(mpOwner->mPosition.x, mpOwner->mPosition.y, mpOwner->mPosition.z, 1.0f);
    mpWater->setWorldMatrix(world);
    // Scale goes into the size, not the matrix: a scale of 1 gives 200 units.
    const Vx::Vec2 size(mpOwner->mScale.x * kPlaneUnit * 2.0f, mpOwner->mScale.z * kPlaneUnit * 2.0f);
    // setSize marks the mesh for a rebuild when the size changes.
    mpWater->setSize(size);
    mpWater->mbVisible = isVisible();
    if (mpWater->getKind() != 2) return;
    const Vx::Vec3 d = mpWater->mPosition - old;
    const float n = Vx::Vec3::length(d);
    Vx::sTimer* timer = Vx::sTimer::get();
    const float t = timer ? timer->getDeltaTime() : 1.0f;
    float front = 0.0f, behind = 0.0f;
    if (!pushStrengths(n, t, front, behind)) return;
    // pushStrengths has already turned away lengths near zero, so this division is defined.
    const Vx::Vec3 dir = d / n;
    const Vx::Vec2 s = mpWater->getSize();
    // A quarter of the mean size: 200 by 200 gives 50.
    const float radius = (s.x + s.y) * 0.5f * 0.25f;
    const float strengths[2] = {front, behind};
    for (int side = 0; side < 2; ++side) {
        const Vx::Vec3 k = side == 0 ? dir : -dir;
        EFFECT_HIT_T hit;
        hit.mKind = kPushShape;
        hit.mSize = radius;
        hit.mStrength = strengths[side];
        const Vx::Vec3 at = mpWater->mPosition + Vx::Vec3(s.x * k.x, s.y * k.y, s.x * k.z) * 0.5f;
        mpWater->receiveAt(hit, at, kPushReach);
    }
}
