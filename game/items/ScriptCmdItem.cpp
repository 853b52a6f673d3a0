// Command group 24: the inventory, crafting, equipment and enchantments, skills, the lamp, the
// collected items and time-pass mining. Handles that scripts give back (items, database entries,
// skills, granted-enchant records) are compared with what the game state holds now before they
// are followed, and character numbers with the game state's characters; a handle or number that
// names nothing makes the command do nothing (a result or flag it would give is 0).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "hud/HudScreenVillage.h"
#include "hud/HudScriptArgs.h"
#include "items/cSpecDb.h"
#include "items/iEquip.h"
#include "items/iEquipDatabase.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "script/ScriptCmdGroups.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecLock.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "widget/HudScriptHandles.h"
#include "widget/tHudMenu.h"

using Vx::tScript;
using namespace scriptCmd;

namespace {

// A letter's position is its category number, so 'M' is 0, 'F' is 1, 'E' is 5 and 's' is 8. The
// two category constants below follow the same order, and moving a letter would redirect the
// references that use it.
constexpr char kCategoryLetters[] = "MFCWAEKas";
constexpr uint8_t kFoodCategory = 1;
constexpr uint8_t kEnchantCategory = 5;
// Sizes the name table in pollutionRemedyOwned and bounds the loop of command 48, so both walk the
// same boost numbers 0-7.
constexpr uint8_t kPollutionCount = 8;
// The source byte of a granted enchant record.
constexpr uint8_t kGrantedSource = 6;

// Null while there is no game state. The callers test the result before they use it, which is what
// turns a command into a no-op at such a time.
cSpecDb* getDb() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

// A category word of an item reference: 0-8, or one of the category letters.
uint8_t categoryOf(uint32_t word) {
    if (word < cSpecDb::kCategoryCount) return static_cast<uint8_t>(word);
    // The range test comes before strchr because strchr narrows its argument to a char: 0x14D
    // would otherwise match 'M' (0x4D). Zero is kept out because strchr would find the terminator
    // of the string.
    const char* at = word != 0 && word < 0x80 ? std::strchr(kCategoryLetters, static_cast<int>(word)) : nullptr;
    // 'W' gives 3. The 255 for an unknown word fails the category test in findEntry, so a bad
    // category ends as a null entry there.
    return at ? static_cast<uint8_t>(at - kCategoryLetters) : 255;
}

// Turns the category word and code text of a script reference into an entry. Null covers a missing
// game state and an unknown category as well, so callers need only one test.
iDatabase* findEntry(uint32_t categoryWord, const char* code) {
    cSpecDb* db = getDb();
    const uint8_t category = categoryOf(categoryWord);
    if (!db || category >= cSpecDb::kCategoryCount) return nullptr;
    return db->getDatabase(category, std::string(code));
}

// The inventory item a handle names, looked up under the game-state lock.
cDbItem* liveItem(uint64_t handle) {
    cSpecDb* db = getDb();
    if (!db || handle == 0) return nullptr;
    cSpecLock lock;
    // The handle is only compared with the addresses of the items held now and is not
    // dereferenced, so a handle to an item that has gone ends in null instead of being followed.
    for (cDbItem* item : db->getItems()) {
        if (addressOf(item) == handle) return item;
    }
    return nullptr;
}

// Null both for a handle that names no owned item and for an item that asEquip does not accept as
// equipment.
iEquip* liveEquip(uint64_t handle) {
    cDbItem* item = liveItem(handle);
    return item ? item->asEquip() : nullptr;
}

// A skill object of the game state.
iSkill* liveSkill(uint64_t handle) {
    cSpecDb* db = getDb();
    if (!db || handle == 0) return nullptr;
    cSpecLock lock;
    for (const auto& skill : db->mSkills) {
        // The first address match ends the search even if the cast fails, so a skill object that
        // is not an iSkill also gives null.
        if (addressOf(skill.get()) == handle) return dynamic_cast<iSkill*>(skill.get());
    }
    return nullptr;
}

// A database entry of any category.
const iDatabase* liveEntry(uint64_t handle) {
    cSpecDb* db = getDb();
    if (!db || handle == 0) return nullptr;
    // A handle does not carry its category, so all categories are searched one after the other.
    // The cost grows with the size of the whole database, not with one table.
    for (uint8_t category = 0; category < cSpecDb::kCategoryCount; ++category) {
        for (const auto& [code, entry] : db->getDatabases(category)) {
            if (addressOf(entry.get()) == handle) return entry.get();
        }
    }
    return nullptr;
}

// The game state keeps one playable character, the heroine, as number 0.
cSpecCharacter* characterAt(int64_t index) {
    // The index stays 64 bits wide up to this comparison. Narrowed to 32 bits first, 4294967296
    // would pass for character 0.
    sSpec* spec = sSpec::get();
    return spec && index == 0 ? spec->getCharacter(0) : nullptr;
}

// A granted-enchant record of one of the characters.
PASSIVE_ENCHANT_T* liveGrant(uint64_t handle) {
    sSpec* spec = sSpec::get();
    if (!spec || handle == 0) return nullptr;
    cSpecLock lock;
    cSpecCharacter* character = characterAt(0);
    if (!character) return nullptr;
    // A handle is the address of the record inside the character's own container, so it matches
    // only while the record stays in that place.
    for (PASSIVE_ENCHANT_T& record : character->mPassiveEnchants) {
        if (addressOf(&record) == handle) return &record;
    }
    return nullptr;
}

// Accepts a null entry and then returns null, so the commands can pass on the result of findEntry
// or liveEntry without a test of their own.
cDbItem* addItem(const iDatabase* entry, int64_t count, int64_t flags) {
    cSpecDb* db = getDb();
    if (!db || !entry) return nullptr;
    cSpecDb::ITEM_ADD_T request;
    request.mpDatabase = entry;
    // Only the low 16 bits of the script's count are kept: 65537 asks for 1 and -1 asks for 65535.
    request.mCount = static_cast<uint16_t>(count);
    request.mFlags = static_cast<uint32_t>(flags);
    return db->addItem(request);
}

// Command 13: every food object leaves the inventory, the granary is emptied.
void removeFood(cSpecDb& db) {
    cSpecLock lock;
    // Runs from the last index down, so a removal can only shift items already visited. The test
    // compares before it decrements, so the unsigned index does not wrap in the body and an empty
    // inventory ends the loop at once.
    for (size_t i = db.getItemSize(); i-- > 0;) {
        const cDbItem* item = db.getItem(i);
        if (item && item->getDatabase() && item->getDatabase()->getCategory() == kFoodCategory)
            db.removeItem(static_cast<int32_t>(i), 0, false);
    }
    // Still under the lock taken at the top, so others who take the lock see the inventory and the
    // granary change together.
    db.clearGranary();
}

// Command 18: one of the entry when its materials allow it, the materials used up.
int32_t craft(cSpecDb& db, const iDatabase* entry) {
    std::vector<cItemData> materials;
    // One call both decides and lists what has to be paid, so the materials removed below are
    // those the decision was based on.
    const int32_t state = db.getCraftState(entry, &materials);
    // AVAILABLE_NONE is the state that lets the craft go ahead. With any other state the inventory
    // stays untouched and the script gets that state as its result.
    if (state != cSpecDb::AVAILABLE_NONE) return state;
    addItem(entry, 1, 0);
    for (const cItemData& line : materials) {
        // A material line names its entry by category and code, so it has to be resolved before
        // the removal; a line that resolves to nothing is skipped.
        const iDatabase* material = db.getDatabase(line.mCategory, line.mCode, true);
        if (material) db.removeItemByDatabase(material, line.mCount, false);
    }
    return state;
}

// Command 35: the shikon leaves the equipment it is recorded in, while that is still owned.
bool detachShikon(cItemEnchant& shikon) {
    cSpecDb* db = getDb();
    // This is the 32-bit handle the shikon stores for its equipment, resolved by findItemByHandle.
    // It is a different kind from the item addresses that scripts hold, and the two cannot be
    // exchanged.
    const uint32_t equip = shikon.mSend.mhEquipItem;
    if (!db || equip == cDbItem::kNoHandle || !db->findItemByHandle(equip)) return false;
    iEquip::detachEnchant(shikon);
    return true;
}

// Command 30: the slot (through its shikon) holds an enchantment below its last level.
bool slotCanRise(iEquip& equip, uint8_t slot) {
    const iItemDataEnchantDynamic& source = equip.mSlots[slot].getSource();
    // The kind is tested first, so the level fields are compared only for a slot that really holds
    // an enchantment.
    if (source.mKind == iItemDataEnchant::kNone || source.mKind == iItemDataEnchant::kEmpty) return false;
    // Levels count from 0, so the last one is the count minus one: with 5 levels, level 3 can rise
    // (4 < 5) and level 4 cannot. A locked slot is ruled out before its marker value enters the
    // sum.
    return source.mLevel != iItemDataEnchantDynamic::kLocked && source.mLevel + 1 < source.getLevelCount();
}

// Command 44: some enchanted slot of the worn items can reach its next level.
bool anySlotCanRise(const cSpecCharacter& character) {
    for (cDbItem* item : character.mEquipment) {
        // An equipment place may be empty or hold something that is no iEquip; both are passed
        // over.
        iEquip* equip = item ? item->asEquip() : nullptr;
        if (!equip) continue;
        for (uint8_t k = 0; k < iEquip::kSlotCount; ++k) {
            // Slots without an enchantment are left out before canUnlockEnchantSlot is asked. That
            // call is the same test commands 31 and 32 use, so a yes here means that command 32
            // would act on at least one slot.
            const uint32_t kind = equip->mSlots[k].getSource().mKind;
            if (kind != iItemDataEnchant::kNone && kind != iItemDataEnchant::kEmpty && equip->canUnlockEnchantSlot(k))
                return true;
        }
    }
    return false;
}

// Command 36: a pollution boost of the heroine with its remedy in the inventory.
bool pollutionRemedyOwned() {
    // The position in this table is the number given to getTanboPollutionBoost, and the name
    // completes the code of the remedy: boost 1 looks for "PanaceaPollution_Wp". Reordering the
    // names would pair boosts with the wrong remedies.
    static const char* const kNames[kPollutionCount] = {"Hp",  "Wp",    "Hungry", "Strength",
                                                         "Vital", "Magic", "Luck",   "Eat"};
    cSpecCharacter* heroine = characterAt(0);
    cSpecDb* db = getDb();
    if (!heroine || !db) return false;
    for (uint8_t i = 0; i < kPollutionCount; ++i) {
        // Only boosts that are present are followed up, so owning a remedy for some other
        // pollution does not count.
        if (!heroine->getTanboPollutionBoost(i)) continue;
        const iDatabase* remedy = db->getDatabase(0, Vx::hashString(std::string("PanaceaPollution_") + kNames[i]), true);
        if (db->isOwned(remedy)) return true;
    }
    return false;
}

// Command 52: the record granted under a key, appended once.
PASSIVE_ENCHANT_T* grantEnchant(cSpecCharacter& character, int64_t power, const char* key, const char* code) {
    // Two hashes with different roles: the key's hash identifies the grant itself and prevents a
    // second one, while the code's hash names the enchantment that is granted.
    const uint32_t keyHash = Vx::hashString(key);
    const uint32_t enchantHash = Vx::hashString(code);
    cSpecLock lock;
    for (PASSIVE_ENCHANT_T& record : character.mPassiveEnchants) {
        // A key already granted returns its record as it stands. A new power or code passed with
        // the same key is ignored; commands 53 and 54 are the way to change an existing record.
        if (record.mCode == keyHash) return &record;
    }
    cSpecDb* db = getDb();
    // The enchantment must exist in category 5. Otherwise nothing is appended and the script
    // receives 0.
    if (!db || !db->getDatabase(kEnchantCategory, enchantHash, true)) return nullptr;
    // Power 3 is stored as 8 and power 7 as 128, while 8 would give 256 and is held at 255. The
    // power is capped at 16 before it is narrowed to int, so a huge 64-bit value cannot lose its
    // high bits and turn small.
    PASSIVE_ENCHANT_T record;
    record.mCode = keyHash;
    record.mEnchant.mCode = enchantHash;
    // 2^B, at most 255; a negative power gives a fraction that truncates to 0.
    record.mEnchant.mPower =
        power < 0 ? 0 : static_cast<uint8_t>(std::min<double>(255.0, std::trunc(std::ldexp(1.0, static_cast<int>(std::min<int64_t>(power, 16))))));
    record.mEnchant.mImmediateValue = 0;
    record.mEnchant.mSource = kGrantedSource;
    record.mEnchant.mSubType = 0;
    character.mPassiveEnchants.push_back(record);
    // The character's passive enchants are worked out again after the append, so that the new
    // record is taken into account.
    character.updatePassiveEnchants();
    // The address is taken from the stored record, not from the local copy, because the script
    // keeps it as the handle that liveGrant later looks for.
    return &character.mPassiveEnchants.back();
}

// Command 61: the level moved by a step within 0-14, the experience set to the new level's
// threshold and the level taken back from the experience table.
void changeSkillLevel(iSkill& skill, int64_t step) {
    // The step is cut to 100 either way before the addition, so an extreme 64-bit step cannot
    // overflow, while 100 still spans the whole level range. Level 12 with a step of 5 gives 17
    // and is held at 14.
    const int64_t level = std::clamp<int64_t>(int64_t{skill.mLevel} + std::clamp<int64_t>(step, -100, 100), 0,
                                              iSkill::kMaxLevel);
    // Returns before anything is written, so a step that goes nowhere, such as +1 at level 14,
    // leaves the experience already gathered as it is.
    if (level == skill.mLevel) return;
    // The experience table belongs to the skill tables shared by all skills, so their mutex is
    // held while it is read and until the new level is stored.
    std::lock_guard lock(iSkill::getDataMutex());
    const auto& table = iSkill::getTables().mXpTable;
    const uint32_t top = *std::max_element(std::begin(table), std::end(table));
    const uint32_t xp = std::min(table[level], top);
    // An attack skill keeps both experience and level. The level is derived from the experience
    // just stored, so the two agree by the table's own rule.
    if (auto* attack = dynamic_cast<cSkillAttack*>(&skill)) {
        attack->mXp = xp;
        attack->mLevel = cSkillAttack::levelForXp(xp);
    } else {
        // Other skills get the level directly; after the clamp it is 0-14 and fits the narrow
        // type.
        skill.mLevel = static_cast<int8_t>(level);
    }
}

// Command 62: the level a character uses a skill at; a character other than the player follows
// the battle difficulty.
int64_t levelDataLevel(uint64_t characterHandle, const cSkillAttack& skill) {
    // Handle 0 means that no character was named, and the skill's own level applies. The same
    // holds for a handle that is no longer live and for the player.
    if (characterHandle != 0) {
        const sCharacter* characters = sCharacter::get();
        const tCharacter* character =
            characters && characters->isLiveCharacter(pointerOf<const void>(characterHandle))
                ? pointerOf<const tCharacter>(characterHandle)
                : nullptr;
        // The skill's own level is ignored for a non-player: difficulty 0 gives 0, 1 gives 4 and
        // higher ones give 8. Without play data, difficulty 1 is assumed.
        if (character && !character->isPlayer()) {
            sSpec* spec = sSpec::get();
            const cSpecPlayData* play = spec ? spec->getPlayData() : nullptr;
            const uint8_t difficulty = play ? play->mBattleDiffic : 1;
            return difficulty == 0 ? 0 : difficulty == 1 ? 4 : 8;
        }
    }
    return skill.mLevel;
}

uint64_t levelDataValue(uint64_t characterHandle, const cSkillAttack& skill, const char* name) {
    const auto* entry = dynamic_cast<const cSkillAttackDatabase*>(skill.getDatabase());
    const int64_t level = levelDataLevel(characterHandle, skill);
    // Level 0 has no data to look up, so a non-player at difficulty 0 gets 0 for each name.
    if (!entry || level <= 0) return 0;
    const uint32_t hash = Vx::hashString(name);
    for (const cSkillAttackDatabase::LEVEL_T* record :
         entry->collectLevelData(static_cast<uint8_t>(std::min<int64_t>(level, iSkill::kMaxLevel)))) {
        // The first record with this name's hash wins. A script cannot tell a missing name from a
        // stored 0, since both come back as 0.
        if (record && record->mNameHash == hash) return record->mValue;
    }
    return 0;
}

// Reads an inline string at `at`; ip moves behind it. Null on a fault.
const char* stringAt(tScript* script, const uint8_t* at, const uint8_t*& ip) {
    // The end position goes to a local first, so ip moves only when the string was read. As `at`
    // is a copy, callers may pass ip for both parameters.
    const uint8_t* next = nullptr;
    const char* text = scriptCmd_inlineString(script, at, next);
    if (text) ip = next;
    return text;
}

// Commands with only inline arguments: item references, additions, skill lookups.
bool inlineCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // Returning true means that the command belongs to this group, even if it faulted or did
    // nothing. False leaves ip and the record untouched, so that the dispatcher can try the next
    // group.
    cSpecDb* db = getDb();
    switch (command) {
        case 0:
        case 1: {
            // Inline words are counted in steps of 4 bytes from ip. Word 0 is the instruction head
            // with the command number, word 1 the category, and the code text starts at byte 8.
            const uint32_t category = script->readInlineWord(ip, 1);
            if (script->hasFault()) return true;
            const char* code = stringAt(script, ip + 8, ip);
            if (!code) return true;
            const iDatabase* entry = findEntry(category, code);
            if (command == 1) {
                setResult(record, db ? db->getItemCount(entry) : 0);
                return true;
            }
            cDbItem* item = nullptr;
            if (db && entry) {
                // Held from the search to the fetch, so the index still belongs to the same item
                // when it is used.
                cSpecLock lock;
                const int32_t index = db->findItemIndex(entry);
                item = index >= 0 ? db->getItem(static_cast<size_t>(index)) : nullptr;
            }
            setBoth(record, addressOf(item));
            return true;
        }
        case 8:
        case 12: {
            // Command 8 carries category, count and flags, command 12 only category and count. The
            // text follows the words, so it starts at byte 16 (4 + 4 * 3) or at byte 12 (4 + 4 *
            // 2).
            const uint32_t n = command == 8 ? 3 : 2;
            uint32_t words[3] = {};
            if (!inlineWords(script, ip, words, n, 1)) return true;
            const char* code = stringAt(script, ip + 4 + 4 * n, ip);
            if (!code) return true;
            const iDatabase* entry = findEntry(words[0], code);
            if (command == 8) {
                setResult(record, addressOf(addItem(entry, words[1], words[2])));
            } else if (db && entry) {
                // Works on the single item that findItemIndex reports for the entry; when none is
                // owned, the index is negative and nothing is removed.
                const int32_t index = db->findItemIndex(entry);
                if (index >= 0) db->removeItem(index, static_cast<int32_t>(words[1]), false);
            }
            return true;
        }
        case 55: {
            const uint32_t category = script->readInlineWord(ip, 1);
            if (script->hasFault()) return true;
            const char* code = stringAt(script, ip + 8, ip);
            if (!code) return true;
            const uint8_t c = categoryOf(category);
            // Only categories 7 and 8, the letters 'a' and 's', are searched for skills. Another
            // category, or a word that is no category, gives 0.
            setBoth(record, db && (c == 7 || c == 8) ? addressOf(db->findSkill(c, Vx::hashString(code))) : 0);
            return true;
        }
        case 65: {
            const char* code = stringAt(script, ip + 4, ip);
            if (!code) return true;
            setFlag(record, db && db->isSoilworkSkillActive(Vx::hashString(code)));
            return true;
        }
        default:
            return false;
    }
}

// Commands on one character number and one more integer.
bool characterCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    // Membership is settled before any operand is read, because reading operands moves ip and a
    // later group would then start at the wrong place. The other groups open with the same kind of
    // switch, and a new command has to be listed there too.
    switch (command) {
        case 37: case 38: case 39: case 40: case 41: case 42: case 43: case 50: case 63:
            break;
        default:
            return false;
    }
    int64_t index = 0, b = 0;
    script->getRegisterRef(record, ip, index, b);
    if (script->hasFault()) return true;
    // Defaults are written after the operands have been read from the same record and before the
    // character is looked up, so an unknown character number leaves a 0 and not an old value.
    if (command == 37) setFlag(record, 0);
    if (command >= 41 && command != 50) setResult(record, 0);
    cSpecCharacter* character = characterAt(index);
    if (!character) return true;
    // Commands 37-40 use only the low 8 bits of the operand as their mask, so 0x101 acts like
    // 0x01.
    const auto bits = static_cast<uint8_t>(b);
    switch (command) {
        case 37: setFlag(record, (character->mFlags & bits) != 0); break;
        case 38: character->mFlags |= bits; break;
        case 39: character->mFlags &= static_cast<uint8_t>(~bits); break;
        case 40: character->mFlags ^= bits; break;
        case 41:
            // Command 41 returns what calcParameter computes, while command 42 below reads the
            // stored parameter as it is. The range is tested in 64 bits before narrowing, so 256
            // is not taken for parameter 0.
            if (b >= 0 && b < cSpecCharacter::kParameterCount) setResult(record, character->calcParameter(static_cast<uint8_t>(b)));
            break;
        case 42:
            if (b >= 0 && b < cSpecCharacter::kParameterCount) setResult(record, character->mParameters[static_cast<size_t>(b)]);
            break;
        case 43:
            // An empty equipment place is a null pointer and gives the script handle 0, the same
            // answer as a slot out of range.
            if (b >= 0 && b < cSpecCharacter::kEquipSlotCount) setResult(record, addressOf(character->mEquipment[static_cast<size_t>(b)]));
            break;
        case 50: character->refreshLanternHud(static_cast<int32_t>(b)); break;
        case 63:
            if (b >= 0 && b < cSpecCharacter::kSkillSlotCount) setResult(record, addressOf(character->mSkillAttacks[static_cast<size_t>(b)]));
            break;
        default: break;
    }
    return true;
}

// Commands on one database entry.
bool entryCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    switch (command) {
        case 17: case 18: case 24: case 25: case 26: case 27: case 28:
            break;
        default:
            return false;
    }
    const uint64_t handle = script->getRegisterU(record, ip);
    if (script->hasFault()) return true;
    const char* text = nullptr;
    if (command == 27) {
        // The comparison text stands behind the register operand. It is read before the entry is
        // looked up, so ip ends behind it even when the handle names nothing.
        text = stringAt(script, ip, ip);
        if (!text) return true;
        setFlag(record, 0);
    } else {
        setResult(record, 0);
    }
    cSpecDb* db = getDb();
    const iDatabase* entry = liveEntry(handle);
    switch (command) {
        // These two run ahead of the null test below, so getCraftState also receives a null entry,
        // and its answer becomes the result in place of the 0 written above.
        case 17:
        case 18:
            if (!db) return true;
            setResult(record, static_cast<uint64_t>(command == 17 ? db->getCraftState(entry) : craft(*db, entry)));
            return true;
        default:
            break;
    }
    if (!entry) return true;
    switch (command) {
        case 24: setResult(record, entry->getCategory()); break;
        case 25: setResult(record, entry->mSubCategory); break;
        case 26: setResult(record, entry->mCode); break;
        // Compares the code texts themselves; command 26 gives the numeric code.
        case 27: setFlag(record, entry->mCodeText == text); break;
        case 28: setResult(record, addressOf(scriptCmd_keepText(entry->getComment()))); break;
        default: break;
    }
    return true;
}

// Commands on one equipment item and an enchant slot.
bool equipCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    switch (command) {
        case 30: case 31: case 32: case 33: case 34:
            break;
        default:
            return false;
    }
    int64_t handle = 0, slot = 0;
    script->getRegisterRef(record, ip, handle, slot);
    if (script->hasFault()) return true;
    uint64_t shikonHandle = 0;
    // Command 34 has a third operand, the shikon to put in. It must be read before any early
    // return so that ip passes it.
    if (command == 34) {
        shikonHandle = script->getRegisterU(record, ip);
        if (script->hasFault()) return true;
    }
    // Commands 32 and 34 act without an answer, so they leave the flag alone.
    if (command != 32 && command != 34) setFlag(record, 0);
    iEquip* equip = liveEquip(static_cast<uint64_t>(handle));
    // The slot is checked at full width before it is narrowed in the next line; slot 256 would
    // otherwise become slot 0.
    if (!equip || slot < 0 || slot >= iEquip::kSlotCount) return true;
    const auto k = static_cast<uint8_t>(slot);
    switch (command) {
        case 30: setFlag(record, slotCanRise(*equip, k)); break;
        case 31: setFlag(record, equip->canUnlockEnchantSlot(k)); break;
        case 32:
            // The condition is tested again here, so a script may issue command 32 without asking
            // command 31 first.
            if (equip->canUnlockEnchantSlot(k)) equip->unlockEnchantSlot(k);
            break;
        case 33: {
            const auto* entry = dynamic_cast<const iEquipDatabase*>(equip->getDatabase());
            // Detachability is a property of the equipment's database entry, not of the single
            // item. An item whose entry is no iEquipDatabase answers 0.
            setFlag(record, entry && entry->mSlots[k].mDetachable != 0);
            break;
        }
        case 34: {
            cItemEnchant* shikon = nullptr;
            // Handle 0 is a valid request and passes null to setEnchant. A nonzero handle that
            // names no owned cItemEnchant stops here, so a stale handle is not mistaken for that
            // request and the slot stays as it is.
            if (shikonHandle != 0) {
                shikon = dynamic_cast<cItemEnchant*>(liveItem(shikonHandle));
                if (!shikon) return true;
            }
            equip->setEnchant(k, shikon);
            break;
        }
        default: break;
    }
    return true;
}

// Commands on one skill object.
bool skillCommand(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t command) {
    switch (command) {
        case 56: case 58: case 59: case 60: case 61: case 62: case 64: case 66:
            break;
        default:
            return false;
    }
    uint64_t characterHandle = 0, handle = 0;
    int64_t b = 0, t = 0;
    // Command 62 names a character first and then the skill, with a value name inline behind them.
    // Commands 60, 61 and 64 take the skill and an integer, and the others take the skill alone.
    if (command == 62) {
        script->getRegisterRefU(record, ip, characterHandle, handle);
    } else if (command == 60 || command == 61 || command == 64) {
        int64_t a = 0;
        script->getRegisterRef(record, ip, a, b);
        handle = static_cast<uint64_t>(a);
    } else {
        handle = script->getRegisterU(record, ip);
    }
    if (script->hasFault()) return true;
    // Command 64 needs one operand more: b is then the character number and t the skill slot.
    if (command == 64) {
        t = script->getRegister(record, ip);
        if (script->hasFault()) return true;
    }
    const char* name = nullptr;
    if (command == 62) {
        name = stringAt(script, ip, ip);
        if (!name) return true;
    }
    // Command 66 answers with a flag, commands 60, 61 and 64 with nothing, and the rest with a
    // number that starts at 0 and stays so when the skill is not found.
    if (command == 66) {
        setFlag(record, 0);
    } else if (command != 60 && command != 61 && command != 64) {
        setResult(record, 0);
    }
    iSkill* skill = liveSkill(handle);
    if (!skill) return true;
    // The object and its database entry are cast separately: the active state lives in the object,
    // the flags in the entry. Either may be null for a given skill, so the cases test the one they
    // use.
    auto* soilwork = dynamic_cast<cSkillSoilwork*>(skill);
    const auto* soilworkEntry = dynamic_cast<const cSkillSoilworkDatabase*>(skill->getDatabase());
    switch (command) {
        case 56: setResult(record, static_cast<uint8_t>(skill->mLevel)); break;
        case 58:
            // The flags are handed over as a signed 16-bit value, so 0x8000 reaches the script as
            // -32768. A skill with neither kind of entry keeps the 0 set above.
            if (soilworkEntry) setSigned(record, static_cast<int16_t>(soilworkEntry->mFlags));
            if (const auto* attack = dynamic_cast<const cSkillAttackDatabase*>(skill->getDatabase()))
                setSigned(record, static_cast<int16_t>(attack->mSpatkFlags));
            break;
        case 59: setResult(record, soilwork ? soilwork->mbActive : 0); break;
        case 60:
            // Only the low byte decides, so 256 switches the skill off just as 0 does.
            if (soilwork) soilwork->mbActive = static_cast<uint8_t>(b) != 0;
            break;
        case 61: changeSkillLevel(*skill, b); break;
        case 62:
            if (const auto* attack = dynamic_cast<const cSkillAttack*>(skill))
                setResult(record, levelDataValue(characterHandle, *attack, name));
            break;
        case 64: {
            auto* attack = dynamic_cast<cSkillAttack*>(skill);
            // The slot number must be in range and both the character and an attack skill must
            // exist; otherwise the slots stay as they are.
            cSpecCharacter* character = characterAt(b);
            if (attack && character && t >= 0 && t < cSpecCharacter::kSkillSlotCount)
                character->setSkillSlot(static_cast<uint8_t>(t), attack);
            break;
        }
        case 66: {
            cSpecDb* db = getDb();
            // Passive skills cannot be switched this way; the command ends with the flag still 0.
            if (!soilworkEntry || !db || (soilworkEntry->mFlags & cSkillSoilworkDatabase::FLAG_PASSIVE)) break;
            // For a learned skill this is a toggle: on becomes off and off becomes on. A skill not
            // yet learned is always switched on.
            const bool active = !skill->isLearned() || !(soilwork && soilwork->mbActive);
            db->setSoilworkSkillActive(soilworkEntry->mCode, active);
            // The flag says that the switch was carried out, not whether the skill is now active.
            setFlag(record, 1);
            break;
        }
        default: break;
    }
    return true;
}

}  // namespace

void scriptCmd_items(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    // The second byte of the instruction is the command number. Each group function either claims
    // it by returning true or leaves ip where it was, so their order does not matter as long as no
    // number is listed twice.
    const uint8_t command = ip[1];
    if (inlineCommand(script, record, ip, command)) return;
    if (characterCommand(script, record, ip, command)) return;
    if (entryCommand(script, record, ip, command)) return;
    if (equipCommand(script, record, ip, command)) return;
    if (skillCommand(script, record, ip, command)) return;
    cSpecDb* db = getDb();
    switch (command) {
        case 2: case 3: case 5: case 6: case 7: case 29: case 35: {
            const uint64_t handle = script->getRegisterU(record, ip);
            if (script->hasFault()) return;
            // Command 3 wants the position, which liveItem does not give, so it searches the list
            // itself. It is also handled ahead of the defaults below, because its answer for an
            // unknown handle is -1: 0 is a valid index.
            if (command == 3) {
                int64_t index = -1;
                if (db && handle != 0) {
                    cSpecLock lock;
                    const auto& items = db->getItems();
                    for (size_t i = 0; i < items.size(); ++i) {
                        if (addressOf(items[i]) == handle) {
                            index = static_cast<int64_t>(i);
                            break;
                        }
                    }
                }
                setSigned(record, index);
                return;
            }
            // Each command clears the kind of result it later writes, so an unknown handle leaves
            // a clean 0 of the right kind.
            if (command == 2) setBoth(record, 0);
            else if (command == 35) setFlag(record, 0);
            else setResult(record, 0);
            cDbItem* item = liveItem(handle);
            if (!item) return;
            const iDatabase* entry = item->getDatabase();
            switch (command) {
                case 2: setBoth(record, addressOf(entry)); break;
                case 5: setResult(record, addressOf(scriptCmd_keepText(entry->getName()))); break;
                case 6: setResult(record, addressOf(scriptCmd_keepText(entry->getComment()))); break;
                case 7: setResult(record, static_cast<uint64_t>(item->getCount())); break;
                case 29:
                    // The sum of both slot counts comes from the database entry, so 2 fixed and 3
                    // free slots give 5. Items without an iEquipDatabase entry keep the 0.
                    if (const auto* equipment = dynamic_cast<const iEquipDatabase*>(entry))
                        setResult(record, static_cast<uint8_t>(equipment->mFixedSlotCount + equipment->mFreeSlotCount));
                    break;
                case 35:
                    // The flag is 1 only if the shikon was recorded in equipment that is still
                    // owned and has now been taken out.
                    if (auto* shikon = dynamic_cast<cItemEnchant*>(item)) setFlag(record, detachShikon(*shikon));
                    break;
                default: break;
            }
            return;
        }
        case 4: {
            uint64_t handle = 0, buffer = 0;
            script->getRegisterRefU(record, ip, handle, buffer);
            if (script->hasFault()) return;
            // After the two registers ip stands on the buffer size, hence word 0 here. Skipping it
            // before the item is tested keeps ip right on the early return too.
            const uint32_t size = script->readInlineWord(ip, 0);
            if (script->hasFault()) return;
            ip += 4;
            cDbItem* item = liveItem(handle);
            // With size 0 there is no room even for a terminator, and size - 1 below would wrap
            // around.
            if (!item || size == 0) return;
            std::string name = item->getDatabase()->getName();
            // Keeps one byte for the terminator: with a size of 8, a name of 8 or more bytes is
            // cut to 7. The length is counted in bytes, not in characters.
            if (name.size() >= size) name.resize(size - 1);
            scriptCmd_writeText(script, buffer, name.c_str());
            return;
        }
        case 9: {
            int64_t category = 0, count = 0;
            script->getRegisterRef(record, ip, category, count);
            if (script->hasFault()) return;
            const int64_t flags = script->getRegister(record, ip);
            if (script->hasFault()) return;
            const char* code = stringAt(script, ip, ip);
            if (!code) return;
            // The category comes from a register and must be a number in range; the letters that
            // command 8 accepts are refused here, since 'M' is 77. The test at full width also
            // keeps a large value from being narrowed into a valid one.
            const iDatabase* entry = category >= 0 && category < cSpecDb::kCategoryCount
                                         ? findEntry(static_cast<uint32_t>(category), code)
                                         : nullptr;
            setResult(record, addressOf(addItem(entry, count, flags)));
            return;
        }
        case 10: {
            uint64_t text = 0, categoryBits = 0;
            int64_t count = 0, flags = 0;
            script->getRegisterRefU(record, ip, text, categoryBits);
            // The register pair is read as unsigned because its first half is an address. The
            // category is turned back to signed so that the range test below can reject negative
            // values.
            const auto category = static_cast<int64_t>(categoryBits);
            // Each read is made only if the one before it succeeded, and the single test after
            // them covers all faults.
            if (!script->hasFault()) count = script->getRegister(record, ip);
            if (!script->hasFault()) flags = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // Here the code lies in script memory at an address held in a register, where command
            // 9 has it inline behind the operands.
            const std::string code = scriptCmd_textAt(script, text);
            const iDatabase* entry = category >= 0 && category < cSpecDb::kCategoryCount && !code.empty()
                                         ? findEntry(static_cast<uint32_t>(category), code.c_str())
                                         : nullptr;
            setResult(record, addressOf(addItem(entry, count, flags)));
            return;
        }
        case 11: {
            int64_t handle = 0, count = 0;
            script->getRegisterRef(record, ip, handle, count);
            if (script->hasFault()) return;
            const int64_t flags = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // The entry is named by a handle from an earlier command, so it is checked against the
            // whole database instead of being looked up by category and code.
            setResult(record, addressOf(addItem(liveEntry(static_cast<uint64_t>(handle)), count, flags)));
            return;
        }
        case 14: {
            int64_t handle = 0, index = 0;
            script->getRegisterRef(record, ip, handle, index);
            if (script->hasFault()) return;
            const int64_t slot = script->getRegister(record, ip);
            if (script->hasFault()) return;
            cDbItem* item = liveItem(static_cast<uint64_t>(handle));
            cSpecCharacter* character = characterAt(index);
            // Item, character and slot must all hold before anything is changed. The slot is
            // compared at full width, ahead of the narrowing in the call.
            if (item && character && slot >= 0 && slot < cSpecCharacter::kEquipSlotCount)
                character->equipItem(static_cast<uint8_t>(slot), item, true);
            return;
        }
        case 15: {
            int64_t index = 0, slot = 0;
            script->getRegisterRef(record, ip, index, slot);
            if (script->hasFault()) return;
            cSpecCharacter* character = characterAt(index);
            if (character && slot >= 0 && slot < cSpecCharacter::kEquipSlotCount)
                character->unequipItem(static_cast<uint8_t>(slot), true);
            return;
        }
        case 16: {
            int64_t handle = 0, category = 0;
            script->getRegisterRef(record, ip, handle, category);
            if (script->hasFault()) return;
            const int64_t key = script->getRegister(record, ip);
            if (script->hasFault()) return;
            const int64_t flags = script->getRegister(record, ip);
            if (script->hasFault()) return;
            // The handle is resolved through the HUD's own table, and the cast then refuses a
            // widget of another type, so fillMenuList only ever receives a real menu.
            auto* menu = dynamic_cast<Vx::tHudMenu*>(Vx::findHudScriptHandle(static_cast<uint64_t>(handle)));
            if (menu && db)
                db->fillMenuList(*menu, static_cast<uint8_t>(category), static_cast<uint8_t>(key), static_cast<uint32_t>(flags));
            return;
        }
        case 22: {
            int64_t anchorBits = 0;
            double progress = 0.0;
            script->getPointerOperand2(record, ip, anchorBits, progress);
            if (script->hasFault()) return;
            const auto anchor = static_cast<uint64_t>(anchorBits);
            const sCharacter* characters = sCharacter::get();
            // The anchor must be a live character before it is cast and followed for its position;
            // otherwise nothing is revealed.
            if (!db || !characters || !characters->isLiveCharacter(pointerOf<const void>(anchor))) return;
            db->TimepassMining_Reveal(static_cast<float>(progress), pointerOf<const tCharacter>(anchor)->getPosition());
            return;
        }
        case 44: case 45: case 46: case 47: case 48: case 49: case 51: case 52: {
            int64_t index = 0, b = 0, t = 0;
            // Commands 45 and 52 start with a pair of registers, the others with the character
            // number alone. Command 45 adds a third register, command 47 one inline text and
            // command 52 two.
            if (command == 45 || command == 52) {
                script->getRegisterRef(record, ip, index, b);
            } else {
                index = script->getRegister(record, ip);
            }
            if (script->hasFault()) return;
            if (command == 45) {
                t = script->getRegister(record, ip);
                if (script->hasFault()) return;
            }
            const char* first = nullptr;
            const char* second = nullptr;
            if (command == 47 || command == 52) {
                first = stringAt(script, ip, ip);
                if (!first) return;
                if (command == 52) {
                    second = stringAt(script, ip, ip);
                    if (!second) return;
                }
            }
            // All operands are read by now, so writing the defaults cannot disturb them. Command
            // 46 is left out because it has no result.
            if (command == 47 || command == 52) setBoth(record, 0);
            else if (command == 45) setResult(record, 0);
            else if (command == 51) setFloat(record, 0.0);
            else if (command != 46) setFlag(record, 0);
            cSpecCharacter* character = characterAt(index);
            if (!character) return;
            switch (command) {
                case 44: setFlag(record, anySlotCanRise(*character)); break;
                case 45: {
                    if (b < 0 || b >= cSpecCharacter::kSkillSlotCount) break;
                    cSkillAttack* skill = character->mSkillAttacks[static_cast<size_t>(b)];
                    const auto* entry = skill ? dynamic_cast<const cSkillAttackDatabase*>(skill->getDatabase()) : nullptr;
                    // Only whole points count: 9.9 becomes 9, which pays for a cost of 9 but not
                    // of 10. A value that is not finite counts as 0.
                    const double wp = std::isfinite(character->mWp) ? std::trunc(character->mWp) : 0.0;
                    // With t at 0 the skill in the slot is returned whatever it costs. With any
                    // other t the entry must exist and its cost must be covered.
                    if (skill && (t == 0 || (entry && entry->mWp <= wp))) setResult(record, addressOf(skill));
                    break;
                }
                case 46: character->updatePassiveEnchants(); break;
                case 47: {
                    const uint32_t hash = Vx::hashString(first);
                    for (const ACTIVE_ENCHANT_T& active : character->mActiveEnchants) {
                        // An active enchant that is disabled is passed over, and the search goes
                        // on, so a later enabled one with the same code can still answer.
                        if (active.mpEntry && active.mpEntry->mCode == hash && active.mDisabled == 0) {
                            // The level is widened as a signed number, so a negative level keeps
                            // its sign. As 0 is also the default, a level of 0 looks the same as
                            // no such enchant.
                            setBoth(record, static_cast<uint64_t>(int64_t{active.mLevel}));
                            break;
                        }
                    }
                    break;
                }
                case 48: {
                    bool any = false;
                    // Stops at the first boost found. Unlike command 36, it does not ask whether a
                    // remedy is owned.
                    for (uint8_t i = 0; i < kPollutionCount && !any; ++i) any = character->getTanboPollutionBoost(i);
                    setFlag(record, any);
                    break;
                }
                case 49: {
                    const iDatabase* oil = db ? db->getDatabase(kFoodCategory, Vx::hashString("Seasoning_Abura"), true) : nullptr;
                    // Fuel below 0.00001 counts as none, so a tiny remainder does not pass for a
                    // filled lamp. Oil in the inventory is enough on its own.
                    setFlag(record, character->mLanternFuel >= 0.00001f || (oil && db->getItemCount(oil) > 0));
                    break;
                }
                case 51: setFloat(record, character->mLanternFuel); break;
                // The first text is the key of the grant and the second the code of the
                // enchantment; swapping them would record the grant under the wrong identity.
                case 52: setBoth(record, addressOf(grantEnchant(*character, b, first, second))); break;
                default: break;
            }
            return;
        }
        case 53:
        case 54: {
            int64_t handle = 0, value = 0;
            script->getRegisterRef(record, ip, handle, value);
            if (script->hasFault()) return;
            // Taken before the search and held through the write, so that the record cannot be
            // moved or removed in between by others who take the lock. liveGrant takes the lock
            // again inside, so it has to allow nesting on one thread.
            cSpecLock lock;
            PASSIVE_ENCHANT_T* grant = liveGrant(static_cast<uint64_t>(handle));
            if (!grant) return;
            if (command == 53) {
                // Stores the low 8 bits as they are: 255 stays 255 and 256 becomes 0. Unlike
                // command 52, no power of two is formed. Neither write here recomputes the passive
                // enchants; command 46 does that.
                grant->mEnchant.mPower = static_cast<uint8_t>(value);
            } else {
                grant->mEnchant.mCode = static_cast<uint32_t>(value);
            }
            return;
        }
        case 67:
        case 68: {
            const int64_t column = script->getRegister(record, ip);
            if (script->hasFault()) return;
            const char* code = stringAt(script, ip, ip);
            if (!code) return;
            // The column is handed on as one byte, so it is checked first; 256 would otherwise
            // read column 0. Outside the range the answer is 0 and no lookup is made.
            const bool inTable = db && column >= 0 && column <= 0xFF;
            const uint32_t hash = Vx::hashString(code);
            if (command == 67) {
                setSigned(record, inTable ? db->getSoilworkSkillParamInt(hash, static_cast<uint8_t>(column)) : 0);
            } else {
                setFloat(record, inTable ? db->getSoilworkSkillParamFloat(hash, static_cast<uint8_t>(column)) : 0.0);
            }
            return;
        }
        case 69:
        case 70: {
            const int64_t groupId = script->getRegister(record, ip);
            if (script->hasFault()) return;
            cSpecDb* tradeDb = getDb();
            Vx::cHudGroup* group = hudScript::findGroup(groupId);
            // The order is found through the HUD group that shows it. If the group or its order is
            // gone, the answer stays false.
            const cTrade::TRADE_ORDER_T* order = group ? HudScreen::findTradeOrder(*group) : nullptr;
            bool answer = false;
            if (tradeDb && order) {
                const cTrade& trade = tradeDb->getTrade();
                // Command 69 compares the order with the stock. Command 70 needs a nonzero mMoney
                // that the pay total reaches: for 100, a total of 100 says yes and 99 says no,
                // while an order with 0 always says no.
                answer = command == 69 ? HudScreen::tradeOrderExceedsStock(trade, *order)
                                       : order->mMoney != 0 && trade.getPayTotal(*order) >= order->mMoney;
            }
            setFlag(record, answer ? 1 : 0);
            return;
        }
        default:
            break;
    }
    // Each number from 0 to 70 is covered by a group, the switch above or the one below. A new
    // command needs its case and this limit raised, or it ends here as undefined.
    if (command > 70) {
        script->undefinedCommand(ip);
        return;
    }
    // The rest take no operand.
    ip += 4;
    switch (command) {
        case 13:
            if (db) removeFood(*db);
            return;
        case 19:
            if (db) {
                // The container is read under the game-state lock, so it cannot change during the
                // test through others who take that lock.
                cSpecLock lock;
                setFlag(record, !db->mCollectingItems.empty());
            } else {
                setFlag(record, 0);
            }
            return;
        case 20:
            if (db) db->commitCollectingItems();
            return;
        case 21:
            if (db) db->TimepassMining_MakeCollecting();
            return;
        case 23:
            if (db) db->TimepassMining_Receive();
            return;
        case 36:
            setFlag(record, pollutionRemedyOwned());
            return;
        case 57:
            setFlag(record, db && db->collectNearSkills(nullptr));
            return;
        default:
            return;
    }
}
