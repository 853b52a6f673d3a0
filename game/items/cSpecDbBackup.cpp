// The save block of cSpecDb: capture into and rebuild from cBackupSpecDatabase.
#include <algorithm>

#include "items/cBackupSpecDatabase.h"
#include "items/cItemMainFood.h"
#include "items/cSpecDb.h"
#include "items/iEquip.h"
#include "items/iEquipDatabase.h"
#include "state/cSpecLock.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

// An item code with its count ("F:Meat:3"): the entry and the count (0 when there is none).
// Fewer than two pieces, an unknown letter or an unknown code (logged by the lookup) fail.
bool parseCode(const cSpecDb& db, const std::string& text, const iDatabase*& entry, uint32_t& count) {
    // Splitting "F:Meat:3" gives "F", "Meat" and "3". The category comes from the first character
    // of the first piece, and a fourth piece or later would be ignored.
    const std::vector<std::string> pieces = Vx::splitString(text, ':');
    if (pieces.size() < 2 || pieces[0].empty()) return false;
    const uint8_t category = iDatabase::categoryOfLetter(pieces[0][0]);
    if (category >= cSpecDb::kCategoryCount) return false;
    entry = db.getDatabase(category, pieces[1]);
    if (!entry) return false;
    count = pieces.size() > 2 ? Vx::parseIntBase0<uint32_t>(pieces[2]) : 0;
    return true;
}

// Saturates instead of wrapping: 70000 becomes 65535, and 65536, which a bare cast would turn into
// 0, does not become a count that addItem() refuses.
uint16_t toAddCount(uint32_t count) {
    return static_cast<uint16_t>(std::min<uint32_t>(count, 0xFFFF));
}

}  // namespace

// Each list in the block is emptied before it is refilled, so a block that was used before can be
// passed again. One lock spans the whole capture so that the lists agree with one another.
void cSpecDb::writeBackup(cBackupSpecDatabase& block) const {
    cSpecLock lock;
    block.mItemHandle = getHandleCounter();
    block.mCollectingDay = mCollectingDay;
    block.mCollectingMember = mCollectingMember;
    // The balance is atomic because addKohaku() changes it without taking the lock. It is kept at
    // 0 or above, so the unsigned cast keeps its value.
    block.mKohaku = static_cast<uint32_t>(mKohaku.load());
    block.mNewItems = mNewItems;

    block.mTimeMining.clear();
    for (const TIME_MINING_T& pair : mTimeMining) {
        // A hash of 0 marks a free slot. Dropping those closes the gaps while keeping the order,
        // and readBackup() fills the table from index 0 again.
        if (pair.mBgHash != 0) block.mTimeMining.push_back({pair.mBgHash, pair.mTime});
    }

    block.mTradeDay = mTrade.getTradeDay();
    block.mTrade.clear();
    for (const cTrade::GOODS_T& line : mTrade.getGoods()) {
        // A line without an entry has no code to be saved under, so it is left out.
        if (line.mpDatabase)
            block.mTrade.push_back({line.mpDatabase->getItemCode(), line.mCount, line.mReserved});
    }

    block.mItems.clear();
    block.mItems.reserve(mItems.size());
    for (const cDbItem* item : mItems) block.mItems.push_back(item->createBackupRecord());

    block.mGranary.clear();
    // With the room reserved up front, emplace_back below has no need to reallocate while the
    // released record is held by nothing but a raw pointer.
    block.mGranary.reserve(mGranary.size());
    for (const auto& stack : mGranary) {
        std::unique_ptr<cBackupSpecDatabase_Item> record = stack->createBackupRecord();
        // A granary stack always makes a ReserveFood record.
        block.mGranary.emplace_back(static_cast<cBackupSpecDatabase_ReserveFood*>(record.release()));
    }

    block.mCollectingItems.clear();
    for (const cItemData& record : mCollectingItems) {
        // Records whose entry can no longer be looked up are dropped here, since the saved form is
        // the entry's own code with the count.
        if (const iDatabase* entry = getDatabase(record.mCategory, record.mCode))
            block.mCollectingItems.push_back(entry->getItemCode(record.mCount));
    }

    block.mAlreadyItems.assign(mAlreadyItems.begin(), mAlreadyItems.end());
    block.mAlreadyGrowShikons.assign(mAlreadyGrowShikons.begin(), mAlreadyGrowShikons.end());

    block.mSkills.clear();
    // Two passes put the records of category 7 before those of category 8, each group in the order
    // of mSkills. Skills of other categories are not written.
    for (const uint8_t category : {uint8_t{7}, uint8_t{8}}) {
        for (const auto& skill : mSkills) {
            const iDatabase* entry = skill->getDatabase();
            if (entry && entry->getCategory() == category)
                block.mSkills.push_back(skill->createBackupRecord());
        }
    }
}

// Replaces the current state rather than merging into it. The order matters: the handle counter
// first, then items, the slot repair that looks them up by handle, the granary, the final
// correction of the counter, and the skills, whose learned state clearItems() has reset by then.
void cSpecDb::readBackup(const cBackupSpecDatabase& block) {
    cSpecLock lock;
    setHandleCounter(block.mItemHandle);
    mCollectingDay = block.mCollectingDay;
    mCollectingMember = block.mCollectingMember;
    // The cap is applied while the value is still unsigned, so a saved number beyond the signed
    // range ends at kKohakuMax instead of turning negative.
    mKohaku.store(static_cast<int32_t>(std::min<uint32_t>(block.mKohaku, kKohakuMax)));
    mNewItems = block.mNewItems;

    // Slots past the end of the saved list must read as free, so the table is blanked first. Saved
    // pairs beyond kTimeMiningCount are ignored.
    mTimeMining.fill({});
    for (size_t i = 0; i < block.mTimeMining.size() && i < kTimeMiningCount; ++i) {
        mTimeMining[i] = {block.mTimeMining[i].mBgHash, block.mTimeMining[i].mTime};
    }

    mTrade.setTradeDay(block.mTradeDay);
    std::vector<cTrade::GOODS_T>& goods = mTrade.getGoods();
    goods.clear();
    for (const cBackupSpecDatabase::TRADE_T& record : block.mTrade) {
        // The text is a letter, one separator and the code: "F:Meat" gives 'F' at index 0 and
        // "Meat" from index 2. Under three characters there is no code to look up.
        if (record.mGoods.size() < 3) continue;
        const uint8_t category = iDatabase::categoryOfLetter(record.mGoods[0]);
        if (category >= kCategoryCount) continue;
        if (const iDatabase* entry = getDatabase(category, record.mGoods.substr(2)))
            goods.push_back({entry, record.mStock, record.mBuy});
    }

    clearItems();
    // Emptied before the items are read and again after the repair, so that the repair pass sees
    // just the handles entered during this load.
    mEnchantRepairList.clear();
    // A restored handle past the saved counter would be handed out again.
    uint32_t largestHandle = 0;
    // kNoHandle is a marker and not a number that was handed out, so it must not push the counter
    // up.
    auto noteHandle = [&largestHandle](uint32_t handle) {
        if (handle != cDbItem::kNoHandle) largestHandle = std::max(largestHandle, handle);
    };
    for (const auto& record : block.mItems) {
        const iDatabase* entry = nullptr;
        uint32_t count = 0;
        if (!parseCode(*this, record->mCode, entry, count)) {
            VX_WARNING("cSpecDb::readBackup: Item error (%s)", record->mCode.c_str());
            continue;
        }
        ITEM_ADD_T request;
        request.mpDatabase = entry;
        // A code without a third piece yields 0 here; addItem() then returns null and the record
        // is passed over.
        request.mCount = toAddCount(count);
        request.mHandle = record->mHandle;
        // Loading must not look like picking things up: no log line, ticket, unlock experience,
        // "new" mark or "already" entry, as those lists are restored from the block itself.
        // ADD_NO_GRANARY keeps carried food in the inventory even if the current stage is home,
        // and ADD_NO_SORT leaves the ordering to the single sort after the loop.
        request.mFlags = ADD_NO_LOG | ADD_NO_SORT | ADD_NOT_NEW | ADD_NOT_ALREADY | ADD_NO_TICKET |
                         ADD_NO_UNLOCK_XP | ADD_NO_GRANARY;
        if (cDbItem* item = addItem(request)) {
            // The record is applied after the object is in the inventory. Two records of one
            // stackable entry end up in the same object, so the handle is taken from the object
            // and not from the record.
            item->readBackup(*record, *this);
            noteHandle(item->getHandle());
        }
    }
    sortItems();

    for (const uint32_t handle : mEnchantRepairList) {
        // A handle that finds nothing gives a null pointer, which dynamic_cast passes on as null,
        // so the entry test below covers missing items and items that are not equipment alike.
        auto* equip = dynamic_cast<iEquip*>(findItemByHandle(handle));
        const auto* entry = equip ? dynamic_cast<const iEquipDatabase*>(equip->getDatabase()) : nullptr;
        if (!entry) continue;
        // Slots past those the entry provides are emptied: with one fixed and two free slots,
        // indexes 0 to 2 stay and those from 3 on are reset.
        const size_t slots = entry->mFixedSlotCount + entry->mFreeSlotCount;
        for (size_t k = slots; k < iEquip::kSlotCount; ++k) equip->mSlots[k].reset();
    }
    mEnchantRepairList.clear();

    clearGranary();
    for (const auto& record : block.mGranary) {
        const iDatabase* entry = nullptr;
        uint32_t count = 0;
        // The granary holds food only.
        if (!parseCode(*this, record->mCode, entry, count) || entry->getCategory() != 1) {
            VX_WARNING("cSpecDb::readBackup: Granary error (%s)", record->mCode.c_str());
            continue;
        }
        if (count == 0) continue;
        // A record saved without a handle still needs one, because menus and lookups refer to a
        // granary stack by its handle.
        const uint32_t handle = record->mHandle != cDbItem::kNoHandle ? record->mHandle : newHandle();
        auto stack = std::make_unique<cReserveFood>(entry, handle);
        stack->set(handle);
        stack->setCount(static_cast<int32_t>(std::min<uint32_t>(count, cDbItem::kMaxCount)));
        stack->readBackup(*record, *this);
        // A save whose dates disagree with its count: the count holds, as everywhere else.
        if (stack->mUnits.size() != static_cast<size_t>(stack->getCount()))
            stack->setCount(stack->getCount());
        noteHandle(stack->getHandle());
        insertGranary(std::move(stack));
    }
    // The counter is raised but not lowered: saved at 40 with a restored handle 57 it becomes 57,
    // while saved at 90 it stays 90. This has to follow both loops, since items and granary stacks
    // both report their handles.
    if (getHandleCounter() < largestHandle) setHandleCounter(largestHandle);

    mCollectingItems.clear();
    for (const std::string& text : block.mCollectingItems) {
        const iDatabase* entry = nullptr;
        uint32_t count = 0;
        if (!parseCode(*this, text, entry, count)) continue;
        mCollectingItems.push_back({entry->getCategory(), entry->mCode, static_cast<uint8_t>(count)});
    }

    mAlreadyItems.clear();
    mAlreadyItems.insert(block.mAlreadyItems.begin(), block.mAlreadyItems.end());
    mAlreadyGrowShikons.clear();
    mAlreadyGrowShikons.insert(block.mAlreadyGrowShikons.begin(), block.mAlreadyGrowShikons.end());

    for (const auto& record : block.mSkills) {
        const iDatabase* entry = nullptr;
        uint32_t count = 0;
        if (!parseCode(*this, record->mCode, entry, count)) {
            VX_WARNING("cSpecDb::readBackup: Skill error (%s)", record->mCode.c_str());
            continue;
        }
        // Skills are not created from the save. The record is applied to the object findSkill()
        // returns, and one without a match is dropped.
        if (cDbItem* skill = findSkill(entry->getCategory(), entry->mCode)) skill->readBackup(*record, *this);
    }
}
