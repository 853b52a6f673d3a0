/*
 * Keeps the item sets and the objects made from them. A caller looks up a set by hash and passes
 * it to createItemObject; objects point back at their set, and getDrawnSets uses that link to find
 * the sets in use.
 */
#include "combat/sItemObject.h"

#include <algorithm>

#include "system/Hash.h"

void sItemObject::addDatabase(const std::string& name) {
    Vx::cScopedLock lock(*this);
    mSets.push_back({name, Vx::hashString(name)});
}

const ITEM_OBJECT_SET_T* sItemObject::findDatabase(uint32_t itemHash) const {
    static const uint32_t kMaterial = Vx::hashString("Material");
    Vx::cScopedLock lock(*this);
    const ITEM_OBJECT_SET_T* fallback = nullptr;
    for (const ITEM_OBJECT_SET_T& set : mSets) {
        if (set.mHash == itemHash) return &set;
        // The fallback is only remembered, so an exact match later in the list still wins.
        if (set.mHash == kMaterial && !fallback) fallback = &set;
    }
    return fallback;
}

tItemObject* sItemObject::createItemObject(const ITEM_OBJECT_SET_T* set, const ITEM_OBJECT_REQUEST_T& request,
                                           const Vx::Vec3& position) {
    // An amber pickup needs no item entry; anything else does.
    if (!set || (!request.mpDatabase && request.mAmber == 0)) return nullptr;
    Vx::cScopedLock lock(*this);
    auto object = std::make_unique<tItemObject>();
    object->mpSet = set;
    object->mpDatabase = request.mpDatabase;
    object->mCount = request.mCount;
    object->mAmber = request.mAmber;
    object->mPosition = position;
    mObjects.push_back(std::move(object));
    return mObjects.back().get();
}

std::vector<const ITEM_OBJECT_SET_T*> sItemObject::getDrawnSets() const {
    Vx::cScopedLock lock(*this);
    std::vector<const ITEM_OBJECT_SET_T*> sets;
    for (const ITEM_OBJECT_SET_T& set : mSets) {
        // Sets are matched by address, so an object must hold a pointer into mSets, not to a copy.
        const bool holds =
            std::any_of(mObjects.begin(), mObjects.end(),
                        [&set](const std::unique_ptr<tItemObject>& object) { return object->mpSet == &set; });
        if (holds) sets.push_back(&set);
    }
    return sets;
}

void sItemObject::drawSet(void* set) {
    (void)set;
}

// Destroys the objects, so pointers from createItemObject end here; the sets stay registered.
void sItemObject::finishAll() {
    mObjects.clear();
}
