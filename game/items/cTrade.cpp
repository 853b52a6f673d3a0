/*
 * Runs the trader: loads the day's goods, takes the rice for an order and hands the goods over
 * later. update builds mGoods from a common and a story-stage table, pay writes the ordered
 * amounts into those lines, and complete turns them into inventory items and empties the list. The
 * lines are the only record of an order, so complete has to run before an update that sees a new
 * trade day.
 */
#include "items/cTrade.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "file/cFileContents.h"
#include "file/cResourceCsv.h"
#include "file/sFile.h"
#include "items/cSpecDb.h"
#include "sound/sAudio.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"
#include "state/cSpecPlayData.h"
#include "state/iEventFlag.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/iAchieveStat.h"
#include "system/sAchieve.h"

namespace {

// Null when there is no file system or the path is not found; update then keeps the old offer.
const cResourceCsvTrade* findTable(const char* path) {
    const Vx::sFile* file = Vx::sFile::get();
    const Vx::cFileContents* loaded = file ? file->find(path) : nullptr;
    return loaded ? loaded->getResource<cResourceCsvTrade>() : nullptr;
}

// A flag that cannot be found counts as not set.
bool isFlagSet(const cSpecEvent& event, const char* name) {
    const iEventFlag* flag = event.findEventFlag(Vx::hashString(name));
    return flag && flag->isTrue();
}

}  // namespace

int32_t cTrade::computeTradeDay() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    if (!date) return 0;
    const GAMEDATE_T& now = date->mDate;
    const int32_t day = now.getDayIndex();
    // Three days per month make 12 slots: month 1, day 2 is slot 1 * 3 + 2 = 5. The range test
    // comes first, so a slot past the table never reads it and counts as after sunrise.
    const uint32_t slot = static_cast<uint32_t>(now.mMonth) * 3 + now.mDay;
    const bool beforeSunrise = slot < 12 && now.mTime < cSpecDate::kSunriseHours[slot];
    return beforeSunrise ? day - 1 : day;
}

int32_t cTrade::getStageTable() {
    const sSpec* spec = sSpec::get();
    const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
    if (!event) return 4;
    int32_t stage = 0;
    // The clear flag is tested before the chapter flag, so it wins when both are set and gives
    // table 9.
    if (isFlagSet(*event, "806_GameClear")) {
        stage = 5;
    } else if (isFlagSet(*event, "708_DoMain2_Complete")) {
        stage = 4;
    } else {
        const int32_t chapter = event->getChapter();
        // Chapters up to 4 share table 4; chapter 7 becomes stage 3 and so table 7.
        stage = chapter <= 4 ? 0 : chapter - 4;
    }
    return stage + 4;
}

void cTrade::update() {
    const int32_t day = computeTradeDay();
    cSpecLock lock;
    if (day == mTradeDay) return;
    char stagePath[64];
    std::snprintf(stagePath, sizeof(stagePath), kStageTablePath, static_cast<int>(getStageTable()));
    const cResourceCsvTrade* common = findTable(kCommonTablePath);
    const cResourceCsvTrade* stage = findTable(stagePath);
    // Leaving before the list and mTradeDay are touched means that the next call tries again.
    if (!common || !stage) return;
    // Drops the old lines together with any amounts still reserved on them.
    mGoods.clear();
    common->makeOffers(mGoods);
    stage->makeOffers(mGoods);
    // Foods first, then in item order; lines without an entry last.
    auto key = [](const GOODS_T& line) -> uint64_t {
        if (!line.mpDatabase) return std::numeric_limits<uint64_t>::max();
        const uint64_t notFood = line.mpDatabase->getCategory() == 1 ? 0 : 1;
        // Bit 32 ranks every food ahead of the rest, provided the order key fits in the 32 bits
        // below it.
        return (notFood << 32) | line.mpDatabase->getOrderKey();
    };
    std::stable_sort(mGoods.begin(), mGoods.end(),
                     [&key](const GOODS_T& a, const GOODS_T& b) { return key(a) < key(b); });
    mTradeDay = day;
}

uint32_t cTrade::getPayTotal(const TRADE_ORDER_T& order) const {
    uint32_t total = 0;
    for (uint8_t i = 0; i < kRiceCount; ++i) {
        const iDatabase* rice = mDb.getDatabase(1, Vx::hashString(kRiceCodes[i]), true);
        // Widening the price first keeps the product unsigned: 65535 * 65535 fits in 32 unsigned
        // bits but not in an int. A rice kind without an entry adds nothing.
        if (rice) total += static_cast<uint32_t>(rice->mPrice) * order.mPayCounts[i];
    }
    return total;
}

void cTrade::pay(TRADE_ORDER_T& order) {
    cSpecLock lock;
    const size_t lines = std::min(order.mBuyCounts.size(), mGoods.size());
    // Lines are matched by position, so the offer must not be reloaded between filling the order
    // and paying. Each amount replaces the earlier one and is not added to it.
    for (size_t i = 0; i < lines; ++i) mGoods[i].mReserved = order.mBuyCounts[i];

    for (uint8_t i = 0; i < kRiceCount; ++i) {
        // A reference into the order, so whatever is left here is the unpaid rest the caller sees.
        uint16_t& due = order.mPayCounts[i];
        const iDatabase* rice = due ? mDb.getDatabase(1, Vx::hashString(kRiceCodes[i]), true) : nullptr;
        if (!rice) continue;
        const int32_t index = mDb.findItemIndex(rice);
        if (index >= 0) {
            const int32_t held = mDb.getItem(static_cast<size_t>(index))->getCount();
            const int32_t taken = mDb.removeItem(index, std::min<int32_t>(due, held), false);
            // Subtracts what was really removed, capped at due so the unsigned count cannot wrap.
            // With 10 due and 6 held, 6 go and 4 are left for the granary.
            due = static_cast<uint16_t>(due - std::min<int32_t>(taken, due));
        }
        const int32_t stack = due ? mDb.findGranaryIndex(rice) : -1;
        if (stack >= 0) {
            const int32_t held = mDb.getGranary()[static_cast<size_t>(stack)]->getCount();
            const int32_t taken =
                mDb.removeGranaryItem(static_cast<uint32_t>(stack), std::min<int32_t>(due, held), false);
            due = static_cast<uint16_t>(due - std::min<int32_t>(taken, due));
        }
    }

    int64_t before = 0;
    if (Vx::sAchieve* achieve = Vx::sAchieve::get()) {
        Vx::cScopedLock achieveLock(*achieve);
        if (const Vx::iAchieveStat* stat = achieve->findStatInt(Vx::hashString(kMoneyStatistic)))
            before = stat->getInt();
    }
    // The statistic is offered as a new total, not as an increase. The sum is made in 64 bits and
    // capped: 2147483000 + 1000 becomes 2147483647.
    const int64_t raised = std::min<int64_t>(before + order.mMoney, std::numeric_limits<int32_t>::max());
    sSpec::getWorld().offerStatistic(kMoneyStatistic, static_cast<int32_t>(raised));
    // Paying again with the same order then adds no money a second time.
    order.mMoney = 0;
}

void cTrade::complete() {
    cSpecLock lock;
    const bool ordered = std::any_of(mGoods.begin(), mGoods.end(), [](const GOODS_T& line) {
        return line.mpDatabase && line.mReserved > 0;
    });
    if (!ordered) return;
    const std::string& text = Vx::cResourceCsv::getResourceText("Text/Event/Common.csvtxt", "Trade_Complete");
    sSpec::getWorld().addMsgLog(text, kCompleteColour, 0, 0);
    if (sAudio* audio = sAudio::get()) audio->play(kSoundPool, kSound);

    for (const GOODS_T& line : mGoods) {
        if (!line.mpDatabase || line.mReserved == 0) continue;
        cSpecDb::ITEM_ADD_T request;
        request.mpDatabase = line.mpDatabase;
        request.mCount = line.mReserved;
        // Sorting is put off for each line and done once after the loop.
        request.mFlags = cSpecDb::ADD_NO_SORT;
        mDb.addItem(request);
    }
    mDb.sortItems();
    if (const sSpec* spec = sSpec::get()) {
        cSpecPlayData* play = spec->getPlayData();
        // Counts one trade per delivery, however many lines it had, and stops at 65535 instead of
        // wrapping to 0.
        if (play && play->mTradeCount < 0xFFFF) ++play->mTradeCount;
    }
    mGoods.clear();
    // No day index from 0 up equals -1, so update reloads on such a day even if the offer was
    // loaded earlier that day.
    mTradeDay = -1;
}
