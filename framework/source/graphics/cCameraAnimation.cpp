/*
 * Plays camera animations by letting them write into a camera model and reading the camera back
 * out of it. Groups load animation records by path; play selects a record, evaluate writes it into
 * the model at mTime, and apply blends the model's values into a pose, so evaluate has to run
 * before apply. Nothing here advances mTime; the users do. The player keeps only a bare pointer to
 * the playing record, which its group owns.
 */
#include "graphics/cCameraAnimation.h"

#include <mutex>

#include "device/Animation.h"
#include "device/Model.h"
#include "file/cFileContents.h"
#include "file/cResourceAnimation.h"
#include "file/sFile.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

std::atomic<uint32_t> gGroupCounter{0};

constexpr float kRadToDegree = 57.295776f;

}  // namespace

// fetch_add returns the old value, so the first group gets id 1.
cCamAnmDataGroup::cCamAnmDataGroup() : mId(gGroupCounter.fetch_add(1) + 1) {}

cCamAnmDataGroup::~cCamAnmDataGroup() {
    // Deleting a record drops its share of the animation; the file entry is a plain pointer and is
    // not deleted.
    for (auto& [id, data] : mData) delete data;
}

bool cCamAnmDataGroup::addData(uint32_t dataId, const std::string& path) {
    if (mData.count(dataId) != 0) return false;
    sFile* files = sFile::get();
    cFileContents* entry = files ? files->find(path, cFileContents::STATE_COMPLETE) : nullptr;
    if (!entry) return false;
    auto* resource = entry->getResource<cResourceAnimation>();
    if (!resource) return false;
    // The animation is not checked here. A record with a null one is still kept, and evaluate then
    // does nothing.
    mData.emplace(dataId, new DATA_T{entry, resource->getAnimation()});
    return true;
}

const cCamAnmDataGroup::DATA_T* cCamAnmDataGroup::findData(uint32_t dataId) const {
    const auto it = mData.find(dataId);
    return it == mData.end() ? nullptr : it->second;
}

// Compares addresses only and never reads through the given pointer.
bool cCamAnmDataGroup::holds(const DATA_T* data) const {
    for (const auto& [id, d] : mData) {
        if (d == data) return true;
    }
    return false;
}

cCameraAnimation::~cCameraAnimation() {
    // Stopping comes first so that mpData never points at a record deleted below.
    stop();
    platform::ScopedLock lock(mMutex);
    for (auto& [id, group] : mGroups) delete group;
    mGroups.clear();
    mpModel.reset();
}

void cCameraAnimation::setCameraModel(std::shared_ptr<Zarnik::CModel> model, cFileContents* entry) {
    mpModel = std::move(model);
    mpModelEntry = entry;
}

// The group stays owned by this object; callers get rid of it through deleteDataGroup.
cCamAnmDataGroup* cCameraAnimation::createDataGroup() {
    platform::ScopedLock lock(mMutex);
    auto* group = new cCamAnmDataGroup;
    mGroups.emplace(group->getId(), group);
    return group;
}

void cCameraAnimation::deleteDataGroup(uint32_t id) {
    platform::ScopedLock lock(mMutex);
    const auto it = mGroups.find(id);
    if (it == mGroups.end()) return;
    // The playing record dies with its group, so playback has to let go of it before the delete.
    if (mpData && it->second->holds(mpData)) stop();
    delete it->second;
    mGroups.erase(it);
}

cCamAnmDataGroup* cCameraAnimation::findDataGroup(uint32_t id) {
    platform::ScopedLock lock(mMutex);
    const auto it = mGroups.find(id);
    return it == mGroups.end() ? nullptr : it->second;
}

void cCameraAnimation::play(const cCamAnmDataGroup::DATA_T* data, float time) {
    mpData = data;
    // Clears the loop flag too, so a caller that wants looping sets PLAY_LOOP after this call.
    mPlayFlags = 0;
    mTime = time;
}

void cCameraAnimation::stop() {
    mpData = nullptr;
    mPlayFlags = PLAY_STOPPED;
    mTime = 0.0f;
}

void cCameraAnimation::evaluate(float timelineRate) {
    if (!mpModel || !mpData || !mpData->mpAnimation) return;
    mpData->mpAnimation->apply(*mpModel, mTime, timelineRate);
}

void cCameraAnimation::apply(POSE_T& pose, const Matrix& m, float weight) const {
    if (!mpModel) {
        VX_WARNING("cCameraAnimation::apply: No camera model\n");
        return;
    }
    if (!mpData) return;
    // A camera model too small to hold the node reads zeros for what it lacks.
    float node[10] = {};
    const uint32_t count = mpModel->getValueCount() < 10 ? mpModel->getValueCount() : 10;
    for (uint32_t i = 0; i < count; ++i) node[i] = mpModel->getValues()[i];

    auto point = [&m](float x, float y, float z) {
        // Row vector times matrix, then the divide by w, so a projective matrix works too. Only
        // the two points pass through it; up and field of view are used as stored.
        const Vec4 q = ((m.r0 * x + m.r1 * y) + m.r2 * z) + m.r3;
        return Vec3{q.x / q.w, q.y / q.w, q.z / q.w};
    };
    const Vec3 position = point(node[0], node[1], node[2]);
    const Vec3 target = point(node[3], node[4], node[5]);
    const Vec3 up{node[6], node[7], node[8]};
    const float fov = node[9] * kRadToDegree;

    if (weight > 0.99999f) {
        pose.mPosition = position;
        pose.mTarget = target;
        pose.mUp = up;
        pose.mFov = fov;
        return;
    }
    // Weight is not clamped. At 0.5 a pose field of view of 60 and a node value of 45 degrees give
    // 52.5.
    auto lerp = [weight](const Vec3& a, const Vec3& b) {
        return Vec3{a.x + (b.x - a.x) * weight, a.y + (b.y - a.y) * weight, a.z + (b.z - a.z) * weight};
    };
    pose.mPosition = lerp(pose.mPosition, position);
    pose.mTarget = lerp(pose.mTarget, target);
    // The up vector is a direction, so it is turned towards the new one instead of being mixed in
    // a straight line.
    pose.mUp = Vec3::slerp(pose.mUp, up, weight);
    pose.mFov = pose.mFov + (fov - pose.mFov) * weight;
}

}  // namespace Vx
