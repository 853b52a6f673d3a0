/*
 * Turns queued throw requests into flag bits, actions and partner ids on both characters. A
 * request passes its tests before it changes either of them, except that a dead thrower is refused
 * and marked with the damage flag. Requests run in queue order, and the flags one sets can refuse
 * a later one.
 */
#include "character/cChrThrowManager.h"

#include <algorithm>

#include "character/sCharacter.h"
#include "character/tCharacter.h"

void cChrThrowManager::update() {
    std::vector<THROW_REQUEST_T> requests;
    {
        std::lock_guard lock(mMutex);
        // Swapping leaves mRequests empty, so what a callback queues below waits for the next
        // update.
        requests.swap(mRequests);
    }
    const sCharacter* characters = sCharacter::get();
    if (!characters || requests.empty()) return;
    using C = tCharacter;

    // Gathered before the loop so that queue order does not matter: with 1 throwing 2 and 2
    // throwing 1, both are refused. Requests that are themselves refused count too.
    std::vector<uint32_t> thrownIds;
    thrownIds.reserve(requests.size());
    for (const THROW_REQUEST_T& entry : requests) thrownIds.push_back(entry.mThrownId);

    for (const THROW_REQUEST_T& entry : requests) {
        tCharacter* thrower = characters->findCharacter(entry.mThrowerId);
        tCharacter* thrown = characters->findCharacter(entry.mThrownId);
        if (!thrower || (thrower->getFlagWord(5) & C::SUB_FLAG_THROWING)) continue;
        // A missing thrown character, or a request without a thrown action, skips these tests and
        // the thrower can still act.
        if (entry.mThrownAction >= 0 && thrown) {
            const uint32_t chr = thrown->getFlagWord(0);
            if (chr & C::CHR_FLAG_NO_ACTIVE) continue;
            if ((chr & C::CHR_FLAG_DEAD) && !(entry.ThrowF & THROW_REQUEST_T::THROW_F_ALLOW_DEAD)) continue;
            if (thrown->getFlagWord(5) & C::SUB_FLAG_THROWN) continue;
        }
        const uint32_t throwerChr = thrower->getFlagWord(0);
        if (throwerChr & C::CHR_FLAG_NO_ACTIVE) continue;
        if (thrower->getFlagWord(2) & C::STATE_FLAG_DAMAGE) continue;
        if (throwerChr & C::CHR_FLAG_DEAD) {
            thrower->setFlag(2, C::STATE_FLAG_DAMAGE);
            continue;
        }
        // A character thrown this frame throws nobody.
        if (std::find(thrownIds.begin(), thrownIds.end(), thrower->getId()) != thrownIds.end()) continue;

        if (entry.mThrowerAction >= 0) {
            thrower->clearFlag(4, 0xFFFFFFFFu);
            thrower->setFlag(5, C::SUB_FLAG_THROWING);
            thrower->mThrowAction = entry.mThrowerAction;
            thrower->mThrowPartner = entry.mThrownId;
        }
        if (entry.mCallback) entry.mCallback(entry);
        if (entry.mThrownAction >= 0 && thrown) {
            thrown->setFlag(4, C::EX_FLAG_THROW);
            thrown->setFlag(5, C::SUB_FLAG_THROWN);
            thrown->mThrowAction = entry.mThrownAction;
            thrown->mThrowPartner = thrower->getId();
        }
    }
}
