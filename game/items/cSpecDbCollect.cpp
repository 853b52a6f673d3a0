// The gathering of cSpecDb: villagers' gathered items and time-pass mining at a stage.
#include <algorithm>
#include <cmath>

#include "flow/cCollectPlaceData.h"
#include "hud/sHud.h"
#include "items/cSpecDb.h"
#include "quest/iRTTicket.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"
#include "state/cSpecPlayData.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

// Null while there is no sBg or no current task, so callers have to test the result.
const tBg* currentStage() {
    const sBg* bg = sBg::get();
    return bg ? bg->getCurrentTask() : nullptr;
}

double gameHours() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getDate()->getGameHours() : 0.0;
}

}  // namespace

// Adds without sorting, so the caller must call sortItems() afterwards; both callers do so under a
// lock they already hold. addItem() takes the lock again, which means cSpecLock has to allow
// nesting on one thread. Records with an unknown entry or a count of 0 are refused by addItem().
void cSpecDb::addGathered(const std::vector<cItemData>& records) {
    for (const cItemData& record : records) {
        ITEM_ADD_T request;
        request.mpDatabase = getDatabase(record.mCategory, record.mCode);
        request.mCount = record.mCount;
        request.mFlags = ADD_NO_LOG | ADD_NO_SORT;
        addItem(request);
    }
}

void cSpecDb::commitCollectingItems() {
    cSpecLock lock;
    // Day and member are reset before the test for an empty list, so a gathering that brought
    // nothing is ended too.
    mCollectingDay = -1;
    mCollectingMember = 0;
    if (mCollectingItems.empty()) return;
    addGathered(mCollectingItems);
    mCollectingItems.clear();
    sortItems();
}

void cSpecDb::TimepassMining_MakeCollecting() {
    const tBg* stage = currentStage();
    const sBg* bg = sBg::get();
    const cCollectPlaceData* place = stage && bg ? bg->findCollectPlace(stage->getId()) : nullptr;
    if (!place) {
        VX_WARNING("cSpecDb::TimepassMining_MakeCollecting: CollectData not found (%s)",
                   stage ? stage->getName().c_str() : "");
        return;
    }
    const sSpec* spec = sSpec::get();
    // The mask keeps the index within 0 to 3: month 6 gives 2, and month 4 gives 0 again.
    const uint8_t season = spec ? static_cast<uint8_t>(spec->getDate()->mDate.mMonth & 3) : 0;
    cSpecLock lock;
    // A roll replaces what an earlier one left unreceived.
    mTimepassMiningResults.clear();
    // Each roll appends to the same list, so one entry may appear in several records.
    for (uint16_t roll = 0; roll < place->mValue2; ++roll)
        place->collect(mTimepassMiningResults, season, cCollectPlaceData::kHeroine);
    if (cSpecPlayData* play = spec ? spec->getPlayData() : nullptr) play->addCollecting(stage->getId());
    // Back to the start, so that TimepassMining_Reveal() begins with the first unit of the new
    // roll.
    mTimepassMiningProgress = 0.0f;
}

// Shows the units whose threshold lies between the last progress and this one. Records with counts
// 2 and 1 make three units, so the step is 1/4. Going from 0.3 to 0.8 (if kRevealLimit allows it)
// gives first = 1 and last = 3, and units 1 and 2 appear. Nothing is added to the inventory here;
// TimepassMining_Receive() does that.
void cSpecDb::TimepassMining_Reveal(float progress, const Vx::Vec3& position) {
    cSpecLock lock;
    std::vector<size_t> units;
    for (size_t i = 0; i < mTimepassMiningResults.size(); ++i)
        units.insert(units.end(), mTimepassMiningResults[i].mCount, i);
    // Unit i shows once the progress passes (i + 1) / (n + 1).
    const double step = 1.0 / static_cast<double>(units.size() + 1);
    // NaN or infinity counts as 0, because converting such a quotient to an integer below would be
    // undefined.
    const double target = std::isfinite(progress) ? std::min(progress, kRevealLimit) : 0.0f;
    double shown = mTimepassMiningProgress;
    if (!std::isfinite(shown) || shown < 0.0) shown = 0.0;
    const int64_t first = static_cast<int64_t>(shown / step);
    const int64_t last = target > 0.0 ? static_cast<int64_t>(target / step) : 0;
    for (int64_t i = first; i < last; ++i) {
        // At a progress of 1.0 the quotient reaches n + 1, one more than there are units, so the
        // index is checked before use.
        if (i < 0 || static_cast<size_t>(i) >= units.size()) continue;
        const cItemData& record = mTimepassMiningResults[units[static_cast<size_t>(i)]];
        const iDatabase* entry = getDatabase(record.mCategory, record.mCode);
        if (!entry) continue;
        if (sHud* hud = sHud::get()) {
            const float a = Vx::randomFloat(0.0f, 6.2831853f);
            const float b = Vx::randomFloat(0.0f, 6.2831853f);
            // The two angles give a direction of length 1, as cos²a + sin²a(sin²b + cos²b) = 1.
            // The icon therefore appears at exactly kRevealRadius from the position.
            const Vx::Vec3 at =
                position + Vx::Vec3(kRevealRadius * std::cos(a), kRevealRadius * std::sin(a) * std::sin(b),
                                    -kRevealRadius * std::sin(a) * std::cos(b));
            sHud::SPAWN_ARGS_T args;
            args.mInts = {static_cast<int32_t>(entry->getIconTexture())};
            args.mFloats = {at.x, at.y, at.z};
            hud->spawnInternal(Vx::hashString(kDiscoveryScript), &args, kDiscoveryGroup, false);
        }
        if (sAudio* audio = sAudio::get()) audio->play(kCollectSoundPool, kCollectSound);
    }
    mTimepassMiningProgress = static_cast<float>(target);
}

// Hands out whatever was rolled, whether or not it was revealed, and empties the list so that a
// second call adds nothing.
void cSpecDb::TimepassMining_Receive() {
    cSpecLock lock;
    addGathered(mTimepassMiningResults);
    mTimepassMiningResults.clear();
    sortItems();
    const tBg* stage = currentStage();
    const uint32_t hash = stage ? stage->getId() : 0;
    // Hash 0 stands for a free slot in the table, so no time is noted without a stage.
    if (hash != 0) {
        const float now = static_cast<float>(gameHours());
        auto listed = std::find_if(mTimeMining.begin(), mTimeMining.end(),
                                   [hash](const TIME_MINING_T& pair) { return pair.mBgHash == hash; });
        if (listed != mTimeMining.end()) {
            // A stage already listed keeps its place and just gets a new time, so a hash is not
            // entered twice here.
            listed->mTime = now;
        } else {
            // Copies from the back so that no pair is overwritten before it has moved. The last
            // pair drops out and index 0 becomes free for the new stage.
            for (size_t i = kTimeMiningCount - 1; i > 0; --i) mTimeMining[i] = mTimeMining[i - 1];
            mTimeMining[0] = {hash, now};
        }
    }
    if (sSpec* spec = sSpec::get())
        spec->getEvent()->dispatchMessage(
            cRTTicketBgGimmick::cMessage(cRTTicketBgGimmick::TYPE_COLLECTING, 1));
    mTimepassMiningProgress = 0.0f;
}
