/*
 * Queues attach requests under a lock and, once per pass, turns each into a joint attachment on
 * the child. A pass takes the whole queue at once, resolves the ids to characters, then handles
 * the requests in the order they were queued. For each pair it attaches the child, starts position
 * and angle eases that fade the remaining offset to zero, and adjusts the task lists.
 */
#include "character/cChrAttachManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    // The entry starts zeroed and one byte is held back, so a cut name still ends in a zero; a
    // null joint leaves the name empty.
    if (joint) std::strncpy(entry.mJoint, joint, sizeof(entry.mJoint) - 1);
    entry.mOffset = offset;
    entry.mEaseTime = easeTime;
    request(entry);
}

void cChrAttachManager::request(const ATTACH_REQUEST_T& entry) {
    std::lock_guard lock(mMutex);
    mRequests.push_back(entry);
    // A caller of this overload fills the array itself, so the terminator is forced on the stored
    // copy.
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
        // Swapping keeps the lock short; a request made during the pass waits for the next one.
        requests.swap(mRequests);
    }
    const sCharacter* characters = sCharacter::get();
    if (!characters || requests.empty()) return;
    // Every child and parent found in one walk over the three teams, by a binary search in
    // the sorted ids (the lists are kept between passes, so a pass allocates nothing).
    thread_local std::vector<uint32_t> ids;
    thread_local std::vector<tCharacter*> found;
    ids.clear();
    for (const ATTACH_REQUEST_T& entry : requests) {
        ids.push_back(entry.mChildId);
        ids.push_back(entry.mParentId);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    found.assign(ids.size(), nullptr);
    // Valid only for ids collected above: lower_bound then always lands on the exact id, so the
    // index stays in range.
    const auto slotOf = [](uint32_t id) -> tCharacter*& {
        return found[static_cast<size_t>(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin())];
    };
    size_t left = ids.size();
    for (size_t t = 0; t < sCharacter::kTeamCount && left != 0; ++t) {
        for (tCharacter* character : characters->getTeam(t).view()) {
            const uint32_t id = character->getId();
            const auto it = std::lower_bound(ids.begin(), ids.end(), id);
            if (it == ids.end() || *it != id) continue;
            tCharacter*& slot = found[static_cast<size_t>(it - ids.begin())];
            // The first character found with an id keeps the slot, and left drops once per id.
            if (slot) continue;
            slot = character;
            if (--left == 0) break;
        }
    }
    Vx::sTask* tasks = Vx::sTask::get();
    for (const ATTACH_REQUEST_T& entry : requests) {
        tCharacter* child = slotOf(entry.mChildId);
        tCharacter* parent = slotOf(entry.mParentId);
        // The queue has already been taken, so a request with a missing side is dropped, not
        // retried.
        if (!child || !parent) continue;

        const Vx::cAttachment attachment = parent->createJointAttachment(entry.mJoint, entry.mOffset);
        child->setAttachment(&attachment, parent->getId());

        // Where the child stands, in the joint's frame: the slide starts there.
        const Vx::Matrix relative =
            Vx::Matrix::multiply(child->getJointMatrix("Y"), Vx::inverseMatrix(attachment.getMatrix()));
        const Vx::Vec3 from = relative.getTranslation();
        Vx::cEasing<float>* const eases[3] = {&child->getEasePosX(), &child->getEasePosY(), &child->getEasePosZ()};
        for (int axis = 0; axis < 3; ++axis) {
            eases[axis]->play(Vx::iEasing::Normal, entry.mEaseTime, Vx::iEasing::Linear, 2.0f,
                              (&from.x)[axis], 0.0f, false);
        }
        // With no relative turn r0 is (1, 0, 0): atan2(1, 0) is 90 degrees, and taking off the
        // quarter turn gives yaw 0. An r0 of (0, 0, 1) gives -90.
        const float yaw = (std::atan2(relative.r0.x, relative.r0.z) - kHalfPi) * kRadiansToDegrees;
        child->getEaseAngle().play(Vx::iEasing::Normal, entry.mEaseTime, Vx::iEasing::Linear, 2.0f,
                               Vx::Vec3(0.0f, yaw, 0.0f), Vx::Vec3(), false);

        if (tasks) {
            // Moves only a task on the wrong side: a child in list 1 goes to 3, one in 5 stays.
            if (child->getList() < kChildList) tasks->moveToList(child, kChildList);
            if (parent->getList() > kParentList) tasks->moveToList(parent, kParentList);
        }
    }
    // The emptied buffer goes back to the queue, so the next frame's requests append without
    // growing a new one (unless requests came in meanwhile).
    requests.clear();
    std::lock_guard lock(mMutex);
    if (mRequests.empty()) mRequests.swap(requests);
}
