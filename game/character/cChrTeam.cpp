#include "character/cChrTeam.h"

#include <algorithm>

#include "character/tCharacter.h"
#include "system/JobScope.h"
#include "system/sTask.h"

namespace {

// Readers are the main thread and the scheduler's jobs. Job threads run only while the main
// thread is inside a batch, so the main thread outside any job (no job position, which the
// draw phase also sets) knows that nobody walks a list. Without a scheduler the lists are
// kept until the team goes.
bool isQuiescent() {
    const Vx::sTask* tasks = Vx::sTask::get();
    return tasks && tasks->isMainThread() && Vx::JobScope::position() == Vx::JobScope::kNone;
}

}  // namespace

cChrTeam::cChrTeam(uint8_t index, uint8_t flags)
    : mIndex(index), mFlags(flags), mCurrent(std::make_unique<Members>()) {
    mMembers.store(mCurrent.get(), std::memory_order_release);
}

cChrTeam::~cChrTeam() {
    clear();
}

void cChrTeam::publish(std::unique_ptr<Members> members) {
    mMembers.store(members.get(), std::memory_order_release);
    mRetired.push_back(std::move(mCurrent));
    mCurrent = std::move(members);
    if (isQuiescent()) reclaimLocked();
}

void cChrTeam::reclaimLocked() {
    mRetired.clear();
}

void cChrTeam::reclaim() {
    if (!isQuiescent()) return;
    std::lock_guard lock(mWriteLock);
    reclaimLocked();
}

void cChrTeam::add(tCharacter* character) {
    if (!character) return;
    character->mTeam = this;
    std::lock_guard lock(mWriteLock);
    auto members = std::make_unique<Members>();
    members->reserve(mCurrent->size() + 1);
    *members = *mCurrent;
    members->push_back(character);
    publish(std::move(members));
}

void cChrTeam::remove(tCharacter* character) {
    if (erase(character)) character->kill();
}

bool cChrTeam::erase(tCharacter* character) {
    std::lock_guard lock(mWriteLock);
    const auto it = std::find(mCurrent->begin(), mCurrent->end(), character);
    if (it == mCurrent->end()) return false;
    auto members = std::make_unique<Members>(mCurrent->begin(), it);
    members->insert(members->end(), it + 1, mCurrent->end());
    publish(std::move(members));
    character->mTeam = nullptr;
    return true;
}

void cChrTeam::clear() {
    Members members;
    {
        std::lock_guard lock(mWriteLock);
        members = *mCurrent;
        publish(std::make_unique<Members>());
        mCounter = 0;
    }
    for (tCharacter* member : members) {
        member->mTeam = nullptr;
        member->kill();
    }
}
