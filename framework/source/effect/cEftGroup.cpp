/*
 * Keeps a group's elements, its links to a host and guests, and its attachment. A recursive mutex
 * guards the lists, and the attachment has a plain mutex of its own. Work that reaches into other
 * groups first copies what it needs and lets go of its own lock, while calls to elements are
 * mostly made with the lock held.
 */
#include "effect/cEftGroup.h"

#include <algorithm>

#include "effect/tEftBase.h"

namespace Vx {

using Lock = std::lock_guard<std::recursive_mutex>;

cEftGroup::cEftGroup(uint32_t id, const EFT_GROUP_T& header, const cAttachmentRot& attachment)
    : mId(id), mHeader(header), mAttachment(attachment) {}

cEftGroup::~cEftGroup() {
    for (tEftBase* element : getElements()) element->forgetGroup(this);
    // The host's lock is taken alone, never while this group's is held.
    if (cEftGroup* host = mpHost) host->removeGuest(this);
    for (cEftGroup* guest : getGuests()) {
        Lock lock(guest->mMutex);
        // A guest that has since joined another host is still in this list, because joinHost
        // leaves the former host's list alone; only a link that still points here is cleared.
        if (guest->mpHost == this) guest->mpHost = nullptr;
    }
    kill();
    Lock lock(mMutex);
    mElements.clear();
    mGuests.clear();
    onFrame = nullptr;
    onElementUpdate = nullptr;
}

void cEftGroup::kill() {
    Lock lock(mMutex);
    if (mbKilled) return;
    // endNow may delete nothing and unlink nothing here: elements leave the list when they
    // are deleted, which happens between frames on the main thread.
    const std::vector<tEftBase*> elements = mElements;
    std::vector<tEftBase*> keep;
    for (tEftBase* element : elements) {
        if (element->endNow(this)) keep.push_back(element);
    }
    // Elements that answered true keep serving other groups and leave this list now.
    for (tEftBase* element : keep) std::erase(mElements, element);
    mbKilled = true;
}

void cEftGroup::fadeOut() {
    Lock lock(mMutex);
    // The loop runs over a copy, since the recursive mutex would let an element call back on this
    // thread and change mElements.
    for (tEftBase* element : std::vector<tEftBase*>(mElements)) element->fadeOut();
}

void cEftGroup::detach() {
    Lock lock(mMutex);
    // Elements are moved before the attachment changes and before its mutex is taken. That mutex
    // is not recursive, so an element calling getAttachment while it was held would lock up.
    for (tEftBase* element : std::vector<tEftBase*>(mElements)) element->toWorld();
    {
        std::lock_guard<std::mutex> attachmentLock(mAttachmentMutex);
        if (mbKilled) {
            mAttachment.clear();
        } else {
            // A bound attachment stays where it stands now; an unbound one keeps its position.
            mAttachment.detach();
        }
    }
    onFrame = nullptr;
    mOnFrameOwner = 0;
    onElementUpdate = nullptr;
    mOnElementUpdateOwner = 0;
}

void cEftGroup::removeElement(const tEftBase* element) {
    Lock lock(mMutex);
    std::erase(mElements, element);
}

void cEftGroup::addElement(tEftBase* element) {
    Lock lock(mMutex);
    mElements.push_back(element);
}

// The result is a snapshot of raw pointers: it neither follows later changes nor keeps the
// elements alive.
std::vector<tEftBase*> cEftGroup::getElements() const {
    Lock lock(mMutex);
    return mElements;
}

size_t cEftGroup::getElementCount() const {
    Lock lock(mMutex);
    return mElements.size();
}

size_t cEftGroup::getTotalElementCount() const {
    size_t count = 0;
    std::vector<cEftGroup*> guests;
    {
        Lock lock(mMutex);
        count = mElements.size();
        guests = mGuests;
    }
    // Guests are counted after this group's lock is released and one level deep: 3 own elements
    // and guests with 2 and 4 give 9, whatever guests those have.
    for (const cEftGroup* guest : guests) count += guest->getElementCount();
    return count;
}

std::vector<cEftGroup*> cEftGroup::getGuests() const {
    Lock lock(mMutex);
    return mGuests;
}

void cEftGroup::joinHost(cEftGroup* host) {
    if (!host || host == this) return;
    {
        Lock lock(mMutex);
        mpHost = host;
    }
    // The own lock is already released here, so two groups joining each other at once do not each
    // wait for the other's lock.
    Lock lock(host->mMutex);
    if (std::find(host->mGuests.begin(), host->mGuests.end(), this) == host->mGuests.end()) {
        host->mGuests.push_back(this);
    }
}

cAttachmentRot cEftGroup::getAttachment() const {
    std::lock_guard<std::mutex> lock(mAttachmentMutex);
    return mAttachment;
}

bool cEftGroup::isAttachmentBound() const {
    std::lock_guard<std::mutex> lock(mAttachmentMutex);
    return mAttachment.hasTarget();
}

void cEftGroup::removeGuest(const cEftGroup* guest) {
    Lock lock(mMutex);
    std::erase(mGuests, guest);
}

void cEftGroup::setElementTimes(int32_t delay, int32_t fadeIn, int32_t life, int32_t fadeOut) {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // This walks the live list, so setTimes must not add or remove elements of this group.
    for (tEftBase* element : mElements) element->setTimes(delay, fadeIn, life, fadeOut);
}

}  // namespace Vx
