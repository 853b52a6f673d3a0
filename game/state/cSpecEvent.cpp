/*
 * Keeps the story side of the running game: event flags, one-time events, quests, rewards,
 * gathering spots, broken enemy generators and queued event messages. setup() builds the tables
 * from resource files, and restoreBackup() then lays a save over the entries they created, so
 * setup() has to come first. After that update() moves queued messages to the current list, runs
 * the quests and settles due flag requests, while updateDayChange() ages the records that depend
 * on the calendar. Flag writes through the setters end in onEventFlagChanged(), which passes the
 * change on to villagers, travel tickets and the stage. Much of this state is guarded by
 * cSpecLock, which one thread must be able to take again while holding it, since captureBackup()
 * holds it while getChapter() reads flags that lock once more.
 */
#include "state/cSpecEvent.h"
#include "state/cSpecLock.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "file/cJsonUtil.h"
#include "file/cResourceCsv.h"
#include "file/cResourceCsvNaturalResource.h"
#include "file/cResourceCsvText.h"
#include "file/sFile.h"
#include "items/cSpecDb.h"
#include "quest/cQuest.h"
#include "quest/cResourceCsvQuest.h"
#include "quest/cTravel.h"
#include "quest/iQuestValue.h"
#include "quest/iRTTicket.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cBackupSpecEvent.h"
#include "state/cNaturalResource.h"
#include "state/cSpecDate.h"
#include "state/cSpecPlayData.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "system/sTimer.h"
#include "village/cSpecNpc.h"
#include "widget/sHud.h"

const char* const cSpecEvent::kQuestCategoryNames[kQuestCategoryCount] = {
    "Main", "Yohamon", "Dudavi", "Duvad", "Dud", "Diveriv", "Zuro", "Other"};

namespace {

constexpr const char* kEventFlagPath = "Param/Game/EventFlag.csv";
constexpr const char* kChapterPath = "Param/Game/ChapterInfo.csv";
constexpr const char* kEventOncePath = "Param/Game/EventOnce.json";
constexpr const char* kQuestRewardPath = "Param/Game/QuestReward.csv";
constexpr const char* kCommonTextPath = "Text/Event/Common.csvtxt";
constexpr uint32_t kCompleteReportColour = 0xFF40FF40u;
constexpr uint32_t kCompleteSound = 866;

// While this mode is on, the setters skip the store but still send out the change notification.
// With no sSpec the mode counts as off and values are written as usual.
bool isEventFlagFix() {
    const sSpec* spec = sSpec::get();
    return spec && spec->testFlags(sSpec::FLAG_EVENT_FLAG_FIX);
}

// Gives null alike when there is no file system, no entry for the path, or an entry that holds no
// CSV resource, so callers need only one test.
const Vx::cResourceCsv* findTable(const char* path) {
    const Vx::sFile* file = Vx::sFile::get();
    const Vx::cFileContents* entry = file ? file->find(path) : nullptr;
    return entry ? entry->getResource<Vx::cResourceCsv>() : nullptr;
}

// A value of any flag type stored into the flag's own type.
template <class T>
void storeValue(iEventFlag& flag, T value) {
    // The flag's own type decides the conversion, not the type of the argument. For example 0.5f
    // stored into a bool flag becomes 1 because it differs from zero, while the same 0.5f stored
    // into an int flag is cut to 0. The casts to cEventFlag<T> rely on getType() matching the real
    // class of the object.
    switch (flag.getType()) {
        case iEventFlag::TYPE_BOOL:
            static_cast<cEventFlag<bool>&>(flag).mValue = value != T{} ? 1 : 0;
            break;
        case iEventFlag::TYPE_INT:
            static_cast<cEventFlag<int>&>(flag).mValue = static_cast<int32_t>(value);
            break;
        case iEventFlag::TYPE_FLOAT:
            static_cast<cEventFlag<float>&>(flag).mValue = static_cast<float>(value);
            break;
        default:
            break;
    }
}

}  // namespace

cSpecEvent::cSpecEvent() : mQuestInfo(*this) {}

cSpecEvent::~cSpecEvent() = default;

// A missing table only logs a warning and the remaining steps still run, so the object can end up
// with some tables empty. Lookups in the flag and one-time tables then act as if the entry were
// unknown.
void cSpecEvent::setup() {
    if (const Vx::cResourceCsv* table = findTable(kEventFlagPath)) {
        setupEventFlags(*table);
    } else {
        VX_WARNING("cSpecEvent::setup: Resource Not Found %s", kEventFlagPath);
    }
    if (const Vx::cResourceCsv* table = findTable(kChapterPath)) {
        setupChapters(*table);
    } else {
        VX_WARNING("cSpecEvent::setup: Resource Not Found %s", kChapterPath);
    }
    setupEventOnce();
    resetWMLandmarks();
    setupLandmarkFlags();
    setupQuestTables();
    // Rewards are read only while the map is empty, so calling setup() again does not parse this
    // table a second time.
    if (mQuestRewards.empty()) {
        if (const Vx::cResourceCsv* table = findTable(kQuestRewardPath)) setupQuestRewards(*table);
    }
    setupTravels();
    updateNaturalResource();
    // Starts with a deck of size 0. setupEngawaDemoTable() returns early when the size it is given
    // equals the present one, so the first request for a real size does deal a new deck.
    mEngawaDemoDeck.setup(0);
}

// The order matters. Messages are swapped in before the quests run, so a quest sees what was
// queued up to this point, and anything queued while the quests run waits for the next update.
// Flag requests come last, so a request registered by a quest in this pass can still be settled in
// the same update on a new day.
void cSpecEvent::update() {
    mQuestInfo.movePendingEvents();
    {
        // The lock covers only the swap, so other threads can go on queuing messages while the
        // quests work through the current list.
        cSpecLock lock;
        mCurrentMessages = std::move(mPendingMessages);
        // A moved-from vector has no guaranteed content, so it is cleared before new messages are
        // added.
        mPendingMessages.clear();
    }
    if (sSpec::getWorld().hasGameProcess()) updateQuests();
    completeEventFlagRequests();
}

void cSpecEvent::updateQuests() {
    // A quest started by another quest's script during this pass is appended and updated
    // in the same pass; indices stay valid while the list grows.
    for (size_t i = 0; i < mQuests.size();) {
        if (mQuests[i]->update()) {
            ++i;
        } else {
            // The index stays put after an erase because the next quest has slid into this place.
            // Stepping on here would skip that quest for one update.
            mQuests.erase(mQuests.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    updateQuestInfoFade();
}

void cSpecEvent::updateQuestInfoFade() {
    Vx::sTimer* timer = Vx::sTimer::get();
    // Without a timer the fade advances by a step of 1.0 instead of standing still.
    mQuestInfo.updateFade(timer ? timer->getDeltaTime() : 1.0f);
}

// Old records are dropped before new gathering spots are rolled. Other callers of
// updateNaturalResource(), such as setup(), skip the expiry steps.
void cSpecEvent::updateDayChange() {
    expireMiningRecords();
    expireEnemyGeneratorBreaks();
    updateNaturalResource();
}

void cSpecEvent::expireMiningRecords() {
    const sSpec* spec = sSpec::get();
    if (!spec) return;
    const int64_t today = spec->getDate()->getDayIndex();
    const cSpecDb* db = spec->getDb();
    cSpecLock lock;
    std::erase_if(mMiningRecords, [today, db](const MINING_RECORD_T& record) {
        const iDatabase* entry = db ? db->getDatabase(record.mCategory, record.mItemHash) : nullptr;
        // A record goes once its age in days reaches the item's mRespawn. With mDay 10 and
        // mRespawn 3 it is kept on day 12 (age 2) and dropped on day 13 (age 3). A record whose
        // item is not in the database is dropped at once, and so are all of them when there is no
        // database.
        return !entry || today - static_cast<int64_t>(record.mDay) >= entry->mRespawn;
    });
}

void cSpecEvent::expireEnemyGeneratorBreaks() {
    const sSpec* spec = sSpec::get();
    if (!spec) return;
    const double now = spec->getDate()->getGameHours();
    // Breaks are aged in game hours, not days: one made at hour 100 is still held at hour 387 and
    // is removed when this runs at hour 388 or later.
    std::erase_if(mEnemyGeneratorBreaks,
                  [now](const ENEMY_GENERATOR_BREAK_T& record) { return now - record.mTime >= 288.0; });
}

// Goes through the table row by row, removing the spots of rows that are out of season and topping
// up the others to at most mMax. Spots that already exist in season are left alone, so repeated
// calls add to them rather than rolling them afresh.
void cSpecEvent::updateNaturalResource() {
    const cResourceCsvNaturalResource* table = cNaturalResource::getTable();
    const sSpec* spec = sSpec::get();
    if (!table || !spec) return;
    const int8_t season = spec->getDate()->mDate.mMonth;
    // The month number doubles as a bit position in the row's season mask: month 2 gives the bit
    // 4. A month outside 0 to 3 gives 0, which matches no row, so every row is then treated as out
    // of season.
    const uint32_t seasonBit = season >= 0 && season < 4 ? 1u << season : 0u;
    static const uint32_t kKamoTamago = Vx::hashString("KamoTamago");
    for (const cRCNR_Data& row : table->getDatas()) {
        if (!(row.mSeason & seasonBit)) {
            std::erase_if(mNaturalResources, [&row](const std::unique_ptr<cNaturalResource>& resource) {
                // Spots are matched to their row by address, not by name, so two rows with the
                // same name are counted and removed separately. It also means the table must stay
                // in place for as long as spots point into it.
                return resource->mpRow == &row;
            });
            continue;
        }
        uint8_t count = 0;
        for (const std::unique_ptr<cNaturalResource>& resource : mNaturalResources) {
            if (resource->mpRow == &row) ++count;
        }
        int32_t n = Vx::randomInt(row.mSpawn.mMin, row.mSpawn.mMax);
        // This one row also depends on the village. The count is forced to 0 while the Kachikugoya
        // is not open or when flag bit 0x2 is set. Otherwise, a clear bit 0x1 adds a second roll:
        // rolls of 2 and 3 give 5.
        if (row.mNameHash == kKamoTamago) {
            const uint8_t flags = spec->getNpc()->mAigamoFlag;
            if (!cSpecNpc::isKachikugoyaOpen() || (flags & 0x2)) {
                n = 0;
            } else if (!(flags & 0x1)) {
                n += Vx::randomInt(row.mSpawn.mMin, row.mSpawn.mMax);
            }
        }
        // The roll is capped by the room left under mMax. With mMax 5, three spots present and a
        // roll of 4, two are added. If the row is already over its maximum the result is negative
        // and the loop does not run.
        const int32_t spawn = std::min(static_cast<int32_t>(row.mMax) - count, n);
        for (int32_t i = 0; i < spawn; ++i) {
            if (row.mZones.empty()) {
                VX_WARNING("cSpecEvent::updateNaturalResource: Zone none (%s)", row.mName.c_str());
                continue;
            }
            // A single zone is taken directly, without drawing a random number. With several, the
            // upper bound is size minus one because the draw is used as an index, so 3 zones draw
            // from 0 to 2.
            const uint32_t zoneHash = row.mZones.size() == 1
                                          ? row.mZones[0]
                                          : row.mZones[static_cast<size_t>(Vx::randomInt(
                                                0, static_cast<int32_t>(row.mZones.size()) - 1))];
            const cNaturalResource::_ZONE_DATA_T* zone = cNaturalResource::findZone(zoneHash);
            if (!zone) {
                VX_WARNING("cSpecEvent::updateNaturalResource: Zone not found (%s)", row.mName.c_str());
                continue;
            }
            mNaturalResources.push_back(std::make_unique<cNaturalResource>(&row, zone));
        }
    }
}

// Category, item, stage and index together identify a mined place, and there is one record for
// each such key. Mining the same place again only moves its day forward, which restarts the
// respawn wait in expireMiningRecords(). The day passed in by the caller is used only when there
// is no sSpec.
void cSpecEvent::addMiningRecord(const MINING_RECORD_T& record) {
    const sSpec* spec = sSpec::get();
    const uint32_t today = spec ? static_cast<uint32_t>(spec->getDate()->getDayIndex()) : record.mDay;
    cSpecLock lock;
    for (MINING_RECORD_T& held : mMiningRecords) {
        if (held.mCategory == record.mCategory && held.mItemHash == record.mItemHash &&
            held.mStageHash == record.mStageHash && held.mIndex == record.mIndex) {
            held.mDay = today;
            return;
        }
    }
    MINING_RECORD_T added = record;
    added.mDay = today;
    mMiningRecords.push_back(added);
}

// For ten battle stages, "Amagaeshi_01_Battle", "Amagaeshi_11_Battle" and so on to
// "Amagaeshi_91_Battle", the result is the current round. Every other stage gives 0. Since the
// number is part of the key in findEnemyGeneratorBreak(), a generator broken in one round of these
// stages is not found as broken in another round.
uint8_t cSpecEvent::getEnemyGeneratorSubId(uint32_t stageHash) const {
    // Built on the first call and kept, so the ten names are hashed only once.
    static const std::vector<uint32_t> kTowerBattles = [] {
        std::vector<uint32_t> hashes;
        for (int tens = 0; tens < 10; ++tens)
            hashes.push_back(Vx::hashString("Amagaeshi_" + std::to_string(tens) + "1_Battle"));
        return hashes;
    }();
    const sSpec* spec = sSpec::get();
    if (!spec || std::find(kTowerBattles.begin(), kTowerBattles.end(), stageHash) == kTowerBattles.end())
        return 0;
    return spec->getPlayData()->mAmagaeshi.mAmagaeshi_Round;
}

// The pointer leads into a vector, so it must not be kept past the next addEnemyGeneratorBreak()
// or expireEnemyGeneratorBreaks(), either of which can move the records.
cSpecEvent::ENEMY_GENERATOR_BREAK_T* cSpecEvent::findEnemyGeneratorBreak(uint32_t stageHash,
                                                                         uint16_t objectId) {
    const uint8_t subId = getEnemyGeneratorSubId(stageHash);
    for (ENEMY_GENERATOR_BREAK_T& record : mEnemyGeneratorBreaks) {
        if (record.mStageHash == stageHash && record.mObjectId == objectId && record.mSubId == subId)
            return &record;
    }
    return nullptr;
}

cSpecEvent::ENEMY_GENERATOR_BREAK_T& cSpecEvent::addEnemyGeneratorBreak(uint32_t stageHash, uint16_t objectId,
                                                                      float time) {
    // Reuses the record for the same stage, object and round, and only refreshes its time, which
    // puts off the expiry. The returned reference is subject to the same limit as the pointer from
    // findEnemyGeneratorBreak().
    ENEMY_GENERATOR_BREAK_T* record = findEnemyGeneratorBreak(stageHash, objectId);
    if (!record) {
        mEnemyGeneratorBreaks.push_back({stageHash, objectId, getEnemyGeneratorSubId(stageHash), time});
        record = &mEnemyGeneratorBreaks.back();
    }
    record->mTime = time;
    return *record;
}

// --- saving ---

namespace {

constexpr const char* kQuestScriptFolder = "Script/quest/";

// The category index of a quest category name, or kQuestCategoryCount.
uint8_t findQuestCategory(const std::string& name) {
    uint8_t category = 0;
    while (category < cSpecEvent::kQuestCategoryCount && name != cSpecEvent::kQuestCategoryNames[category])
        ++category;
    return category;
}

}  // namespace

// Writes the state in forms that survive a restart: names, hashes and numbers rather than pointers
// or running quest ids. The text layouts used here, such as name:letter:value for flags, must stay
// in step with the splitting done in restoreBackup().
void cSpecEvent::captureBackup(cBackupSpecEvent& block) const {
    cSpecLock lock;
    block.mVars.clear();
    for (const auto& [hash, flag] : mEventFlags) {
        // Only flags that differ from their default are saved. restoreBackup() resets every flag
        // first, so an absent entry means the default, and changing a default in the table also
        // changes what such saves load.
        if (flag->isDefault()) continue;
        block.mVars.push_back(flag->getName() + ":" + iEventFlag::getTypeLetter(flag->getType()) + ":" +
                              flag->getValueText());
    }
    // Sorting by text makes the saved list independent of the order in which the flag map happens
    // to be walked.
    std::sort(block.mVars.begin(), block.mVars.end());
    block.mEventFlagRequests = mFlagRequests;

    block.mOnces.clear();
    for (const auto& [id, once] : mOnces) {
        if (once.mValue != 0) block.mOnces.push_back(id);
    }

    block.mQuests.clear();
    for (const std::unique_ptr<cQuest>& quest : mQuests) {
        // The stage, sub-stage and values are enough, because restoreBackup() creates the quest
        // again from its script path and then puts these back on top.
        auto record = std::make_unique<cBackupSpecEvent_Quest>();
        record->mProgress = quest->mStage;
        record->mProgressSub = quest->mSubStage;
        // Quest scripts live below the quest folder; a path that does not is kept whole.
        const std::string& path = quest->getScriptPath();
        const std::string_view folder(kQuestScriptFolder);
        record->mScriptPath = path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : path;
        for (const std::unique_ptr<iQuestValue>& value : quest->mValues) {
            std::unique_ptr<cBackupSpecEvent_QuestValue> saved =
                cBackupSpecEvent_QuestValue::create(value->getType());
            // A value type for which no saved form can be created is left out, so it will be
            // missing from the quest's list after loading.
            if (!saved) continue;
            value->capture(*saved);
            record->mValues.push_back(std::move(saved));
        }
        block.mQuests.push_back(std::move(record));
    }

    block.mCompleteQuests.clear();
    for (const COMPLETE_QUEST_T& record : mCompleteQuests) {
        if (record.mCategory >= kQuestCategoryCount) continue;
        block.mCompleteQuests.push_back(
            Vx::formatString("%s:%u", kQuestCategoryNames[record.mCategory], record.mHash));
    }

    block.mArrives.clear();
    for (const auto& [stage, arrived] : mArrives) {
        if (arrived != 0) block.mArrives.push_back(stage);
    }
    block.mWMLandmarks.clear();
    for (const auto& [code, state] : mWMLandmarks) {
        // Landmarks are written whatever their state, zero included, as code:state. The reader
        // takes only the first character of the state, so states have to stay within 0 to 9 to
        // come back unchanged.
        block.mWMLandmarks.push_back(Vx::formatString("%u:%d", code, static_cast<int>(state)));
    }
    block.mTravels.clear();
    for (const std::unique_ptr<cTravel>& travel : mTravels) {
        // The stages of all travels are flattened into one list. Each is found again by the hash
        // of its group name, and its tickets by their position, so the order of tickets within a
        // stage is part of the save format.
        for (const std::unique_ptr<cTravelStage>& stage : travel->getStages()) {
            cBackupSpecEvent::TRAVEL_T saved;
            saved.mBgName = stage->mpGroup ? stage->mpGroup->mName : std::string();
            for (const std::unique_ptr<iTravelTicket>& ticket : stage->mTickets)
                saved.mTickets.push_back(ticket->makeSaveText());
            block.mTravels.push_back(std::move(saved));
        }
    }

    block.mEnemyGeneratorBreaks = mEnemyGeneratorBreaks;
    block.mMinings = mMiningRecords;
    block.mNaturalResources.clear();
    for (const std::unique_ptr<cNaturalResource>& resource : mNaturalResources) {
        cBackupSpecEvent::NATURAL_RESOURCE_T saved;
        saved.mHandle = resource->mHandle;
        saved.mNameHash = resource->mpRow ? resource->mpRow->mNameHash : 0;
        saved.mZoneHash = resource->mpZone ? resource->mpZone->mNameHash : 0;
        saved.mBgObjectIndex = resource->mObjectIndex;
        saved.mPosition = resource->mPosition;
        block.mNaturalResources.push_back(saved);
    }

    block.mChapter = getChapter();
    block.mDaily_LastBegin = mDailyBegin;
    block.mDaily_LastComplete = mDailyComplete;
    const cQuest* tracked = findQuestById(mQuestInfo.mCurrent);
    // The tracked quest is stored by the key hash of its row, because the running id belongs to an
    // object that will not exist after loading. 0 stands for no tracked quest.
    block.mQuestInfo = tracked && tracked->mpRow ? tracked->mpRow->mKeyHash : 0;
    block.mWMCursorBgNameHash = 0;
    const sBg* bg = sBg::get();
    const tBg* stage = bg ? bg->getCurrentTask() : nullptr;
    // The cursor is saved only when the current stage is the world map. From any other stage the
    // saved hash is 0.
    if (stage && stage->getName() == "WorldMap") {
        const std::string cursor = sSpec::getWorld().getWorldMapCursorStage();
        if (!cursor.empty()) block.mWMCursorBgNameHash = Vx::hashString(cursor);
    }
    block.mTravelComplete = mTravelPoints;
    block.mNaturalResource_Handle = cNaturalResource::getHandleCounter();
    block.mEngawaDemoTableCount = static_cast<uint8_t>(mEngawaDemoDeck.getSize());
    block.mEngawaDemoTablePosition = static_cast<uint8_t>(mEngawaDemoDeck.getCursor());
    const Vx::cRandom* source = mEngawaDemoDeck.getSource();
    block.mEngawaDemoRandomSeed = source && source->getGenerator() ? source->getGenerator()->getSeed() : 0;
}

// Replaces the present state with the saved one under a single lock. Flags, one-time events,
// arrivals, landmarks and travel tickets are only written onto entries that already exist, so an
// id that is no longer in the tables is passed over without an error.
void cSpecEvent::restoreBackup(const cBackupSpecEvent& block) {
    cSpecLock lock;
    mWorldMapCursor = block.mWMCursorBgNameHash;
    mTravelPoints = block.mTravelComplete;
    cNaturalResource::setHandleCounter(block.mNaturalResource_Handle);
    mDailyBegin = block.mDaily_LastBegin;
    mDailyComplete = block.mDaily_LastComplete;

    // Flags: defaults first, then the saved values, all without notification.
    for (const auto& [hash, flag] : mEventFlags) flag->reset();
    if (!isEventFlagFix()) {
        // Puts FreePlay to 0 whatever its table default is. This has to stand before the loop over
        // the saved values, so that a saved FreePlay entry can still override it.
        if (iEventFlag* freePlay = findEventFlagByName("FreePlay")) storeValue(*freePlay, 0);
    }
    for (const std::string& entry : block.mVars) {
        const std::vector<std::string> parts = Vx::splitString(entry, ':');
        // An entry that does not split into exactly name, letter and value is ignored, and the
        // flag keeps the default set above.
        if (parts.size() != 3) continue;
        iEventFlag* flag = findEventFlagByName(parts[0]);
        const char letter = parts[1][0];
        if (!flag || (letter != 'b' && letter != 's' && letter != 'f')) continue;
        // The flag's own type decides how the value reads, whatever the saved letter.
        flag->setFromText(parts[2].c_str());
    }
    mFlagRequests = block.mEventFlagRequests;

    for (auto& [id, once] : mOnces) once.mValue = 0;
    for (const uint32_t id : block.mOnces) {
        const auto it = mOnces.find(id);
        if (it != mOnces.end()) it->second.mValue = 1;
    }

    mQuests.clear();
    for (const std::unique_ptr<cBackupSpecEvent_Quest>& saved : block.mQuests) {
        // Tracking is off here, so loading a save does not queue a start event for each quest. The
        // saved stages are written after creation because they have to replace whatever the new
        // quest starts with.
        cQuest* quest = startQuest(kQuestScriptFolder + saved->mScriptPath, false);
        if (!quest) continue;
        quest->mStage = saved->mProgress;
        quest->mSubStage = saved->mProgressSub;
        for (const std::unique_ptr<cBackupSpecEvent_QuestValue>& record : saved->mValues) {
            if (std::unique_ptr<iQuestValue> value = iQuestValue::create(*quest, *record))
                quest->mValues.push_back(std::move(value));
        }
    }
    // The quest shown before was destroyed with the old list, so the selection is cleared first
    // and then found again by key hash. If no restored quest matches, nothing stays selected.
    mQuestInfo.setQuest(nullptr);
    if (block.mQuestInfo != 0) {
        for (const std::unique_ptr<cQuest>& quest : mQuests) {
            if (quest->mpRow && quest->mpRow->mKeyHash == block.mQuestInfo) {
                mQuestInfo.setQuest(quest.get());
                break;
            }
        }
    }
    mCompleteQuests.clear();
    for (const std::string& entry : block.mCompleteQuests) {
        const std::vector<std::string> parts = Vx::splitString(entry, ':');
        // Entries read as category:hash, for example "Main:1234" for category 0 and hash 1234. A
        // category name that is not in kQuestCategoryNames drops the entry.
        if (parts.size() != 2) continue;
        const uint8_t category = findQuestCategory(parts[0]);
        if (category >= kQuestCategoryCount) continue;
        mCompleteQuests.push_back(COMPLETE_QUEST_T{category, Vx::parseIntBase0<uint32_t>(parts[1])});
    }

    // Arrivals are cleared first because the save lists only the stages that were reached. The
    // landmarks below are not cleared: a code that the save does not mention keeps the state it
    // has now.
    for (auto& [stage, arrived] : mArrives) arrived = 0;
    for (const uint32_t stage : block.mArrives) {
        const auto it = mArrives.find(stage);
        if (it != mArrives.end()) it->second = 1;
    }
    for (const std::string& entry : block.mWMLandmarks) {
        const std::vector<std::string> parts = Vx::splitString(entry, ':');
        if (parts.size() != 2) continue;
        const auto it = mWMLandmarks.find(Vx::parseIntBase0<uint32_t>(parts[0]));
        // One digit: "12" reads as state 1.
        if (it != mWMLandmarks.end()) it->second = static_cast<uint8_t>(parts[1][0] - '0');
    }
    for (const cBackupSpecEvent::TRAVEL_T& saved : block.mTravels) {
        // The saved group name is hashed and compared with the stages of every travel, and the
        // first match is used. A group that no longer exists is skipped together with its tickets.
        const uint32_t area = Vx::hashString(saved.mBgName);
        cTravelStage* group = nullptr;
        for (const std::unique_ptr<cTravel>& travel : mTravels) {
            for (const std::unique_ptr<cTravelStage>& stage : travel->getStages()) {
                if (stage->getAreaHash() == area) {
                    group = stage.get();
                    break;
                }
            }
            if (group) break;
        }
        if (!group) continue;
        // Tickets are paired by position up to the shorter of the two lists. If the save holds 2
        // and the stage now has 3, the third ticket is left as it is.
        for (size_t i = 0; i < saved.mTickets.size() && i < group->mTickets.size(); ++i) {
            const std::vector<std::string> parts = Vx::splitString(saved.mTickets[i], ':');
            iTravelTicket& ticket = *group->mTickets[i];
            // Only the first character counts for completion: a leading "0" means open, another
            // character means done. The same parts then go to the ticket itself, which reads
            // whatever else it saved.
            if (!parts.empty()) ticket.mComplete = parts[0][0] != '0' ? 1 : 0;
            ticket.loadSaveText(parts);
        }
    }

    mEnemyGeneratorBreaks = block.mEnemyGeneratorBreaks;
    mMiningRecords = block.mMinings;
    mNaturalResources.clear();
    const cResourceCsvNaturalResource* table = cNaturalResource::getTable();
    for (const cBackupSpecEvent::NATURAL_RESOURCE_T& saved : block.mNaturalResources) {
        // The table may hold several rows for one name hash, and the spot is attached to the first
        // of them.
        const std::vector<const cRCNR_Data*> rows =
            table ? table->find(saved.mNameHash) : std::vector<const cRCNR_Data*>{};
        const cNaturalResource::_ZONE_DATA_T* zone = cNaturalResource::findZone(saved.mZoneHash);
        // Gatherers and stages read the row and the zone: a resource without them is dropped.
        if (rows.empty() || !zone) {
            VX_WARNING("cSpecEvent::restoreBackup: Natural resource dropped (row 0x%x, zone 0x%x)",
                       saved.mNameHash, saved.mZoneHash);
            continue;
        }
        mNaturalResources.push_back(std::make_unique<cNaturalResource>(
            saved.mHandle, rows.front(), zone, saved.mBgObjectIndex, saved.mPosition));
    }
    // A size of 0 means that no deck had been dealt when the game was saved, so the present one is
    // left untouched.
    if (block.mEngawaDemoTableCount != 0) {
        setupEngawaDemoTable(block.mEngawaDemoTableCount, block.mEngawaDemoTablePosition,
                             block.mEngawaDemoRandomSeed);
    }
}

// --- event flags ---

uint16_t cSpecEvent::getGroupNumber(const std::string& name) {
    // The group is the run of digits at the front of the name: "205_Dinner" belongs to group 205,
    // while "FreePlay" has no leading digit and gets kNoGroup. The cast to unsigned char is needed
    // because isdigit() is undefined for negative char values.
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
    if (digits == 0) return kNoGroup;
    return Vx::parseIntBase0<uint16_t>(name.substr(0, digits));
}

// Turns each row into a typed flag, owned by mEventFlags and also listed by plain pointer in the
// group for its number. The groups do not own the flags, so an entry must not be removed from the
// map while they still refer to it. A bad row is logged and skipped without stopping the rest.
void cSpecEvent::setupEventFlags(const Vx::cResourceCsv& table) {
    for (const Vx::cResourceCsv::ROW_T& row : table.getRows()) {
        const std::string& name = row.getCell(0);
        const std::string& type = row.getCell(1);
        if (name.empty() || name == Vx::cResourceCsv::kEmptyCell) {
            VX_WARNING("cSpecEvent::setup: Event Flag without a name (row %d)", row.mIndex);
            continue;
        }
        const uint32_t hash = Vx::hashString(name);
        // The first row with a given name wins. The test runs before any group is touched, so a
        // duplicate cannot leave a group pointing at a flag the map refused.
        if (mEventFlags.count(hash)) {
            VX_WARNING("cSpecEvent::setup: Event Flag defined twice %s", name.c_str());
            continue;
        }
        const std::string& scenarioCell = row.getCell(4);
        // A cell that begins with "-" means the flag is tied to no scenario, which keeps it out of
        // the last completion pass in applyScenarioToFlags().
        const uint16_t scenario =
            scenarioCell.rfind('-', 0) == 0 ? kNoScenario : Vx::parseIntBase0<uint16_t>(scenarioCell);
        std::unique_ptr<iEventFlag> flag;
        if (type == "bool") {
            flag = std::make_unique<cEventFlag<bool>>(name, scenario,
                                                      Vx::parseIntBase0<int32_t>(row.getCell(2)) != 0,
                                                      Vx::parseIntBase0<int32_t>(row.getCell(3)) != 0);
        } else if (type == "s32") {
            flag =
                std::make_unique<cEventFlag<int>>(name, scenario, Vx::parseIntBase0<int32_t>(row.getCell(2)),
                                                  Vx::parseIntBase0<int32_t>(row.getCell(3)));
        } else if (type == "f32") {
            flag = std::make_unique<cEventFlag<float>>(name, scenario,
                                                       std::strtof(row.getCell(2).c_str(), nullptr),
                                                       std::strtof(row.getCell(3).c_str(), nullptr));
        } else {
            VX_ERROR("cSpecEvent::setup: Event Flag Type Unknown %s", name.c_str());
            continue;
        }
        iEventFlag* stored = flag.get();
        mEventFlags.emplace(hash, std::move(flag));
        const uint16_t number = getGroupNumber(name);
        auto group = std::find_if(mFlagGroups.begin(), mFlagGroups.end(),
                                  [number](const FLAG_GROUP_T& g) { return g.mNumber == number; });
        if (group == mFlagGroups.end()) {
            mFlagGroups.push_back(FLAG_GROUP_T{number, {}});
            group = mFlagGroups.end() - 1;
        }
        group->mFlags.push_back(stored);
    }
    // Sorted only after all rows are in, as the search above works on any order.
    std::stable_sort(mFlagGroups.begin(), mFlagGroups.end(),
                     [](const FLAG_GROUP_T& a, const FLAG_GROUP_T& b) { return a.mNumber < b.mNumber; });
}

iEventFlag* cSpecEvent::findEventFlag(uint32_t hash) const {
    const auto it = mEventFlags.find(hash);
    return it != mEventFlags.end() ? it->second.get() : nullptr;
}

iEventFlag* cSpecEvent::findEventFlagByName(const std::string& name) const {
    return findEventFlag(Vx::hashString(name));
}

// The readers take the game state's lock too: job threads write the values under it.
bool cSpecEvent::getFlag(uint32_t hash) const {
    const iEventFlag* flag = findEventFlag(hash);
    // An unknown hash reads as false, so a caller cannot tell a missing flag from one that is off.
    // The number readers give 0 in the same way.
    if (!flag) return false;
    cSpecLock lock;
    return flag->isTrue();
}

bool cSpecEvent::getFlagByName(const std::string& name) const {
    return getFlag(Vx::hashString(name));
}

int32_t cSpecEvent::getIntByName(const std::string& name) const {
    return getInt(Vx::hashString(name));
}

int32_t cSpecEvent::getInt(uint32_t hash) const {
    const iEventFlag* flag = findEventFlag(hash);
    if (!flag) return 0;
    cSpecLock lock;
    switch (flag->getType()) {
        case iEventFlag::TYPE_BOOL:
            return static_cast<const cEventFlag<bool>*>(flag)->mValue;
        case iEventFlag::TYPE_INT:
            return static_cast<const cEventFlag<int>*>(flag)->mValue;
        default: {
            // Saved and scripted floats may be anything: NaN reads 0, the rest saturates.
            const float value = static_cast<const cEventFlag<float>*>(flag)->mValue;
            if (!(value == value)) return 0;
            // As a float, 2147483647 rounds up to 2147483648, so this test catches every value too
            // large for int32_t. The next smaller float is 2147483520, which fits. Without these
            // limits the cast below would be undefined.
            if (value >= 2147483647.0f) return INT32_MAX;
            if (value <= -2147483648.0f) return INT32_MIN;
            return static_cast<int32_t>(value);
        }
    }
}

float cSpecEvent::getFloatByName(const std::string& name) const {
    const iEventFlag* flag = findEventFlagByName(name);
    if (!flag) return 0.0f;
    cSpecLock lock;
    switch (flag->getType()) {
        case iEventFlag::TYPE_BOOL:
            return static_cast<const cEventFlag<bool>*>(flag)->mValue;
        case iEventFlag::TYPE_INT:
            return static_cast<float>(static_cast<const cEventFlag<int>*>(flag)->mValue);
        default:
            return static_cast<const cEventFlag<float>*>(flag)->mValue;
    }
}

// All three setters share this pattern: look the flag up, store unless flags are fixed, then
// notify. The notification goes out even when the value is the same as before or was not stored,
// so listeners must cope with repeats. It also runs with the lock held, unlike a direct write to
// mValue, which tells nobody.
void cSpecEvent::setFlag(uint32_t hash, bool value) {
    iEventFlag* flag = findEventFlag(hash);
    if (!flag) return;
    cSpecLock lock;
    if (!isEventFlagFix()) storeValue(*flag, value ? 1 : 0);
    onEventFlagChanged(*flag, hash);
}

void cSpecEvent::setFlagByName(const std::string& name, bool value) {
    setFlag(Vx::hashString(name), value);
}

void cSpecEvent::setIntByName(const std::string& name, int32_t value) {
    const uint32_t hash = Vx::hashString(name);
    iEventFlag* flag = findEventFlag(hash);
    if (!flag) return;
    cSpecLock lock;
    if (!isEventFlagFix()) storeValue(*flag, value);
    onEventFlagChanged(*flag, hash);
}

void cSpecEvent::setFloatByName(const std::string& name, float value) {
    const uint32_t hash = Vx::hashString(name);
    iEventFlag* flag = findEventFlag(hash);
    if (!flag) return;
    cSpecLock lock;
    if (!isEventFlagFix()) storeValue(*flag, value);
    onEventFlagChanged(*flag, hash);
}

// Spreads a change in a fixed order: villager schedules, the travel ticket message, landmark
// messages and finally the stage. It reads the value as it stands now, so the store must come
// first.
void cSpecEvent::onEventFlagChanged(iEventFlag& flag, uint32_t hash) {
    // Callers that do not have the hash at hand may pass 0 and it is worked out from the name.
    if (hash == 0) hash = Vx::hashString(flag.getName());
    if (cSpecNpc::sWatchedVariables.count(hash)) {
        if (sSpec* spec = sSpec::get()) spec->getNpc()->updateSchedules();
    }
    // The ticket message is sent only while travel tracking is on, a travel stage is current and
    // the flag has reached its target. Other changes to the flag do not reach the tickets.
    if (mTravelTracking && mpCurrentTravelStage && flag.isTargetReached()) dispatchMessage(cRTTicketEventFlag::cMessage(hash));
    if (flag.isTargetReached() && mLandmarkFlags.count(hash)) sendTravelMessage(true, true);
    sSpec::getWorld().onStageEventFlag(flag, hash);
}

// Puts off a flag change instead of making it now. Requests of type 0 are carried out by
// completeEventFlagRequests() on a new day, and other types stay in the list there. Unknown names
// are refused at this point, while asking twice for the same flag adds two entries.
void cSpecEvent::registEventFlagRequest(const std::string& name, uint8_t type) {
    cSpecLock lock;
    const uint32_t hash = Vx::hashString(name);
    if (!findEventFlag(hash)) {
        VX_LOG("cSpecEvent::registEventFlagRequest: Var not found");
        return;
    }
    mFlagRequests.push_back(EVENTFLAG_REQUEST_T{hash, type});
}

std::vector<cSpecEvent::EVENTFLAG_REQUEST_T> cSpecEvent::getEventFlagRequests() const {
    cSpecLock lock;
    // Returns a copy made under the lock, so the caller can walk it while job threads add more
    // requests.
    return mFlagRequests;
}

void cSpecEvent::completeEventFlagRequests() {
    const sSpec* spec = sSpec::get();
    // Requests are settled only in an update where the date carries the new-day mark. On all
    // others they simply wait, and captureBackup() saves those still waiting.
    if (!spec || !(spec->getDate()->mFlags & cSpecDate::FLAG_NEW_DAY)) return;
    // Taken out under the lock; the notifications then run without holding up the
    // job threads that register new requests.
    std::vector<EVENTFLAG_REQUEST_T> due;
    {
        cSpecLock lock;
        for (const EVENTFLAG_REQUEST_T& request : mFlagRequests) {
            if (request.mType == 0) due.push_back(request);
        }
        std::erase_if(mFlagRequests, [](const EVENTFLAG_REQUEST_T& r) { return r.mType == 0; });
    }
    for (const EVENTFLAG_REQUEST_T& request : due) {
        iEventFlag* flag = findEventFlag(request.mHash);
        if (!flag) {
            VX_LOG("cSpecEvent::EVENTFLAG_REQUEST_T::complete: Var not found");
            continue;
        }
        cSpecLock lock;
        if (!isEventFlagFix()) {
            // Bool and int flags are set to 1. A flag of another type keeps its value, but the
            // change is announced all the same.
            if (flag->getType() == iEventFlag::TYPE_BOOL) static_cast<cEventFlag<bool>*>(flag)->mValue = 1;
            if (flag->getType() == iEventFlag::TYPE_INT) static_cast<cEventFlag<int>*>(flag)->mValue = 1;
        }
        onEventFlagChanged(*flag, 0);
    }
}

// --- chapters and one-time events ---

void cSpecEvent::setupChapters(const Vx::cResourceCsv& table) {
    const auto hashOrZero = [](const std::string& cell) {
        // A cell starting with "-" gives 0, the mark for no stage, area or flag, instead of the
        // hash of the dash.
        return cell.rfind('-', 0) == 0 ? 0u : Vx::hashString(cell);
    };
    for (const Vx::cResourceCsv::ROW_T& row : table.getRows()) {
        CHAPTER_T chapter;
        chapter.mName = row.getCell(0);
        chapter.mNumber = Vx::parseIntBase0<int16_t>(row.getCell(1));
        chapter.mStageHash = hashOrZero(row.getCell(2));
        chapter.mAreaHash = hashOrZero(row.getCell(3));
        chapter.mFlagHash = hashOrZero(row.getCell(4));
        mChapters.push_back(std::move(chapter));
    }
}

// Expects an object whose "-" member is an array of objects, each mapping a stage name to its ids.
// {"StageA": "10,11"} registers ids 10 and 11 for StageA, both not yet done. A plain number works
// as well, since it is turned into text first.
void cSpecEvent::setupEventOnce() {
    const Vx::cJsonUtil held(kEventOncePath);
    Vx::cResourceJson* json = held.getJson();
    if (!json) {
        VX_WARNING("cSpecEvent::setup: Resource Not Found %s", kEventOncePath);
        return;
    }
    const picojson::value& root = json->getRoot();
    const picojson::value* list =
        root.is<picojson::object>() ? Vx::jsonFind(root.get<picojson::object>(), "-") : nullptr;
    if (!list || !list->is<picojson::array>()) {
        VX_WARNING("cSpecEvent::setup: \"-\" is not an array (%s)", kEventOncePath);
    } else {
        const iSpecWorld& world = sSpec::getWorld();
        for (const picojson::value& element : list->get<picojson::array>()) {
            if (!element.is<picojson::object>()) {
                VX_WARNING("cSpecEvent::setup: %s holds a value that is not an object", kEventOncePath);
                continue;
            }
            for (const auto& [stage, value] : element.get<picojson::object>()) {
                if (stage == "_e") continue;
                const uint32_t stageHash = Vx::hashString(stage);
                const std::string text = value.is<std::string>() ? value.get<std::string>() : value.to_str();
                for (const std::string& piece : Vx::splitString(text, ',')) {
                    if (!world.isKnownStage(stageHash)) {
                        VX_LOG("cSpecEvent::setup: Invalid Bg Name (%s)\n", stage.c_str());
                        // The stage is tested once for each id, so an unknown stage with three ids
                        // logs three times and registers none.
                        continue;
                    }
                    mOnces[Vx::parseIntBase0<uint32_t>(piece)] = ONCE_T{0, stageHash};
                }
            }
        }
    }
}

uint8_t cSpecEvent::getOnce(uint32_t id) const {
    const auto it = mOnces.find(id);
    return it != mOnces.end() ? it->second.mValue : 0;
}

void cSpecEvent::setOnce(uint32_t id, uint8_t value) {
    const auto it = mOnces.find(id);
    // Ids missing from the table are ignored rather than added, so only events named in the JSON
    // file can be marked or saved.
    if (it != mOnces.end()) it->second.mValue = value;
}

// Puts the flags into the state they would have at a given scenario number. For 205, groups below
// 205 are completed, while group 205 and later ones are reset. Then the flag of the chapter
// numbered 205 is set, and flags whose own scenario is 205 or less are completed.
void cSpecEvent::applyScenarioToFlags(uint16_t scenario) {
    {
        cSpecLock lock;
        for (const FLAG_GROUP_T& group : mFlagGroups) {
            const bool passed =
                group.mNumber < scenario || (scenario == kNoScenario && group.mNumber == kNoGroup);
            for (iEventFlag* flag : group.mFlags) {
                if (passed) {
                    flag->complete();
                } else {
                    flag->reset();
                }
            }
        }
    }
    setFlag(Vx::hashString("FreePlay"), false);
    const auto chapter = std::find_if(mChapters.begin(), mChapters.end(), [scenario](const CHAPTER_T& row) {
        return static_cast<uint16_t>(row.mNumber) == scenario;
    });
    if (chapter != mChapters.end()) setFlag(chapter->mFlagHash, true);
    {
        cSpecLock lock;
        // This pass must follow the group pass, because it also completes flags in groups that
        // were just reset there. In the other order the reset would undo it.
        for (const auto& [hash, flag] : mEventFlags) {
            if (flag->getScenario() != kNoScenario && flag->getScenario() <= scenario) flag->complete();
        }
    }
    const uint32_t homeLevel = Vx::hashString("Home_Level");
    if (iEventFlag* flag = findEventFlag(homeLevel)) {
        cSpecLock lock;
        // The level follows from the number alone: 504 gives 0, 505 to 699 give 1, and 700 or more
        // gives 2. It is written last, so it replaces whatever the passes above left in this flag.
        if (!isEventFlagFix()) storeValue(*flag, scenario >= 700 ? 2 : (scenario >= 505 ? 1 : 0));
        onEventFlagChanged(*flag, homeLevel);
    }
}

void cSpecEvent::setupEngawaDemoTable(uint8_t size, uint8_t position, uint32_t seed) {
    // Asking for the present size changes nothing, and the position and seed are then ignored.
    // This keeps a running deck from being dealt again.
    if (size == mEngawaDemoDeck.getSize()) return;
    if (!mEngawaDemoDeck.getSource())
        mEngawaDemoDeck.setSource(std::make_unique<Vx::cRandom>(std::make_unique<Vx::cXorShift32>()));
    // The seed has to be set before the deck is built, since both the build and the shuffle below
    // draw from this generator.
    mEngawaDemoDeck.getSource()->setSeed(seed);
    mEngawaDemoDeck.setup(size);
    // Shuffled a second time from the same seed, so that a deck rebuilt from a save's size,
    // position and seed deals the same order.
    if (unsigned char* table = mEngawaDemoDeck.getTable()) {
        // The table is filled again with 0 to size minus 1 so that the second shuffle starts from
        // a known order. Leaving out either shuffle would change the order that an existing seed
        // leads to.
        for (uint16_t i = 0; i < size; ++i) table[i] = static_cast<unsigned char>(i);
        Vx::cRandomTable<unsigned char>::shuffle(table, size, mEngawaDemoDeck.getSource());
    }
    mEngawaDemoDeck.setCursor(position);
}

uint8_t cSpecEvent::getChapter() const {
    static const char* const kChapterFlags[8] = {
        "101_Do_Main_Cove_First", "201_Moku_Begin",    "205_Dinner",         "305_Kappa_TanboHelp",
        "406_HomeTalk",           "507_DenaoshiDango", "607_UraOnamazu_Win", "801_MatsuriReady"};
    // Searched from the last chapter down, so the highest flag that is set decides, even if
    // earlier ones are not. With "101_Do_Main_Cove_First" and "205_Dinner" set, the answer is 3.
    // No flag at all gives 0.
    for (int32_t chapter = 8; chapter >= 1; --chapter) {
        if (getFlagByName(kChapterFlags[chapter - 1])) return static_cast<uint8_t>(chapter);
    }
    return 0;
}

// --- event messages ---

void cSpecEvent::addEventMessage(const cEventMessage& message) {
    cSpecLock lock;
    // A message equal to one already waiting is not queued again and only raises its count, which
    // stops at 255 rather than wrapping to 0. A new message is cloned because the queue has to own
    // an object that outlives the caller's.
    for (const std::unique_ptr<cEventMessage>& pending : mPendingMessages) {
        if (message.isEqual(*pending)) {
            if (pending->mCount < 255) ++pending->mCount;
            return;
        }
    }
    std::unique_ptr<cEventMessage> copy = message.clone();
    copy->mCount = 1;
    mPendingMessages.push_back(std::move(copy));
}

size_t cSpecEvent::getPendingEventMessageCount() const {
    cSpecLock lock;
    return mPendingMessages.size();
}

// --- quests ---

bool cSpecEvent::isDailyQuestAvailable() const {
    const sSpec* spec = sSpec::get();
    if (!spec) return false;
    // The debug-style flag lifts the once-a-day limit. Without it, the later of the last start and
    // the last completion counts, compared by calendar day and not by hours passed: a daily quest
    // finished late on day 5 is available again as soon as day 6 begins.
    if (spec->testFlags(sSpec::FLAG_DAILY_EVENT_NO_CHECK)) return true;
    const float latest = mDailyBegin > mDailyComplete ? mDailyBegin : mDailyComplete;
    GAMEDATE_T date;
    date.fromHours(latest);
    return date.getDayIndex() < spec->getDate()->getDayIndex();
}

void cSpecEvent::setDailyDates(uint32_t bits) {
    // Bit 1 must be present for anything to happen, bit 2 marks the start and bit 4 the
    // completion. So 3 records a start, 5 a completion, 7 both, and 6 does nothing.
    if (!(bits & 1u)) return;
    const sSpec* spec = sSpec::get();
    if (!spec) return;
    const float now = static_cast<float>(spec->getDate()->getGameHours());
    if (bits & 2u) mDailyBegin = now;
    if (bits & 4u) mDailyComplete = now;
}

bool cSpecEvent::isDailyWithinHours(float hours) const {
    const sSpec* spec = sSpec::get();
    if (!spec) return false;
    if (spec->testFlags(sSpec::FLAG_DAILY_EVENT_NO_CHECK)) return true;
    const float latest = std::max(mDailyBegin, mDailyComplete);
    // Measures elapsed hours, unlike isDailyQuestAvailable(), and includes the limit itself. With
    // the last event at hour 100 and a limit of 24, hour 124 still counts and hour 125 does not.
    return hours >= static_cast<float>(spec->getDate()->getGameHours()) - latest;
}

// Each table is stored at the index of its category name. A missing one stays null, and
// findCompleteQuestRow() then finds no row for that category.
void cSpecEvent::setupQuestTables() {
    const Vx::sFile* file = Vx::sFile::get();
    for (uint8_t i = 0; i < kQuestCategoryCount; ++i) {
        const std::string path = std::string("Param/Game/Quest/") + kQuestCategoryNames[i] + ".csvq";
        const Vx::cFileContents* entry = file ? file->find(path) : nullptr;
        mQuestTables[i] = entry ? entry->getResource<cResourceCsvQuest>() : nullptr;
        if (!mQuestTables[i]) VX_WARNING("cSpecEvent::setup: Resource Not Found %s", path.c_str());
    }
}

void cSpecEvent::setupQuestRewards(const Vx::cResourceCsv& table) {
    const auto isNone = [](const std::string& text) {
        return text.empty() || text == Vx::cResourceCsv::kEmptyCell || text[0] == '-';
    };
    for (const Vx::cResourceCsv::ROW_T& row : table.getRows()) {
        auto reward = std::make_unique<QUEST_REWARD_T>();
        reward->mName = row.getCell(0);
        reward->mKohaku = Vx::parseIntBase0<int32_t>(row.getCell(1));
        const std::string& items = row.getCell(2);
        if (!isNone(items)) {
            // One cell can list several items, one on each line. The trailing carriage return is
            // removed first, so that a cell saved with Windows line ends gives the same items.
            // Blank lines and lines starting with "-" are skipped.
            for (std::string line : Vx::splitString(items, '\n')) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (isNone(line)) continue;
                cItemData item;
                item.analyze(line);
                reward->mItems.push_back(item);
            }
        }
        const uint32_t hash = Vx::hashString(reward->mName);
        // A repeated reward name replaces the earlier one, the opposite of event flags, where the
        // first row is kept.
        mQuestRewards[hash] = std::move(reward);
    }
}

cQuest* cSpecEvent::findQuestById(int32_t id) const {
    for (const std::unique_ptr<cQuest>& quest : mQuests) {
        if (quest->mId == id) return quest.get();
    }
    return nullptr;
}

// A script runs at most once at a time: asking for one that is already active returns the existing
// quest, and does not select it or queue a start event even if tracking is requested. The returned
// pointer is owned by mQuests and ends when updateQuests() removes the quest or restoreBackup()
// clears the list.
cQuest* cSpecEvent::startQuest(const std::string& path, bool track) {
    for (const std::unique_ptr<cQuest>& quest : mQuests) {
        if (quest->getScriptPath() == path) return quest.get();
    }
    std::unique_ptr<cQuest> created = cQuest::create(path, *this);
    if (!created) return nullptr;
    cQuest* quest = created.get();
    mQuests.push_back(std::move(created));
    if (track) {
        mQuestInfo.setQuest(quest);
        mQuestInfo.pushEvent(cQuestInfo::KIND_START);
    }
    return quest;
}

const cResourceQuest* cSpecEvent::findCompleteQuestRow(const COMPLETE_QUEST_T& record) const {
    if (record.mCategory >= kQuestCategoryCount || !mQuestTables[record.mCategory]) return nullptr;
    return mQuestTables[record.mCategory]->findQuest(record.mHash);
}

// Records a finished quest once, tidies and sorts the record list, then updates the quest display
// and reports the result. The quest must have a row, as mpRow is read without a test. It does not
// remove the quest from mQuests, which is left to updateQuests().
void cSpecEvent::sortCompleteQuest(cQuest& quest) {
    quest.mFinished = 1;
    const COMPLETE_QUEST_T record{quest.mpRow->mOwner, quest.mpRow->mKeyHash};
    // A quest already on record stops here, so finishing it again brings no second event, log line
    // or sound.
    if (std::find(mCompleteQuests.begin(), mCompleteQuests.end(), record) != mCompleteQuests.end()) return;
    mCompleteQuests.push_back(record);
    // Records without a table row are removed before sorting, because the comparison below reads
    // mIndex from the row without testing it for null. Walking backwards means an erase only
    // shifts entries that have been checked already.
    for (size_t i = mCompleteQuests.size(); i-- > 0;) {
        const COMPLETE_QUEST_T& held = mCompleteQuests[i];
        if (findCompleteQuestRow(held)) continue;
        VX_WARNING("cSpecEvent::sortCompleteQuest: Unknown Quest (%s, 0x%x)",
                   held.mCategory < kQuestCategoryCount ? kQuestCategoryNames[held.mCategory] : "?",
                   held.mHash);
        mCompleteQuests.erase(mCompleteQuests.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The order is by category first and then by the row's place in its table, not by the time of
    // completion.
    std::stable_sort(mCompleteQuests.begin(), mCompleteQuests.end(),
                     [this](const COMPLETE_QUEST_T& a, const COMPLETE_QUEST_T& b) {
                         if (a.mCategory != b.mCategory) return a.mCategory < b.mCategory;
                         return findCompleteQuestRow(a)->mIndex < findCompleteQuestRow(b)->mIndex;
                     });
    if (quest.mId == mQuestInfo.mCurrent) {
        // The completion event is queued while the finished quest is still the selected one, and
        // only then does the selection move on.
        mQuestInfo.pushEvent(cQuestInfo::KIND_COMPLETE);
        if (!mQuestInfo.mKeepSelection) {
            const cQuest* next = nullptr;
            for (const std::unique_ptr<cQuest>& other : mQuests) {
                // The finished quest is still in the list at this point, so it is passed over by
                // id. The first other quest is taken, and with none left the selection becomes
                // empty.
                if (other->mId != quest.mId) {
                    next = other.get();
                    break;
                }
            }
            mQuestInfo.setQuest(next);
        }
    }
    iSpecWorld& world = sSpec::getWorld();
    if (world.hasGameProcess()) {
        const uint8_t language = Vx::cResourceCsvText::getVariantLanguage();
        std::string text =
            Vx::cResourceCsv::getResourceText(kCommonTextPath, "Quest_CompleteReport", language);
        static constexpr std::string_view kMark = "~QuestTitle~";
        const size_t at = text.find(kMark);
        if (at != std::string::npos) {
            // A language number beyond the titles held by the row falls back to title 0, which
            // keeps the index within the array.
            const std::string& title =
                quest.mpRow->mNames[language < cResourceQuest::kLanguageCount ? language : 0];
            text.replace(at, kMark.size(), title);
        }
        world.addMsgLog(text, kCompleteReportColour, 0, 0);
        if (sAudio* audio = sAudio::get()) audio->play(0, kCompleteSound);
    }
}

// Pays out the money first and then each item. An unknown reward hash or a missing database gives
// nothing, and an item without a database entry is skipped while the others are still handed over.
// Nothing here remembers that a reward was given, so each call pays again.
void cSpecEvent::giveQuestReward(uint32_t rewardHash) {
    const auto it = mQuestRewards.find(rewardHash);
    if (it == mQuestRewards.end()) return;
    const sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (!db) return;
    const QUEST_REWARD_T& reward = *it->second;
    if (reward.mKohaku != 0) db->addKohaku(reward.mKohaku, true);
    for (const cItemData& item : reward.mItems) {
        if (const iDatabase* entry = db->getDatabase(item.mCategory, item.mCode)) {
            cSpecDb::ITEM_ADD_T request;
            request.mpDatabase = entry;
            request.mCount = item.mCount;
            db->addItem(request);
        }
    }
}

uint32_t cSpecEvent::getDispatchCount(uint8_t kind) const {
    // A kind beyond the end of the counters reads as 0 instead of reaching outside the array.
    return kind < mDispatchCounts.size() ? mDispatchCounts[kind] : 0u;
}
