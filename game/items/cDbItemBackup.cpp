// The save records of the inventory objects: what each kind writes into its record and
// takes back from it.
#include <algorithm>

#include "items/cBackupSpecDatabase_Item.h"
#include "items/cItemMainFood.h"
#include "items/cSpecDb.h"
#include "items/iEquip.h"
#include "items/iEquipDatabase.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"

namespace {

// Fills what the record kinds share and returns the concrete type, so the caller can add its own
// fields before handing it on as the base record. The count travels inside the item code; an
// object without an entry leaves the record's code as constructed.
template <class Record>
std::unique_ptr<Record> makeRecord(const cDbItem& item) {
    auto record = std::make_unique<Record>();
    const iDatabase* entry = item.getDatabase();
    if (entry) record->mCode = entry->getItemCode(item.getCount());
    record->mHandle = item.getHandle();
    return record;
}

// Hash 0 stands for "no main food", matching what mainFoodHash writes, so a food without one comes
// back with a null pointer. Other hashes are looked up among the category 1 entries.
const iDatabase* mainFoodOf(uint32_t hash, const cSpecDb& db) {
    return hash != 0 ? db.getDatabase(1, hash) : nullptr;
}

uint32_t mainFoodHash(const cItemMainFood& item) {
    return item.mpMainFood ? item.mpMainFood->mCode : 0;
}

// The level and progress are common to receiving and sending slots, so equipment and shikons both
// save them through here.
void captureSlot(const iItemDataEnchantDynamic& slot, cBackupSpecDatabase_Enchant& record) {
    record.mUnlockLevel = slot.mLevel;
    record.mUnlockXp = slot.mProgress;
}

}  // namespace

std::unique_ptr<cBackupSpecDatabase_Item> cDbItem::createBackupRecord() const {
    return makeRecord<cBackupSpecDatabase_Item>(*this);
}

void cDbItem::readBackup(const cBackupSpecDatabase_Item&, cSpecDb&) {}

// --- equipment and shikons ---

namespace {

// Generic over the record type so that weapons get the same slot list in their larger record.
template <class Record>
std::unique_ptr<Record> makeEquipRecord(const iEquip& equip) {
    auto record = makeRecord<Record>(equip);
    for (const cItemDataEnchantReceive& slot : equip.mSlots) {
        // The first slot of kind kNone ends the list, so slots in use must lie together at the
        // front. A kEmpty slot is still written, which keeps the saved position of each later slot
        // equal to its index.
        if (slot.mKind == iItemDataEnchant::kNone) break;
        cBackupSpecDatabase_EnchantReceive& saved = record->mEnchants.emplace_back();
        saved.mDbHash = slot.mKind;
        saved.mhOwnerItem = slot.mhOwnerItem;
        saved.mOwnerSlot = slot.mOwnerSlot;
        saved.mhSendItem = slot.mhSendItem;
        captureSlot(slot, saved);
    }
    return record;
}

}  // namespace

std::unique_ptr<cBackupSpecDatabase_Item> iEquip::createBackupRecord() const {
    return makeEquipRecord<cBackupSpecDatabase_Equip>(*this);
}

void iEquip::readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db) {
    const auto* equip = dynamic_cast<const cBackupSpecDatabase_Equip*>(&record);
    if (!equip) return;
    // A record may hold more enchants than the object has slots; the surplus is not read. Slots
    // beyond a shorter record keep their present state.
    const size_t count = std::min<size_t>(equip->mEnchants.size(), kSlotCount);
    for (size_t k = 0; k < count; ++k) mSlots[k].readBackup(equip->mEnchants[k]);
    const auto* entry = dynamic_cast<const iEquipDatabase*>(getDatabase());
    const size_t slots = entry ? entry->mFixedSlotCount + entry->mFreeSlotCount : 0;
    // Compares the full saved number, not the clamped one. With 2 fixed and 1 free slot, a record
    // of 4 enchants puts this handle on the repair list, while one of 3 does not. Without an
    // equipment entry the limit is 0, so a single saved enchant is enough.
    if (equip->mEnchants.size() > slots) db.mEnchantRepairList.push_back(getHandle());
}

std::unique_ptr<cBackupSpecDatabase_Item> cWeapon::createBackupRecord() const {
    auto record = makeEquipRecord<cBackupSpecDatabase_Weapon>(*this);
    record->mEnemyDestroy = mEnemyDestroy;
    return record;
}

void cWeapon::readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db) {
    // The slots are restored by the base from the same record; the cast below then adds the
    // weapon's own counter, which stays unchanged if the record is of another kind.
    iEquip::readBackup(record, db);
    if (const auto* weapon = dynamic_cast<const cBackupSpecDatabase_Weapon*>(&record))
        mEnemyDestroy = weapon->mEnemyDestroy;
}

// A shikon saves the sending side of the link: the equipment handle and slot it is set in. The
// receiving side is saved with the equipment, so the two records must describe the same link.
std::unique_ptr<cBackupSpecDatabase_Item> cItemEnchant::createBackupRecord() const {
    auto record = makeRecord<cBackupSpecDatabase_Shikon>(*this);
    record->mEnchant.mhOwnerItem = mSend.mhOwnerItem;
    record->mEnchant.mhEquipItem = mSend.mhEquipItem;
    record->mEnchant.mEquipSlot = mSend.mEquipSlot;
    captureSlot(mSend, record->mEnchant);
    return record;
}

void cItemEnchant::readBackup(const cBackupSpecDatabase_Item& record, cSpecDb&) {
    if (const auto* shikon = dynamic_cast<const cBackupSpecDatabase_Shikon*>(&record))
        mSend.readBackup(shikon->mEnchant);
}

// --- foods ---

std::unique_ptr<cBackupSpecDatabase_Item> cItemMainFood::createBackupRecord() const {
    auto record = makeRecord<cBackupSpecDatabase_Food>(*this);
    record->mMainFoodDbHash = mainFoodHash(*this);
    return record;
}

// Overwrites the main food even when the saved hash is 0, which clears it. The entries must
// already be in db, since the hash is resolved at once.
void cItemMainFood::readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db) {
    if (const auto* food = dynamic_cast<const cBackupSpecDatabase_Food*>(&record))
        mpMainFood = mainFoodOf(food->mMainFoodDbHash, db);
}

std::unique_ptr<cBackupSpecDatabase_Item> cReserveFood::createBackupRecord() const {
    auto record = makeRecord<cBackupSpecDatabase_ReserveFood>(*this);
    record->mMainFoodDbHash = mainFoodHash(*this);
    record->mStoreDays.reserve(mUnits.size());
    // Saves the day each unit was stored instead of its days left, so that readBackup can work out
    // the age from the current date.
    for (const UNIT_T& unit : mUnits) record->mStoreDays.push_back(unit.mStored);
    return record;
}

void cReserveFood::readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db) {
    cItemMainFood::readBackup(record, db);
    const auto* stack = dynamic_cast<const cBackupSpecDatabase_ReserveFood*>(&record);
    if (!stack) return;
    const sSpec* spec = sSpec::get();
    const int64_t today = spec ? spec->getDate()->getDayIndex() : 0;
    const uint8_t storage = getStorageDays();
    // The saved days replace the present units, one unit per day value and in the saved order.
    mUnits.clear();
    mUnits.reserve(stack->mStoreDays.size());
    for (const int32_t stored : stack->mStoreDays) {
        UNIT_T unit;
        unit.mStored = stored;
        // Must be tested before the arithmetic, because kNeverSpoils is a marker and not a number
        // of days to count down from.
        if (storage == kNeverSpoils) {
            unit.mDaysLeft = kNeverSpoils;
        } else {
            // A unit never reaches 255 by aging: that value means "never spoils".
            const int64_t left = static_cast<int64_t>(storage) + stored - today;
            // Storage 5, stored on day 10 and today 12 gives 5 + 10 - 12 = 3 days left; on day 20
            // the result is -5 and becomes 0. The sum is 64 bits wide, so it is clamped before it
            // is narrowed to a byte.
            unit.mDaysLeft = static_cast<uint8_t>(std::clamp<int64_t>(left, 0, kNeverSpoils - 1));
        }
        mUnits.push_back(unit);
    }
}

// --- skills ---

std::unique_ptr<cBackupSpecDatabase_Item> iSkill::createBackupRecord() const {
    auto record = makeRecord<cBackupSpecDatabase_Skill>(*this);
    record->mLevel = static_cast<uint8_t>(mLevel);
    return record;
}

void iSkill::readBackup(const cBackupSpecDatabase_Item& record, cSpecDb&) {
    if (const auto* skill = dynamic_cast<const cBackupSpecDatabase_Skill*>(&record)) {
        // The level is signed in the object but a plain byte in the record, so 255 reads back as
        // -1. The next line then forces the result into kNotLearned..kMaxLevel, whatever the
        // record holds.
        const int8_t level = static_cast<int8_t>(skill->mLevel);
        mLevel = level < kNotLearned ? kNotLearned : std::min(level, kMaxLevel);
    }
}

std::unique_ptr<cBackupSpecDatabase_Item> cSkillAttack::createBackupRecord() const {
    auto record = makeRecord<cBackupSpecDatabase_SkillAttack>(*this);
    record->mLevel = static_cast<uint8_t>(mLevel);
    record->mSettingLevel = mSettingLevel;
    record->mXp = mXp;
    return record;
}

void cSkillAttack::readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db) {
    // Only the level is range checked, by the base; the setting level and experience are taken as
    // saved.
    iSkill::readBackup(record, db);
    if (const auto* skill = dynamic_cast<const cBackupSpecDatabase_SkillAttack*>(&record)) {
        mSettingLevel = skill->mSettingLevel;
        mXp = skill->mXp;
    }
}

std::unique_ptr<cBackupSpecDatabase_Item> cSkillSoilwork::createBackupRecord() const {
    auto record = makeRecord<cBackupSpecDatabase_SkillSoilwork>(*this);
    record->mLevel = static_cast<uint8_t>(mLevel);
    const auto* entry = dynamic_cast<const cSkillSoilworkDatabase*>(getDatabase());
    const bool passive = entry && (entry->mFlags & cSkillSoilworkDatabase::FLAG_PASSIVE);
    // A passive skill is saved as active once it is learned, even if mbActive is false. An
    // unlearned skill is saved as inactive whatever its flag says.
    record->mbActive = isLearned() && (mbActive || passive) ? 1 : 0;
    return record;
}

void cSkillSoilwork::readBackup(const cBackupSpecDatabase_Item& record, cSpecDb& db) {
    iSkill::readBackup(record, db);
    if (const auto* skill = dynamic_cast<const cBackupSpecDatabase_SkillSoilwork*>(&record))
        mbActive = skill->mbActive != 0;
}
