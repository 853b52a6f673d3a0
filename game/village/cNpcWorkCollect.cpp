/*
 * Turns the game time a villager has spent away into gathered items. update() works out how many
 * sections of time should be done by now, lets the place roll the missing ones into the item
 * database's shared collecting list, and moves the work from Active to Report. mUpdateSection
 * remembers what has been rolled, so calling update() more often yields nothing extra. mGetCount
 * links update() to finish(), which clears the villager's member bit only when it is zero.
 */
#include "village/cNpcWorkCollect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "flow/cCollectPlaceData.h"
#include "items/cSpecDb.h"
#include "stage/sBg.h"
#include "state/cSpecDate.h"
#include "state/cSpecLock.h"
#include "state/sSpec.h"
#include "system/sLogger.h"
#include "village/cBackupSpecNpc.h"
#include "village/cSpecNpc.h"

const char* iNpcWork::getStateName(uint8_t state) {
    static constexpr const char* kNames[] = {"Active", "Report", "Finish"};
    return state < 3 ? kNames[state] : "?";
}

cNpcWorkCollect::cNpcWorkCollect(uint8_t villager, uint32_t placeHash, std::string placeName,
                                 cSpecNpcPet* dog)
    : mVillager(villager), mPlaceHash(placeHash), mPlaceName(std::move(placeName)), mpDog(dog) {
    const sSpec* spec = sSpec::get();
    if (const cSpecDate* date = spec ? spec->getDate() : nullptr) {
        mBeginTime = static_cast<float>(date->getGameHours());
        mBeginDay = date->getDayIndex();
    }
}

void cNpcWorkCollect::finish() {
    iNpcWork::finish();
    if (mGetCount != 0) return;
    const sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    // mCollectingMember is used as an eight-bit mask, so an index of 8 or more has no bit. With
    // members 0 and 2 the mask is 5; clearing 2 leaves 1 and keeps the day, and clearing 0 then
    // leaves 0 and sets the day to -1.
    if (!db || mVillager >= 8) return;
    cSpecLock lock;
    db->mCollectingMember = static_cast<uint8_t>(db->mCollectingMember & ~(1u << mVillager));
    if (db->mCollectingMember == 0) db->mCollectingDay = -1;
}

bool cNpcWorkCollect::update() {
    if (mState != STATE_ACTIVE) return true;
    const sBg* bg = sBg::get();
    const cCollectPlaceData* place = bg ? bg->findCollectPlace(mPlaceHash) : nullptr;
    if (!place) {
        VX_WARNING("cNpcWorkCollect::update: CollectData not found (%s)", mPlaceName.c_str());
        return true;
    }
    const sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!db || !date) return true;

    // A begin time read from a save may be anything: the trip's length is bounded before it
    // becomes a whole number of minutes.
    double elapsed = date->getGameHours() - static_cast<double>(mBeginTime);
    // The negated test also turns NaN into 0, which a plain elapsed <= 0.0 would let through.
    if (!(elapsed > 0.0)) elapsed = 0.0;
    elapsed = std::min(elapsed, kMaxMinutes / 60.0);
    const double hours = std::floor(elapsed);
    // 2.75 hours give 2 * 60 + 45 = 165 minutes. With mValue1 at 30 the target is 5, so a work
    // standing at section 3 rolls twice.
    const int64_t minutes = std::min<int64_t>(
        static_cast<int64_t>(hours) * 60 + static_cast<int64_t>((elapsed - hours) * 60.0), kMaxMinutes);
    const int64_t target = place->mValue1 ? minutes / place->mValue1 : 0;
    if (mUpdateSection < target) {
        cSpecLock lock;
        const size_t before = db->mCollectingItems.size();
        const uint8_t season = static_cast<uint8_t>(date->mDate.mMonth & 3);
        for (int64_t section = mUpdateSection; section < target; ++section)
            place->collect(db->mCollectingItems, season, mVillager);
        const size_t added = db->mCollectingItems.size() - before;
        // Stops at 255, since a wrap to 0 would make finish() treat the trip as empty.
        mGetCount = static_cast<uint8_t>(std::min<size_t>(mGetCount + added, 0xFF));
        mUpdateSection = static_cast<uint16_t>(target);
    }
    const int32_t tenths = static_cast<int32_t>(date->mDate.mTime * 10.0f);
    // The rolls above come first, so the update that ends the trip still counts its sections. An
    // mTime of 16.5 makes 165 tenths.
    if (tenths >= kReportHourTenths || date->getDayIndex() != mBeginDay) mState = STATE_REPORT;
    return true;
}

cNpcWorkCollect::~cNpcWorkCollect() {
    // The work writes to the dog here, so a dog that was given must outlive it.
    if (mpDog) mpDog->mState = cSpecNpcPet::STATE_PRESENT;
}

std::string cNpcWorkCollect::findPlaceName(uint32_t placeHash) {
    const sBg* bg = sBg::get();
    const cResourceCsvWMLandmark* landmarks = bg ? bg->getWorldmapLandmarks() : nullptr;
    if (const auto* landmark = landmarks ? landmarks->findLandmark(placeHash) : nullptr)
        return landmark->mCode;
    if (const cCollectPlaceData* place = bg ? bg->findCollectPlace(placeHash) : nullptr) return place->mName;
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", placeHash);
    return text;
}

void cNpcWorkCollect::debugPrint(std::string& out) const {
    char line[256];
    std::snprintf(line, sizeof(line), "  Collect (%s) -> %s  Section:%d\n", getStateName(mState),
                  mPlaceName.c_str(), static_cast<int>(mUpdateSection));
    out += line;
}

void cNpcWorkCollect::capture(NPC_PEOPLE_SAVE_T& record) const {
    record.mWC_State = mState;
    record.mWC_LandmarkHash = mPlaceHash;
    // No dog and an index outside the group are both stored as 0.
    record.mWC_DogId = mpDog && mpDog->mIndex < cSpecNpcPet::kGroupSize ? mpDog->mIndex : 0;
    record.mWC_BeginTime = mBeginTime;
    record.mWC_BeginDay = mBeginDay;
    record.mWC_UpdateSection = mUpdateSection;
    record.mWC_GetCount = mGetCount;
}
