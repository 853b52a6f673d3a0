/*
 * Moves the story state between its saved records and the JSON block "SpecEvent". On saving,
 * capture has the game state's event part fill the block and writeJson prints it; on loading,
 * readJson fills the block and apply hands it back to that part. Lists go through the shared
 * readers and writers, which take a callback for the members of each record. Quest values are
 * polymorphic: the "mType" a record writes selects the class that reads it back, so the type
 * numbers belong to the save format just as the key names do.
 */
#include "state/cBackupSpecEvent.h"

#include "state/cBackupJsonReader.h"
#include "state/cNaturalResource.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

namespace {

// The quest value records log through the same reader object, so a bad member deep inside a quest
// is also reported under this name.
constexpr const char* kWho = "cBackupSpecEvent::readJson";
// The quest value type a record without "mType" has: no record is of it.
constexpr uint8_t kNoValueType = 0xFF;

// The shared list and member readers, logging under this block's name.
const cBackupJsonReader kJson{kWho};

// Element reader for the "Quests" list. The slot it gets is a bare pointer, so the quest is
// allocated before any member is read; a quest with missing members therefore still exists, with
// its defaults.
void readQuest(const picojson::object& object, std::unique_ptr<cBackupSpecEvent_Quest>& quest) {
    quest = std::make_unique<cBackupSpecEvent_Quest>();
    // The values are first collected as raw JSON objects, because the class of each record is
    // unknown until its "mType" has been read and the list reader fills elements of one fixed
    // type.
    std::vector<picojson::object> values;
    kJson.readObjects(object, "Values", values,
                      [](const picojson::object& from, picojson::object& to) { to = from; });
    for (const picojson::object& value : values) {
        // Reset for each value. Starting from 0 instead would turn a record without "mType" into a
        // standard value, since 0 is a real type.
        uint8_t type = kNoValueType;
        kJson.getNarrow(type, value, "mType");
        std::unique_ptr<cBackupSpecEvent_QuestValue> record = cBackupSpecEvent_QuestValue::create(type);
        // An unknown type costs the quest that one value and nothing else: saved types 0, 7, 2
        // load as two records, of types 0 and 2, in that order. The position in mValues can thus
        // differ from the position in the save.
        if (!record) {
            VX_WARNING("%s: Unknown quest value type (%u)", kWho, static_cast<unsigned>(type));
            continue;
        }
        // Virtual call: the created class reads its own keys as well as the common ones.
        record->readJson(value);
        quest->mValues.push_back(std::move(record));
    }
    kJson.getNarrow(quest->mProgress, object, "mProgress");
    kJson.getNarrow(quest->mProgressSub, object, "mProgressSub");
    kJson.getString(quest->mScriptPath, object, "mScriptPath");
}

}  // namespace

// --- quest value records ---

std::unique_ptr<cBackupSpecEvent_QuestValue> cBackupSpecEvent_QuestValue::create(uint8_t type) {
    // Each number has to equal the mType set by that class's constructor, because writeJson saves
    // the constructor's number and this switch turns it back into a class. A new value class needs
    // a new case here; renumbering an existing one would make old saves load as the wrong class.
    switch (type) {
        case 0:
            return std::make_unique<cBackupSpecEvent_QuestValueStandard>();
        case 1:
            return std::make_unique<cBackupSpecEvent_QuestValueEventFlag>();
        case 2:
            return std::make_unique<cBackupSpecEvent_QuestValueEventInt>();
        case 3:
            return std::make_unique<cBackupSpecEvent_QuestValueEventReceive>();
        // Also reached by kNoValueType (255), so a record without a type ends up here. Callers
        // have to check for null.
        default:
            return nullptr;
    }
}

// Ends with a member that has no comma, so an overriding writer must call this last; any key
// written after it would break the JSON.
void cBackupSpecEvent_QuestValue::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteU8(text, "mType", mType, indent, ",");
    Vx::jsonWriteU8(text, "mFlag", mFlag, indent, ",");
    Vx::jsonWriteString(text, "mName", mName, indent, "");
}

void cBackupSpecEvent_QuestValue::readJson(const picojson::object& object) {
    // The type is the record's class: the read "mType" chose it.
    kJson.getNarrow(mFlag, object, "mFlag");
    kJson.getString(mName, object, "mName");
}

// Own keys first, each with a comma, then the base closes the record. The saved order is
// mTypeName, mValue, mQuota, mType, mFlag, mName.
void cBackupSpecEvent_QuestValueStandard::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteString(text, "mTypeName", mTypeName, indent, ",");
    Vx::jsonWriteString(text, "mValue", mValue, indent, ",");
    Vx::jsonWriteString(text, "mQuota", mQuota, indent, ",");
    cBackupSpecEvent_QuestValue::writeJson(text, indent);
}

// Members are looked up by key, so reading the base part first is fine although it is written
// last. The other value classes do the same.
void cBackupSpecEvent_QuestValueStandard::readJson(const picojson::object& object) {
    cBackupSpecEvent_QuestValue::readJson(object);
    kJson.getString(mTypeName, object, "mTypeName");
    kJson.getString(mValue, object, "mValue");
    kJson.getString(mQuota, object, "mQuota");
}

// mbValue is kept as a small number rather than a JSON true or false, and is read back into the
// same uint8_t.
void cBackupSpecEvent_QuestValueEventFlag::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteU32(text, "mEventFlagHash", mEventFlagHash, indent, ",");
    Vx::jsonWriteU8(text, "mbValue", mbValue, indent, ",");
    cBackupSpecEvent_QuestValue::writeJson(text, indent);
}

void cBackupSpecEvent_QuestValueEventFlag::readJson(const picojson::object& object) {
    cBackupSpecEvent_QuestValue::readJson(object);
    kJson.getU32(mEventFlagHash, object, "mEventFlagHash");
    kJson.getNarrow(mbValue, object, "mbValue");
}

// "mValue" and "mQuota" are signed integers here but texts in the standard record. The same key
// thus has a different JSON type per class, which is why "mType" must be settled before these
// members are read.
void cBackupSpecEvent_QuestValueEventInt::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteU32(text, "mEventFlagHash", mEventFlagHash, indent, ",");
    Vx::jsonWriteS32(text, "mValue", mValue, indent, ",");
    Vx::jsonWriteS32(text, "mQuota", mQuota, indent, ",");
    cBackupSpecEvent_QuestValue::writeJson(text, indent);
}

void cBackupSpecEvent_QuestValueEventInt::readJson(const picojson::object& object) {
    cBackupSpecEvent_QuestValue::readJson(object);
    kJson.getU32(mEventFlagHash, object, "mEventFlagHash");
    kJson.getS32(mValue, object, "mValue");
    kJson.getS32(mQuota, object, "mQuota");
}

// Value and quota are a single byte each in this record, unlike the 32-bit pair of the integer
// flag record, so both range from 0 to 255.
void cBackupSpecEvent_QuestValueEventReceive::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteU8(text, "mEventMsg", mEventMsg, indent, ",");
    Vx::jsonWriteString(text, "mParamI", mParamI, indent, ",");
    Vx::jsonWriteU8(text, "mValue", mValue, indent, ",");
    Vx::jsonWriteU8(text, "mQuota", mQuota, indent, ",");
    cBackupSpecEvent_QuestValue::writeJson(text, indent);
}

void cBackupSpecEvent_QuestValueEventReceive::readJson(const picojson::object& object) {
    cBackupSpecEvent_QuestValue::readJson(object);
    kJson.getNarrow(mEventMsg, object, "mEventMsg");
    kJson.getString(mParamI, object, "mParamI");
    kJson.getNarrow(mValue, object, "mValue");
    kJson.getNarrow(mQuota, object, "mQuota");
}

// --- the block ---

cBackupSpecEvent::cBackupSpecEvent() : mNaturalResource_Handle(cNaturalResource::getHandleCounter()) {}

// The first lambda picks the event part out of the game state, the second copies from it. What
// gets copied is decided by cSpecEvent::captureBackup, so a new saved field has to be handled
// there as well as in the two JSON methods.
void cBackupSpecEvent::capture() {
    withSpecPart(
        "cBackupSpecEvent::capture", [](sSpec& spec) { return spec.getEvent(); },
        [this](auto& part) { captureFrom(part); });
}

// Mirror of capture, ending in cSpecEvent::restoreBackup. The block is passed as const, so
// applying does not use it up.
void cBackupSpecEvent::apply() {
    withSpecPart(
        "cBackupSpecEvent::apply", [](sSpec& spec) { return spec.getEvent(); },
        [this](auto& part) { applyTo(part); });
}

// Prints the lists first and the single members after them. The list writers are given no
// separator, while each single member names its own, so the object has to end in a single member
// with an empty one.
void cBackupSpecEvent::writeJson(std::string& text, uint8_t indent) {
    // The scope object closes the block when it is destroyed, so everything that belongs inside
    // has to be written before this method returns.
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    cBackupJsonReader::writeTexts(text, "Vars", mVars, depth);
    // The saved key differs from the field name here (mHash is "mEventFlagHash"), as it does in
    // several records below. Renaming a field is harmless, but a key must change in readJson too,
    // and then existing saves no longer match it.
    cBackupJsonReader::writeObjects(text, "EventFlagRequests", mEventFlagRequests, depth,
                                    [&text](const cSpecEvent::EVENTFLAG_REQUEST_T& request, uint8_t at) {
                                        Vx::jsonWriteU32(text, "mEventFlagHash", request.mHash, at, ",");
                                        Vx::jsonWriteU8(text, "mType", request.mType, at, "");
                                    });
    cBackupJsonReader::writeNumbers(text, "Onces", mOnces, depth);
    // Quests and their values are dereferenced without a check, so neither list may hold a null
    // pointer. readQuest keeps to this by allocating its quest at once and skipping values that
    // create returns as null.
    cBackupJsonReader::writeObjects(
        text, "Quests", mQuests, depth,
        [&text](const std::unique_ptr<cBackupSpecEvent_Quest>& quest, uint8_t at) {
            cBackupJsonReader::writeObjects(text, "Values", quest->mValues, at,
                                            [&text](const std::unique_ptr<cBackupSpecEvent_QuestValue>& value,
                                                    uint8_t valueAt) { value->writeJson(text, valueAt); });
            Vx::jsonWriteU8(text, "mProgress", quest->mProgress, at, ",");
            Vx::jsonWriteU8(text, "mProgressSub", quest->mProgressSub, at, ",");
            Vx::jsonWriteString(text, "mScriptPath", quest->mScriptPath, at, "");
        });
    cBackupJsonReader::writeTexts(text, "CompleteQuests", mCompleteQuests, depth);
    cBackupJsonReader::writeNumbers(text, "Arrives", mArrives, depth);
    cBackupJsonReader::writeTexts(text, "WMLandmarks", mWMLandmarks, depth);
    // The ticket list precedes the area name for the same reason as in the block itself: a single
    // member has to come last.
    cBackupJsonReader::writeObjects(text, "Travels", mTravels, depth,
                                    [&text](const TRAVEL_T& travel, uint8_t at) {
                                        cBackupJsonReader::writeTexts(text, "Tickets", travel.mTickets, at);
                                        Vx::jsonWriteString(text, "mBgName", travel.mBgName, at, "");
                                    });
    cBackupJsonReader::writeObjects(text, "EnemyGeneratorBreaks", mEnemyGeneratorBreaks, depth,
                                    [&text](const cSpecEvent::ENEMY_GENERATOR_BREAK_T& record, uint8_t at) {
                                        Vx::jsonWriteU32(text, "mBgHash", record.mStageHash, at, ",");
                                        Vx::jsonWriteU16(text, "mBgObjectId", record.mObjectId, at, ",");
                                        Vx::jsonWriteU8(text, "mSubId", record.mSubId, at, ",");
                                        Vx::jsonWriteFloat(text, "mTotalTime", record.mTime, at, "");
                                    });
    cBackupJsonReader::writeObjects(text, "Minings", mMinings, depth,
                                    [&text](const cSpecEvent::MINING_RECORD_T& record, uint8_t at) {
                                        Vx::jsonWriteU32(text, "mTotalDay", record.mDay, at, ",");
                                        Vx::jsonWriteU8(text, "mItemCategory", record.mCategory, at, ",");
                                        Vx::jsonWriteU32(text, "mItemDbHash", record.mItemHash, at, ",");
                                        Vx::jsonWriteU32(text, "mBgHash", record.mStageHash, at, ",");
                                        Vx::jsonWriteU8(text, "mId", record.mIndex, at, "");
                                    });
    cBackupJsonReader::writeObjects(text, "NaturalResources", mNaturalResources, depth,
                                    [&text](const NATURAL_RESOURCE_T& record, uint8_t at) {
                                        Vx::jsonWriteU32(text, "mHandle", record.mHandle, at, ",");
                                        Vx::jsonWriteU32(text, "mNameHash", record.mNameHash, at, ",");
                                        Vx::jsonWriteU32(text, "mZoneHash", record.mZoneHash, at, ",");
                                        Vx::jsonWriteU8(text, "mBgObjectIndex", record.mBgObjectIndex, at,
                                                        ",");
                                        Vx::jsonWriteVec3(text, "mPosition", record.mPosition, at, "");
                                    });
    // New members go before mEngawaDemoRandomSeed, or take over its empty separator and give it a
    // comma.
    Vx::jsonWriteU8(text, "mChapter", mChapter, depth, ",");
    Vx::jsonWriteFloat(text, "mDaily_LastBegin", mDaily_LastBegin, depth, ",");
    Vx::jsonWriteFloat(text, "mDaily_LastComplete", mDaily_LastComplete, depth, ",");
    Vx::jsonWriteU32(text, "mQuestInfo", mQuestInfo, depth, ",");
    Vx::jsonWriteU32(text, "mWMCursorBgNameHash", mWMCursorBgNameHash, depth, ",");
    Vx::jsonWriteU16(text, "mTravelComplete", mTravelComplete, depth, ",");
    Vx::jsonWriteU32(text, "mNaturalResource_Handle", mNaturalResource_Handle, depth, ",");
    Vx::jsonWriteU8(text, "mEngawaDemoTableCount", mEngawaDemoTableCount, depth, ",");
    Vx::jsonWriteU8(text, "mEngawaDemoTablePosition", mEngawaDemoTablePosition, depth, ",");
    Vx::jsonWriteU32(text, "mEngawaDemoRandomSeed", mEngawaDemoRandomSeed, depth, "");
}

void cBackupSpecEvent::readJson(const picojson::object& root) {
    const picojson::object* found =
        findObject(root, kName,
                   {"Vars", "EventFlagRequests", "Onces", "Quests", "CompleteQuests", "Arrives",
                    "WMLandmarks", "Travels", "EnemyGeneratorBreaks", "Minings", "NaturalResources"});
    // Leaves each field as it was, so a freshly built block keeps its defaults and the handle
    // counter taken over by the constructor.
    if (!found) return;
    const picojson::object& object = *found;
    kJson.readTexts(object, "Vars", mVars);
    kJson.readObjects(object, "EventFlagRequests", mEventFlagRequests,
                      [](const picojson::object& from, cSpecEvent::EVENTFLAG_REQUEST_T& to) {
                          kJson.getU32(to.mHash, from, "mEventFlagHash");
                          kJson.getNarrow(to.mType, from, "mType");
                      });
    kJson.readNumbers(object, "Onces", mOnces);
    // The elements are owning pointers, so readQuest serves as the callback and does the
    // allocation itself.
    kJson.readObjects(object, "Quests", mQuests, readQuest);
    kJson.readTexts(object, "CompleteQuests", mCompleteQuests);
    kJson.readNumbers(object, "Arrives", mArrives);
    kJson.readTexts(object, "WMLandmarks", mWMLandmarks);
    kJson.readObjects(object, "Travels", mTravels, [](const picojson::object& from, TRAVEL_T& to) {
        kJson.readTexts(from, "Tickets", to.mTickets);
        kJson.getString(to.mBgName, from, "mBgName");
    });
    // These callbacks are the counterpart of the ones in writeJson: the keys have to match letter
    // by letter, while the order of the lines does not matter.
    kJson.readObjects(object, "EnemyGeneratorBreaks", mEnemyGeneratorBreaks,
                      [](const picojson::object& from, cSpecEvent::ENEMY_GENERATOR_BREAK_T& to) {
                          kJson.getU32(to.mStageHash, from, "mBgHash");
                          kJson.getNarrow(to.mObjectId, from, "mBgObjectId");
                          kJson.getNarrow(to.mSubId, from, "mSubId");
                          kJson.getFloat(to.mTime, from, "mTotalTime");
                      });
    kJson.readObjects(object, "Minings", mMinings,
                      [](const picojson::object& from, cSpecEvent::MINING_RECORD_T& to) {
                          kJson.getU32(to.mDay, from, "mTotalDay");
                          kJson.getNarrow(to.mCategory, from, "mItemCategory");
                          kJson.getU32(to.mItemHash, from, "mItemDbHash");
                          kJson.getU32(to.mStageHash, from, "mBgHash");
                          kJson.getNarrow(to.mIndex, from, "mId");
                      });
    kJson.readObjects(object, "NaturalResources", mNaturalResources,
                      [](const picojson::object& from, NATURAL_RESOURCE_T& to) {
                          kJson.getU32(to.mHandle, from, "mHandle");
                          kJson.getU32(to.mNameHash, from, "mNameHash");
                          kJson.getU32(to.mZoneHash, from, "mZoneHash");
                          kJson.getNarrow(to.mBgObjectIndex, from, "mBgObjectIndex");
                          // The vector getter is not one of kJson's member readers, so the value
                          // is checked through kJson first. If the check fails, the position is
                          // left untouched.
                          if (kJson.isValue(from, "mPosition"))
                              Vx::jsonGetVec3(to.mPosition, from, "mPosition");
                      });
    // The block's own members use the inherited and general getters instead of kJson. The narrow
    // fields go through getU8 and getU16, which match the widths used in writeJson.
    getU8(mChapter, object, "mChapter");
    Vx::jsonGetFloat(mDaily_LastBegin, object, "mDaily_LastBegin");
    Vx::jsonGetFloat(mDaily_LastComplete, object, "mDaily_LastComplete");
    Vx::jsonGetU32(mQuestInfo, object, "mQuestInfo");
    Vx::jsonGetU32(mWMCursorBgNameHash, object, "mWMCursorBgNameHash");
    getU16(mTravelComplete, object, "mTravelComplete");
    Vx::jsonGetU32(mNaturalResource_Handle, object, "mNaturalResource_Handle");
    getU8(mEngawaDemoTableCount, object, "mEngawaDemoTableCount");
    getU8(mEngawaDemoTablePosition, object, "mEngawaDemoTablePosition");
    Vx::jsonGetU32(mEngawaDemoRandomSeed, object, "mEngawaDemoRandomSeed");
}
