#include "items/iEquip.h"

#include <algorithm>

#include "file/cPath.h"
#include "file/sFile.h"
#include "items/cEnchantDatabase.h"
#include "items/cSpecDb.h"
#include "items/iEquipDatabase.h"
#include "state/sSpec.h"

namespace {

cDbItem* findOwned(uint32_t handle) {
    if (handle == cDbItem::kNoHandle) return nullptr;
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    return db ? db->findItemByHandle(handle) : nullptr;
}

}  // namespace

uint8_t iItemDataEnchantDynamic::getValueIndex() const {
    const iItemDataEnchantDynamic& source = getSource();
    const LEVEL_T* level = source.getLevel(source.mLevel);
    return level ? level->mValueIndex : 0;
}

uint8_t iItemDataEnchantDynamic::getLevelCount() const {
    const size_t count = getSource().mLevels.size();
    return static_cast<uint8_t>(std::min<size_t>(count, 255));
}

void iItemDataEnchantDynamic::copyLevels(const cItemDataEnchantDb* definition) {
    mLevels.clear();
    if (!definition) return;
    mLevels.reserve(definition->mLevels.size());
    for (const ENCHANT_LEVEL_T& level : definition->mLevels) {
        LEVEL_T copy;
        copy.mValueIndex = level.mValueIndex;
        copy.mItemParameter = level.mItemParameter;
        mLevels.push_back(std::move(copy));
    }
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

iItemDataEnchantDynamic& cItemDataEnchantReceive::getSource() {
    auto* shikon = dynamic_cast<cItemEnchant*>(findOwned(mhSendItem));
    return shikon ? static_cast<iItemDataEnchantDynamic&>(shikon->mSend) : *this;
}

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
        held.mhSendItem = kNoHandle;
        held.mKind = kEmpty;
    }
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
        const bool open =
            definition && !definition->mLevels.empty() && definition->mLevels.front().mUnlockTokens.empty();
        slot.mLevel = open ? 0 : iItemDataEnchantDynamic::kLocked;
        slot.copyLevels(definition);
    }
}

void iEquip::setOwner(cSpecCharacter* owner) {
    cDbItem::setOwner(owner);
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

// --- shikons ---

cItemEnchant::~cItemEnchant() {
    mSend.setPlacement(cItemDataEnchantSend::kNoHandle, 0);
}

void cItemEnchant::set(uint32_t handle) {
    cDbItem::set(handle);
    const cDbItem* self = this;
    mSend.mKind = self->getDatabase() ? self->getDatabase()->mCode : iItemDataEnchant::kNone;
    mSend.mhOwnerItem = handle;
    const auto* entry = dynamic_cast<const cEnchantDatabase*>(getDatabase());
    mSend.copyLevels(entry ? &entry->mDefinition : nullptr);
}
