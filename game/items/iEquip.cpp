/*
 * Links equipment slots and the shikons placed in them by handle, and raises their enchant levels.
 * A slot names its shikon and the shikon names its equipment and slot; setSendItem and
 * setPlacement each store one side, then drop the old opposite link if it no longer agrees. While
 * a slot names an owned shikon, level and progress are read from and raised in the shikon's data,
 * not the slot's. The levels must be copied by set() before a saved level is read back, because
 * the saved level is checked against them. Placing, detaching and raising finish by having the
 * wearer rebuild its enchants.
 */
#include "items/iEquip.h"

#include <algorithm>

#include "file/cPath.h"
#include "file/sFile.h"
#include "items/cEnchantDatabase.h"
#include "items/cSpecDb.h"
#include "items/iEquipDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecPlayData.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/sLogger.h"

namespace {

// Handles are looked up anew on each use instead of keeping pointers, so a handle whose item is
// gone gives null. The same happens before the game state or its database exists, so callers must
// test the result.
cDbItem* findOwned(uint32_t handle) {
    if (handle == cDbItem::kNoHandle) return nullptr;
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    return db ? db->findItemByHandle(handle) : nullptr;
}

}  // namespace

// Level and list both come from the source, so a slot with a shikon answers with the shikon's
// value. A locked level (255) lies past the end of a list of up to 255 levels and gives 0.
uint8_t iItemDataEnchantDynamic::getValueIndex() const {
    const iItemDataEnchantDynamic& source = getSource();
    const LEVEL_T* level = source.getLevel(source.mLevel);
    return level ? level->mValueIndex : 0;
}

uint8_t iItemDataEnchantDynamic::getLevelCount() const {
    const size_t count = getSource().mLevels.size();
    return static_cast<uint8_t>(std::min<size_t>(count, 255));
}

// The level records are copied, but the conditions stay owned by the definition, which must
// outlive this copy.
void iItemDataEnchantDynamic::copyLevels(const cItemDataEnchantDb* definition) {
    mLevels.clear();
    if (!definition) return;
    mLevels.reserve(definition->mLevels.size());
    for (const ENCHANT_LEVEL_T& level : definition->mLevels) {
        LEVEL_T copy;
        copy.mValueIndex = level.mValueIndex;
        copy.mItemParameter = level.mItemParameter;
        copy.mUnlocks.reserve(level.mUnlocks.size());
        // Going through addUnlock also builds mMessageMask; filling mUnlocks directly would leave
        // the mask at 0 and messages would skip the level.
        for (const auto& unlock : level.mUnlocks) copy.addUnlock(unlock.get());
        mLevels.push_back(std::move(copy));
    }
}

void iItemDataEnchantDynamic::readBackup(const cBackupSpecDatabase_Enchant& record) {
    mLevel = record.mUnlockLevel;
    mProgress = record.mUnlockXp;
    const uint8_t count = getLevelCount();
    // Locked is a valid saved state although 255 is above the count. With 3 levels, a saved 2 is
    // kept, while a saved 5 is logged as 5/2 and becomes 2; with no levels it becomes locked.
    if (mLevel == kLocked || mLevel < count) return;
    // The enchantment's code: its Enchant entry, else the owning item's entry.
    std::string code;
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    const iDatabase* entry =
        db && mKind != kEmpty && mKind != kNone ? db->getDatabase(5, mKind, true) : nullptr;
    if (!entry) {
        const cDbItem* owner = getOwnerItem();
        entry = owner ? owner->getDatabase() : nullptr;
    }
    if (entry) code = entry->mCodeText;
    VX_WARNING("iItemDataEnchantDynamic::readBackup: Unlock Level overflow %s %d/%d", code.c_str(), mLevel,
               count - 1);
    mLevel = count ? static_cast<uint8_t>(count - 1) : kLocked;
}

// --- equipment slots ---

void cItemDataEnchantReceive::reset() {
    mKind = kNone;
    mLevel = kLocked;
    mProgress = {};
    setSendItem(kNoHandle);
}

cDbItem* cItemDataEnchantReceive::getOwnerItem() const {
    return findOwned(mhOwnerItem);
}

const cItemDataEnchantDb* cItemDataEnchantReceive::getDefinition() const {
    const cDbItem* owner = getOwnerItem();
    const auto* entry = owner ? dynamic_cast<const iEquipDatabase*>(owner->getDatabase()) : nullptr;
    return entry && mOwnerSlot < iEquipDatabase::kSlotCount ? &entry->mSlots[mOwnerSlot] : nullptr;
}

// A handle that finds no owned shikon falls back to the slot's own level and progress.
iItemDataEnchantDynamic& cItemDataEnchantReceive::getSource() {
    auto* shikon = dynamic_cast<cItemEnchant*>(findOwned(mhSendItem));
    return shikon ? static_cast<iItemDataEnchantDynamic&>(shikon->mSend) : *this;
}

// The new handle is stored before the old shikon is checked, so the check sees the slot as it now
// is. If slot 2 named shikon 7 and now names 9, shikon 7 still points at slot 2, finds 9 there and
// loses its placement. The new shikon's own link is not touched here; setEnchant or its saved
// record sets it.
void cItemDataEnchantReceive::setSendItem(uint32_t handle) {
    const uint32_t old = mhSendItem;
    mhSendItem = handle;
    auto* shikon = dynamic_cast<cItemEnchant*>(findOwned(old));
    if (!shikon) return;
    cItemDataEnchantSend& send = shikon->mSend;
    auto* equip = dynamic_cast<iEquip*>(findOwned(send.mhEquipItem));
    const bool stays = equip && send.mEquipSlot < iEquip::kSlotCount &&
                       equip->mSlots[send.mEquipSlot].mhSendItem == shikon->getHandle();
    if (!stays) send.mhEquipItem = kNoHandle;
}

void cItemDataEnchantReceive::readBackup(const cBackupSpecDatabase_EnchantReceive& record) {
    iItemDataEnchantDynamic::readBackup(record);
    mKind = record.mDbHash;
    mhOwnerItem = record.mhOwnerItem;
    mOwnerSlot = record.mOwnerSlot;
    setSendItem(record.mhSendItem);
}

// --- a shikon's data ---

void cItemDataEnchantSend::reset() {
    mKind = kNone;
    mLevel = 0;
    mProgress = {};
    setPlacement(kNoHandle, 0);
}

cDbItem* cItemDataEnchantSend::getOwnerItem() const {
    return findOwned(mhOwnerItem);
}

const cItemDataEnchantDb* cItemDataEnchantSend::getDefinition() const {
    const cDbItem* owner = getOwnerItem();
    const auto* entry = owner ? dynamic_cast<const cEnchantDatabase*>(owner->getDatabase()) : nullptr;
    return entry ? &entry->mDefinition : nullptr;
}

// Mirror of setSendItem: the new place is stored first, then the old slot is checked. For a shikon
// moved from slot 1 to slot 3 of one equipment, mEquipSlot is already 3 and no longer matches slot
// 1, so slot 1 is emptied. The new slot is not made to name the shikon; the caller does that.
void cItemDataEnchantSend::setPlacement(uint32_t equipHandle, uint8_t slot) {
    const uint32_t oldEquip = mhEquipItem;
    const uint8_t oldSlot = mEquipSlot;
    mhEquipItem = equipHandle;
    mEquipSlot = slot;
    auto* equip = dynamic_cast<iEquip*>(findOwned(oldEquip));
    if (!equip || oldSlot >= iEquip::kSlotCount) return;
    cItemDataEnchantReceive& held = equip->mSlots[oldSlot];
    auto* shikon = dynamic_cast<cItemEnchant*>(findOwned(held.mhSendItem));
    const bool stays = shikon && shikon->mSend.mhEquipItem == equip->getHandle() &&
                       shikon->mSend.mEquipSlot == held.mOwnerSlot;
    if (!stays) {
        // Written directly, since the shikon's side is already up to date and setSendItem would
        // only check it again.
        held.mhSendItem = kNoHandle;
        held.mKind = kEmpty;
    }
}

void cItemDataEnchantSend::readBackup(const cBackupSpecDatabase_EnchantSend& record) {
    iItemDataEnchantDynamic::readBackup(record);
    mhOwnerItem = record.mhOwnerItem;
    setPlacement(record.mhEquipItem, record.mEquipSlot);
}

// --- equipment ---

iEquip::~iEquip() {
    // The owner's release clears the item while it is still equipment, so the entry's
    // files are let go.
    releaseOwner();
}

void iEquip::set(uint32_t handle) {
    cDbItem::set(handle);
    const auto* entry = dynamic_cast<const iEquipDatabase*>(getDatabase());
    for (uint8_t i = 0; i < kSlotCount; ++i) {
        cItemDataEnchantReceive& slot = mSlots[i];
        const cItemDataEnchantDbEquip* definition = entry ? &entry->mSlots[i] : nullptr;
        slot.mKind = definition ? definition->mKind : iItemDataEnchant::kNone;
        slot.mhOwnerItem = handle;
        slot.mOwnerSlot = i;
        // A first level without conditions is reached at once, so the slot starts at level 0. A
        // definition with no levels stays locked; the empty test also guards front().
        const bool open =
            definition && !definition->mLevels.empty() && definition->mLevels.front().mUnlocks.empty();
        slot.mLevel = open ? 0 : iItemDataEnchantDynamic::kLocked;
        slot.copyLevels(definition);
    }
}

void iEquip::setOwner(cSpecCharacter* owner) {
    cDbItem::setOwner(owner);
    // The loaded files are listed in the table entry, not in the item, so items of the same entry
    // share one list; hence the cast away from const.
    auto* entry = const_cast<iEquipDatabase*>(dynamic_cast<const iEquipDatabase*>(getDatabase()));
    Vx::sFile* file = Vx::sFile::get();
    if (!entry || !file || entry->mModelPath.empty()) return;
    const int32_t handle = file->read(Vx::cPath(entry->mModelPath.c_str()));
    if (handle == -1) return;
    if (std::find(entry->mLoadedFiles.begin(), entry->mLoadedFiles.end(), handle) ==
        entry->mLoadedFiles.end()) {
        entry->mLoadedFiles.push_back(handle);
    } else {
        // The entry holds one reference per file; the second read's reference goes back.
        file->release(handle);
    }
}

void iEquip::clear() {
    cDbItem::clear();
    auto* entry = const_cast<iEquipDatabase*>(dynamic_cast<const iEquipDatabase*>(getDatabase()));
    if (entry) entry->releaseFiles();
}

void iEquip::setEnchant(uint8_t k, cItemEnchant* shikon) {
    const auto* entry = dynamic_cast<const iEquipDatabase*>(getDatabase());
    if (k >= kSlotCount || !entry || !entry->mSlots[k].mDetachable) {
        VX_WARNING("iEquip::setEnchant: Can't detach (%s,%d)", entry ? entry->mCodeText.c_str() : "", k);
        return;
    }
    cItemDataEnchantReceive& slot = mSlots[k];
    // Resetting first frees the shikon that sat here, and also clears the placement when the same
    // shikon is put back, so the later setPlacement finds no old slot to empty.
    slot.reset();
    slot.mKind = iItemDataEnchant::kEmpty;
    if (shikon) {
        const iDatabase* shikonEntry = static_cast<const cDbItem*>(shikon)->getDatabase();
        slot.mKind = shikonEntry ? shikonEntry->mCode : iItemDataEnchant::kEmpty;
        slot.setSendItem(shikon->getHandle());
        // Leaving the slot it sat in before empties that slot.
        shikon->mSend.setPlacement(getHandle(), k);
    }
    if (cSpecCharacter* wearer = getOwner()) wearer->updatePassiveEnchants();
}

void iEquip::detachEnchant(cItemEnchant& shikon) {
    // Looked up before setPlacement clears the handle, because the wearer is reached through this
    // equipment.
    auto* equip = dynamic_cast<iEquip*>(findOwned(shikon.mSend.mhEquipItem));
    if (!equip) return;
    shikon.mSend.setPlacement(cItemDataEnchantSend::kNoHandle, 0);
    if (cSpecCharacter* wearer = equip->getOwner()) wearer->updatePassiveEnchants();
}

iItemDataEnchantDynamic& iEquip::unlockTarget(uint8_t k, const cItemDataEnchantDb** definition) const {
    cItemDataEnchantReceive& slot = const_cast<cItemDataEnchantReceive&>(mSlots[k]);
    auto* shikon = dynamic_cast<cItemEnchant*>(findOwned(slot.mhSendItem));
    iItemDataEnchantDynamic& target = shikon ? static_cast<iItemDataEnchantDynamic&>(shikon->mSend) : slot;
    *definition = target.getOwnerItem() ? target.getDefinition() : nullptr;
    return target;
}

bool iEquip::canUnlockEnchantSlot(uint8_t k) const {
    if (k >= kSlotCount) return false;
    const cItemDataEnchantDb* definition = nullptr;
    const iItemDataEnchantDynamic& target = unlockTarget(k, &definition);
    if (!definition) return false;
    // The cast makes an empty definition work: 0 - 1 becomes 255, which equals locked, so there is
    // nothing to raise. With 3 levels the last is 2, and a locked slot goes on to the condition
    // check for level 0.
    if (target.mLevel == static_cast<uint8_t>(definition->getLevelCount() - 1)) return false;
    return cItemDataEnchantDb::checkNextLevel(definition, target);
}

void iEquip::unlockEnchantSlot(uint8_t k) {
    if (k >= kSlotCount) return;
    const cItemDataEnchantDb* definition = nullptr;
    iItemDataEnchantDynamic& target = unlockTarget(k, &definition);
    if (!definition) return;
    const auto& levels = definition->mLevels;
    const size_t last = levels.empty() ? 0 : levels.size() - 1;
    // Locked leads to level 0, otherwise one level up, held at the last: with 4 levels, locked
    // gives 0, 2 gives 3, and 3 stays 3. In that last case the conditions of level 3 would be paid
    // again, which is why canUnlockEnchantSlot has to be asked first.
    const size_t raised = target.mLevel == iItemDataEnchantDynamic::kLocked ? 0 : target.mLevel + 1u;
    const uint8_t level = static_cast<uint8_t>(std::min(last, raised));
    if (level < levels.size()) {
        for (const auto& unlock : levels[level].mUnlocks) unlock->consume();
    }
    if (level + 1u < levels.size()) {
        // A counter keeps its progress only when the same condition asks for it next.
        auto atIndex = [](const ENCHANT_LEVEL_T& list, uint8_t i) -> const iEnchantUnlock* {
            for (const auto& unlock : list.mUnlocks) {
                if (unlock->mIndex == i) return unlock.get();
            }
            return nullptr;
        };
        // Compares the level just reached with the one after it, position by position. If position
        // 0 goes from experience to Kohaku, its counter returns to 0; if isSame holds, a counter
        // at 30 goes on from 30. At the last level there is nothing to compare and the counters
        // stay.
        for (uint8_t i = 0; i < target.mProgress.size(); ++i) {
            const iEnchantUnlock* now = atIndex(levels[level], i);
            const iEnchantUnlock* next = atIndex(levels[level + 1u], i);
            const bool keep = (!now && !next) || (now && next && now->isSame(*next));
            if (!keep) target.mProgress[i] = 0;
        }
    }
    target.mLevel = level;
    if (cSpecCharacter* wearer = getOwner()) wearer->updatePassiveEnchants();
    if (const sSpec* spec = sSpec::get(); spec && spec->getPlayData()) {
        cSpecPlayData& play = *spec->getPlayData();
        // Stops at 65535 instead of wrapping to 0; the statistic is still offered.
        if (play.mEnchantUnlockCount < 0xFFFF) ++play.mEnchantUnlockCount;
        sSpec::getWorld().offerStatistic("Stat_EnchantUnlock", play.mEnchantUnlockCount);
    }
}

// --- shikons ---

cItemEnchant::~cItemEnchant() {
    // The placement is cleared before the old slot is checked, so the slot is emptied whether or
    // not the database still finds this shikon.
    mSend.setPlacement(cItemDataEnchantSend::kNoHandle, 0);
}

void cItemEnchant::set(uint32_t handle) {
    cDbItem::set(handle);
    const cDbItem* self = this;
    // The kind comes from whatever entry the item has, but levels are copied only from an enchant
    // entry; otherwise the list is left empty. Level, progress and placement are not changed here.
    mSend.mKind = self->getDatabase() ? self->getDatabase()->mCode : iItemDataEnchant::kNone;
    mSend.mhOwnerItem = handle;
    const auto* entry = dynamic_cast<const cEnchantDatabase*>(getDatabase());
    mSend.copyLevels(entry ? &entry->mDefinition : nullptr);
}
