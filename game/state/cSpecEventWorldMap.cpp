// The world-map half of the event state: arrivals, landmark states, the travels with their
// tickets and the travel points that open landmarks and enlarge the paddy.
#include <algorithm>
#include <optional>

#include "farming/cSpecTanbo.h"
#include "file/cResourceCsv.h"
#include "file/cResourceCsvText.h"
#include "file/sFile.h"
#include "flow/cResourceCsvWMLandmark.h"
#include "graphics/sTexture.h"
#include "quest/cResourceCsvTravel.h"
#include "quest/cTravel.h"
#include "sConfig.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace {

constexpr const char* kCommonTextPath = "Text/Event/Common.csvtxt";
constexpr const char* kInfoIcon = "Hud/Icon/Info.zktex";
constexpr uint32_t kNewLandmarkColour = 0xFFFFFF00u;
constexpr uint32_t kTanboAddColour = 0xFF40FF40u;
constexpr uint32_t kNewLandmarkSound = 866;
constexpr uint32_t kTravelProgressSound = 882;
constexpr uint32_t kHomeHash = Vx::hashStringConst("Home");
constexpr uint32_t kKinMainHash = Vx::hashStringConst("Kin_Main");
constexpr uint32_t kKinMainBeforeHash = Vx::hashStringConst("Kin_Main_Before");
// Serves twice: setupLandmarkFlags lists it among the flags that can open landmarks, and
// sendTravelMessage uses it to hold back the collecting places.
constexpr uint32_t kSubQuestFlagHash = Vx::hashStringConst("298_Sub_Diveriv_Inu");
constexpr uint32_t kTravelKind = Vx::hashStringConst("csvtr");

// Null while there is no sBg or it has no landmark table. Callers must test for this, and each one
// here carries on without the rows.
const cResourceCsvWMLandmark* landmarkTable() {
    const sBg* bg = sBg::get();
    return bg ? bg->getWorldmapLandmarks() : nullptr;
}

// Only the first occurrence is replaced, and a text without the mark comes back unchanged. The
// text is taken by value, so the caller's string is not touched.
std::string replaceFirst(std::string text, std::string_view mark, const std::string& with) {
    const size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), with);
    return text;
}

void playSound(uint32_t id) {
    if (sAudio* audio = sAudio::get()) audio->play(0, id);
}

}  // namespace

// Gives every table row an entry in state 0, which setWMLandmark and sendTravelMessage need
// because neither creates one. The lock is taken again inside resetArrives, so it has to allow
// nesting on one thread.
void cSpecEvent::resetWMLandmarks() {
    cSpecLock lock;
    if (const cResourceCsvWMLandmark* table = landmarkTable()) {
        for (const auto& row : table->getLandmarks()) mWMLandmarks[row->mHash] = 0;
    }
    resetArrives();
    // Must follow the loop, which would put these codes back to 0 if the table lists them.
    mWMLandmarks[kHomeHash] = 2;
    mWMLandmarks[kKinMainBeforeHash] = 0;
}

// Clears the entries already held, then adds one for each stage sBg knows. Until a stage has its
// entry here, setArrived ignores it.
void cSpecEvent::resetArrives() {
    cSpecLock lock;
    for (auto& [stage, arrived] : mArrives) arrived = 0;
    if (const sBg* bg = sBg::get()) {
        for (const uint32_t stage : bg->getDatabaseHashes()) mArrives[stage] = 0;
    }
}

uint8_t cSpecEvent::isArrived(uint32_t stageHash) const {
    cSpecLock lock;
    const auto it = mArrives.find(stageHash);
    return it != mArrives.end() ? it->second : 0;
}

void cSpecEvent::setArrived(uint32_t stageHash, uint8_t value) {
    cSpecLock lock;
    const auto it = mArrives.find(stageHash);
    if (it != mArrives.end()) it->second = value;
}

uint8_t cSpecEvent::getWMLandmark(uint32_t codeHash) const {
    cSpecLock lock;
    const auto it = mWMLandmarks.find(codeHash);
    return it != mWMLandmarks.end() ? it->second : kNoLandmark;
}

void cSpecEvent::setWMLandmark(uint32_t codeHash, uint8_t state) {
    cSpecLock lock;
    const auto it = mWMLandmarks.find(codeHash);
    if (it != mWMLandmarks.end()) it->second = state;
}

// The map has no useful order, so every entry in the state is looked at and the lowest table row
// wins: with matches in rows 7, 3 and 5, row 3's hash is returned. A code without a row is logged
// and passed over.
uint32_t cSpecEvent::findWMLandmark(uint8_t state) const {
    cSpecLock lock;
    const cResourceCsvWMLandmark* table = landmarkTable();
    const cResourceCsvWMLandmark::LANDMARK_T* first = nullptr;
    for (const auto& [code, held] : mWMLandmarks) {
        if (held != state) continue;
        const cResourceCsvWMLandmark::LANDMARK_T* row = table ? table->findLandmark(code) : nullptr;
        if (!row) {
            VX_LOG("cSpecEvent::findWMLandmark: Landmark resource not found %u", code);
            continue;
        }
        if (!first || row->mRow < first->mRow) first = row;
    }
    return first ? first->mHash : 0u;
}

// Only inserts, so a flag shared by several landmarks is held once and repeated calls change
// nothing. The sub-quest flag goes in even without a table.
void cSpecEvent::setupLandmarkFlags() {
    if (const cResourceCsvWMLandmark* table = landmarkTable()) {
        for (const auto& row : table->getLandmarks()) {
            for (const uint32_t flag : row->mAppearEventFlags) mLandmarkFlags.insert(flag);
        }
    }
    mLandmarkFlags.insert(kSubQuestFlagHash);
}

// Appends without clearing, so a second call would add every travel again and double the totals of
// countTravelProgress. Without a file manager the list stays as it is.
void cSpecEvent::setupTravels() {
    const Vx::sFile* file = Vx::sFile::get();
    if (!file) return;
    for (const Vx::cFileContents* entry : file->findByKind(kTravelKind)) {
        if (const cResourceCsvTravel* table = entry->getResource<cResourceCsvTravel>())
            mTravels.push_back(std::make_unique<cTravel>(*table));
    }
}

cSpecEvent::TRAVEL_PROGRESS_T cSpecEvent::countTravelProgress() const {
    cSpecLock lock;
    TRAVEL_PROGRESS_T sum;
    for (const std::unique_ptr<cTravel>& travel : mTravels) {
        const cTravel::PROGRESS_T progress = travel->countProgress();
        // The addition is done in int and cut back to 16 bits, so a sum above 65535 wraps: 65530 +
        // 10 gives 4.
        sum.mReached = static_cast<uint16_t>(sum.mReached + progress.mReached);
        sum.mTotal = static_cast<uint16_t>(sum.mTotal + progress.mTotal);
    }
    return sum;
}

// Takes no lock itself; setCurrentTravelArea and applyScenarioToWorldMap call it with the lock
// held. The pointer stays owned by mTravels.
cTravel* cSpecEvent::findTravel(uint32_t stageHash) const {
    for (const std::unique_ptr<cTravel>& travel : mTravels) {
        if (travel->getStageHash() == stageHash) return travel.get();
    }
    return nullptr;
}

cTravelStage* cSpecEvent::findTravelArea(uint32_t areaHash) const {
    for (const std::unique_ptr<cTravel>& travel : mTravels) {
        if (cTravelStage* stage = travel->findStage(areaHash)) return stage;
    }
    return nullptr;
}

// Both pointers change under one lock, so dispatchMessage on another thread cannot see the travel
// of one stage paired with the ticket group of another.
void cSpecEvent::setCurrentTravelArea(uint32_t stageHash, uint32_t areaHash) {
    cSpecLock lock;
    mpCurrentTravel = findTravel(stageHash);
    mpCurrentTravelStage = mpCurrentTravel ? mpCurrentTravel->findStage(areaHash) : nullptr;
}

// Moves closed landmarks to state 1 once their travel points, flags and type allow it, then
// reports them. The two arguments affect only the log and the sound; the states change either way.
void cSpecEvent::sendTravelMessage(bool announce, bool sound) {
    cSpecLock lock;
    const TRAVEL_PROGRESS_T progress = countTravelProgress();
    const cResourceCsvWMLandmark* table = landmarkTable();
    std::vector<const cResourceCsvWMLandmark::LANDMARK_T*> opened;
    if (table) {
        // A collecting place waits for free play or for the sub-quest that opens them.
        const iEventFlag* subQuest = findEventFlag(kSubQuestFlagHash);
        // A missing sub-quest flag counts as reached, so collecting places are not held back when
        // the flag table lacks it.
        const bool collectOpen = getFlagByName("FreePlay") || !subQuest || subQuest->isTargetReached();
        for (const auto& row : table->getLandmarks()) {
            // The threshold is inclusive: a row asking for 12 points passes at 12 and is skipped
            // at 11.
            if (static_cast<int32_t>(progress.mReached) < row->mAppearTravelCount) continue;
            bool flagsSet = true;
            for (const uint32_t hash : row->mAppearEventFlags) {
                // An unknown flag is logged and does not block the landmark. getFlag alone would
                // return false for it and keep the landmark closed.
                if (!findEventFlag(hash)) {
                    VX_LOG("cSpecEvent::sendTravelMessage: Event Flag not found (%s)", row->mCode.c_str());
                    continue;
                }
                if (!getFlag(hash)) {
                    flagsSet = false;
                    break;
                }
            }
            if (!flagsSet) continue;
            if (row->mType == cResourceCsvWMLandmark::TYPE_COLLECT && !collectOpen) continue;
            const auto it = mWMLandmarks.find(row->mHash);
            // Only state 0 moves, so a landmark is reported once and one already in state 2 is not
            // lowered to 1.
            if (it != mWMLandmarks.end() && it->second == 0) {
                it->second = 1;
                opened.push_back(row.get());
            }
        }
    }
    // Looking "Kin_Main" up gives it an entry, as the world map expects of both codes.
    if (mWMLandmarks[kKinMainHash] != 0) {
        // This pass may just have opened the code, so it is closed again and also dropped from the
        // list, or a closed landmark would be announced.
        mWMLandmarks[kKinMainBeforeHash] = 0;
        std::erase_if(opened, [](const cResourceCsvWMLandmark::LANDMARK_T* row) {
            return row->mHash == kKinMainBeforeHash;
        });
    }
    iSpecWorld& world = sSpec::getWorld();
    // The states are already updated here; only the messages and sounds need a running game.
    if (!world.hasGameProcess()) return;
    const uint8_t language = Vx::cResourceCsvText::getVariantLanguage();
    for (const cResourceCsvWMLandmark::LANDMARK_T* row : opened) {
        if (announce) {
            const std::string text = replaceFirst(
                Vx::cResourceCsv::getResourceText(kCommonTextPath, "Travel_Bonus_NewLandmark", language),
                "~Place~", row->getDisplayName(language));
            world.addMsgLog(text, kNewLandmarkColour, Vx::sTexture::nameToId(kInfoIcon), 0);
        }
        if (sound) playSound(kNewLandmarkSound);
    }
}

// Opens landmarks, reports paddy growth and stores the new points. Without announce it shows and
// plays nothing, but the statistic and mTravelPoints are still updated.
void cSpecEvent::updateTravelProgress(bool announce) {
    cSpecLock lock;
    const TRAVEL_PROGRESS_T progress = countTravelProgress();
    sendTravelMessage(announce, false);
    iSpecWorld& world = sSpec::getWorld();
    if (announce) {
        const sSpec* spec = sSpec::get();
        if (const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr) {
            // Compares the count for the points stored last time with the count for the new ones.
            // If they give 2 and 3, the message shows 3, the new total and not the increase.
            const uint16_t before = tanbo->getTanboCount(mTravelPoints);
            const uint16_t after = tanbo->getTanboCount(progress.mReached);
            if (after > before) {
                const std::string text =
                    replaceFirst(Vx::cResourceCsv::getResourceText(kCommonTextPath, "Travel_Bonus_TanboAdd"),
                                 "~Count~", std::to_string(after));
                world.addMsgLog(text, kTanboAddColour, Vx::sTexture::nameToId(kInfoIcon), 0);
            }
        }
        playSound(kTravelProgressSound);
    }
    world.offerStatistic("Stat_Travel", progress.mReached);
    // Stored last, because the comparison above needs the previous points.
    mTravelPoints = progress.mReached;
}

void cSpecEvent::dispatchMessage(const iRTTicketMessage& message) {
    cSpecLock lock;
    // A kind beyond the counters is left uncounted but still goes on to the hook and the tickets.
    if (message.getKind() < mDispatchCounts.size()) ++mDispatchCounts[message.getKind()];
    if (mDispatchHook) mDispatchHook(message);
    if (!mTravelTracking || !mpCurrentTravel || !mpCurrentTravelStage) return;
    bool completed = false;
    for (const std::unique_ptr<iTravelTicket>& ticket : mpCurrentTravelStage->mTickets) {
        // Completed tickets are skipped, so a further message cannot trigger another progress
        // report for them.
        if (ticket->mComplete || ticket->getKind() != message.getKind()) continue;
        ticket->receive(message);
        if (ticket->mComplete) completed = true;
    }
    // Runs once after the loop, so several tickets completed by one message give a single recount
    // and report.
    if (completed && landmarkTable()) updateTravelProgress(true);
}

void cSpecEvent::applyScenarioToWorldMap(int16_t scenario) {
    cSpecLock lock;
    if (const cResourceCsvWMLandmark* table = landmarkTable()) {
        for (const auto& row : table->getLandmarks()) {
            // For a row with chapter 5, scenario 4 gives 0 and scenario 5 gives 2. The separate
            // test for -1 keeps a row closed even if its own chapter is -1, where the comparison
            // alone would open it.
            const uint8_t state = scenario == -1 || scenario < row->mAppearChapter ? 0 : 2;
            mWMLandmarks[row->mHash] = state;
            for (const cResourceCsvWMLandmark::FLOOR_T& floor : row->mFloors)
                setArrived(floor.mBgHash, state == 2 ? 1 : 0);
            // The landmark's hash is also the stage hash of its travel. Tickets follow the
            // landmark: completed when it is open, reset when it is closed.
            if (cTravel* travel = findTravel(row->mHash)) {
                for (const std::unique_ptr<cTravelStage>& stage : travel->getStages()) {
                    for (const std::unique_ptr<iTravelTicket>& ticket : stage->mTickets) {
                        if (state == 2) {
                            ticket->mComplete = 1;
                        } else {
                            ticket->reset();
                        }
                    }
                }
            }
            // Runs after each row, so a row just set to 0 can rise to 1 if its points and flags
            // allow it. A later row raised early is overwritten when its turn comes.
            updateTravelProgress(false);
        }
    }
    if (mWMLandmarks[kKinMainHash] == 2) mWMLandmarks[kKinMainBeforeHash] = 0;
    mLastScenario = scenario;
    // The cast turns -1 into 65535, the value of kNoScenario.
    if (sConfig* config = sConfig::get()) config->mEventValue = static_cast<uint16_t>(scenario);
}
