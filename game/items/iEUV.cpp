/*
 * Turns the mode text of an experience condition into a value object and lets that object decide
 * which reported deeds raise a slot's progress. create picks the class by prefix and, after a
 * warning, replaces a parameter it cannot read with a default. A message then goes through apply,
 * which checks the message type before casting to the matching class, compares the parameters and
 * hands an amount to add, where the slot's counter is written. The values hold only their
 * parameters, so names and icons are looked up again on each request and fall back to a general
 * text or icon when the lookup fails.
 */
#include "items/iEUV.h"

#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "file/cResourceCsv.h"
#include "graphics/sTexture.h"
#include "items/cDbItem.h"
#include "items/cSpecDb.h"
#include "items/iEnchantUnlock.h"
#include "items/iEquip.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

const char* const kPauseMenu = "Text/PauseMenu.csvtxt";

std::string pauseText(const char* code) {
    return Vx::cResourceCsv::getResourceText(kPauseMenu, code);
}

// The text after the first ':' (empty without one).
std::string afterColon(const std::string& text) {
    // Only the first colon splits the text, so later ones stay in the result: "a:b:c" gives "b:c".
    const size_t colon = text.find(':');
    return colon == std::string::npos ? std::string() : text.substr(colon + 1);
}

// The text from a position on; empty when the position lies past the end.
std::string tail(const std::string& text, size_t from) {
    // substr throws when the start lies past the end, so short mode texts have to be caught here.
    return from < text.size() ? text.substr(from) : std::string();
}

// Null while the sSpec object or its database does not exist; the callers test for it before each
// lookup.
cSpecDb* specDb() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

const iDatabase* entryOf(const cDbItem* item) {
    return item ? item->getDatabase() : nullptr;
}

}  // namespace

// The order is part of the data: create stores the position of the name and apply uses it as a bit
// number. "Fly" is index 2 and is tested with 1u << 2 = 4, so moving a name changes which enemies
// count. The names also complete the "Genus_" keys of the text table.
const char* const iEUV::kGenusNames[kGenusCount] = {"BeastFoot2", "BeastFoot4", "Fly", "Aquatic", "Undead"};

// Also called directly by cEUV_ItemGet when its item has no entry.
uint32_t iEUV::getIcon() const {
    return Vx::sTexture::nameToId("Hud/Icon/Leader.zktex");
}

// A position beyond the slot's counters is ignored. The counter is not held at the required
// amount, so it may run past it.
void iEUV::add(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot, uint32_t amount) {
    if (condition.mIndex < slot.mProgress.size()) slot.mProgress[condition.mIndex] += amount;
}

// rfind with position 0 matches only at the start of the text. None of the words is the beginning
// of another, so the order of the tests does not matter; a new mode has to keep that true or be
// tested before the shorter word.
std::unique_ptr<iEUV> iEUV::create(const std::string& mode) {
    auto starts = [&](const char* word) { return mode.rfind(word, 0) == 0; };
    if (starts("EDName")) {
        // "EDName:Boar" stores the hash of "Boar". Without a colon the hash is 0, which apply
        // takes as a match for every enemy.
        const size_t colon = mode.find(':');
        return std::make_unique<cEUV_EnemyDestroy_Name>(
            colon == std::string::npos ? 0u : Vx::hashString(afterColon(mode)));
    }
    if (starts("EDGenus")) {
        // kGenusCount is one past the last index and marks "not found". "EDGenus:Fly" ends with 2;
        // a missing or unknown name is reported and then counts as index 0, "BeastFoot2".
        uint8_t genus = kGenusCount;
        if (mode.find(':') != std::string::npos) {
            const std::string name = afterColon(mode);
            for (uint8_t g = 0; g < kGenusCount; ++g) {
                if (name == kGenusNames[g]) genus = g;
            }
        }
        if (genus == kGenusCount) {
            VX_WARNING("cEUV_EnemyDestroy_Genus: Code error (%s)", mode.c_str());
            genus = 0;
        }
        return std::make_unique<cEUV_EnemyDestroy_Genus>(genus);
    }
    if (starts("ItemGet")) {
        uint8_t category = 255;
        uint32_t code = 0;
        const size_t colon = mode.find(':');
        // In "ItemGet:F:Grain_Rice" the colon is at 7, the category letter at 8 and the code
        // starts at 10, which is colon + 3. A text that ends at the colon yields no letter and
        // leaves the category at 255.
        if (colon != std::string::npos) {
            const std::string letter = tail(mode, colon + 1).substr(0, 1);
            if (!letter.empty()) category = iDatabase::categoryOfLetter(letter[0]);
            code = Vx::hashString(tail(mode, colon + 3));
        }
        // Categories 7 and 8 are skills and 255 is an unknown letter, so none of them can be an
        // item to collect. The fallback changes only the category; the code hash is kept.
        if (category > 6) {
            VX_WARNING("cEUV_ItemGet: Code error (%s)", mode.c_str());
            category = 0;
        }
        return std::make_unique<cEUV_ItemGet>(category, code);
    }
    if (starts("ItemDrop")) return std::make_unique<cEUV_ItemDrop>();
    if (starts("Mining")) return std::make_unique<cEUV_Mining>();
    if (starts("PlantCollection")) return std::make_unique<cEUV_PlantCollection>();
    if (starts("SkillAttack")) {
        const size_t dash = mode.find('-');
        const size_t colon = mode.find(':');
        uint8_t subType = 2;
        // "SkillAttack-Hit:X" has its dash at 11 and its colon at 15, so three characters from 12
        // on give "Hit". The dash must come before the colon, because a later one belongs to the
        // skill code.
        if (dash != std::string::npos && colon != std::string::npos && dash < colon) {
            const std::string name = mode.substr(dash + 1, colon - dash - 1);
            if (name == "Hit") subType = 0;
            if (name == "Finish") subType = 1;
        }
        // The starting value 2 survives when the sub-type is missing or unknown; the condition
        // then counts hits.
        if (subType > 1) {
            VX_WARNING("cEUV_SkillAttack: SubType error (%s)", mode.c_str());
            subType = 0;
        }
        // Without a colon the code stays 0, and the sub-type warning above has already reported
        // the text, since the sub-type needs the colon too.
        uint32_t code = 0;
        if (colon != std::string::npos) {
            code = Vx::hashString(mode.substr(colon + 1));
            if (code == 0) VX_WARNING("cEUV_SkillAttack: Code error (%s)", mode.c_str());
        }
        return std::make_unique<cEUV_SkillAttack>(subType, code);
    }
    if (starts("EatMenu")) return std::make_unique<cEUV_EatMenu>();
    // The caller gets no value for an unknown mode and must cope with null.
    return nullptr;
}

// --- defeated enemies ---

std::string cEUV_EnemyDestroy_Name::getText() const {
    // A hash of 0 names no particular enemy, so the lookup is skipped and the general text is
    // used. A hash without a record ends in the same text.
    const sCharacter* characters = sCharacter::get();
    const cChrDatabase* record = characters && mNameHash ? characters->findDatabase(mNameHash) : nullptr;
    if (!record) return pauseText("Equip_Enchant_Unlock_EnemyDestroy");
    std::string text = pauseText("Equip_Enchant_Unlock_Value_EDName");
    Vx::replaceFirst(text, "~Name~",
                     Vx::cResourceCsv::getResourceText("Text/CharacterName.csvtxt", record->mName));
    return text;
}

void cEUV_EnemyDestroy_Name::apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
                                   const iEnchantUnlockXpMessage& message) const {
    // The type check must stay ahead of the static_cast, which does no check of its own.
    if (message.getType() != iEnchantUnlockXpMessage::TYPE_ENEMY_DESTROY) return;
    const auto& destroy = static_cast<const cEUXpMsg_EnemyDestroy&>(message);
    // With hash 0 the message counts even when it carries no record; otherwise a record with the
    // same name hash is needed. Each defeat is worth 1.
    if (mNameHash == 0 || (destroy.mpDatabase && destroy.mpDatabase->mNameHash == mNameHash))
        add(condition, slot, 1);
}

bool cEUV_EnemyDestroy_Name::isSame(const iEUV& other) const {
    // The mode comparison comes first because && stops there on a mismatch, and the cast is valid
    // only for an object of this class.
    return other.getMode() == getMode() &&
           static_cast<const cEUV_EnemyDestroy_Name&>(other).mNameHash == mNameHash;
}

std::string cEUV_EnemyDestroy_Genus::getText() const {
    std::string text = pauseText("Equip_Enchant_Unlock_Value_EDGenus");
    // The constructor accepts any number, so the index is checked before the array is read. Index
    // 2 leads to the key "Genus_Fly".
    const char* name = mGenus < kGenusCount ? kGenusNames[mGenus] : "";
    Vx::replaceFirst(text, "~Genus~",
                     Vx::cResourceCsv::getResourceText("Text/Game.csvtxt", std::string("Genus_") + name));
    return text;
}

void cEUV_EnemyDestroy_Genus::apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
                                    const iEnchantUnlockXpMessage& message) const {
    if (message.getType() != iEnchantUnlockXpMessage::TYPE_ENEMY_DESTROY) return;
    const auto& destroy = static_cast<const cEUXpMsg_EnemyDestroy&>(message);
    // Shifting a 32-bit value by 32 or more is undefined, hence the limit on mGenus ahead of the
    // bit test.
    if (!destroy.mpDatabase || mGenus >= 32) return;
    // The record's genus bits with the extra bits of the colour variant.
    const uint32_t bits = destroy.mpDatabase->getGenus(destroy.mColor & 0x0F);
    // An enemy can carry several genus bits and then serves several conditions: bits 5 (binary
    // 101) match index 0 and index 2.
    if (bits & (1u << mGenus)) add(condition, slot, 1);
}

bool cEUV_EnemyDestroy_Genus::isSame(const iEUV& other) const {
    return other.getMode() == getMode() &&
           static_cast<const cEUV_EnemyDestroy_Genus&>(other).mGenus == mGenus;
}

// --- items ---

uint32_t cEUV_ItemGet::getIcon() const {
    const cSpecDb* db = specDb();
    const iDatabase* entry = db ? db->getDatabase(mCategory, mCode, true) : nullptr;
    return entry ? entry->getIconTexture() : iEUV::getIcon();
}

std::string cEUV_ItemGet::getText() const {
    const cSpecDb* db = specDb();
    const iDatabase* entry = db ? db->getDatabase(mCategory, mCode, true) : nullptr;
    std::string text = pauseText("Equip_Enchant_Unlock_Value_ItemGet");
    // An item that cannot be found shows up as "*Error*" in the menu text instead of leaving the
    // placeholder.
    Vx::replaceFirst(text, "~Name~", entry ? entry->getName() : std::string("*Error*"));
    return text;
}

void cEUV_ItemGet::apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
                         const iEnchantUnlockXpMessage& message) const {
    if (message.getType() != iEnchantUnlockXpMessage::TYPE_ITEM_GET) return;
    const auto& get = static_cast<const cEUXpMsg_ItemGet&>(message);
    const iDatabase* entry = entryOf(get.mpItem);
    // An entry is identified by category and code hash together, so both must match. The worth is
    // the number received: a message for 5 pieces adds 5.
    if (entry && entry->getCategory() == mCategory && entry->mCode == mCode) add(condition, slot, get.mCount);
}

bool cEUV_ItemGet::isSame(const iEUV& other) const {
    if (other.getMode() != getMode()) return false;
    const auto& o = static_cast<const cEUV_ItemGet&>(other);
    return o.mCategory == mCategory && o.mCode == mCode;
}

std::string cEUV_ItemDrop::getText() const {
    return pauseText("Equip_Enchant_Unlock_Value_ItemDrop");
}

void cEUV_ItemDrop::apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
                          const iEnchantUnlockXpMessage& message) const {
    // Any drop is worth 1, whichever item it was, so the message needs no cast.
    if (message.getType() == iEnchantUnlockXpMessage::TYPE_ITEM_DROP) add(condition, slot, 1);
}

std::string cEUV_Mining::getText() const {
    return pauseText("Equip_Enchant_Unlock_Value_Mining");
}

void cEUV_Mining::apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
                        const iEnchantUnlockXpMessage& message) const {
    if (message.getType() != iEnchantUnlockXpMessage::TYPE_MATERIAL_SOURCE) return;
    const iDatabase* entry = entryOf(static_cast<const cEUXpMsg_MaterialSource&>(message).mpItem);
    // Mining and plant collection listen to the same message type, and the entry's own answer
    // separates them. iDatabase answers false by default, so only entry classes that override
    // isMining count here.
    if (entry && entry->isMining()) add(condition, slot, 1);
}

std::string cEUV_PlantCollection::getText() const {
    return pauseText("Equip_Enchant_Unlock_Value_PlantCollection");
}

void cEUV_PlantCollection::apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
                                 const iEnchantUnlockXpMessage& message) const {
    if (message.getType() != iEnchantUnlockXpMessage::TYPE_MATERIAL_SOURCE) return;
    const iDatabase* entry = entryOf(static_cast<const cEUXpMsg_MaterialSource&>(message).mpItem);
    // The counterpart of the mining test: one message adds 1, and a source whose entry does not
    // report plant collection adds nothing.
    if (entry && entry->isPlantCollection()) add(condition, slot, 1);
}

// --- skills and meals ---

std::string cEUV_SkillAttack::getText() const {
    std::string text = pauseText(mSubType == 1 ? "Equip_Enchant_Unlock_Value_SkillAttack_Finish"
                                               : "Equip_Enchant_Unlock_Value_SkillAttack_Hit");
    const cSpecDb* db = specDb();
    // Category 7 is the attack skills. findSkill returns an inventory object rather than an entry,
    // and entryOf passes a null through, so a skill that is not found ends as "*Error*".
    const iDatabase* entry = entryOf(db ? db->findSkill(7, mCode) : nullptr);
    Vx::replaceFirst(text, "~Name~", entry ? entry->getName() : std::string("*Error*"));
    return text;
}

void cEUV_SkillAttack::apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
                             const iEnchantUnlockXpMessage& message) const {
    if (message.getType() != iEnchantUnlockXpMessage::TYPE_SKILL_ATTACK) return;
    const auto& attack = static_cast<const cEUXpMsg_SkillAttack&>(message);
    const iDatabase* entry = entryOf(attack.mpSkill);
    // A finisher does not count for a hit condition or the other way round, even with the same
    // skill.
    if (attack.mSubType == mSubType && entry && entry->mCode == mCode) add(condition, slot, 1);
}

bool cEUV_SkillAttack::isSame(const iEUV& other) const {
    if (other.getMode() != getMode()) return false;
    const auto& o = static_cast<const cEUV_SkillAttack&>(other);
    // Hit and finish conditions for one skill are therefore different values.
    return o.mSubType == mSubType && o.mCode == mCode;
}

std::string cEUV_EatMenu::getText() const {
    return pauseText("Equip_Enchant_Unlock_Value_EatMenu");
}

void cEUV_EatMenu::apply(const iEnchantUnlock& condition, iItemDataEnchantDynamic& slot,
                         const iEnchantUnlockXpMessage& message) const {
    // The count comes from the message, so one meal message can add more than 1.
    if (message.getType() == iEnchantUnlockXpMessage::TYPE_EAT_MENU)
        add(condition, slot, static_cast<const cEUXpMsg_EatMenu&>(message).mCount);
}
