#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Vector.h"
#include "state/cSpecEvent.h"
#include "state/iBackupData.h"

// A saved requirement value of a quest. The record of each value type adds its own keys,
// which it writes before the three common ones.
class cBackupSpecEvent_QuestValue {
public:
    virtual ~cBackupSpecEvent_QuestValue() = default;
    // Appends the record's members at the depth; the last ("mName") without a comma.
    virtual void writeJson(std::string& text, uint8_t indent) const;
    virtual void readJson(const picojson::object& object);

    // An empty record of the type, or null for a type no record has.
    static std::unique_ptr<cBackupSpecEvent_QuestValue> create(uint8_t type);

    uint8_t mType = 0;
    uint8_t mFlag = 0;
    std::string mName;
};

// A plain value ("bool", "s32" or "f32") as texts.
class cBackupSpecEvent_QuestValueStandard : public cBackupSpecEvent_QuestValue {
public:
    cBackupSpecEvent_QuestValueStandard() { mType = 0; }
    void writeJson(std::string& text, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;

    std::string mTypeName;
    std::string mValue;
    std::string mQuota;
};

// A value bound to an event flag.
class cBackupSpecEvent_QuestValueEventFlag : public cBackupSpecEvent_QuestValue {
public:
    cBackupSpecEvent_QuestValueEventFlag() { mType = 1; }
    void writeJson(std::string& text, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;

    uint32_t mEventFlagHash = 0;
    uint8_t mbValue = 0;
};

// A value bound to an integer event flag.
class cBackupSpecEvent_QuestValueEventInt : public cBackupSpecEvent_QuestValue {
public:
    cBackupSpecEvent_QuestValueEventInt() { mType = 2; }
    void writeJson(std::string& text, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;

    uint32_t mEventFlagHash = 0;
    int32_t mValue = 0;
    int32_t mQuota = 0;
};

// A value counting received event messages.
class cBackupSpecEvent_QuestValueEventReceive : public cBackupSpecEvent_QuestValue {
public:
    cBackupSpecEvent_QuestValueEventReceive() { mType = 3; }
    void writeJson(std::string& text, uint8_t indent) const override;
    void readJson(const picojson::object& object) override;

    uint8_t mEventMsg = 0;
    std::string mParamI;  // both parameters, space-separated
    uint8_t mValue = 0;
    uint8_t mQuota = 0;
};

// A saved active quest: its progress, its script below "Script/quest/" and its values.
class cBackupSpecEvent_Quest {
public:
    virtual ~cBackupSpecEvent_Quest() = default;

    uint8_t mProgress = 0;
    uint8_t mProgressSub = 0;
    std::string mScriptPath;
    std::vector<std::unique_ptr<cBackupSpecEvent_QuestValue>> mValues;
};

// The save block "SpecEvent": the story state of cSpecEvent (flags, one-time events,
// quests, arrivals, landmarks, travel tickets, mined sources, broken generators, natural
// resources and the veranda deck).
class cBackupSpecEvent : public iBackupData {
public:
    static constexpr const char* kName = "SpecEvent";

    struct TRAVEL_T {
        std::string mBgName;  // the ticket group's area
        std::vector<std::string> mTickets;
    };
    struct NATURAL_RESOURCE_T {
        uint32_t mHandle = 0;
        uint32_t mNameHash = 0;
        uint32_t mZoneHash = 0;
        uint8_t mBgObjectIndex = 0;
        Vx::Vec3 mPosition{};
    };

    // The handle counter starts as the program's, so a save without it leaves it alone.
    cBackupSpecEvent();

    void capture() override;
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    void readJson(const picojson::object& root) override;

    // Copies between the block and a state part; capture and apply use the game state's.
    void captureFrom(const cSpecEvent& spec) { spec.captureBackup(*this); }
    void applyTo(cSpecEvent& spec) const { spec.restoreBackup(*this); }

    std::vector<std::string> mVars;
    std::vector<cSpecEvent::EVENTFLAG_REQUEST_T> mEventFlagRequests;
    std::vector<uint32_t> mOnces;
    std::vector<std::unique_ptr<cBackupSpecEvent_Quest>> mQuests;
    std::vector<std::string> mCompleteQuests;
    std::vector<uint32_t> mArrives;
    std::vector<std::string> mWMLandmarks;
    std::vector<TRAVEL_T> mTravels;
    std::vector<cSpecEvent::ENEMY_GENERATOR_BREAK_T> mEnemyGeneratorBreaks;
    std::vector<cSpecEvent::MINING_RECORD_T> mMinings;
    std::vector<NATURAL_RESOURCE_T> mNaturalResources;
    uint8_t mChapter = 0;
    float mDaily_LastBegin = 0.0f;
    float mDaily_LastComplete = 0.0f;
    uint32_t mQuestInfo = 0;
    uint32_t mWMCursorBgNameHash = 0;
    uint16_t mTravelComplete = 0;
    uint32_t mNaturalResource_Handle = 0;
    uint8_t mEngawaDemoTableCount = 0;
    uint8_t mEngawaDemoTablePosition = 0;
    uint32_t mEngawaDemoRandomSeed = 0;
};
