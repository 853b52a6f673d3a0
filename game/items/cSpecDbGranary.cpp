// The granary of cSpecDb: food stored at home, aging a day at a time and spoiling.
#include <algorithm>

#include "file/cResourceCsv.h"
#include "items/cFoodDatabase.h"
#include "items/cSpecDb.h"
#include "state/cSpecLock.h"
#include "items/iFoodStuff.h"
#include "state/cSpecDate.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "village/cSpecFood.h"

namespace {

// Day 0 is used while there is no game state.
int32_t today() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate()->getDayIndex() : 0;
}

}  // namespace

// Keeps the handle and not the stack's address, since a stack can be deleted while the handle is
// still in use. The entry stays null when no granary stack has that handle.
iFoodStuff::iFoodStuff(uint32_t handle) : mhStack(handle) {
    const sSpec* spec = sSpec::get();
    const cReserveFood* stack = spec ? spec->getDb()->findGranaryByHandle(handle) : nullptr;
    mpDatabase = stack ? stack->getDatabase() : nullptr;
}

// The pointer stays the granary's and is valid until the stack is removed. Sorting does not
// invalidate it, because only the owning pointers move.
cReserveFood* cSpecDb::findGranaryByHandle(uint32_t handle) const {
    cSpecLock lock;
    for (const auto& stack : mGranary) {
        if (stack->getHandle() == handle) return stack.get();
    }
    return nullptr;
}

// Compares entries by address, so the caller must pass the entry object the database itself hands
// out. The index holds until the granary is next sorted or shortened.
int32_t cSpecDb::findGranaryIndex(const iDatabase* entry) const {
    if (!entry) return -1;
    cSpecLock lock;
    for (size_t i = 0; i < mGranary.size(); ++i) {
        if (mGranary[i]->getDatabase() == entry) return static_cast<int32_t>(i);
    }
    return -1;
}

void cSpecDb::sortGranary() {
    cSpecLock lock;
    std::stable_sort(mGranary.begin(), mGranary.end(),
                     [](const auto& a, const auto& b) { return a->getOrderKey() < b->getOrderKey(); });
}

// Takes ownership and refuses a stack without an entry, which lets the other methods use
// getDatabase() unchecked. It appends without sorting, so a caller that needs the order must call
// sortGranary().
cReserveFood* cSpecDb::insertGranary(std::unique_ptr<cReserveFood> stack) {
    if (!stack || !stack->getDatabase()) return nullptr;
    cSpecLock lock;
    mGranary.push_back(std::move(stack));
    return mGranary.back().get();
}

// Copies the item's pieces into the granary; the item itself stays with the caller. An existing
// stack of the entry is extended, otherwise a new one takes over the item's handle.
cReserveFood* cSpecDb::addGranary(const cDbItem* item) {
    if (!item || !item->getDatabase() || item->getDatabase()->getCategory() != 1) return nullptr;
    cSpecLock lock;
    const int32_t index = findGranaryIndex(item->getDatabase());
    cReserveFood* stack = nullptr;
    if (index >= 0) {
        stack = mGranary[static_cast<size_t>(index)].get();
    } else {
        auto created = std::make_unique<cReserveFood>(item->getDatabase(), item->getHandle(), 1);
        if (const auto* food = dynamic_cast<const cItemMainFood*>(item))
            created->mpMainFood = food->mpMainFood;
        stack = insertGranary(std::move(created));
    }
    // Pieces age one by one, so each gets its own unit with today's date. Adding 3 pieces to a
    // stack of 2 gives 5 units, and the count is then set from the number of units to keep the two
    // equal.
    const cReserveFood::UNIT_T unit{today(), stack->getStorageDays()};
    if (item->getCount() > 0)
        stack->mUnits.insert(stack->mUnits.end(), static_cast<size_t>(item->getCount()), unit);
    stack->setCount(static_cast<int32_t>(stack->mUnits.size()));
    return stack;
}

int32_t cSpecDb::removeGranaryItem(uint32_t index, int32_t count, bool message) {
    cSpecLock lock;
    if (index >= mGranary.size()) return 0;
    cReserveFood* stack = mGranary[index].get();
    const int32_t held = stack->getCount();
    // A count of 0 or below, or one that reaches the stock, takes the whole stack. Of 5 held, a
    // count of 2 leaves 3 and a count of 0 leaves none.
    const int32_t removed = count > 0 && count < held ? count : held;
    iSpecWorld& world = sSpec::getWorld();
    if (message && world.hasMsgLog()) {
        world.addGetItem(stack, static_cast<uint16_t>(std::clamp(removed, 0, 0xFFFF)), false);
    }
    // Copied now because the stack may be deleted before the menus are checked.
    const uint32_t handle = stack->getHandle();
    int32_t remaining = 0;
    if (removed < held) {
        remaining = stack->setCount(held - removed);
    } else {
        // Moved out first, so the stack is destroyed after the vector has already closed the gap.
        std::unique_ptr<cReserveFood> gone = std::move(mGranary[index]);
        mGranary.erase(mGranary.begin() + index);
    }
    clearMenusOfStack(handle, remaining);
    return removed;
}

void cSpecDb::clearMenusOfStack(uint32_t handle, int32_t remaining) {
    const sSpec* spec = sSpec::get();
    cSpecFood* food = spec ? spec->getFood() : nullptr;
    if (!food) return;
    for (cFoodMenu& menu : food->mMenus) {
        // A menu is dropped when a single use wants more than is left: with 3 remaining, a use of
        // 4 clears it and a use of 3 does not.
        const auto use = std::find_if(menu.mUses.begin(), menu.mUses.end(), [&](const cFoodStuffUse& u) {
            return u.mhStack == handle && static_cast<int32_t>(u.mCount) > remaining;
        });
        // A meal taking its ingredients holds the menus as they are.
        if (use != menu.mUses.end() && cSpecFood::lockMenus.load() == 0) menu.clear();
    }
}

int32_t cSpecDb::removeGranaryItemByDatabase(const iDatabase* entry, int32_t count, bool message) {
    cSpecLock lock;
    const int32_t index = findGranaryIndex(entry);
    return index < 0 ? 0 : removeGranaryItem(static_cast<uint32_t>(index), count, message);
}

void cSpecDb::clearGranary() {
    cSpecLock lock;
    mGranary.clear();
}

// Runs in two phases. The first ages the units and tallies what spoiled, the second adds the
// products. They are kept apart because addItem() can put food into mGranary, which would
// invalidate the loop over it.
void cSpecDb::updateGranary() {
    static const uint32_t kIce = Vx::hashStringConst("Seasoning_Ice");
    static constexpr uint32_t kIceSpoilLimit = 5;
    cSpecLock lock;
    const int32_t now = today();
    // Taken once before any unit ages, so ice that melts in this very update still protects the
    // other food. The count covers inventory and granary.
    const bool iced = getItemCount(getDatabase(1, kIce, true)) > 0;

    struct SPOILED_T {
        const cFoodDatabase* mpFood;
        int32_t mCount;
    };
    std::vector<SPOILED_T> spoiled;
    uint32_t iceSpoiled = 0;
    for (const auto& stack : mGranary) {
        const auto* food = dynamic_cast<const cFoodDatabase*>(stack->getDatabase());
        if (!food || food->mLife == 0) continue;
        const bool isIce = food->mCode == kIce;
        std::vector<cReserveFood::UNIT_T>& units = stack->mUnits;
        for (size_t i = 0; i < units.size();) {
            // With a life of 3 and storage on day 10, day 12 leaves 1 and day 13 leaves 0, which
            // spoils the unit. The 64-bit arithmetic avoids overflow, and the clamp makes the
            // result fit the byte.
            const int64_t left =
                static_cast<int64_t>(food->mLife) - (static_cast<int64_t>(now) - units[i].mStored);
            uint8_t days = static_cast<uint8_t>(std::clamp<int64_t>(left, 0, 255));
            // While there is ice, other food is held at one day or more and cannot spoil. Ice
            // itself loses at most five units per update; the rest are held at one day.
            if (isIce ? iceSpoiled >= kIceSpoilLimit : iced) days = std::max<uint8_t>(days, 1);
            units[i].mDaysLeft = days;
            if (days != 0) {
                ++i;
                continue;
            }
            if (isIce) ++iceSpoiled;
            // One tally per food, not per stack, so several stacks of a food give one message and
            // one batch of products.
            auto it = std::find_if(spoiled.begin(), spoiled.end(),
                                   [food](const SPOILED_T& s) { return s.mpFood == food; });
            if (it == spoiled.end()) {
                spoiled.push_back({food, 1});
            } else {
                ++it->mCount;
            }
            // The index is not advanced here, as the next unit has moved into this place.
            units.erase(units.begin() + static_cast<std::ptrdiff_t>(i));
        }
        // The base class version is named explicitly: the units are already correct, and just the
        // stored number has to follow them.
        stack->cDbItem::setCount(static_cast<int32_t>(units.size()));
    }
    std::erase_if(mGranary,
                  [](const std::unique_ptr<cReserveFood>& stack) { return stack->getCount() == 0; });

    bool added = false;
    iSpecWorld& world = sSpec::getWorld();
    for (const SPOILED_T& s : spoiled) {
        for (const cItemData& product : s.mpFood->mLostGenerate) {
            if (product.mCode == 0) continue;
            const iDatabase* entry = getDatabase(product.mCategory, product.mCode);
            if (!entry) continue;
            ITEM_ADD_T request;
            request.mpDatabase = entry;
            // The product's count is per spoiled piece: 2 each for 3 pieces makes 6, capped at
            // 65535.
            request.mCount =
                static_cast<uint16_t>(std::clamp<int64_t>(int64_t{product.mCount} * s.mCount, 0, 0xFFFF));
            request.mFlags = ADD_NO_LOG | ADD_NO_SORT;
            if (addItem(request)) added = true;
        }
        if (world.hasMsgLog()) {
            std::string text = Vx::cResourceCsv::getResourceText("Text/Game.csvtxt", "BadFood");
            Vx::replaceFirst(text, "~Item~", s.mpFood->getName());
            if (s.mCount > 1) text += " (" + std::to_string(s.mCount) + ")";
            world.addMsgLog(text, 0xFFFFFFFFu, s.mpFood->mIconTexture, 0);
        }
    }
    // Products may have landed in the inventory or, at home, in the granary, so both are put in
    // order once at the end.
    if (added) {
        sortItems();
        sortGranary();
    }
}
