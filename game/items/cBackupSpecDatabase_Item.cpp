/*
 * Writes the single save records as JSON members and reads them back: enchant slots, items, foods,
 * equipment, shikon and skills. A writer puts out the members of its own class and then passes on
 * to its base or to writeCode, which ends the object; the enchant records end with writeBase in
 * the same way. The readers follow the same chain but look members up by name, so they do not
 * depend on the order in the text. Lists of plain numbers travel as one string, built and taken
 * apart by the helpers at the top.
 */
#include "items/cBackupSpecDatabase_Item.h"

#include <charconv>

#include "state/cBackupJsonReader.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"

namespace {

const cBackupJsonReader kJson{"cBackupSpecDatabase::readJson"};

// The separator goes in front of each number but the first, so {5, 0, 12, 0} with a space becomes
// "5 0 12 0", and a count of 0 gives an empty text.
std::string joinNumbers(const uint32_t* values, size_t count, char separator) {
    std::string text;
    for (size_t i = 0; i < count; ++i) {
        if (i) text += separator;
        text += std::to_string(values[i]);
    }
    return text;
}

// The numbers of a text separated by any of the given characters; pieces that are no
// number count 0.
template <class T>
std::vector<T> splitNumbers(const std::string& text, const char* separators) {
    std::vector<T> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of(separators, at);
        if (end == std::string::npos) end = text.size();
        // Empty pieces are skipped and do not count as 0, so "5,,7" gives {5, 7} and a trailing
        // separator adds nothing.
        if (end > at) {
            long long value = 0;
            // The result is not checked: from_chars leaves value at 0 when no number starts the
            // piece or it does not fit, and it stops at the first foreign character. "x7" gives 0
            // and "3a" gives 3. Leading blanks are not skipped, so " 5" split at commas gives 0.
            std::from_chars(text.data() + at, text.data() + end, value);
            out.push_back(static_cast<T>(value));
        }
        at = end + 1;
    }
    return out;
}

}  // namespace

// --- enchant records ---

void cBackupSpecDatabase_Enchant::writeBase(std::string& text, uint8_t indent) const {
    Vx::jsonWriteU8(text, "mUnlockLevel", mUnlockLevel, indent, ",");
    Vx::jsonWriteString(text, "UnlockXp", joinNumbers(mUnlockXp.data(), mUnlockXp.size(), ' '), indent, "");
}

// Reads the text of counters first and the single older value second, so a nonzero older value
// replaces counter 0 whatever the text held. With "5 0 12 0" and an older value of 40 the counters
// become 40, 0, 12, 0.
void cBackupSpecDatabase_Enchant::readBase(const picojson::object& object) {
    kJson.getNarrow(mUnlockLevel, object, "mUnlockLevel");
    std::string xp;
    if (Vx::jsonFind(object, "UnlockXp")) {
        kJson.getString(xp, object, "UnlockXp");
        const std::vector<uint32_t> values = splitNumbers<uint32_t>(xp, " ");
        // Fills the whole array whatever the length of the text: "5 0 12" gives 5, 0, 12, 0,
        // numbers after the fourth are ignored, and an empty text clears the counters. Without the
        // member the array is left alone.
        for (size_t i = 0; i < mUnlockXp.size(); ++i) mUnlockXp[i] = i < values.size() ? values[i] : 0;
    }
    uint32_t older = 0;
    kJson.getU32(older, object, "mUnlockXp");
    if (older != 0) mUnlockXp[0] = older;
}

void cBackupSpecDatabase_EnchantReceive::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteHex(text, "mDbHash", mDbHash, indent, ",");
    Vx::jsonWriteU32(text, "mhOwnerItem", mhOwnerItem, indent, ",");
    Vx::jsonWriteU8(text, "mOwnerSlot", mOwnerSlot, indent, ",");
    Vx::jsonWriteU32(text, "mhSendItem", mhSendItem, indent, ",");
    // Has to come last, because writeBase closes the member list without a separator; the lines
    // above therefore end in ",".
    writeBase(text, indent);
}

void cBackupSpecDatabase_EnchantReceive::readJson(const picojson::object& object) {
    kJson.getU32(mDbHash, object, "mDbHash");
    kJson.getU32(mhOwnerItem, object, "mhOwnerItem");
    kJson.getNarrow(mOwnerSlot, object, "mOwnerSlot");
    kJson.getU32(mhSendItem, object, "mhSendItem");
    readBase(object);
}

void cBackupSpecDatabase_EnchantSend::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteU32(text, "mhOwnerItem", mhOwnerItem, indent, ",");
    Vx::jsonWriteU32(text, "mhEquipItem", mhEquipItem, indent, ",");
    Vx::jsonWriteU8(text, "mEquipSlot", mEquipSlot, indent, ",");
    writeBase(text, indent);
}

void cBackupSpecDatabase_EnchantSend::readJson(const picojson::object& object) {
    kJson.getU32(mhOwnerItem, object, "mhOwnerItem");
    kJson.getU32(mhEquipItem, object, "mhEquipItem");
    kJson.getNarrow(mEquipSlot, object, "mEquipSlot");
    readBase(object);
}

// --- item records ---

void cBackupSpecDatabase_Item::writeCode(std::string& text, uint8_t indent) const {
    Vx::jsonWriteString(text, "mCode", mCode, indent, ",");
    // No separator follows mHandle, which is why derived writers put their own members in front of
    // writeCode. A member written after it would lack the comma between them.
    Vx::jsonWriteU32(text, "mHandle", mHandle, indent, "");
}

void cBackupSpecDatabase_Item::writeJson(std::string& text, uint8_t indent) const {
    writeCode(text, indent);
}

void cBackupSpecDatabase_Item::readJson(const picojson::object& object) {
    kJson.getString(mCode, object, "mCode");
    kJson.getU32(mHandle, object, "mHandle");
}

void cBackupSpecDatabase_Food::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteU32(text, "mMainFoodDbHash", mMainFoodDbHash, indent, ",");
    writeCode(text, indent);
}

void cBackupSpecDatabase_Food::readJson(const picojson::object& object) {
    kJson.getU32(mMainFoodDbHash, object, "mMainFoodDbHash");
    cBackupSpecDatabase_Item::readJson(object);
}

// Builds the day list itself because joinNumbers takes unsigned numbers and the days are signed.
// Days 12, 12 and 15 become "12,12,15". The food writer then adds the main food, the code and the
// handle.
void cBackupSpecDatabase_ReserveFood::writeJson(std::string& text, uint8_t indent) const {
    std::string days;
    for (size_t i = 0; i < mStoreDays.size(); ++i) {
        if (i) days += ',';
        days += std::to_string(mStoreDays[i]);
    }
    Vx::jsonWriteString(text, "StoreDays", days, indent, ",");
    cBackupSpecDatabase_Food::writeJson(text, indent);
}

void cBackupSpecDatabase_ReserveFood::readJson(const picojson::object& object) {
    // A missing member keeps the present days, while an empty text gives an empty list.
    if (Vx::jsonFind(object, "StoreDays")) {
        std::string days;
        kJson.getString(days, object, "StoreDays");
        mStoreDays = splitNumbers<int32_t>(days, ",");
    }
    cBackupSpecDatabase_Food::readJson(object);
}

// Writes as many slot records as the vector holds, with no limit to the slots in use. Weapons get
// their slots through the same method by way of the Equip writer.
void cBackupSpecDatabase_Equip::writeEnchants(std::string& text, uint8_t indent) const {
    cBackupJsonReader::writeObjects(text, "Enchants", mEnchants, indent,
                                    [&text](const cBackupSpecDatabase_EnchantReceive& record, uint8_t at) {
                                        record.writeJson(text, at);
                                    });
}

void cBackupSpecDatabase_Equip::writeJson(std::string& text, uint8_t indent) const {
    writeEnchants(text, indent);
    writeCode(text, indent);
}

void cBackupSpecDatabase_Equip::readJson(const picojson::object& object) {
    kJson.readObjects(
        object, "Enchants", mEnchants,
        [](const picojson::object& from, cBackupSpecDatabase_EnchantReceive& to) { to.readJson(from); });
    cBackupSpecDatabase_Item::readJson(object);
}

// Only the counter is the weapon's own; the Equip writer adds the slots, the code and the handle,
// so a change there reaches both armour and weapons.
void cBackupSpecDatabase_Weapon::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteU16(text, "mEnemyDestroy", mEnemyDestroy, indent, ",");
    cBackupSpecDatabase_Equip::writeJson(text, indent);
}

void cBackupSpecDatabase_Weapon::readJson(const picojson::object& object) {
    kJson.getNarrow(mEnemyDestroy, object, "mEnemyDestroy");
    cBackupSpecDatabase_Equip::readJson(object);
}

// The inner braces end the scope object before writeCode runs. Without them mCode and mHandle
// would be written while the "Enchant" block is still open.
void cBackupSpecDatabase_Shikon::writeJson(std::string& text, uint8_t indent) const {
    {
        Vx::cJsonWriteScope scope(text, "Enchant", indent);
        mEnchant.writeJson(text, static_cast<uint8_t>(indent + 1));
    }
    writeCode(text, indent);
}

void cBackupSpecDatabase_Shikon::readJson(const picojson::object& object) {
    bool keep = false;
    // keep is needed for the call but not looked at: when no array comes back, mEnchant simply
    // stays as it was.
    if (const picojson::array* array = kJson.listMember(object, "Enchant", keep)) {
        // The block holds one object; only the first counts.
        bool first = true;
        kJson.eachObject(*array, "Enchant", [this, &first](const picojson::object& from) {
            if (first) mEnchant.readJson(from);
            first = false;
        });
    }
    cBackupSpecDatabase_Item::readJson(object);
}

// Reads the level for both skill classes. There is no matching writer at this level, so a derived
// class has to write mLevel itself; the inherited one would put out only the code and the handle.
void cBackupSpecDatabase_Skill::readJson(const picojson::object& object) {
    kJson.getNarrow(mLevel, object, "mLevel");
    cBackupSpecDatabase_Item::readJson(object);
}

void cBackupSpecDatabase_SkillAttack::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteU8(text, "mSettingLevel", mSettingLevel, indent, ",");
    Vx::jsonWriteU32(text, "mXp", mXp, indent, ",");
    Vx::jsonWriteU8(text, "mLevel", mLevel, indent, ",");
    writeCode(text, indent);
}

void cBackupSpecDatabase_SkillAttack::readJson(const picojson::object& object) {
    kJson.getNarrow(mSettingLevel, object, "mSettingLevel");
    kJson.getU32(mXp, object, "mXp");
    cBackupSpecDatabase_Skill::readJson(object);
}

void cBackupSpecDatabase_SkillSoilwork::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteU8(text, "mbActive", mbActive, indent, ",");
    Vx::jsonWriteU8(text, "mLevel", mLevel, indent, ",");
    writeCode(text, indent);
}

void cBackupSpecDatabase_SkillSoilwork::readJson(const picojson::object& object) {
    // Goes through a 32-bit value so that the test sees the whole number: 256 becomes 1, where a
    // cut to 8 bits would make it 0. Starting from mbActive keeps the present state if the getter
    // stores nothing.
    uint32_t active = mbActive;
    kJson.getU32(active, object, "mbActive");
    mbActive = active != 0 ? 1 : 0;
    cBackupSpecDatabase_Skill::readJson(object);
}
