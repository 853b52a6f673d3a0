#include "quest/iTravelTicket.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "file/cResourceCsv.h"
#include "file/cResourceCsvText.h"
#include "graphics/sTexture.h"
#include "items/cSpecDb.h"
#include "state/cSpecDate.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"

namespace {

constexpr uint32_t kReportColour = 0xFF40FF40u;

std::string progress(int64_t count, int64_t target) {
    return std::to_string(std::min(count, target)) + "/" + std::to_string(target);
}

std::string withCount(uint8_t complete, uint64_t count) {
    return std::string(complete ? "1" : "0") + ":" + std::to_string(count);
}

std::string withStamp(uint8_t complete, int64_t count, float stamp) {
    char text[64];
    std::snprintf(text, sizeof(text), "%s:%lld:%f", complete ? "1" : "0", static_cast<long long>(count),
                  static_cast<double>(stamp));
    return text;
}

// Part 1 of a save text as an unsigned number in any base, or 0.
uint64_t countOf(const std::vector<std::string>& parts) {
    return parts.size() >= 2 ? std::strtoull(parts[1].c_str(), nullptr, 0) : 0u;
}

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
    const cSpecDate* now = date();
    if (!now) return;
    const float hours = static_cast<float>(now->getGameHours());
    if (hours - stamp >= 24.0f) {
        stamp = hours;
        count = 0;
    }
}

}  // namespace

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

std::string iTravelTicket::makeTextBody() const {
    const std::string* text = mpRow ? mpRow->getText(Vx::cResourceCsvText::getVariantLanguage()) : nullptr;
    return text ? *text : std::string();
}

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
    if (!row.hasPosition()) return;
    if (row.mFlags & (cRTTicketReach::FLAG_DAY | cRTTicketReach::FLAG_NIGHT)) {
        const cSpecDate* now = date();
        const bool day = now && now->isDaytime();
        if ((row.mFlags & cRTTicketReach::FLAG_DAY) && !day) return;
        if ((row.mFlags & cRTTicketReach::FLAG_NIGHT) && day) return;
    }
    if (row.mTimeLimit != -1 && sSpec::getWorld().getStagePlayFrames() >= static_cast<float>(row.mTimeLimit))
        return;
    switch (row.mType) {
        case cRTTicketReach::TYPE_POINT: {
            const float dx = reach.mPosition.x - row.mPosition.x;
            const float dy = reach.mPosition.y - row.mPosition.y;
            const float dz = reach.mPosition.z - row.mPosition.z;
            if (dx * dx + dy * dy + dz * dz <= 300.0f * 300.0f) complete();
            break;
        }
        case cRTTicketReach::TYPE_HEIGHT:
            if (reach.mPosition.y >= row.mPosition.y) complete();
            break;
        case cRTTicketReach::TYPE_THROUGH:
        case cRTTicketReach::TYPE_MASTERY:
            complete();
            break;
        default:
            break;
    }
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
    mCount = static_cast<int32_t>(std::min<int64_t>(int64_t{mCount} + action.mAmount, row.mCount));
    if (mCount >= row.mCount) complete();
}

std::string cTravelTicketAction::makeProgressText() const {
    return progress(mCount, static_cast<const cRTTicketAction&>(getRow()).mCount);
}

std::string cTravelTicketAction::makeSaveText() const {
    return withCount(mComplete, static_cast<uint32_t>(mCount));
}

void cTravelTicketAction::loadSaveText(const std::vector<std::string>& parts) {
    if (parts.size() >= 2) mCount = static_cast<int32_t>(countOf(parts));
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
    if (!db || !got.mpItem || db->getDatabase(row.mCategory, row.mCode, true) != got.mpItem) return;
    if (row.mFlags & 0x0F) {
        const cSpecDate* now = date();
        const int8_t season = now ? now->mDate.mMonth : -1;
        if (season < 0 || season >= 4 || !(row.mFlags & (1u << season))) return;
    }
    if (row.mFlags & cRTTicketGetItem::FLAG_DAY1) restartDaily(mCount, mDayStamp);
    mCount = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{mCount} + got.mCount, 65535u));
    if (mCount >= row.mCount) complete();
}

std::string cTravelTicketGetItem::makeProgressText() const {
    return progress(mCount, static_cast<const cRTTicketGetItem&>(getRow()).mCount);
}

std::string cTravelTicketGetItem::makeSaveText() const {
    return withStamp(mComplete, mCount, mDayStamp);
}

void cTravelTicketGetItem::loadSaveText(const std::vector<std::string>& parts) {
    if (parts.size() >= 2) mCount = static_cast<uint16_t>(countOf(parts));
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
    if (row.mFlags & cRTTicketGetKohaku::FLAG_DAY1) restartDaily(mCount, mDayStamp);
    mCount = static_cast<int32_t>(std::clamp<int64_t>(int64_t{mCount} + got.mAmount, INT32_MIN, INT32_MAX));
    if (mCount >= row.mAmount) complete();
}

std::string cTravelTicketGetKohaku::makeProgressText() const {
    return progress(mCount, static_cast<const cRTTicketGetKohaku&>(getRow()).mAmount);
}

std::string cTravelTicketGetKohaku::makeSaveText() const {
    return withStamp(mComplete, mCount, mDayStamp);
}

void cTravelTicketGetKohaku::loadSaveText(const std::vector<std::string>& parts) {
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
    mCount = static_cast<int32_t>(std::min<int64_t>(int64_t{mCount} + used.mAmount, row.mCount));
    if (mCount >= row.mCount) complete();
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
    if (mined.mType != row.mType || mined.mIndex > 31) return;
    mPoints |= 1u << mined.mIndex;
    if (std::popcount(mPoints) >= row.mCount) complete();
}

std::string cTravelTicketMinePoint::makeProgressText() const {
    return progress(std::popcount(mPoints), static_cast<const cRTTicketMinePoint&>(getRow()).mCount);
}

std::string cTravelTicketMinePoint::makeSaveText() const {
    return withCount(mComplete, mPoints);
}

void cTravelTicketMinePoint::loadSaveText(const std::vector<std::string>& parts) {
    if (parts.size() >= 2) mPoints = static_cast<uint32_t>(countOf(parts));
}

void cTravelTicketEventFlag::receive(const iRTTicketMessage& message) {
    const auto& flag = static_cast<const cRTTicketEventFlag::cMessage&>(message);
    if (flag.mFlagHash == static_cast<const cRTTicketEventFlag&>(getRow()).mFlagHash) complete();
}
