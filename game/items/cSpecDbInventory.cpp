// The inventory of cSpecDb: adding, stacking, removing and finding items, kohaku, and the
// contents of a new game.
#include <algorithm>

#include "items/cSkillAttack.h"
#include "items/cSpecDb.h"
#include "items/iEnchantUnlock.h"
#include "quest/iRTTicket.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "widget/sHud.h"

namespace {

constexpr uint32_t kHideLanguage = 0x2;     // the HUD's global flag that hides texts
constexpr uint32_t kMaxContainerDepth = 8;  // containers within containers

// Compares the order key alone. Different entries may share a key, and the stable sorts that use
// this keep such objects in their existing order.
bool itemLess(const cDbItem* a, const cDbItem* b) {
    return a->getOrderKey() < b->getOrderKey();
}

}  // namespace

// False when no stage is current, so items are then handled as if she were away.
bool cSpecDb::isAtHome() {
    static const uint32_t kHome = Vx::hashStringConst("Home");
    const sBg* bg = sBg::get();
    const tBg* stage = bg ? bg->getCurrentTask() : nullptr;
    return stage && stage->getId() == kHome;
}

// Clearing the flag lets the lookups go back to binary search, which is correct only for a list in
// key order.
void cSpecDb::sortItems() {
    cSpecLock lock;
    std::stable_sort(mItems.begin(), mItems.end(), itemLess);
    mbItemsUnsorted = false;
}

// Ownership passes to mItems as a plain pointer; takeItem() is what wraps it in a unique_ptr
// again. Null or an item without an entry is refused, so code walking mItems can use getDatabase()
// unchecked.
cDbItem* cSpecDb::insertItem(std::unique_ptr<cDbItem> item, bool sort) {
    if (!item || !item->getDatabase()) return nullptr;
    cSpecLock lock;
    cDbItem* raw = item.release();
    // The map keeps the first object of a handle. When a second one arrives the flag is set, which
    // tells takeItem() and findItemByHandle() to look through the list as well.
    if (!mItemsByHandle.emplace(raw->getHandle(), raw).second) mbSharedHandles = true;
    if (sort && !mbItemsUnsorted) {
        // In order already: the new object goes after the objects of its key.
        const auto at = std::upper_bound(mItems.begin(), mItems.end(), raw, itemLess);
        mItems.insert(at, raw);
    } else {
        mItems.push_back(raw);
        if (sort) {
            sortItems();
        } else {
            // Once something was appended unsorted, lookups walk the whole list until sortItems()
            // runs.
            mbItemsUnsorted = true;
        }
    }
    return raw;
}

// The index is valid just until the inventory next changes. Code that goes on to use it should
// hold the lock over both steps.
int32_t cSpecDb::findItemIndex(const iDatabase* entry) const {
    if (!entry) return -1;
    cSpecLock lock;
    return findItemIndexLocked(entry);
}

// Expects the caller to hold the lock. An unsorted list is searched from the front; a sorted one
// is entered at the first object with the entry's key.
int32_t cSpecDb::findItemIndexLocked(const iDatabase* entry) const {
    if (!entry) return -1;
    if (mbItemsUnsorted) {
        for (size_t i = 0; i < mItems.size(); ++i) {
            if (mItems[i]->getDatabase() == entry) return static_cast<int32_t>(i);
        }
        return -1;
    }
    const uint32_t key = entry->getOrderKey();
    auto it = std::lower_bound(mItems.begin(), mItems.end(), key,
                               [](const cDbItem* item, uint32_t k) { return item->getOrderKey() < k; });
    // Equal keys do not mean equal entries, so the run of objects with this key is searched by
    // entry address.
    for (; it != mItems.end() && (*it)->getOrderKey() == key; ++it) {
        if ((*it)->getDatabase() == entry) return static_cast<int32_t>(it - mItems.begin());
    }
    return -1;
}

cDbItem* cSpecDb::findItemByHandle(uint32_t handle) const {
    cSpecLock lock;
    const auto found = mItemsByHandle.find(handle);
    if (found != mItemsByHandle.end()) return found->second;
    // Without shared handles the map is complete, and a miss is final.
    if (!mbSharedHandles) return nullptr;
    for (cDbItem* item : mItems) {
        if (item->getHandle() == handle) return item;
    }
    return nullptr;
}

// Adds up the objects in the inventory and, for category 1, the granary stacks too, wherever the
// heroine is.
uint32_t cSpecDb::getItemCount(const iDatabase* entry) const {
    if (!entry) return 0;
    cSpecLock lock;
    int64_t count = 0;
    const int32_t first = findItemIndexLocked(entry);
    if (first >= 0) {
        // Unstackable entries may have several objects; the others follow the first one.
        for (size_t i = static_cast<size_t>(first); i < mItems.size(); ++i) {
            if (mItems[i]->getDatabase() == entry) {
                // In a sorted list the walk can stop at the first object with another key. In an
                // unsorted one, further objects of the entry may lie anywhere behind, so it goes
                // to the end.
                count += mItems[i]->getCount();
            } else if (!mbItemsUnsorted && mItems[i]->getOrderKey() != entry->getOrderKey()) {
                break;
            }
        }
    }
    if (entry->getCategory() == 1) {
        for (const auto& stack : mGranary) {
            if (stack->getDatabase() == entry) count += stack->getCount();
        }
    }
    return static_cast<uint32_t>(std::max<int64_t>(count, 0));
}

bool cSpecDb::isAlreadyItem(const iDatabase* entry) const {
    if (!entry) return false;
    cSpecLock lock;
    return mAlreadyItems.count(getAlreadyKey(entry)) != 0;
}

// A container is replaced by its contents, a stackable entry joins its existing stack, and the
// rest becomes a new object in the inventory or granary. Null does not have to mean failure: a
// container returns null even after its parts were added. The result stays owned by cSpecDb.
cDbItem* cSpecDb::addItem(const ITEM_ADD_T& request) {
    const iDatabase* entry = request.mpDatabase;
    if (!entry || request.mCount == 0) return nullptr;

    if (const uint8_t lines = entry->getContainerCount()) {
        // Containers come from the tables and may name themselves, directly or through
        // another container: nesting is bounded so that such a loop cannot recurse forever.
        thread_local uint32_t depth = 0;
        // The outermost call sees depth 0, so eight levels are opened and a ninth is refused. The
        // counter is per thread, since it measures one chain of nested calls.
        if (depth >= kMaxContainerDepth) {
            VX_WARNING("cSpecDb::addItem: Container nested too deep (%s)", entry->mCodeText.c_str());
            return nullptr;
        }
        struct DEPTH_T {
            // Tied to a scope so that the depth is lowered again on leaving, also when an
            // exception passes through.
            DEPTH_T() { ++depth; }
            ~DEPTH_T() { --depth; }
        } nested;
        const cItemData* container = entry->getContainer();
        bool first = true;
        for (uint8_t i = 0; i < lines; ++i) {
            const iDatabase* line = getDatabase(container[i].mCategory, container[i].mCode);
            if (!line) {
                VX_WARNING("cSpecDb::addItem: Container Item Database not found (%s:%d)",
                           entry->mCodeText.c_str(), i);
                continue;
            }
            ITEM_ADD_T part = request;
            part.mpDatabase = line;
            part.mCount = container[i].mCount;
            // Handles stay distinct: a given handle goes to the first object only.
            if (!first) part.mHandle = cDbItem::kNoHandle;
            // Cleared only once a line has been found, so a missing first line does not use up the
            // given handle.
            first = false;
            addItem(part);
        }
        return nullptr;
    }

    cSpecLock lock;
    // Read once, so that the choice of the granary and the "new" mark rest on the same answer.
    const bool atHome = isAtHome();
    cDbItem* result = nullptr;
    if (entry->isStackable()) {
        // This comes before the granary test: food that already has a stack in the inventory joins
        // it even at home. The requested handle and the callback play no part in that case.
        const int32_t index = findItemIndexLocked(entry);
        if (index >= 0) {
            result = mItems[static_cast<size_t>(index)];
            result->setCount(result->getCount() + request.mCount);
            afterAdd(result, request, atHome);
            return result;
        }
    }

    const uint32_t handle = request.mHandle == cDbItem::kNoHandle ? newHandle() : request.mHandle;
    std::unique_ptr<cDbItem> item = cDbItem::create(entry, handle);
    // The object is not yet in a list here and its count is not yet set for stackable entries. If
    // it goes to the granary it is deleted further down, so a callback must not keep the pointer.
    if (request.mCallback) request.mCallback(item.get());
    if (entry->isStackable()) item->setCount(request.mCount);

    const bool sort = !(request.mFlags & ADD_NO_SORT);
    if (!(request.mFlags & ADD_NO_GRANARY) && entry->getCategory() == 1 && atHome) {
        // Joining an existing stack leaves the order as it was; a sort is needed just when the
        // number of stacks has grown.
        const size_t before = mGranary.size();
        result = addGranary(item.get());
        if (sort && mGranary.size() != before) sortGranary();
        item.reset();
    } else {
        result = insertItem(std::move(item), sort);
    }
    afterAdd(result, request, atHome);
    return result;
}

// The consequences of an addition, which the request's flags switch off one by one. The caller
// holds the lock, as mNewItems and mAlreadyItems change here. The count reported is what was
// requested, not the new total.
void cSpecDb::afterAdd(cDbItem* item, const ITEM_ADD_T& request, bool atHome) {
    const iDatabase* entry = request.mpDatabase;
    const uint32_t flags = request.mFlags;
    iSpecWorld& world = sSpec::getWorld();
    sSpec* spec = sSpec::get();
    const bool log = world.hasMsgLog();
    if (log && !(flags & ADD_NO_LOG)) world.addGetItem(item, request.mCount, true);
    if (log && !(flags & ADD_NO_TICKET) && spec) {
        spec->getEvent()->dispatchMessage(cRTTicketGetItem::cMessage(entry, request.mCount));
    }
    // Things received at home are not marked as new, and a handle is listed once even if its stack
    // grows repeatedly.
    if (!(flags & ADD_NOT_NEW) && !atHome) {
        const uint32_t handle = item->getHandle();
        if (std::find(mNewItems.begin(), mNewItems.end(), handle) == mNewItems.end())
            mNewItems.push_back(handle);
    }
    if (!(flags & ADD_NO_UNLOCK_XP) && spec) {
        if (cSpecCharacter* heroine = spec->getCharacter(0)) {
            heroine->sendEnchantUnlockXp(cEUXpMsg_ItemGet(item, request.mCount));
        }
    }
    if (!(flags & ADD_NOT_ALREADY)) mAlreadyItems.insert(getAlreadyKey(entry));

    // No flag covers this part, so it also runs while a save is loaded. It counts the inventory
    // objects of the same subcategory, including the one just added.
    if (entry->getCategory() == 6 && (entry->mSubCategory == 1 || entry->mSubCategory == 2)) {
        int32_t count = 0;
        for (const cDbItem* held : mItems) {
            const iDatabase* other = held->getDatabase();
            if (other->getCategory() == 6 && other->mSubCategory == entry->mSubCategory) ++count;
        }
        world.offerStatistic(entry->mSubCategory == 1 ? "Stat_Heisho" : "Stat_Nousho", count);
    }
}

int32_t cSpecDb::removeItem(int32_t index, int32_t count, bool message) {
    cSpecLock lock;
    return removeItemLocked(index, count, message);
}

// Returns how many pieces went. A count of 0 or below, or one that reaches the stock, deletes the
// object: of 5 held, 2 leaves 3, while 0 or 9 takes all 5. An index out of range removes nothing.
int32_t cSpecDb::removeItemLocked(int32_t index, int32_t count, bool message) {
    if (index < 0 || static_cast<size_t>(index) >= mItems.size()) return 0;
    cDbItem* item = mItems[static_cast<size_t>(index)];
    const int32_t held = item->getCount();
    const int32_t removed = count > 0 && count < held ? count : held;
    if (message) {
        iSpecWorld& world = sSpec::getWorld();
        // Reported while the object still exists, as it may be deleted just below.
        if (world.hasMsgLog())
            world.addGetItem(item, static_cast<uint16_t>(std::clamp(removed, 0, 0xFFFF)), false);
    }
    if (removed < held) {
        item->setCount(held - removed);
    } else {
        // takeItem() unlinks the object from list and map, and the reset deletes it. Indexes
        // obtained earlier are no longer reliable after this.
        takeItem(static_cast<size_t>(index)).reset();
        if (mbItemsUnsorted) sortItems();
    }
    return removed;
}

// Returns what could not be removed: asking for 5 with 3 held gives 2, and 0 means success.
int32_t cSpecDb::removeItemByDatabase(const iDatabase* entry, int32_t count, bool message) {
    // Must stop here, because removeItemLocked() reads a count of 0 or below as "the whole
    // object".
    if (count <= 0) return count;
    cSpecLock lock;
    // The count adds every object of the entry (an unstackable one has one per piece), so
    // the removal goes on through them in inventory order until n pieces are gone. Every
    // pass either empties and deletes an object or takes the rest from it.
    while (count > 0) {
        const int32_t index = findItemIndexLocked(entry);
        if (index < 0) break;
        count -= removeItemLocked(index, count, message);
    }
    // The granary is drawn on after the inventory has run out, for the part still missing.
    if (count > 0 && entry && entry->getCategory() == 1)
        count -= removeGranaryItemByDatabase(entry, count, message);
    return count;
}

void cSpecDb::deleteItems() {
    cSpecLock lock;
    // One at a time from the back, so that a worn item leaving its wearer's slots finds
    // only live objects here.
    while (!mItems.empty()) takeItem(mItems.size() - 1).reset();
    // The flags can be reset safely only now that the list is empty: no shared handle and no
    // disorder can be left.
    mItemsByHandle.clear();
    mbSharedHandles = false;
    mbItemsUnsorted = false;
}

// Unlinks an object and hands its ownership to the caller, who must hold the lock and pass a valid
// index.
std::unique_ptr<cDbItem> cSpecDb::takeItem(size_t index) {
    std::unique_ptr<cDbItem> item(mItems[index]);
    mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(index));
    const auto found = mItemsByHandle.find(item->getHandle());
    // The map may name another object with the same handle; that registration has to stay.
    if (found != mItemsByHandle.end() && found->second == item.get()) {
        mItemsByHandle.erase(found);
        // Another object of the same handle takes its place in the map.
        for (size_t i = 0; mbSharedHandles && i < mItems.size(); ++i) {
            if (mItems[i]->getHandle() == item->getHandle()) {
                mItemsByHandle.emplace(mItems[i]->getHandle(), mItems[i]);
                break;
            }
        }
    }
    return item;
}

// Skill objects stay in mSkills and merely lose their learned state, since findSkill() is later
// expected to find them again.
void cSpecDb::clearItems() {
    deleteItems();
    for (const auto& skill : mSkills) {
        if (auto* learned = dynamic_cast<iSkill*>(skill.get())) learned->resetLearned();
    }
}

// --- kohaku ---

void cSpecDb::addKohaku(int32_t amount, bool display) {
    // A failed exchange loads the current balance into "now", and the new value is worked out from
    // it again, so changes by other threads are not lost. The 64-bit sum cannot overflow before
    // the clamp: 50 with an amount of -80 gives 0.
    int32_t now = mKohaku.load();
    int32_t next;
    do {
        next = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(now) + amount, 0, kKohakuMax));
    } while (!mKohaku.compare_exchange_weak(now, next));
    const Vx::sHud* hud = Vx::sHud::get();
    if (display && !(hud && (hud->mGlobalFlags & kHideLanguage))) {
        // Gains are summed and the timer restarted, so several additions in quick succession show
        // as one figure.
        mKohakuGain.fetch_add(amount);
        mKohakuTimer.store(kKohakuDisplayFrames);
    }
    // Spending sends no message. The lock is needed for the dispatch alone, as the balance is
    // atomic.
    if (amount > 0) {
        if (sSpec* spec = sSpec::get()) {
            cSpecLock lock;
            spec->getEvent()->dispatchMessage(cRTTicketGetKohaku::cMessage(amount));
        }
    }
}

// --- scenario items ---

void cSpecDb::addScenarioItems(uint16_t scenario) {
    // A row applies from its threshold on: scenario 300 passes the two rows of 205, and scenario
    // 708 passes all four.
    static const struct {
        uint16_t mThreshold;
        uint8_t mCategory;
        const char* mCode;
        uint16_t mCount;
    } kRows[] = {{205, 6, "Aburadama", 1},
                 {205, 1, "Seasoning_Abura", 100},
                 {708, 3, "Hoshidama_1H", 100},
                 {708, 3, "Hoshidama_2H", 100}};
    for (const auto& row : kRows) {
        if (scenario < row.mThreshold) continue;
        const iDatabase* entry = getDatabase(row.mCategory, row.mCode);
        // An entry that cannot stack is given just when the inventory has none. Stackable ones are
        // added on each call, so the caller decides how often they are handed out.
        if (!entry || !(entry->isStackable() || findItemIndex(entry) < 0)) continue;
        ITEM_ADD_T request;
        request.mpDatabase = entry;
        request.mCount = row.mCount;
        request.mFlags = ADD_NO_LOG;
        addItem(request);
    }
}
