/*
 * Works out what a dish or processing recipe gives and takes, and carries out the processing. The
 * uses name granary stacks by handle, so each calculation looks the stacks up again and copes with
 * those that have gone since the menu was made. executeProcessing builds on the counting methods:
 * it checks the needs, empties competing dinner menus, removes the units and then adds the
 * product. It holds cSpecLock while calling methods that take it too, so the lock must allow
 * nesting in one thread.
 */
#include "village/cFoodMenu.h"

#include <algorithm>

#include "items/cCookingDatabase.h"
#include "items/cFoodDatabase.h"
#include "items/cItemMainFood.h"
#include "items/cSpecDb.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecLock.h"
#include "state/sSpec.h"
#include "system/sLogger.h"
#include "village/cFoodBuff.h"
#include "village/cSpecFood.h"

namespace {

cSpecDb* specDb() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

// The granary index of the stack with the handle, or -1.
int32_t granaryIndex(const cSpecDb& db, uint32_t handle) {
    const auto& granary = db.getGranary();
    for (size_t i = 0; i < granary.size(); ++i) {
        if (granary[i]->getHandle() == handle) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace

// The category checks guard the static casts: 2 stands for a cCookingDatabase entry, 1 for a
// cFoodDatabase entry. The enchants end up in the order of the calls.
cFoodBuff cFoodMenu::getFoodBuff() const {
    cFoodBuff buff;
    if (!mpDatabase || mpDatabase->getCategory() != 2) return buff;
    const auto* cooking = static_cast<const cCookingDatabase*>(mpDatabase);
    buff.addBuffData(cooking->mBuff);
    if (mpMainFood && mpMainFood->getCategory() == 1)
        buff.addBuffData(static_cast<const cFoodDatabase*>(mpMainFood)->mBuff);
    if (cooking->mSeason == cSpecCharacter::currentSeason()) buff.addBuffData(cooking->mSeasonBuff);
    return buff;
}

void cFoodMenu::takeFromStock(std::vector<cFoodStuffHas>& stock) const {
    for (const cFoodStuffUse& use : mUses) {
        if (!use.mpDatabase) continue;
        const auto found = std::find_if(stock.begin(), stock.end(),
                                        [&](const cFoodStuffHas& s) { return s.mhStack == use.mhStack; });
        if (found == stock.end()) continue;
        // A stack that is used up exactly goes too: 2 units with a use of 2 are erased, 5 become
        // 3. A shortage is not reported.
        if (found->mCount <= use.mCount) {
            stock.erase(found);
        } else {
            found->mCount -= use.mCount;
        }
    }
}

int32_t cFoodMenu::countMakeable() const {
    const cSpecDb* db = specDb();
    if (!db) return 0;
    cSpecLock lock;
    // -1 means that no use has been counted yet, which is different from a use that can be met 0
    // times; the final max turns it into 0.
    int32_t fewest = -1;
    for (const cFoodStuffUse& use : mUses) {
        if (use.mCount == 0) continue;
        const cReserveFood* stack = db->findGranaryByHandle(use.mhStack);
        if (!stack) return 0;
        const int32_t times = std::max(stack->getCount(), 0) / use.mCount;
        fewest = fewest < 0 ? times : std::min(fewest, times);
    }
    return std::max(fewest, 0);
}

int32_t cFoodMenu::countProcessing() const {
    if (!mpDatabase || mpDatabase->getCategory() != 1) {
        VX_WARNING("cFoodMenu::countProcessing: Type Error");
        return 0;
    }
    const cSpecDb* db = specDb();
    if (!db) return 0;
    // Room is negative when more than the limit is owned, and the outer max makes that 0. With 995
    // owned, a limit of 999 and ingredients for 10, the result is 4.
    const int64_t room = int64_t{cDbItem::kMaxCount} - db->getItemCount(mpDatabase);
    return static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(countMakeable(), room), 0));
}

std::vector<cFoodMenu::STACK_NEED_T> cFoodMenu::collectStackNeeds(int32_t n) const {
    std::vector<STACK_NEED_T> needs;
    const cSpecDb* db = specDb();
    if (!db) return needs;
    cSpecLock lock;
    for (const cFoodStuffUse& use : mUses) {
        if (use.mCount == 0) continue;
        cReserveFood* stack = db->findGranaryByHandle(use.mhStack);
        if (!stack) continue;
        // Multiplied in 64 bits, as a use times n may exceed 32. The stack pointers returned are
        // only good while the stacks exist, so a caller should hold cSpecLock while using them.
        const int64_t units = int64_t{use.mCount} * n;
        const auto found = std::find_if(needs.begin(), needs.end(),
                                        [stack](const STACK_NEED_T& e) { return e.mpStack == stack; });
        if (found == needs.end()) {
            needs.push_back({stack, units});
        } else {
            found->mUnits += units;
        }
    }
    return needs;
}

void cFoodMenu::applyMainFood(cDbItem* item) const {
    if (auto* made = dynamic_cast<cItemMainFood*>(item)) made->mpMainFood = mpMainFood;
}

void cFoodMenu::executeProcessing(int32_t n) const {
    if (n <= 0) return;
    if (!mpDatabase || mpDatabase->getCategory() != 1) {
        VX_WARNING("cFoodMenu::executeProcessing: Type Error");
        return;
    }
    sSpec* spec = sSpec::get();
    if (!spec) return;
    cSpecDb& db = *spec->getDb();
    cSpecLock lock;

    // A menu made before a stack went or shrank would take units that are not there.
    std::vector<STACK_NEED_T> needs = collectStackNeeds(n);
    // Both checks are needed. countMakeable gives 0 for a missing stack, which collectStackNeeds
    // leaves out, but it looks at each use alone. The sums catch uses sharing a stack: with 5
    // units, two uses of 2 and n = 2, each use fits but together they need 8.
    bool enough = countMakeable() >= n;
    for (const STACK_NEED_T& need : needs) {
        if (need.mUnits > need.mpStack->getCount()) enough = false;
    }
    if (!enough) {
        VX_WARNING("cFoodMenu::executeProcessing: Not enough ingredients");
        return;
    }
    // Removing units empties the dinner menus that lose their ingredients, and this menu may
    // be one of them: the work goes on from a copy.
    const cFoodMenu made = *this;

    // Earlier menus have precedence, as needs keeps the units of each menu that fits. With 10
    // units and a recipe taking 4, a first menu needing 4 fits (8), a second needing 4 does not
    // (12) and is cleared, and a third needing 2 fits again (10).
    for (cFoodMenu& slot : spec->getFood()->mMenus) {
        if (&slot == this) continue;
        struct RISE_T {
            size_t mIndex;
            int64_t mUnits;
        };
        std::vector<RISE_T> rises;
        for (const STACK_NEED_T& slotNeed : slot.collectStackNeeds(n)) {
            const auto found = std::find_if(needs.begin(), needs.end(), [&](const STACK_NEED_T& e) {
                return e.mpStack == slotNeed.mpStack;
            });
            if (found == needs.end()) continue;
            found->mUnits += slotNeed.mUnits;
            rises.push_back({static_cast<size_t>(found - needs.begin()), slotNeed.mUnits});
            if (found->mpStack->getCount() >= found->mUnits) continue;
            // A meal taking its ingredients holds the menus as they are.
            if (cSpecFood::lockMenus.load() == 0) slot.clear();
            // Takes back everything this menu added, including on stacks that were sufficient, so
            // that it does not count against the menus after it.
            for (const RISE_T& rise : rises) needs[rise.mIndex].mUnits -= rise.mUnits;
            break;
        }
    }

    for (const cFoodStuffUse& use : made.mUses) {
        if (use.mCount == 0) continue;
        // Searched again for each use, because a removal can shift the granary's indices while the
        // handle stays the same.
        const int32_t index = granaryIndex(db, use.mhStack);
        if (index < 0) continue;
        const int64_t units = std::min<int64_t>(int64_t{use.mCount} * n, INT32_MAX);
        db.removeGranaryItem(static_cast<uint32_t>(index), static_cast<int32_t>(units), false);
    }

    cSpecDb::ITEM_ADD_T request;
    request.mpDatabase = made.mpDatabase;
    // The request counts in 16 bits, so n is capped at 65535 instead of wrapping.
    request.mCount = static_cast<uint16_t>(std::min(n, 0xFFFF));
    // The callback refers to the local copy, so it must run before this function returns.
    request.mCallback = [&made](cDbItem* item) { made.applyMainFood(item); };
    db.addItem(request);
}
