/*
 * Turns the rows of a travel table into live tickets that follow the player's progress towards
 * each objective. create() picks the ticket class by the row's kind, and receive() then casts both
 * its row and the message to that kind without a check, so a ticket must be given messages of its
 * own kind. A message that passes the row's conditions moves the ticket's count, and complete() is
 * called once the target is met. Text bodies come from the row's own text or from a common
 * template whose placeholders are filled here. Progress is saved as colon-separated parts, which
 * the loaders read back by position.
 */
#include "quest/iTravelTicket.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "character/cChrDamage.h"
#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "file/cResourceCsv.h"
#include "file/cResourceCsvText.h"
#include "graphics/sTexture.h"
#include "items/cEnchantDatabase.h"
#include "items/cSpecDb.h"
#include "items/iEquipDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

constexpr uint32_t kReportColour = 0xFF40FF40u;
constexpr const char* kCommonText = "Text/Event/Common.csvtxt";
constexpr const char* kGameText = "Text/Game.csvtxt";
constexpr const char* kCharacterNameText = "Text/CharacterName.csvtxt";

std::string commonText(const std::string& code) {
    return Vx::cResourceCsv::getResourceText(kCommonText, code);
}

std::string gameText(const std::string& code) {
    return Vx::cResourceCsv::getResourceText(kGameText, code);
}

// A text with its first placeholder filled.
std::string filled(std::string text, const char* placeholder, const std::string& value) {
    Vx::replaceFirst(text, placeholder, value);
    return text;
}

// "Travel_Ex_TimeLimit" with the limit in whole seconds.
std::string timeLimitText(int32_t frames) {
    // Integer division drops the rest at 60 frames a second: 3600 frames give 60, 3599 give 59.
    return filled(commonText("Travel_Ex_TimeLimit"), "~Time~", std::to_string(frames / 60));
}

// The name of a kind's type from its list, or null for a type outside it.
template <size_t N>
const char* typeName(uint8_t type, const char* const (&names)[N]) {
    // N comes from the array itself, so a list and its bound cannot drift apart. kNoType (255)
    // lies past the lists used here and gives null.
    return type < N ? names[type] : nullptr;
}

// A text code of a prefix and a type name, or empty text for a type outside the list.
template <size_t N>
std::string typedText(const char* prefix, uint8_t type, const char* const (&names)[N]) {
    const char* name = typeName(type, names);
    return name ? commonText(std::string(prefix) + name) : std::string();
}

// The order is part of the data: a type value is the index into its list and the name completes a
// text code. TYPE_HEIGHT is 1, so it yields "Height" and the code "Travel_Reach_Height". A new
// type needs its name at the same position.
const char* const kReachTypes[] = {"Point", "Height", "Through", "Mastery"};
const char* const kActionTypes[] = {"Parry", "ShotReflect", "FinishCrash", "SupponUpside"};
const char* const kGimmickTypes[] = {"Collecting", "OrnamentCrash", "KekkaiCrash", "KinokoBound"};
const char* const kMineTypes[] = {"Mine", "Gather"};
const char* const kAttributeNames[] = {"Slash", "Strike", "Stab", "Magic", "None"};

// Null while there is no sSpec, so callers test the result before a lookup.
const cSpecDb* specDb() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

// The count is held to the target for display, since some tickets keep counting past it: 12 of 10
// reads "10/10". There is no lower bound, so a negative count shows as it is.
std::string progress(int64_t count, int64_t target) {
    return std::to_string(std::min(count, target)) + "/" + std::to_string(target);
}

// Writes the completion flag and then the count, such as "0:7". countOf() reads the count back as
// part 1, so this order must stay.
std::string withCount(uint8_t complete, uint64_t count) {
    return std::string(complete ? "1" : "0") + ":" + std::to_string(count);
}

// Adds the day stamp as part 2, such as "0:3:30.000000". The buffer holds the longest result the
// callers can produce: 2 characters for the flag, 11 for an int32_t, 1 colon and 47 for the lowest
// float, 61 in all before the terminator.
std::string withStamp(uint8_t complete, int64_t count, float stamp) {
    char text[64];
    std::snprintf(text, sizeof(text), "%s:%lld:%f", complete ? "1" : "0", static_cast<long long>(count),
                  static_cast<double>(stamp));
    return text;
}

// Part 1 of a save text as an unsigned number in any base, or 0.
uint64_t countOf(const std::vector<std::string>& parts) {
    // Base 0 lets the prefix choose the base: "31" and "0x1F" both give 31, while "010" is octal
    // and gives 8. Text that is no number gives 0.
    return parts.size() >= 2 ? std::strtoull(parts[1].c_str(), nullptr, 0) : 0u;
}

// Reads the day stamp and keeps the held one when the part is missing or cannot be a float, as
// with "inf", "nan" or 1e39. Text that is no number at all reads as 0.
float stampOf(const std::vector<std::string>& parts, float held) {
    if (parts.size() < 3) return held;
    const double value = std::strtod(parts[2].c_str(), nullptr);
    // A double past what a float holds has no float to become.
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max()
               ? static_cast<float>(value)
               : held;
}

const cSpecDate* date() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate() : nullptr;
}

// A day-limited count starts again once 24 game hours have passed since its stamp.
template <class T>
void restartDaily(T& count, float& stamp) {
    // Without a date the count and stamp stay as they are.
    const cSpecDate* now = date();
    if (!now) return;
    const float hours = static_cast<float>(now->getGameHours());
    // The new period starts at the moment of this call, not at a day boundary. With a stamp of
    // 100, a call at hour 123 keeps the count, and one at hour 125 clears it and moves the stamp
    // to 125. The receivers call this before they add, so the gain that opens a period belongs to
    // it.
    if (hours - stamp >= 24.0f) {
        stamp = hours;
        count = 0;
    }
}

}  // namespace

// The pairing made here is what the static_casts of getRow() in the ticket classes rest on. A new
// kind needs its case here, and a kind without one gives null, which the caller must expect.
std::unique_ptr<iTravelTicket> iTravelTicket::create(const iRTTicket& row) {
    switch (row.getKind()) {
        case iRTTicketMessage::KIND_REACH:
            return std::make_unique<cTravelTicketReach>(row);
        case iRTTicketMessage::KIND_ACTION:
            return std::make_unique<cTravelTicketAction>(row);
        case iRTTicketMessage::KIND_ENEMY_DESTROY:
            return std::make_unique<cTravelTicketEnemyDestroy>(row);
        case iRTTicketMessage::KIND_ENEMY_DAMAGE:
            return std::make_unique<cTravelTicketEnemyDamage>(row);
        case iRTTicketMessage::KIND_ENEMY_DEBUFF:
            return std::make_unique<cTravelTicketEnemyDebuff>(row);
        case iRTTicketMessage::KIND_GET_ITEM:
            return std::make_unique<cTravelTicketGetItem>(row);
        case iRTTicketMessage::KIND_GET_KOHAKU:
            return std::make_unique<cTravelTicketGetKohaku>(row);
        case iRTTicketMessage::KIND_BG_GIMMICK:
            return std::make_unique<cTravelTicketBgGimmick>(row);
        case iRTTicketMessage::KIND_MINE_POINT:
            return std::make_unique<cTravelTicketMinePoint>(row);
        case iRTTicketMessage::KIND_EVENT_FLAG:
            return std::make_unique<cTravelTicketEventFlag>(row);
        case iRTTicketMessage::KIND_PLAYER_ENCHANT:
            return std::make_unique<cTravelTicketPlayerEnchant>(row);
        default:
            return nullptr;
    }
}

// Null when there is no row or the row has no text in the current language. The text makers try
// this first and return it unchanged, so a row with its own text gets no generated conditions.
const std::string* iTravelTicket::ownText() const {
    return mpRow ? mpRow->getText(Vx::cResourceCsvText::getVariantLanguage()) : nullptr;
}

std::string iTravelTicket::makeTextBody() const {
    const std::string* text = ownText();
    return text ? *text : std::string();
}

// Puts the conditions in place of "~Ex~" as one bracketed list: two conditions a and b become "
// (a, b)". The leading space belongs to the inserted part, so with no conditions the placeholder
// vanishes without leaving a gap in the sentence.
std::string iTravelTicket::replaceEx(std::string body, const std::vector<std::string>& conditions) {
    std::string inserted;
    if (!conditions.empty()) {
        inserted = " (";
        for (size_t i = 0; i < conditions.size(); ++i) {
            if (i) inserted += ", ";
            inserted += conditions[i];
        }
        inserted += ")";
    }
    Vx::replaceFirst(body, "~Ex~", inserted);
    return body;
}

// Joins the report heading, the body and the progress into one line for the world's message log.
void iTravelTicket::onComplete() const {
    std::string text = Vx::cResourceCsv::getResourceText("Text/Event/Common.csvtxt", "Travel_CompleteReport");
    text += makeTextBody();
    text += " ";
    text += makeProgressText();
    sSpec::getWorld().addMsgLog(text, kReportColour, Vx::sTexture::nameToId("Hud/Icon/Info.zktex"), 0);
}

// --- reach ---

void cTravelTicketReach::receive(const iRTTicketMessage& message) {
    const auto& row = static_cast<const cRTTicketReach&>(getRow());
    const auto& reach = static_cast<const cRTTicketReach::cMessage&>(message);
    // This comes before the type is looked at, so a row without a position is not completed even
    // by the types that compare no coordinates.
    if (!row.hasPosition()) return;
    // A missing date counts as not daytime, so a day row refuses and a night row accepts. The two
    // tests exclude each other, and a row with both bits matches at no hour.
    if (row.mFlags & (cRTTicketReach::FLAG_DAY | cRTTicketReach::FLAG_NIGHT)) {
        const cSpecDate* now = date();
        const bool day = now && now->isDaytime();
        if ((row.mFlags & cRTTicketReach::FLAG_DAY) && !day) return;
        if ((row.mFlags & cRTTicketReach::FLAG_NIGHT) && day) return;
    }
    // The limit itself is already too late: with 3600, frame 3599 still counts and frame 3600 does
    // not. -1 means no limit.
    if (row.mTimeLimit != -1 && sSpec::getWorld().getStagePlayFrames() >= static_cast<float>(row.mTimeLimit))
        return;
    switch (row.mType) {
        case cRTTicketReach::TYPE_POINT: {
            const float dx = reach.mPosition.x - row.mPosition.x;
            const float dy = reach.mPosition.y - row.mPosition.y;
            const float dz = reach.mPosition.z - row.mPosition.z;
            // Squares are compared, which saves the square root, and the edge counts as reached:
            // an offset of (180, 240, 0) gives 32400 + 57600 = 90000 and completes.
            if (dx * dx + dy * dy + dz * dz <= 300.0f * 300.0f) complete();
            break;
        }
        case cRTTicketReach::TYPE_HEIGHT:
            // Height alone decides here; x and z of the row are not compared.
            if (reach.mPosition.y >= row.mPosition.y) complete();
            break;
        // The message itself is the proof for these two types, so its position is not compared
        // once the conditions above have passed.
        case cRTTicketReach::TYPE_THROUGH:
        case cRTTicketReach::TYPE_MASTERY:
            complete();
            break;
        default:
            break;
    }
}

std::string cTravelTicketReach::makeTextBody() const {
    if (const std::string* own = ownText()) return *own;
    const auto& row = static_cast<const cRTTicketReach&>(getRow());
    std::vector<std::string> conditions;
    if (row.mFlags & cRTTicketReach::FLAG_DAY) conditions.push_back(commonText("Travel_Ex_Time_Day"));
    if (row.mFlags & cRTTicketReach::FLAG_NIGHT) conditions.push_back(commonText("Travel_Ex_Time_Night"));
    if (row.mTimeLimit != -1) conditions.push_back(timeLimitText(row.mTimeLimit));
    // The type picks the template. A type outside the list gives empty text, which has no
    // placeholder for the conditions either.
    return replaceEx(typedText("Travel_Reach_", row.mType, kReachTypes), conditions);
}

// --- counting tickets ---

void cTravelTicketAction::reset() {
    iTravelTicket::reset();
    mCount = 0;
}

void cTravelTicketAction::receive(const iRTTicketMessage& message) {
    const auto& row = static_cast<const cRTTicketAction&>(getRow());
    const auto& action = static_cast<const cRTTicketAction::cMessage&>(message);
    if (action.mType != row.mType) return;
    // The sum is made in 64 bits so that a large amount cannot overflow, then held to the target:
    // 8 + 5 with a target of 10 gives 10. The bound is at the top only, so a negative amount would
    // lower the count.
    mCount = static_cast<int32_t>(std::min<int64_t>(int64_t{mCount} + action.mAmount, row.mCount));
    if (mCount >= row.mCount) complete();
}

std::string cTravelTicketAction::makeTextBody() const {
    if (const std::string* own = ownText()) return *own;
    return typedText("Travel_Action_", static_cast<const cRTTicketAction&>(getRow()).mType, kActionTypes);
}

std::string cTravelTicketAction::makeProgressText() const {
    return progress(mCount, static_cast<const cRTTicketAction&>(getRow()).mCount);
}

std::string cTravelTicketAction::makeSaveText() const {
    // The cast to 32 bits keeps a negative count from being widened to 64 bits: -1 is written as
    // 4294967295, and the cast in loadSaveText() turns it back into -1.
    return withCount(mComplete, static_cast<uint32_t>(mCount));
}

void cTravelTicketAction::loadSaveText(const std::vector<std::string>& parts) {
    // A save text without a count leaves the current one alone. Loading does not compare the count
    // with the target, so it completes nothing by itself.
    if (parts.size() >= 2) mCount = static_cast<int32_t>(countOf(parts));
}

// --- enemies ---

bool iTravelTicketEnemy::matches(const tCharacter* enemy) const {
    if (!enemy) return false;
    const iRTTicketEnemy& row = enemyRow();
    if (row.mFlags & (iRTTicketEnemy::FLAG_DAY | iRTTicketEnemy::FLAG_NIGHT)) {
        const cSpecDate* now = date();
        const bool day = now && now->isDaytime();
        if ((row.mFlags & iRTTicketEnemy::FLAG_DAY) && !day) return false;
        if ((row.mFlags & iRTTicketEnemy::FLAG_NIGHT) && day) return false;
    }
    // A row names its character by the hash of the database name, the species id.
    if (row.mCharacterHash != 0 && enemy->mNameHash != row.mCharacterHash) return false;
    if (row.mGenus != iRTTicket::kNoType) {
        // The genus word depends on the enemy's colour, of which the low four bits are passed. An
        // enemy without a database entry has no genus bits and fails each row that asks for one.
        const uint32_t genus = enemy->mDatabase ? enemy->mDatabase->getGenus(enemy->mColor & 0x0F) : 0u;
        // mGenus is a bit number: 3 tests 0x8. Values from 32 up are refused first because such a
        // shift is undefined for a 32-bit word.
        if (row.mGenus >= 32 || !(genus & (1u << row.mGenus))) return false;
    }
    // The damage object may be missing. That matters only to rows that ask for an attribute or for
    // stage damage, and those then refuse the enemy.
    const cChrDamage* damage = enemy->mDamage.get();
    if (row.mAttribute != iRTTicket::kNoType && (!damage || damage->mKillAttribute != row.mAttribute))
        return false;
    if ((row.mFlags & iRTTicketEnemy::FLAG_BG_DAMAGE) &&
        (!damage || !(damage->mKillFlags & cChrDamage::KILL_FLAG_STAGE)))
        return false;
    // Written as a negated "less than" so that an age equal to the limit is refused, and so is one
    // that is not a number.
    if (row.mTimeLimit != -1 && !(enemy->mAge < static_cast<float>(row.mTimeLimit))) return false;
    if ((row.mFlags & iRTTicketEnemy::FLAG_BOSS) && !(enemy->getFlagWord(0) & tCharacter::CHR_FLAG_BOSS))
        return false;
    return true;
}

// Completes the template handed in by the three enemy tickets: "~Character~" first, then "~Ex~"
// with the conditions. The row's own text replaces all of it.
std::string iTravelTicketEnemy::makeTextBody_EnemyBase(std::string body) const {
    if (const std::string* own = ownText()) return *own;
    const iRTTicketEnemy& row = enemyRow();
    std::string character;
    if (row.mCharacterHash != 0) {
        const sCharacter* characters = sCharacter::get();
        const cChrDatabase* entry = characters ? characters->findDatabase(row.mCharacterHash) : nullptr;
        if (entry) {
            std::string code = entry->mName;
            // The number picks a variant of the name: 2 adds "_2" to the database name, and 0 uses
            // the plain name.
            if (row.mNameNumber != 0) code += "_" + std::to_string(row.mNameNumber);
            character = Vx::cResourceCsv::getResourceText(kCharacterNameText, code);
        } else {
            // The character text stays empty here, so the body is still built, with nothing where
            // the name would stand.
            VX_WARNING("iTravelTicketEnemy::makeTextBody_EnemyBase: Character hash wrong");
        }
    } else {
        character = commonText("Travel_Enemy_Character_Common");
    }
    Vx::replaceFirst(body, "~Character~", character);

    std::vector<std::string> conditions;
    if (row.mFlags & iRTTicketEnemy::FLAG_DAY) conditions.push_back(commonText("Travel_Ex_Time_Day"));
    if (row.mFlags & iRTTicketEnemy::FLAG_NIGHT) conditions.push_back(commonText("Travel_Ex_Time_Night"));
    // The bound also keeps out kNoType, which means that no genus is asked for.
    if (row.mGenus < cChrDatabase::kGenusCount)
        conditions.push_back(gameText(std::string("Genus_") + cChrDatabase::kGenusNames[row.mGenus]));
    if (const char* attribute = typeName(row.mAttribute, kAttributeNames)) {
        // This template has two placeholders, so it is filled in two passes: the heading first,
        // then the name of the attribute.
        std::string text =
            filled(commonText("Travel_Ex_AttackAttribute"), "~Head~", gameText("AttackAttribute"));
        conditions.push_back(
            filled(std::move(text), "~Value~", gameText(std::string("AttackAttribute_") + attribute)));
    }
    if (row.mFlags & iRTTicketEnemy::FLAG_BG_DAMAGE) conditions.push_back(commonText("Travel_Ex_BgDamage"));
    if (row.mTimeLimit != -1) conditions.push_back(timeLimitText(row.mTimeLimit));
    return replaceEx(std::move(body), conditions);
}

void cTravelTicketEnemyDestroy::receive(const iRTTicketMessage& message) {
    const auto& destroyed = static_cast<const cRTTicketEnemyDestroy::cMessage&>(message);
    if (!matches(destroyed.mpEnemy)) return;
    // Stops at the top of the counter, where one more step would wrap to 0 and lose the progress.
    if (mCount < 65535) ++mCount;
    if (mCount >= enemyRow().mCount) complete();
}

std::string cTravelTicketEnemyDestroy::makeTextBody() const {
    return makeTextBody_EnemyBase(commonText("Travel_EnemyDestroy"));
}

// One hit must reach the row's count, which serves as a damage threshold here. Hits are not added
// up: 500 and then 600 do not meet 1000.
void cTravelTicketEnemyDamage::receive(const iRTTicketMessage& message) {
    const auto& hit = static_cast<const cRTTicketEnemyDamage::cMessage&>(message);
    if (matches(hit.mpEnemy) && hit.mDamage >= enemyRow().mCount) complete();
}

std::string cTravelTicketEnemyDamage::makeTextBody() const {
    return makeTextBody_EnemyBase(commonText("Travel_EnemyDamage"));
}

void cTravelTicketEnemyDebuff::receive(const iRTTicketMessage& message) {
    const auto& debuffed = static_cast<const cRTTicketEnemyDebuff::cMessage&>(message);
    if (!matches(debuffed.mpEnemy)) return;
    // The counter is narrower than that of the destroy ticket, so it stops at 255, and a target
    // above that is out of its reach.
    if (mCount < 255) ++mCount;
    if (mCount >= enemyRow().mCount) complete();
}

std::string cTravelTicketEnemyDebuff::makeTextBody() const {
    return makeTextBody_EnemyBase(commonText("Travel_EnemyDebuff"));
}

void cTravelTicketEnemyDestroy::reset() {
    iTravelTicket::reset();
    mCount = 0;
}

std::string cTravelTicketEnemyDestroy::makeProgressText() const {
    return progress(mCount, static_cast<const iRTTicketEnemy&>(getRow()).mCount);
}

std::string cTravelTicketEnemyDestroy::makeSaveText() const {
    return withCount(mComplete, mCount);
}

void cTravelTicketEnemyDestroy::loadSaveText(const std::vector<std::string>& parts) {
    if (parts.size() >= 2) mCount = static_cast<uint16_t>(countOf(parts));
}

std::string cTravelTicketEnemyDamage::makeProgressText() const {
    // With no running count to show, the threshold stands alone.
    return std::to_string(static_cast<const iRTTicketEnemy&>(getRow()).mCount);
}

void cTravelTicketEnemyDebuff::reset() {
    iTravelTicket::reset();
    mCount = 0;
}

std::string cTravelTicketEnemyDebuff::makeProgressText() const {
    return progress(mCount, static_cast<const iRTTicketEnemy&>(getRow()).mCount);
}

std::string cTravelTicketEnemyDebuff::makeSaveText() const {
    return withCount(mComplete, mCount);
}

void cTravelTicketEnemyDebuff::loadSaveText(const std::vector<std::string>& parts) {
    if (parts.size() >= 2) mCount = static_cast<uint8_t>(countOf(parts));
}

void cTravelTicketGetItem::reset() {
    iTravelTicket::reset();
    mCount = 0;
    mDayStamp = 0.0f;
}

void cTravelTicketGetItem::receive(const iRTTicketMessage& message) {
    const auto& row = static_cast<const cRTTicketGetItem&>(getRow());
    const auto& got = static_cast<const cRTTicketGetItem::cMessage&>(message);
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    // Items are compared by address, so a message must carry the entry that this same database
    // returns for the row's category and code. The null test on the item is needed because a
    // failed lookup is null too and would otherwise equal it.
    if (!db || !got.mpItem || db->getDatabase(row.mCategory, row.mCode, true) != got.mpItem) return;
    // The low four bits are the seasons and mMonth is used as their bit number: month 2 tests 1 <<
    // 2, FLAG_AUTUMN. With none of the bits set the season does not matter. A missing date becomes
    // -1 and is refused before the shift.
    if (row.mFlags & 0x0F) {
        const cSpecDate* now = date();
        const int8_t season = now ? now->mDate.mMonth : -1;
        if (season < 0 || season >= 4 || !(row.mFlags & (1u << season))) return;
    }
    if (row.mFlags & cRTTicketGetItem::FLAG_DAY1) restartDaily(mCount, mDayStamp);
    // Added in 32 bits and held to what the counter can store: 65530 + 10 gives 65535 instead of
    // wrapping to 4. The target is no limit here, so the count may run past it.
    mCount = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{mCount} + got.mCount, 65535u));
    if (mCount >= row.mCount) complete();
}

std::string cTravelTicketGetItem::makeTextBody() const {
    if (const std::string* own = ownText()) return *own;
    const auto& row = static_cast<const cRTTicketGetItem&>(getRow());
    const cSpecDb* db = specDb();
    // The category is checked against the table size before the lookup, so kNoType leads to no
    // item.
    const iDatabase* item = db && row.mCategory < iDatabase::kCategoryCount
                                ? db->getDatabase(row.mCategory, row.mCode, true)
                                : nullptr;
    std::string body;
    std::vector<std::string> conditions;
    // A treasure row does not name its item. It uses a general sentence and gives the item's
    // category as a condition, or leaves that out when the item is not found.
    if (row.mFlags & cRTTicketGetItem::FLAG_TEXT_TREASURE) {
        body = commonText("Travel_GetItem_Treasure");
        if (item) {
            std::string code = std::string("Item_") + iDatabase::kCategoryNames[item->getCategory()];
            // Category 4 uses the armour sub-category names to narrow the code further; a
            // sub-category outside that list leaves the plain category code.
            if (item->getCategory() == 4 && item->mSubCategory < std::size(cArmorDatabase::kSubCategoryNames))
                code += std::string("_") + cArmorDatabase::kSubCategoryNames[item->mSubCategory];
            conditions.push_back(gameText(code));
        }
    } else {
        if (!item) VX_WARNING("cTravelTicketGetItem::makeTextBody: Item not found");
        body = filled(commonText("Travel_GetItem"), "~Item~", item ? item->getName() : std::string("????"));
    }
    if (row.mFlags & cRTTicketGetItem::FLAG_DAY1) conditions.push_back(commonText("Travel_GetItem_Day1"));
    return replaceEx(std::move(body), conditions);
}

std::string cTravelTicketGetItem::makeProgressText() const {
    return progress(mCount, static_cast<const cRTTicketGetItem&>(getRow()).mCount);
}

std::string cTravelTicketGetItem::makeSaveText() const {
    return withStamp(mComplete, mCount, mDayStamp);
}

void cTravelTicketGetItem::loadSaveText(const std::vector<std::string>& parts) {
    if (parts.size() >= 2) mCount = static_cast<uint16_t>(countOf(parts));
    // With no stamp in the save text the held one stays, so texts of two parts load as well.
    mDayStamp = stampOf(parts, mDayStamp);
}

void cTravelTicketGetKohaku::reset() {
    iTravelTicket::reset();
    mCount = 0;
    mDayStamp = 0.0f;
}

void cTravelTicketGetKohaku::receive(const iRTTicketMessage& message) {
    const auto& row = static_cast<const cRTTicketGetKohaku&>(getRow());
    const auto& got = static_cast<const cRTTicketGetKohaku::cMessage&>(message);
    // Must come before the sum, or the restart would also wipe the amount just gained.
    if (row.mFlags & cRTTicketGetKohaku::FLAG_DAY1) restartDaily(mCount, mDayStamp);
    // Held to the int32_t range on both sides, not to the target. A negative amount takes progress
    // away: 100 and then -30 leave 70.
    mCount = static_cast<int32_t>(std::clamp<int64_t>(int64_t{mCount} + got.mAmount, INT32_MIN, INT32_MAX));
    if (mCount >= row.mAmount) complete();
}

std::string cTravelTicketGetKohaku::makeTextBody() const {
    if (const std::string* own = ownText()) return *own;
    std::string body = commonText("Travel_GetKohaku");
    // The daily note is added after a space instead of through replaceEx(), so it appears without
    // brackets.
    if (static_cast<const cRTTicketGetKohaku&>(getRow()).mFlags & cRTTicketGetKohaku::FLAG_DAY1)
        body += " " + commonText("Travel_GetItem_Day1");
    return body;
}

std::string cTravelTicketGetKohaku::makeProgressText() const {
    return progress(mCount, static_cast<const cRTTicketGetKohaku&>(getRow()).mAmount);
}

std::string cTravelTicketGetKohaku::makeSaveText() const {
    return withStamp(mComplete, mCount, mDayStamp);
}

void cTravelTicketGetKohaku::loadSaveText(const std::vector<std::string>& parts) {
    // A negative count survives the unsigned read: strtoull turns "-5" into 2^64 - 5, and the cast
    // to 32 bits gives -5 again.
    if (parts.size() >= 2) mCount = static_cast<int32_t>(countOf(parts));
    mDayStamp = stampOf(parts, mDayStamp);
}

void cTravelTicketBgGimmick::reset() {
    iTravelTicket::reset();
    mCount = 0;
}

void cTravelTicketBgGimmick::receive(const iRTTicketMessage& message) {
    const auto& row = static_cast<const cRTTicketBgGimmick&>(getRow());
    const auto& used = static_cast<const cRTTicketBgGimmick::cMessage&>(message);
    if (used.mType != row.mType) return;
    // The same capped 64-bit sum as in the action ticket, so the count stops at the target.
    mCount = static_cast<int32_t>(std::min<int64_t>(int64_t{mCount} + used.mAmount, row.mCount));
    if (mCount >= row.mCount) complete();
}

std::string cTravelTicketBgGimmick::makeTextBody() const {
    if (const std::string* own = ownText()) return *own;
    return typedText("Travel_BgGimmick_", static_cast<const cRTTicketBgGimmick&>(getRow()).mType,
                     kGimmickTypes);
}

std::string cTravelTicketBgGimmick::makeProgressText() const {
    return progress(mCount, static_cast<const cRTTicketBgGimmick&>(getRow()).mCount);
}

std::string cTravelTicketBgGimmick::makeSaveText() const {
    return withCount(mComplete, static_cast<uint32_t>(mCount));
}

void cTravelTicketBgGimmick::loadSaveText(const std::vector<std::string>& parts) {
    if (parts.size() >= 2) mCount = static_cast<int32_t>(countOf(parts));
}

void cTravelTicketMinePoint::reset() {
    iTravelTicket::reset();
    mPoints = 0;
}

void cTravelTicketMinePoint::receive(const iRTTicketMessage& message) {
    const auto& row = static_cast<const cRTTicketMinePoint&>(getRow());
    const auto& mined = static_cast<const cRTTicketMinePoint::cMessage&>(message);
    // The mask has 32 bits, so indices 0 to 31 can be recorded. A larger one must be refused
    // before the shift below.
    if (mined.mType != row.mType || mined.mIndex > 31) return;
    // One bit for each point makes repeats harmless: indices 3, 5 and 3 leave 0x28, whose two set
    // bits count as two distinct points.
    mPoints |= 1u << mined.mIndex;
    if (std::popcount(mPoints) >= row.mCount) complete();
}

std::string cTravelTicketMinePoint::makeTextBody() const {
    if (const std::string* own = ownText()) return *own;
    return typedText("Travel_MinePoint_", static_cast<const cRTTicketMinePoint&>(getRow()).mType, kMineTypes);
}

std::string cTravelTicketMinePoint::makeProgressText() const {
    return progress(std::popcount(mPoints), static_cast<const cRTTicketMinePoint&>(getRow()).mCount);
}

std::string cTravelTicketMinePoint::makeSaveText() const {
    // Saves the mask, not the number of points, so that a point already used is still known after
    // loading. Points 3 and 5 are written as "0:40" while the ticket is open.
    return withCount(mComplete, mPoints);
}

void cTravelTicketMinePoint::loadSaveText(const std::vector<std::string>& parts) {
    if (parts.size() >= 2) mPoints = static_cast<uint32_t>(countOf(parts));
}

void cTravelTicketEventFlag::receive(const iRTTicketMessage& message) {
    const auto& flag = static_cast<const cRTTicketEventFlag::cMessage&>(message);
    // There is no count to keep: a single message with the row's hash is enough.
    if (flag.mFlagHash == static_cast<const cRTTicketEventFlag&>(getRow()).mFlagHash) complete();
}

// The message carries no data and only says when to look. The enchants are read from character 0
// as they are at that moment, so they must be up to date before it is sent.
void cTravelTicketPlayerEnchant::receive(const iRTTicketMessage&) {
    const sSpec* spec = sSpec::get();
    const cSpecCharacter* heroine = spec ? spec->getCharacter(0) : nullptr;
    if (!heroine) return;
    const auto& row = static_cast<const cRTTicketPlayerEnchant&>(getRow());
    for (const ACTIVE_ENCHANT_T& active : heroine->mActiveEnchants) {
        // Disabled enchants do not count, and the entry is tested here because its code is read
        // next.
        if (active.mDisabled || !active.mpEntry) continue;
        if (std::find(row.mEnchants.begin(), row.mEnchants.end(), active.mpEntry->mCode) !=
            row.mEnchants.end()) {
            // One enchant out of the row's list is enough, so the search ends at the first match.
            complete();
            return;
        }
    }
}

std::string cTravelTicketPlayerEnchant::makeTextBody() const {
    if (const std::string* own = ownText()) return *own;
    const auto& row = static_cast<const cRTTicketPlayerEnchant&>(getRow());
    const cSpecDb* db = specDb();
    std::string names;
    for (const uint32_t code : row.mEnchants) {
        const iDatabase* enchant = db ? db->getDatabase(5, code, true) : nullptr;
        // A code not found is left out of the list of names, and the separator is added only
        // between names that were found.
        if (!enchant) continue;
        if (!names.empty()) names += ", ";
        names += enchant->getName();
    }
    // The number of codes in the row picks the sentence, not the number of names found: two codes
    // with one unknown still use the "Multi" text, with one name in it.
    const char* code = row.mEnchants.size() > 1 ? "Travel_PlayerEnchant_Multi" : "Travel_PlayerEnchant";
    return filled(commonText(code), "~Enchant~", names);
}
