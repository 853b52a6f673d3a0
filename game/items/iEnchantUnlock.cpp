/*
 * Builds the conditions for unlocking an enchantment from their text tokens, then reports whether
 * each is met, how far it has come and what to display. create chooses the kind by the token's
 * prefix and reads the amount after the last slash where the kind has one. Experience conditions
 * compare against the progress counters of the slot passed in, while the others read the current
 * inventory, money or workshop counters through sSpec, so their answers can change between calls.
 * For materials and kohaku, consume takes the price without testing it again, so isSatisfied has
 * to be asked first.
 */
#include "items/iEnchantUnlock.h"

#include <algorithm>

#include "file/cResourceCsv.h"
#include "graphics/sTexture.h"
#include "items/cSpecDb.h"
#include "items/iEquip.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

const char* const kPauseMenu = "Text/PauseMenu.csvtxt";

std::string pauseText(const char* code) {
    return Vx::cResourceCsv::getResourceText(kPauseMenu, code);
}

// The numbers are narrowed to 32 bits because %d reads an int. Three of ten gives "3/10".
std::string progress(int64_t have, int64_t need) {
    return Vx::formatString("%d/%d", static_cast<int32_t>(have), static_cast<int32_t>(need));
}

cSpecDb* specDb() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool startsWith(const std::string& text, const char* word) {
    return text.rfind(word, 0) == 0;
}

// The text from a position on, empty past the end; a bare word reads nothing.
std::string tail(const std::string& text, size_t from) {
    return from < text.size() ? text.substr(from) : std::string();
}

}  // namespace

uint32_t iEnchantUnlock::getIcon() const {
    return Vx::sTexture::nameToId("Hud/Icon/Leader.zktex");
}

std::string iEnchantUnlock::getProgressText(const iItemDataEnchantDynamic&) const {
    return std::string();
}

// The index is the condition's position and selects the progress counter that an experience
// condition reads in the slot.
std::unique_ptr<iEnchantUnlock> iEnchantUnlock::create(uint8_t index, const std::string& token) {
    // The last slash separates the amount, so earlier ones remain part of the text before it.
    const size_t slash = token.rfind('/');
    if (startsWith(token, "Xp")) {
        uint32_t required = 0;
        // Without an amount the requirement stays 0, which any existing counter meets.
        if (slash == std::string::npos) {
            VX_WARNING("cEnchantUnlockXp: Value error (%s)", token.c_str());
        } else {
            required = Vx::parseIntBase0<uint32_t>(token.substr(slash + 1));
        }
        // The mode runs from after "Xp" and its separator up to the last '/'.
        std::string mode = tail(token, 3);
        // "Xp:EDName:Boar/10" has its slash at 14, so 11 characters from 3 on give "EDName:Boar".
        // In "Xp/10" the slash is at 2, and the unsigned slash - 3 would wrap to a huge length;
        // the test yields an empty mode instead.
        if (slash != std::string::npos) mode = slash > 3 ? token.substr(3, slash - 3) : std::string();
        std::unique_ptr<iEUV> value = iEUV::create(mode);
        // The condition is created even without a value. Its methods check mpValue and then give
        // the general icon and an empty text.
        if (!value) VX_WARNING("cEnchantUnlockXp: Mode error (%s)", token.c_str());
        return std::make_unique<cEnchantUnlockXp>(index, std::move(value), required);
    }
    if (startsWith(token, "Item")) {
        cItemData material;
        // "Item" and its separator take five characters; the rest describes the material and its
        // count.
        material.analyze(tail(token, 5));
        return std::make_unique<cEnchantUnlockMaterial>(index, material);
    }
    if (startsWith(token, "Kohaku")) {
        int32_t amount = 0;
        // "Kohaku/500" asks for 500. Without a slash the price stays 0.
        if (slash == std::string::npos) {
            VX_WARNING("cEnchantUnlockKohaku: Code Error (%s)", token.c_str());
        } else {
            amount = Vx::parseIntBase0<int32_t>(token.substr(slash + 1));
        }
        return std::make_unique<cEnchantUnlockKohaku>(index, amount);
    }
    if (startsWith(token, "Shop")) {
        const size_t colon = token.find(':');
        // Both marks are needed to cut out name and count. The replacement asks for 0 visits to
        // the first workshop, which every counter value meets.
        if (colon == std::string::npos || slash == std::string::npos) {
            VX_WARNING("cEnchantUnlockShop: Code Error (%s)", token.c_str());
            return std::make_unique<cEnchantUnlockShop>(index, cEnchantUnlockShop::SHOP_KAJI, 0);
        }
        // "Shop:Kaji/3" has its colon at 4 and its slash at 9, giving four characters from 5 on. A
        // slash ahead of the colon would make the length wrap, so the name is left empty.
        const std::string name = slash > colon ? token.substr(colon + 1, slash - colon - 1) : std::string();
        uint8_t shop = cEnchantUnlockShop::SHOP_NONE;
        // The position in this array is stored as the shop, so the order has to follow the SHOP_
        // values.
        static const char* const kShops[] = {"Kaji", "Hataori", "Trade"};
        for (uint8_t s = 0; s < 3; ++s) {
            if (name == kShops[s]) shop = s;
        }
        // An unknown name is only reported; the condition keeps SHOP_NONE and its count.
        if (shop == cEnchantUnlockShop::SHOP_NONE)
            VX_WARNING("cEnchantUnlockShop: Shop Error (%s)", token.c_str());
        return std::make_unique<cEnchantUnlockShop>(index, shop,
                                                    Vx::parseIntBase0<uint16_t>(token.substr(slash + 1)));
    }
    VX_WARNING("iEnchantUnlock::create: Unknown kind (%s)", token.c_str());
    // Unlike a bad parameter, an unknown kind yields no condition at all, so callers must check
    // for null.
    return nullptr;
}

// --- experience ---

cEnchantUnlockXp::cEnchantUnlockXp(uint8_t index, std::unique_ptr<iEUV> value, uint32_t required)
    : iEnchantUnlock(index), mpValue(std::move(value)), mRequired(required) {
    // The message type each value mode counts.
    static constexpr uint8_t kTypeOfMode[] = {
        iEnchantUnlockXpMessage::TYPE_ENEMY_DESTROY,   iEnchantUnlockXpMessage::TYPE_ENEMY_DESTROY,
        iEnchantUnlockXpMessage::TYPE_ITEM_GET,        iEnchantUnlockXpMessage::TYPE_ITEM_DROP,
        iEnchantUnlockXpMessage::TYPE_MATERIAL_SOURCE, iEnchantUnlockXpMessage::TYPE_MATERIAL_SOURCE,
        iEnchantUnlockXpMessage::TYPE_SKILL_ATTACK,    iEnchantUnlockXpMessage::TYPE_EAT_MENU};
    // The table is indexed by iEUV's MODE values and must be extended in their order; modes 4 and
    // 5 both lead to TYPE_MATERIAL_SOURCE. A missing value gives 255, which fails the bounds test
    // and leaves mCountsMessage at its initial value. The elements are one byte each, so sizeof is
    // also their number. The code reads mpValue because the parameter has already been moved from.
    const uint8_t mode = mpValue ? mpValue->getMode() : 255;
    if (mode < sizeof(kTypeOfMode)) mCountsMessage = kTypeOfMode[mode];
}

bool cEnchantUnlockXp::isSame(const iEnchantUnlock& other) const {
    // The kind must match before the cast is valid. The required amount is not compared, so mining
    // 5 times and mining 20 times are the same condition. Two conditions without a value are also
    // the same.
    if (other.getKind() != getKind()) return false;
    const iEUV* otherValue = static_cast<const cEnchantUnlockXp&>(other).mpValue.get();
    if (!mpValue || !otherValue) return !mpValue && !otherValue;
    return mpValue->isSame(*otherValue);
}

bool cEnchantUnlockXp::isSatisfied(const iItemDataEnchantDynamic& slot) const {
    // A position without a counter is never met, even when the requirement is 0.
    return mIndex < slot.mProgress.size() && slot.mProgress[mIndex] >= mRequired;
}

uint32_t cEnchantUnlockXp::getIcon() const {
    return mpValue ? mpValue->getIcon() : iEnchantUnlock::getIcon();
}

std::string cEnchantUnlockXp::getText() const {
    return mpValue ? mpValue->getText() : std::string();
}

std::string cEnchantUnlockXp::getProgressText(const iItemDataEnchantDynamic& slot) const {
    // A position without a counter is shown as -1, for example "-1/10", which tells it apart from
    // real progress of 0.
    const int64_t have = mIndex < slot.mProgress.size() ? static_cast<int64_t>(slot.mProgress[mIndex]) : -1;
    return progress(have, mRequired);
}

// --- materials ---

namespace {

// The entry is looked up from category and code hash at every call; null means no database or no
// such entry.
const iDatabase* materialEntry(const cItemData& material) {
    const cSpecDb* db = specDb();
    return db ? db->getDatabase(material.mCategory, material.mCode, true) : nullptr;
}

}  // namespace

bool cEnchantUnlockMaterial::isSatisfied(const iItemDataEnchantDynamic&) const {
    const cSpecDb* db = specDb();
    const iDatabase* entry = materialEntry(mMaterial);
    // A material that cannot be found counts as 0 owned, so the condition fails unless its count
    // is 0.
    const uint32_t owned = db && entry ? db->getItemCount(entry) : 0;
    return owned >= mMaterial.mCount;
}

void cEnchantUnlockMaterial::consume() const {
    cSpecDb* db = specDb();
    const iDatabase* entry = materialEntry(mMaterial);
    // Removes the full count of the material, and does nothing when the entry cannot be found.
    if (db && entry) db->removeItemByDatabase(entry, mMaterial.mCount, false);
}

uint32_t cEnchantUnlockMaterial::getIcon() const {
    const iDatabase* entry = materialEntry(mMaterial);
    return entry ? entry->getIconTexture() : iEnchantUnlock::getIcon();
}

std::string cEnchantUnlockMaterial::getText() const {
    const iDatabase* entry = materialEntry(mMaterial);
    std::string text = pauseText("Equip_Enchant_Unlock_Value_ItemUse");
    Vx::replaceFirst(text, "~Name~", entry ? entry->getName() : std::string("*error*"));
    return text;
}

std::string cEnchantUnlockMaterial::getProgressText(const iItemDataEnchantDynamic&) const {
    const cSpecDb* db = specDb();
    const iDatabase* entry = materialEntry(mMaterial);
    // Uses the same fallback to 0 as isSatisfied, so the displayed number agrees with the
    // decision.
    return progress(db && entry ? db->getItemCount(entry) : 0, mMaterial.mCount);
}

// --- kohaku ---

bool cEnchantUnlockKohaku::isSatisfied(const iItemDataEnchantDynamic&) const {
    const cSpecDb* db = specDb();
    // Without a database the balance counts as 0.
    const int32_t kohaku = db ? db->getKohaku() : 0;
    return static_cast<uint32_t>(kohaku) >= static_cast<uint32_t>(mAmount);
}

void cEnchantUnlockKohaku::consume() const {
    cSpecDb* db = specDb();
    if (!db) return;
    // -INT32_MIN does not fit in 32 bits.
    const int64_t change = std::clamp<int64_t>(-static_cast<int64_t>(mAmount), INT32_MIN, INT32_MAX);
    // A price of 500 is booked as a change of -500. For INT32_MIN the 64-bit negation gives
    // 2147483648, which the clamp lowers to 2147483647.
    db->addKohaku(static_cast<int32_t>(change), false);
}

uint32_t cEnchantUnlockKohaku::getIcon() const {
    return Vx::sTexture::nameToId("Hud/Icon/Kohaku.zktex");
}

std::string cEnchantUnlockKohaku::getText() const {
    return Vx::cResourceCsv::getResourceText("Text/Game.csvtxt", "Kohaku");
}

std::string cEnchantUnlockKohaku::getProgressText(const iItemDataEnchantDynamic&) const {
    const cSpecDb* db = specDb();
    return progress(db ? db->getKohaku() : 0, mAmount);
}

// --- workshops ---

bool cEnchantUnlockShop::isSame(const iEnchantUnlock& other) const {
    // The count is left out of the comparison: two conditions on one workshop are the same even if
    // they ask for different numbers.
    return other.getKind() == getKind() && static_cast<const cEnchantUnlockShop&>(other).mShop == mShop;
}

uint32_t cEnchantUnlockShop::getCounter() const {
    const sSpec* spec = sSpec::get();
    const cSpecPlayData* play = spec ? spec->getPlayData() : nullptr;
    // Missing play data reads as a counter of 0, as does a shop outside the three cases.
    if (!play) return 0;
    switch (mShop) {
        case SHOP_KAJI:
            return play->mKajiCount;
        case SHOP_HATAORI:
            return play->mHataoriCount;
        case SHOP_TRADE:
            return play->mTradeCount;
        default:
            return 0;
    }
}

bool cEnchantUnlockShop::isSatisfied(const iItemDataEnchantDynamic&) const {
    // An unknown shop has no counter, so it is met only when nothing is asked of it; this agrees
    // with the 0 that getCounter returns for it.
    if (mShop > SHOP_TRADE) return mCount == 0;
    return getCounter() >= mCount;
}

std::string cEnchantUnlockShop::getText() const {
    switch (mShop) {
        case SHOP_KAJI:
            return pauseText("Equip_Enchant_Unlock_Kaji");
        case SHOP_HATAORI:
            return pauseText("Equip_Enchant_Unlock_Hataori");
        case SHOP_TRADE:
            return pauseText("Equip_Enchant_Unlock_Trade");
        default:
            return std::string();
    }
}

std::string cEnchantUnlockShop::getProgressText(const iItemDataEnchantDynamic&) const {
    // The counter is not cut off at the requirement, so 4 visits against 3 needed show as "4/3".
    return progress(getCounter(), mCount);
}
