/*
 * Decides what a defeated character leaves behind and puts it in the stage. DROP_ENTRY_T::read
 * takes one entry from JSON, with its filters and its list of items, each item reading its own
 * part. On a defeat, apply tests name, colour, body and region in turn and, if all pass, hands the
 * character to each item. Each spawnItem then works out one chance from the heroine's enchants and
 * luck and rolls it separately for every try.
 */
#include "state/DROP_ENTRY_T.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/sItemObject.h"
#include "flow/GameParameters.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "items/iEnchantUnlock.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonShape.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

// The position in this table is the category number that read stores and spawnItem compares, so
// the order must not change.
const char* const cSpecCharacterDropItem::kCategoryNames[9] = {
    "Item", "Food", "Cooking", "Weapon", "Armor", "Enchant", "KeyItem", "SkillAttack", "SkillSoilwork"};

namespace {

constexpr uint32_t kMaterialPlus = Vx::hashStringConst("MaterialPlus");
constexpr uint32_t kMeatPlus = Vx::hashStringConst("MeatPlus");
constexpr uint32_t kDropPlus = Vx::hashStringConst("DropPlus");

// A text member, or false (with an error line) when it is present with another type.
bool getText(std::string& out, const picojson::object& object, const char* key, const char* who) {
    const picojson::value* value = Vx::jsonFind(object, key);
    if (!value) return false;
    if (!value->is<std::string>()) {
        VX_ERROR("%s: Json type error : %s is not a text", who, key);
        return false;
    }
    out = value->get<std::string>();
    return true;
}

bool isNumber(const picojson::object& object, const char* key, const char* who) {
    const picojson::value* value = Vx::jsonFind(object, key);
    if (!value) return false;
    if (value->is<std::string>() || value->is<double>()) return true;
    VX_ERROR("%s: Json type error : %s is not a value", who, key);
    return false;
}

// A comma-separated list of variant numbers as a mask; n sets bit (n & 31), n taken as
// unsigned so that a negative number never shifts by a negative count.
uint32_t readVariantMask(const std::string& text) {
    uint32_t mask = 0;
    for (const std::string& piece : Vx::splitString(text, ',')) {
        // Blank pieces are skipped, because otherwise an extra comma could count as a variant
        // number. The text "0,3" gives 1 | 8 = 9.
        if (piece.find_first_not_of(" \t") == std::string::npos) continue;
        const uint32_t n = static_cast<uint32_t>(Vx::parseIntBase0<int32_t>(piece));
        mask |= 1u << (n & 31u);
    }
    return mask;
}

// The drop-chance factor of a luck score: 1 at 0, the two limits at the two luck limits.
float luckFactor(float score) {
    const GAME_PARAM_ITEM_DROP_T& drop = getGameParam().mItemDrop;
    if (score >= 0.0f) {
        // A limit of 0 would mean dividing by zero; here it gives h = 0, so a score of 0 or more
        // has factor 1.
        const float h = drop.mLuck_Max == 0.0f ? 0.0f : std::clamp(score / drop.mLuck_Max, 0.0f, 1.0f);
        return (drop.mPercentMul_Max - 1.0f) * h + 1.0f;
    }
    // Here h runs from 0 at the lower limit to 1 at score 0. With a limit of -50, a score of -25
    // gives h = 0.5, halfway between mPercentMul_Min and 1. A limit of 0 gives every negative
    // score the minimum factor.
    const float h = drop.mLuck_Min == 0.0f
                        ? 0.0f
                        : std::clamp((score - drop.mLuck_Min) / (0.0f - drop.mLuck_Min), 0.0f, 1.0f);
    return (1.0f - drop.mPercentMul_Min) * h + drop.mPercentMul_Min;
}

}  // namespace

void cSpecCharacterDropItem::read(const picojson::object& object) {
    static constexpr const char* kWho = "cSpecCharacterDropItem::read";
    std::string text;
    if (getText(text, object, "Category", kWho)) {
        // A name that is not in the table leaves 255, which matches no category, while a missing
        // member keeps the earlier value.
        mCategory = 255;
        for (uint8_t i = 0; i < 9; ++i) {
            if (text == kCategoryNames[i]) mCategory = i;
        }
    }
    if (getText(text, object, "Name", kWho)) mName = Vx::hashString(text);
    if (isNumber(object, "mPermill", kWho)) Vx::jsonGetS16(mPermill, object, "mPermill");
    // Read through a wider integer that starts at the current value, then narrowed; mTry is a
    // byte, so counts belong in 0 to 255.
    int32_t tries = mTry;
    if (isNumber(object, "mTry", kWho) && Vx::jsonGetS32(tries, object, "mTry"))
        mTry = static_cast<uint8_t>(tries);
}

void cSpecCharacterDropItem::spawnItem(const tCharacter& defeated) const {
    sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    const iDatabase* entry = db ? db->getDatabase(mCategory, mName) : nullptr;
    if (!entry) {
        VX_WARNING("cSpecCharacterDropItem::spawnItem: Item Database not found");
        return;
    }
    // The heroine's enchants and luck count only while she is in the stage; without her a
    // drop rolls with levels 0 and luck factor 1.
    const sCharacter* characters = sCharacter::get();
    const bool hasPlayer = characters && characters->getPlayer();
    cSpecCharacter* heroine = spec ? spec->getCharacter() : nullptr;
    // Two pointers are kept on purpose: levels is null without a player in the stage and drives
    // the chance, while heroine is used below for the unlock experience whether or not the player
    // is there.
    const cSpecCharacter* levels = hasPlayer ? heroine : nullptr;
    auto level = [&](uint32_t code) {
        return levels ? static_cast<float>(levels->getEnchantLevel(code)) : 0.0f;
    };

    float amount = 1.0f;
    if (mCategory == 0 && entry->mSubCategory == 2) amount = 1.0f + level(kMaterialPlus) * 0.01f;
    if (mCategory == 1 && entry->mSubCategory == 0) amount += level(kMeatPlus) * 0.01f;
    const float factor = levels ? luckFactor(levels->calcLuckScore()) : 1.0f;
    // The enchant bonuses add up before luck multiplies them. For a category 0 item of subcategory
    // 2 with mPermill 500, MaterialPlus 50, DropPlus 25 and luck factor 1, the scale is 0.25 + 1.5
    // = 1.75 and the threshold 875.
    const float scale = (level(kDropPlus) * 0.01f + amount) * factor;
    const int32_t threshold = static_cast<int32_t>(static_cast<float>(mPermill) * scale);

    sItemObject* objects = sItemObject::get();
    for (uint8_t attempt = 0; attempt < mTry; ++attempt) {
        // Rolls below the threshold win, so a threshold of 0 drops nothing and one of 1000 or more
        // wins on every try.
        if (Vx::randomInt(0, 999) >= threshold) continue;
        const float angle = Vx::randomFloat(-std::numbers::pi_v<float>, std::numbers::pi_v<float>);
        Vx::Vec3 position = defeated.getPosition();
        position.x += 30.0f * std::sin(angle);
        // The item appears on a circle of radius 30 around the character in the x-y plane, but
        // never less than 30 above the ground. With the character and ground both at 0, an angle
        // of pi would give -30 and is raised to 30.
        position.y = std::max(position.y + 30.0f * std::cos(angle), defeated.mGroundHeight + 30.0f);
        const cItemObjectDatabase* kind = objects ? objects->findDatabase(entry->mCode) : nullptr;
        tItemObject* object = nullptr;
        if (kind) {
            PICKUP_REQUEST_T request;
            request.mKey = kind->mKey;
            request.mItems.push_back({entry, mCount});
            object = objects->createItemObject(request, position);
        }
        if (object) {
            // The platoon takes precedence, so the item is linked to the group if the character
            // has one and to the character alone otherwise.
            if (const cChrPlatoon* platoon = tCharacter::getPlatoon(&defeated, 0)) {
                object->mLinkMode = tItemObject::LINK_PLATOON;
                object->mLinkId = platoon->mId;
            } else {
                object->mLinkMode = tItemObject::LINK_CHARACTER;
                object->mLinkId = defeated.getId();
            }
        }
        // Sent once for each winning roll, even when no object could be created for it.
        if (heroine) heroine->sendEnchantUnlockXp(cEUXpMsg_ItemDrop());
    }
}

void DROP_ENTRY_T::read(const picojson::object& object) {
    static constexpr const char* kWho = "DROP_ENTRY_T::read";
    std::string text;
    if (getText(text, object, "Name", kWho)) mName = Vx::hashString(text);
    // A missing or empty text leaves the mask as it was; parsing an empty one would give 0, which
    // no variant can match.
    if (getText(text, object, "Body", kWho) && !text.empty()) mBody = readVariantMask(text);
    if (getText(text, object, "Color", kWho) && !text.empty()) mColor = readVariantMask(text);
    if (const picojson::array* items = Vx::jsonShape::getArray(object, "Items", kWho, {})) {
        for (const picojson::value& element : *items) {
            const picojson::object* item = Vx::jsonShape::elementObject(element, "Items", kWho, {});
            if (!item) continue;
            // The item is added first and then read in place, so it keeps its defaults for missing
            // members. Nothing clears the list, so a second read appends to it.
            mItems.emplace_back();
            mItems.back().read(*item);
        }
    }
    if (getText(text, object, "BgCategory", kWho) && !text.empty()) mBgCategory = Vx::hashString(text);
}

void DROP_ENTRY_T::apply(const tCharacter& defeated) const {
    if (defeated.mNameHash != mName) return;
    // Each mask is indexed by the character's variant number reduced to 0 to 15. A colour mask of
    // 9 lets colours 0 and 3 through, and both masks have to match.
    if (!((mColor >> (defeated.mColor & 15u)) & 1u) || !((mBody >> (defeated.mBody & 15u)) & 1u)) return;
    // A hash of 0 means the entry has no region filter. When there is no current stage to compare
    // with, the filter is passed over and the items still roll.
    if (mBgCategory != 0) {
        const sBg* bg = sBg::get();
        const tBg* stage = bg ? bg->getCurrentTask() : nullptr;
        if (stage && stage->getRegionHash() != mBgCategory) return;
    }
    for (const cSpecCharacterDropItem& item : mItems) item.spawnItem(defeated);
}
