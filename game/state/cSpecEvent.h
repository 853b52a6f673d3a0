#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "items/iDatabase.h"
#include "quest/cQuestInfo.h"
#include "state/iEventFlag.h"
#include "system/cRandomTable.h"
#include "village/cEventMessage.h"

class iRTTicketMessage;
class cBackupSpecEvent;
class cTravel;

namespace Vx {
class cResourceCsv;
}
class cResourceCsvQuest;
class cResourceQuest;
class cQuest;
class cNaturalResource;
class cTravel;
struct cTravelStage;

// How far the story has come: the event flags with their groups and deferred
// requests, the chapters, one-time events, arrivals and world-map landmarks, the event
// messages of quests, enemy generator breaks, mining records and the veranda deck.
// It has no lock of its own: the lists that job threads append to (pending event
// messages, flag requests, mining records) and every flag write are guarded by the
// game state's lock.
class cSpecEvent {
public:
    static constexpr uint16_t kNoGroup = 0xFFFF;
    static constexpr uint16_t kNoScenario = 0xFFFF;
    static constexpr uint8_t kQuestCategoryCount = 8;
    static const char* const kQuestCategoryNames[kQuestCategoryCount];

    struct EVENTFLAG_REQUEST_T {
        uint32_t mHash = 0;
        uint8_t mType = 0;
        bool operator==(const EVENTFLAG_REQUEST_T&) const = default;
    };
    struct FLAG_GROUP_T {
        uint16_t mNumber = kNoGroup;
        std::vector<iEventFlag*> mFlags;  // in table order; owned by the lookup
    };
    struct CHAPTER_T {
        std::string mName;
        int16_t mNumber = 0;
        uint32_t mStageHash = 0;
        uint32_t mAreaHash = 0;
        uint32_t mFlagHash = 0;
    };
    struct ONCE_T {
        uint8_t mValue = 0;
        uint32_t mStageHash = 0;  // the stage the event belongs to
    };
    struct ENEMY_GENERATOR_BREAK_T {
        uint32_t mStageHash = 0;
        uint16_t mObjectId = 0;
        uint8_t mSubId = 0;
        float mTime = 0.0f;  // game time in hours
    };
    // A completed quest: its category (the quest owner) and the hash of its key.
    struct COMPLETE_QUEST_T {
        uint8_t mCategory = 0;
        uint32_t mHash = 0;
        bool operator==(const COMPLETE_QUEST_T&) const = default;
    };
    // A row of "Param/Game/QuestReward.csv".
    struct QUEST_REWARD_T {
        std::string mName;
        int32_t mKohaku = 0;
        std::vector<cItemData> mItems;
    };
    struct MINING_RECORD_T {
        uint32_t mDay = 0;
        uint8_t mCategory = 0;
        uint32_t mItemHash = 0;
        uint32_t mStageHash = 0;
        uint8_t mIndex = 0;
    };

    cSpecEvent();
    virtual ~cSpecEvent();
    cSpecEvent(const cSpecEvent&) = delete;
    cSpecEvent& operator=(const cSpecEvent&) = delete;

    void setup();
    void update();
    // The day-change steps: expired records removed, natural resources renewed.
    void updateDayChange();

    // --- event flags ---
    // Builds the flags from a table (the rows of "Param/Game/EventFlag.csv").
    void setupEventFlags(const Vx::cResourceCsv& table);
    iEventFlag* findEventFlag(uint32_t hash) const;
    iEventFlag* findEventFlagByName(const std::string& name) const;
    // The flag as a condition (false when missing).
    bool getFlag(uint32_t hash) const;
    bool getFlagByName(const std::string& name) const;
    // The flag's value as a 32-bit integer (floats cut toward 0); 0 for a missing flag.
    int32_t getInt(uint32_t hash) const;
    int32_t getIntByName(const std::string& name) const;
    float getFloatByName(const std::string& name) const;
    void setFlag(uint32_t hash, bool value);
    void setFlagByName(const std::string& name, bool value);
    void setIntByName(const std::string& name, int32_t value);
    void setFloatByName(const std::string& name, float value);
    void onEventFlagChanged(iEventFlag& flag, uint32_t hash);
    void registEventFlagRequest(const std::string& name, uint8_t type);
    // Type-0 requests completed, in the frame the calendar begins a new day.
    void completeEventFlagRequests();
    const std::vector<FLAG_GROUP_T>& getFlagGroups() const { return mFlagGroups; }
    size_t getFlagCount() const { return mEventFlags.size(); }
    std::vector<EVENTFLAG_REQUEST_T> getEventFlagRequests() const;
    // The group of a flag name: the number its leading digits spell, or kNoGroup.
    static uint16_t getGroupNumber(const std::string& name);

    // --- chapters and one-time events ---
    void setupChapters(const Vx::cResourceCsv& table);
    void setupEventOnce();
    uint8_t getOnce(uint32_t id) const;
    void setOnce(uint32_t id, uint8_t value);
    uint8_t getChapter() const;
    // Moves the flags to a scenario number (kNoScenario: every scenario passed): groups
    // below it completed and the others reset, silently; "FreePlay" cleared, the
    // chapter row's flag set, flags numbered up to it completed, "Home_Level" derived.
    void applyScenarioToFlags(uint16_t scenario);
    // Starts the veranda deck; a deck of the size it already has is kept as it is.
    void setupEngawaDemoTable(uint8_t size, uint8_t position, uint32_t seed);

    // --- event messages ---
    void addEventMessage(const cEventMessage& message);
    const std::vector<std::unique_ptr<cEventMessage>>& getCurrentEventMessages() const {
        return mCurrentMessages;
    }
    size_t getPendingEventMessageCount() const;
    // Hands a ticket message to the incomplete tickets of its kind in the current ticket
    // group, under the game-state lock (messages come from job threads); a completion
    // recounts the travel progress. Every message is also counted by kind.
    void dispatchMessage(const iRTTicketMessage& message);
    uint32_t getDispatchCount(uint8_t kind) const;
    // Called with every dispatched message, under the lock (tests watch the messages).
    std::function<void(const iRTTicketMessage&)> mDispatchHook;

    // --- world map, arrivals and travels ---
    void resetWMLandmarks();
    void resetArrives();
    uint8_t isArrived(uint32_t stageHash) const;
    void setArrived(uint32_t stageHash, uint8_t value);
    void applyScenarioToWorldMap(int16_t scenario);
    void sendTravelMessage(bool announce, bool sound);
    void updateTravelProgress(bool announce);

    // --- world-map landmarks and travels ---
    struct TRAVEL_PROGRESS_T {
        uint16_t mReached = 0;  // points of the completed tickets of every travel
        uint16_t mTotal = 0;    // points of every ticket of every travel
    };
    static constexpr uint8_t kNoLandmark = 0xFF;
    // A landmark's state (0 closed, 1 opened by travel progress, 2 open), or kNoLandmark.
    uint8_t getWMLandmark(uint32_t codeHash) const;
    // Only landmarks that have an entry.
    void setWMLandmark(uint32_t codeHash, uint8_t state);
    // The code hash of the first landmark in table order in the state, or 0.
    uint32_t findWMLandmark(uint8_t state) const;
    TRAVEL_PROGRESS_T countTravelProgress() const;
    cTravel* findTravel(uint32_t stageHash) const;
    // The first ticket group of the area over every travel, or null.
    cTravelStage* findTravelArea(uint32_t areaHash) const;
    // The stage calls this on every area load: the travel of the stage and its group of the
    // area become the ones ticket messages go to (null when there is none).
    void setCurrentTravelArea(uint32_t stageHash, uint32_t areaHash);
    cTravel* getCurrentTravel() const { return mpCurrentTravel; }
    cTravelStage* getCurrentTravelStage() const { return mpCurrentTravelStage; }
    // One travel per resident travel table, in the file manager's entry order.
    void setupTravels();
    // The flags that can open landmarks: those of the landmark table and the sub-quest one.
    void setupLandmarkFlags();
    const std::vector<std::unique_ptr<cTravel>>& getTravels() const { return mTravels; }

    // The open quest whose places hold the entered stage, and that place's stage hash. The
    // stage clears them on every area entry; no quest carries a region or places yet, so
    // nothing sets them.
    void clearQuestPlace() {
        mpQuestPlaceQuest = nullptr;
        mQuestPlaceHash = 0;
    }
    cQuest* mpQuestPlaceQuest = nullptr;
    uint32_t mQuestPlaceHash = 0;

    cTravel* mpCurrentTravel = nullptr;
    cTravelStage* mpCurrentTravelStage = nullptr;
    // Ticket messages reach the current ticket group only while this is set. On unless
    // something switches it off: the landed senders count on delivery.
    uint8_t mTravelTracking = 1;

    // --- natural resources, mining and enemy generators ---
    // Removes the resources out of season and spawns new ones, row by row.
    void updateNaturalResource();
    // A material source was mined today: its record (same category, item, stage and index)
    // gets today's day index, or a new record is appended. mRecord.mDay is not read.
    void addMiningRecord(const MINING_RECORD_T& record);
    // The tower round on the ten tower battle stages, else 0.
    uint8_t getEnemyGeneratorSubId(uint32_t stageHash) const;
    // The break of a generator of the stage in the stage's current sub id, or null.
    ENEMY_GENERATOR_BREAK_T* findEnemyGeneratorBreak(uint32_t stageHash, uint16_t objectId);
    // The break of the generator in the stage's current sub id, appended when there is none,
    // takes the time (game hours).
    ENEMY_GENERATOR_BREAK_T& addEnemyGeneratorBreak(uint32_t stageHash, uint16_t objectId, float time);
    std::vector<std::unique_ptr<cNaturalResource>>& getNaturalResources() { return mNaturalResources; }

    // --- saving ---
    // Copies the state into the save block "SpecEvent".
    void captureBackup(cBackupSpecEvent& block) const;
    // Puts a save block back into the state, silently: no flag notification runs.
    void restoreBackup(const cBackupSpecEvent& block);

    // --- quests ---
    // The eight quest tables and the reward rows, from the resident files.
    void setupQuestTables();
    void setupQuestRewards(const Vx::cResourceCsv& table);
    // The running quest of the script path, or a new one (null when it cannot be made).
    // track: it becomes the shown quest and a start event is queued.
    cQuest* startQuest(const std::string& path, bool track);
    // Records a quest whose script asked to complete, keeps the list in display order and
    // reports the first completion; the quest is marked finished.
    void sortCompleteQuest(cQuest& quest);
    // The quest table row of a record, or null.
    const cResourceQuest* findCompleteQuestRow(const COMPLETE_QUEST_T& record) const;
    // Gives the kohaku and items of a reward row; an unknown hash gives nothing.
    void giveQuestReward(uint32_t rewardHash);
    cQuest* findQuestById(int32_t id) const;
    const std::vector<std::unique_ptr<cQuest>>& getQuests() const { return mQuests; }
    const std::vector<COMPLETE_QUEST_T>& getCompleteQuests() const { return mCompleteQuests; }
    cQuestInfo& getQuestInfo() { return mQuestInfo; }
    const cQuestInfo& getQuestInfo() const { return mQuestInfo; }
    bool isDailyQuestAvailable() const;
    // The script's daily dates: nothing unless bit 0 is set; bit 1 stores the current game
    // time as the begin, bit 2 as the completion.
    void setDailyDates(uint32_t bits);
    // Whether no more than `hours` have passed since the later daily date (always true
    // under DailyEventNoCheck).
    bool isDailyWithinHours(float hours) const;

    int16_t mLastScenario = -1;
    std::unordered_map<uint32_t, ONCE_T> mOnces;
    std::vector<CHAPTER_T> mChapters;
    std::unordered_map<uint32_t, uint8_t> mArrives;
    std::unordered_map<uint32_t, uint8_t> mWMLandmarks;
    std::unordered_set<uint32_t> mLandmarkFlags;
    uint32_t mWorldMapCursor = 0;
    float mDailyBegin = 0.0f;
    float mDailyComplete = 0.0f;
    cResourceCsvQuest* mQuestTables[kQuestCategoryCount] = {};
    std::unordered_map<uint32_t, std::unique_ptr<QUEST_REWARD_T>> mQuestRewards;
    std::vector<COMPLETE_QUEST_T> mCompleteQuests;
    uint16_t mTravelPoints = 0;
    std::vector<ENEMY_GENERATOR_BREAK_T> mEnemyGeneratorBreaks;
    std::vector<MINING_RECORD_T> mMiningRecords;  // under the game state's lock
    Vx::cRandomTable<unsigned char> mEngawaDemoDeck;

    // --- travels, as far as saving needs them ---
    // One travel per travel table, in the order the tables were loaded.
    std::vector<std::unique_ptr<cTravel>> mTravels;

private:
    void updateQuests();
    void updateQuestInfoFade();
    void expireMiningRecords();
    void expireEnemyGeneratorBreaks();

    std::unordered_map<uint32_t, std::unique_ptr<iEventFlag>> mEventFlags;
    std::vector<FLAG_GROUP_T> mFlagGroups;
    std::vector<std::unique_ptr<cEventMessage>> mCurrentMessages;
    std::array<uint32_t, 11> mDispatchCounts = {};  // by ticket message kind
    std::vector<std::unique_ptr<cEventMessage>> mPendingMessages;  // under the game state's lock
    std::vector<EVENTFLAG_REQUEST_T> mFlagRequests;                // under the game state's lock
    std::vector<std::unique_ptr<cQuest>> mQuests;                  // in start order
    std::vector<std::unique_ptr<cNaturalResource>> mNaturalResources;
    cQuestInfo mQuestInfo;
};
