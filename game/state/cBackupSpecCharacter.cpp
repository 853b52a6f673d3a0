/*
 * Carries the heroine's saved values between the game state, a plain copy and JSON text. Saving
 * runs capture and then writeJson; loading runs readJson, which changes only this block, and then
 * apply, which writes the state. Pointers do not survive a save, so equipment is kept as item
 * handles and skills as code texts, and applyTo looks both up again in the state's database. The
 * items must therefore be in that database before apply runs, or their slots end up empty.
 */
#include "state/cBackupSpecCharacter.h"

#include <array>
#include <sstream>

#include "items/cDbItem.h"
#include "items/cSkillAttack.h"
#include "items/cSpecDb.h"
#include "state/ShortList.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonShape.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

// formatShortList widens each value before printing, so the uint8_t style ranks come out as digits
// and not as characters.
template <class T, size_t N>
std::string joinNumbers(const std::array<T, N>& values) {
    return formatShortList(values.data(), N);
}

// Extraction skips runs of blanks and yields no empty piece, so an empty slot needs a visible
// placeholder to hold its position in the list.
std::vector<std::string> splitSpaces(const std::string& text) {
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    while (stream >> piece) pieces.push_back(piece);
    return pieces;
}

// A text with fewer than N numbers leaves the remaining values as they were; numbers past N are
// not read.
template <class T, size_t N>
void readNumbers(std::array<T, N>& values, const std::string& text) {
    parseShortList(text, N, values.data());
}

}  // namespace

// Captures a default-built cSpecCharacter, so the starting values are defined in that class and
// replace the initialisers of this one.
cBackupSpecCharacter::cBackupSpecCharacter() {
    const cSpecCharacter spec;
    captureFrom(spec);
}

void cBackupSpecCharacter::captureFrom(const cSpecCharacter& spec) {
    mFlags = spec.mFlags;
    mLevel = spec.mLevel;
    mHp = spec.mHp;
    mHpMax = spec.mHpMax;
    mWp = spec.mWp;
    mWpMax = spec.mWpMax;
    mStyleRanks = spec.mStyleRanks;
    mParameters = spec.mParameters;
    for (uint8_t i = 0; i < cSpecCharacter::kEquipSlotCount; ++i) {
        mEquipItemHandles[i] = spec.mEquipment[i] ? spec.mEquipment[i]->getHandle() : 0;
    }
    for (uint8_t i = 0; i < cSpecCharacter::kSkillSlotCount; ++i) {
        // A slot without a skill, or whose skill has no database entry, is stored as "-". With
        // skills in slots 0 and 2 only, the dash keeps the second name from sliding into slot 1
        // when the text is split again.
        const iDatabase* entry = spec.mSkillAttacks[i] ? spec.mSkillAttacks[i]->getDatabase() : nullptr;
        mSkillAttacks[i] = entry ? entry->mCodeText : std::string("-");
    }
    mPassiveEnchants = spec.mPassiveEnchants;
}

void cBackupSpecCharacter::applyTo(cSpecCharacter& spec) const {
    spec.mFlags = mFlags;
    spec.mLevel = mLevel;
    spec.mHp = mHp;
    spec.mHpMax = mHpMax;
    spec.mWp = mWp;
    spec.mWpMax = mWpMax;
    spec.mStyleRanks = mStyleRanks;
    spec.mParameters = mParameters;
    sSpec* state = sSpec::get();
    // Without a state or a database, the lookups below give null: every equipment slot is
    // unequipped and every skill slot is set to null, while the plain values are still restored.
    cSpecDb* db = state ? state->getDb() : nullptr;
    for (uint8_t i = 0; i < cSpecCharacter::kEquipSlotCount; ++i) {
        // Handle 0 is an empty slot.
        cDbItem* item = db && mEquipItemHandles[i] != 0 ? db->findItemByHandle(mEquipItemHandles[i]) : nullptr;
        // A handle that finds no item also takes the unequip branch, so the slot does not keep
        // what it held before the load.
        if (item) {
            spec.equipItem(i, item, false);
        } else {
            spec.unequipItem(i, false);
        }
    }
    for (uint8_t i = 0; i < cSpecCharacter::kSkillSlotCount; ++i) {
        // "-" names no skill: the slot is emptied.
        const std::string& name = mSkillAttacks[i];
        cDbItem* found = db && name != "-" && !name.empty() ? db->findSkill(7, Vx::hashString(name)) : nullptr;
        // The cast gives null both for a skill that was not found and for an entry that is not a
        // cSkillAttack, so either one clears the slot.
        spec.setSkillSlot(i, dynamic_cast<cSkillAttack*>(found));
    }
    spec.mPassiveEnchants = mPassiveEnchants;
    // Must follow the copy of the list, so that the update works on the restored enchants and not
    // on the previous ones.
    spec.updatePassiveEnchants();
}

void cBackupSpecCharacter::capture() {
    withSpecPart(
        "cBackupSpecCharacter::capture", [](sSpec& spec) { return spec.getCharacter(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecCharacter::apply() {
    withSpecPart(
        "cBackupSpecCharacter::apply", [](sSpec& spec) { return spec.getCharacter(); },
        [this](auto& part) { applyTo(part); });
}

void cBackupSpecCharacter::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    {
        // The scope objects do their closing work in their destructors, so the inner braces end
        // each list or object before the next member is appended. Removing them would nest later
        // members inside it.
        Vx::cJsonWriteScopeSqBrace list(text, "PassiveEnchants", depth);
        for (size_t i = 0; i < mPassiveEnchants.size(); ++i) {
            Vx::cJsonWriteScopeBrace element(text, depth + 1, i + 1 == mPassiveEnchants.size());
            {
                Vx::cJsonWriteScope enchant(text, "Enchant", depth + 2);
                mPassiveEnchants[i].mEnchant.writeJson(text, depth + 3);
            }
            Vx::jsonWriteU32(text, "mCode", mPassiveEnchants[i].mCode, depth + 2, "");
        }
    }
    Vx::jsonWriteString(text, "Flag", Vx::flagsToString(mFlags, cSpecCharacter::kFlagNames, 4), depth, ",");
    Vx::jsonWriteU16(text, "mLevel", mLevel, depth, ",");
    Vx::jsonWriteFloat(text, "mHp", mHp, depth, ",");
    Vx::jsonWriteU32(text, "mHpMax", mHpMax, depth, ",");
    Vx::jsonWriteFloat(text, "mWp", mWp, depth, ",");
    Vx::jsonWriteU32(text, "mWpMax", mWpMax, depth, ",");
    Vx::jsonWriteString(text, "Parameters", joinNumbers(mParameters), depth, ",");
    Vx::jsonWriteString(text, "StyleRanks", joinNumbers(mStyleRanks), depth, ",");
    Vx::jsonWriteString(text, "EquipItemHandles", joinNumbers(mEquipItemHandles), depth, ",");
    // The last member passes "" where the others pass ","; a member added after it has to take
    // over the empty separator.
    Vx::jsonWriteString(text, "SkillAttacks", Vx::joinTexts(mSkillAttacks.data(), mSkillAttacks.size()), depth,
                        "");
}

void cBackupSpecCharacter::readJson(const picojson::object& root) {
    const picojson::object* object = findObject(root, kName, {"PassiveEnchants"});
    if (!object) return;
    // The texts start from the current values, so a member missing from the save is parsed back to
    // what the block already held.
    std::string flagText = Vx::flagsToString(mFlags, cSpecCharacter::kFlagNames, 4);
    std::string parameters = joinNumbers(mParameters);
    std::string styleRanks = joinNumbers(mStyleRanks);
    std::string handles = joinNumbers(mEquipItemHandles);
    std::string skills = Vx::joinTexts(mSkillAttacks.data(), mSkillAttacks.size());

    // Unlike the plain members, this list is emptied first, so a missing or wrong-typed
    // "PassiveEnchants" leaves no enchants at all.
    mPassiveEnchants.clear();
    if (const picojson::array* list =
            Vx::jsonShape::getArray(*object, "PassiveEnchants", "cBackupSpecCharacter::readJson", {})) {
        for (const picojson::value& element : *list) {
            if (!element.is<picojson::object>()) {
                VX_ERROR(
                    "cBackupSpecCharacter::readJson: Json type error : a passive enchant is not an object");
                continue;
            }
            const picojson::object& fields = element.get<picojson::object>();
            PASSIVE_ENCHANT_T passive;
            if (const picojson::value* enchant = Vx::jsonFind(fields, "Enchant")) {
                // The enchant's object is wrapped in an array, and only its first element is read.
                // An empty array or a first element of another type is logged, and mEnchant keeps
                // its default.
                if (enchant->is<picojson::array>() && !enchant->get<picojson::array>().empty() &&
                    enchant->get<picojson::array>().front().is<picojson::object>()) {
                    passive.mEnchant.readJson(
                        enchant->get<picojson::array>().front().get<picojson::object>());
                } else {
                    VX_ERROR(
                        "cBackupSpecCharacter::readJson: Json type error : Enchant is not an array of one "
                        "object");
                }
            }
            const picojson::value* code = Vx::jsonFind(fields, "mCode");
            if (code && (code->is<std::string>() || code->is<double>())) {
                Vx::jsonGetU32(passive.mCode, fields, "mCode");
            } else if (code) {
                VX_ERROR("cBackupSpecCharacter::readJson: Json type error : mCode is not a value");
            }
            // Reached even when "Enchant" or "mCode" was missing or damaged: the entry is kept
            // with defaults for that part. Only elements that are not objects are dropped.
            mPassiveEnchants.push_back(passive);
        }
    }

    Vx::jsonGetString(flagText, *object, "Flag");
    Vx::jsonGetString(parameters, *object, "Parameters");
    Vx::jsonGetString(styleRanks, *object, "StyleRanks");
    Vx::jsonGetString(handles, *object, "EquipItemHandles");
    Vx::jsonGetString(skills, *object, "SkillAttacks");
    getU16(mLevel, *object, "mLevel");
    Vx::jsonGetFloat(mHp, *object, "mHp");
    Vx::jsonGetU32(mHpMax, *object, "mHpMax");
    Vx::jsonGetFloat(mWp, *object, "mWp");
    Vx::jsonGetU32(mWpMax, *object, "mWpMax");

    mFlags = static_cast<uint8_t>(Vx::flagsFromString(flagText, cSpecCharacter::kFlagNames, 4));
    readNumbers(mParameters, parameters);
    readNumbers(mStyleRanks, styleRanks);
    readNumbers(mEquipItemHandles, handles);
    const std::vector<std::string> names = splitSpaces(skills);
    // Extra names are ignored and slots past the last name keep their text. Splitting is done at
    // blanks, so a code text must not contain one.
    for (size_t i = 0; i < mSkillAttacks.size() && i < names.size(); ++i) mSkillAttacks[i] = names[i];
}
