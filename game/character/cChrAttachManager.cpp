#include "character/cChrAttachManager.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "math/Matrix.h"
#include "system/sTask.h"

namespace {

constexpr float kHalfPi = 1.5707963f;
constexpr float kRadiansToDegrees = 57.29578f;

}  // namespace

void cChrAttachManager::request(uint32_t childId, uint32_t parentId, const char* joint,
                                const Vx::Vec3& offset, float easeTime) {
    ATTACH_REQUEST_T entry;
    entry.mChildId = childId;
    entry.mParentId = parentId;
    if (joint) std::strncpy(entry.mJoint, joint, sizeof(entry.mJoint) - 1);
    entry.mOffset = offset;
    entry.mEaseTime = easeTime;
    request(entry);
}

void cChrAttachManager::request(const ATTACH_REQUEST_T& entry) {
    std::lock_guard lock(mMutex);
    mRequests.push_back(entry);
    mRequests.back().mJoint[sizeof(entry.mJoint) - 1] = '\0';
}

size_t cChrAttachManager::getRequestCount() const {
    std::lock_guard lock(mMutex);
    return mRequests.size();
}

void cChrAttachManager::update() {
    std::vector<ATTACH_REQUEST_T> requests;
    {
        std::lock_guard lock(mMutex);
        requests.swap(mRequests);
    }
    const sCharacter* characters = sCharacter::get();
    if (!characters || requests.empty()) return;
    // Every child and parent found in one walk over the three teams.
    std::unordered_map<uint32_t, tCharacter*> found;
    for (const ATTACH_REQUEST_T& entry : requests) {
        found.emplace(entry.mChildId, nullptr);
        found.emplace(entry.mParentId, nullptr);
    }
    size_t left = found.size();
    for (size_t t = 0; t < sCharacter::kTeamCount && left != 0; ++t) {
        for (tCharacter* character : characters->getTeam(t).view()) {
            const auto it = found.find(character->getId());
            if (it == found.end() || it->second) continue;
            it->second = character;
            if (--left == 0) break;
        }
    }
    Vx::sTask* tasks = Vx::sTask::get();
    for (const ATTACH_REQUEST_T& entry : requests) {
        tCharacter* child = found[entry.mChildId];
        tCharacter* parent = found[entry.mParentId];
        if (!child || !parent) continue;

        const Vx::cAttachment attachment = parent->createJointAttachment(entry.mJoint, entry.mOffset);
        child->setAttachment(&attachment, parent->getId());

        // Where the child stands, in the joint's frame: the slide starts there.
        const Vx::Matrix relative =
            Vx::Matrix::multiply(child->getJointMatrix("Y"), Vx::inverseMatrix(attachment.getMatrix()));
        const Vx::Vec3 from = relative.getTranslation();
        Vx::cEasing<float>* const eases[3] = {&child->mEasePosX, &child->mEasePosY, &child->mEasePosZ};
        for (int axis = 0; axis < 3; ++axis) {
            eases[axis]->play(Vx::iEasing::Normal, entry.mEaseTime, Vx::iEasing::Linear, 2.0f,
                              (&from.x)[axis], 0.0f, false);
        }
        const float yaw = (std::atan2(relative.r0.x, relative.r0.z) - kHalfPi) * kRadiansToDegrees;
        child->mEaseAngle.play(Vx::iEasing::Normal, entry.mEaseTime, Vx::iEasing::Linear, 2.0f,
                               Vx::Vec3(0.0f, yaw, 0.0f), Vx::Vec3(), false);

        if (tasks) {
            if (child->getList() < kChildList) tasks->moveToList(child, kChildList);
            if (parent->getList() > kParentList) tasks->moveToList(parent, kParentList);
        }
    }
}
