#include "state/cBackupSpecEvent.h"

#include <cmath>

#include "state/cNaturalResource.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"

namespace {

constexpr const char* kWho = "cBackupSpecEvent::readJson";
// The quest value type a record without "mType" has: no record is of it.
constexpr uint8_t kNoValueType = 0xFF;

const char* comma(size_t i, size_t count) {
    return i + 1 < count ? "," : "";
}

void writeTexts(std::string& text, const char* name, const std::vector<std::string>& texts, uint8_t depth) {
    Vx::cJsonWriteScopeSqBrace scope(text, name, depth);
    for (size_t i = 0; i < texts.size(); ++i) {
        text.append(depth + 1, '\t');
        text += '"' + Vx::jsonEscape(texts[i]) + '"' + comma(i, texts.size()) + '\n';
    }
}

void writeNumbers(std::string& text, const char* name, const std::vector<uint32_t>& numbers, uint8_t depth) {
    Vx::cJsonWriteScopeSqBrace scope(text, name, depth);
    for (size_t i = 0; i < numbers.size(); ++i) {
        text.append(depth + 1, '\t');
        text += std::to_string(numbers[i]) + comma(i, numbers.size()) + '\n';
    }
}

// Each element as an object whose members write(element, depth) appends.
template <class List, class Write>
void writeObjects(std::string& text, const char* name, const List& list, uint8_t depth, Write write) {
    Vx::cJsonWriteScopeSqBrace scope(text, name, depth);
    for (size_t i = 0; i < list.size(); ++i) {
        Vx::cJsonWriteScopeBrace element(text, depth + 1, i + 1 == list.size());
        write(list[i], static_cast<uint8_t>(depth + 2));
    }
}

// The array of a list member, or null: missing (the list is emptied) or of the wrong type
// (logged; the list keeps what it held).
const picojson::array* listMember(const picojson::object& object, const char* name, bool& keep) {
    keep = false;
    const picojson::value* member = Vx::jsonFind(object, name);
    if (!member) return nullptr;
    if (!member->is<picojson::array>()) {
        VX_ERROR("%s: Json type error : %s is not an array", kWho, name);
        keep = true;
        return nullptr;
    }
    return &member->get<picojson::array>();
}

void readTexts(const picojson::object& object, const char* name, std::vector<std::string>& out) {
    bool keep = false;
    const picojson::array* array = listMember(object, name, keep);
    if (keep) return;
    out.clear();
    if (!array) return;
    for (size_t i = 0; i < array->size(); ++i) {
        if (!(*array)[i].is<std::string>()) {
            VX_ERROR("%s: Json type error : %s[%zu] is not a text", kWho, name, i);
            continue;
        }
        out.push_back((*array)[i].get<std::string>());
    }
}

// A JSON number as a 32-bit id: the low bits of its integer part; 0 for numbers no 64-bit
// integer holds.
uint32_t toU32(double number) {
    if (!(std::fabs(number) < 9.2e18)) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(number)));
}

void readNumbers(const picojson::object& object, const char* name, std::vector<uint32_t>& out) {
    bool keep = false;
    const picojson::array* array = listMember(object, name, keep);
    if (keep) return;
    out.clear();
    if (!array) return;
    for (size_t i = 0; i < array->size(); ++i) {
        if (!(*array)[i].is<double>()) {
            VX_ERROR("%s: Json type error : %s[%zu] is not a number", kWho, name, i);
            continue;
        }
        out.push_back(toU32((*array)[i].get<double>()));
    }
}

// Fills the list with one element per object of the array, each read by read(object, element).
template <class List, class Read>
void readObjects(const picojson::object& object, const char* name, List& out, Read read) {
    bool keep = false;
    const picojson::array* array = listMember(object, name, keep);
    if (keep) return;
    out.clear();
    if (!array) return;
    for (size_t i = 0; i < array->size(); ++i) {
        if (!(*array)[i].is<picojson::object>()) {
            VX_ERROR("%s: Json type error : %s[%zu] is not an object", kWho, name, i);
            continue;
        }
        out.emplace_back();
        read((*array)[i].get<picojson::object>(), out.back());
    }
}

// Whether a member of an element may be read as a value: missing members are left alone
// by the getters, members that are lists or objects are logged and skipped.
bool isValue(const picojson::object& object, const char* key) {
    const picojson::value* value = Vx::jsonFind(object, key);
    if (!value || value->is<std::string>() || value->is<double>()) return true;
    VX_ERROR("%s: Json type error : %s is not a value", kWho, key);
    return false;
}

void getU32(uint32_t& out, const picojson::object& object, const char* key) {
    if (isValue(object, key)) Vx::jsonGetU32(out, object, key);
}

void getS32(int32_t& out, const picojson::object& object, const char* key) {
    if (isValue(object, key)) Vx::jsonGetS32(out, object, key);
}

template <class T>
void getNarrow(T& out, const picojson::object& object, const char* key) {
    uint32_t value = 0;
    if (isValue(object, key) && Vx::jsonGetU32(value, object, key)) out = static_cast<T>(value);
}

void getFloat(float& out, const picojson::object& object, const char* key) {
    if (isValue(object, key)) Vx::jsonGetFloat(out, object, key);
}

void getString(std::string& out, const picojson::object& object, const char* key) {
    if (isValue(object, key)) Vx::jsonGetString(out, object, key);
}

void readQuest(const picojson::object& object, std::unique_ptr<cBackupSpecEvent_Quest>& quest) {
    quest = std::make_unique<cBackupSpecEvent_Quest>();
    std::vector<picojson::object> values;
    readObjects(object, "Values", values,
                [](const picojson::object& from, picojson::object& to) { to = from; });
    for (const picojson::object& value : values) {
        uint8_t type = kNoValueType;
        getNarrow(type, value, "mType");
        std::unique_ptr<cBackupSpecEvent_QuestValue> record = cBackupSpecEvent_QuestValue::create(type);
        if (!record) {
            VX_WARNING("%s: Unknown quest value type (%u)", kWho, static_cast<unsigned>(type));
            continue;
        }
        record->readJson(value);
        quest->mValues.push_back(std::move(record));
    }
    getNarrow(quest->mProgress, object, "mProgress");
    getNarrow(quest->mProgressSub, object, "mProgressSub");
    getString(quest->mScriptPath, object, "mScriptPath");
}

}  // namespace

// --- quest value records ---

std::unique_ptr<cBackupSpecEvent_QuestValue> cBackupSpecEvent_QuestValue::create(uint8_t type) {
    switch (type) {
        case 0:
            return std::make_unique<cBackupSpecEvent_QuestValueStandard>();
        case 1:
            return std::make_unique<cBackupSpecEvent_QuestValueEventFlag>();
        case 2:
            return std::make_unique<cBackupSpecEvent_QuestValueEventInt>();
        case 3:
            return std::make_unique<cBackupSpecEvent_QuestValueEventReceive>();
        default:
            return nullptr;
    }
}

void cBackupSpecEvent_QuestValue::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteU8(text, "mType", mType, indent, ",");
    Vx::jsonWriteU8(text, "mFlag", mFlag, indent, ",");
    Vx::jsonWriteString(text, "mName", mName, indent, "");
}

void cBackupSpecEvent_QuestValue::readJson(const picojson::object& object) {
    // The type is the record's class: the read "mType" chose it.
    getNarrow(mFlag, object, "mFlag");
    getString(mName, object, "mName");
}

void cBackupSpecEvent_QuestValueStandard::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteString(text, "mTypeName", mTypeName, indent, ",");
    Vx::jsonWriteString(text, "mValue", mValue, indent, ",");
    Vx::jsonWriteString(text, "mQuota", mQuota, indent, ",");
    cBackupSpecEvent_QuestValue::writeJson(text, indent);
}

void cBackupSpecEvent_QuestValueStandard::readJson(const picojson::object& object) {
    cBackupSpecEvent_QuestValue::readJson(object);
    getString(mTypeName, object, "mTypeName");
    getString(mValue, object, "mValue");
    getString(mQuota, object, "mQuota");
}

void cBackupSpecEvent_QuestValueEventFlag::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteU32(text, "mEventFlagHash", mEventFlagHash, indent, ",");
    Vx::jsonWriteU8(text, "mbValue", mbValue, indent, ",");
    cBackupSpecEvent_QuestValue::writeJson(text, indent);
}

void cBackupSpecEvent_QuestValueEventFlag::readJson(const picojson::object& object) {
    cBackupSpecEvent_QuestValue::readJson(object);
    getU32(mEventFlagHash, object, "mEventFlagHash");
    getNarrow(mbValue, object, "mbValue");
}

void cBackupSpecEvent_QuestValueEventInt::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteU32(text, "mEventFlagHash", mEventFlagHash, indent, ",");
    Vx::jsonWriteS32(text, "mValue", mValue, indent, ",");
    Vx::jsonWriteS32(text, "mQuota", mQuota, indent, ",");
    cBackupSpecEvent_QuestValue::writeJson(text, indent);
}

void cBackupSpecEvent_QuestValueEventInt::readJson(const picojson::object& object) {
    cBackupSpecEvent_QuestValue::readJson(object);
    getU32(mEventFlagHash, object, "mEventFlagHash");
    getS32(mValue, object, "mValue");
    getS32(mQuota, object, "mQuota");
}

void cBackupSpecEvent_QuestValueEventReceive::writeJson(std::string& text, uint8_t indent) const {
    Vx::jsonWriteU8(text, "mEventMsg", mEventMsg, indent, ",");
    Vx::jsonWriteString(text, "mParamI", mParamI, indent, ",");
    Vx::jsonWriteU8(text, "mValue", mValue, indent, ",");
    Vx::jsonWriteU8(text, "mQuota", mQuota, indent, ",");
    cBackupSpecEvent_QuestValue::writeJson(text, indent);
}

void cBackupSpecEvent_QuestValueEventReceive::readJson(const picojson::object& object) {
    cBackupSpecEvent_QuestValue::readJson(object);
    getNarrow(mEventMsg, object, "mEventMsg");
    getString(mParamI, object, "mParamI");
    getNarrow(mValue, object, "mValue");
    getNarrow(mQuota, object, "mQuota");
}

// --- the block ---

cBackupSpecEvent::cBackupSpecEvent() : mNaturalResource_Handle(cNaturalResource::getHandleCounter()) {}

void cBackupSpecEvent::capture() {
    withSpecPart(
        "cBackupSpecEvent::capture", [](sSpec& spec) { return spec.getEvent(); },
        [this](auto& part) { captureFrom(part); });
}

void cBackupSpecEvent::apply() {
    withSpecPart(
        "cBackupSpecEvent::apply", [](sSpec& spec) { return spec.getEvent(); },
        [this](auto& part) { applyTo(part); });
}

void cBackupSpecEvent::writeJson(std::string& text, uint8_t indent) {
    Vx::cJsonWriteScope scope(text, kName, indent);
    const uint8_t depth = indent + 1;
    writeTexts(text, "Vars", mVars, depth);
    writeObjects(text, "EventFlagRequests", mEventFlagRequests, depth,
                 [&text](const cSpecEvent::EVENTFLAG_REQUEST_T& request, uint8_t at) {
                     Vx::jsonWriteU32(text, "mEventFlagHash", request.mHash, at, ",");
                     Vx::jsonWriteU8(text, "mType", request.mType, at, "");
                 });
    writeNumbers(text, "Onces", mOnces, depth);
    writeObjects(text, "Quests", mQuests, depth,
                 [&text](const std::unique_ptr<cBackupSpecEvent_Quest>& quest, uint8_t at) {
                     writeObjects(text, "Values", quest->mValues, at,
                                  [&text](const std::unique_ptr<cBackupSpecEvent_QuestValue>& value,
                                          uint8_t valueAt) { value->writeJson(text, valueAt); });
                     Vx::jsonWriteU8(text, "mProgress", quest->mProgress, at, ",");
                     Vx::jsonWriteU8(text, "mProgressSub", quest->mProgressSub, at, ",");
                     Vx::jsonWriteString(text, "mScriptPath", quest->mScriptPath, at, "");
                 });
    writeTexts(text, "CompleteQuests", mCompleteQuests, depth);
    writeNumbers(text, "Arrives", mArrives, depth);
    writeTexts(text, "WMLandmarks", mWMLandmarks, depth);
    writeObjects(text, "Travels", mTravels, depth, [&text](const TRAVEL_T& travel, uint8_t at) {
        writeTexts(text, "Tickets", travel.mTickets, at);
        Vx::jsonWriteString(text, "mBgName", travel.mBgName, at, "");
    });
    writeObjects(text, "EnemyGeneratorBreaks", mEnemyGeneratorBreaks, depth,
                 [&text](const cSpecEvent::ENEMY_GENERATOR_BREAK_T& record, uint8_t at) {
                     Vx::jsonWriteU32(text, "mBgHash", record.mStageHash, at, ",");
                     Vx::jsonWriteU16(text, "mBgObjectId", record.mObjectId, at, ",");
                     Vx::jsonWriteU8(text, "mSubId", record.mSubId, at, ",");
                     Vx::jsonWriteFloat(text, "mTotalTime", record.mTime, at, "");
                 });
    writeObjects(text, "Minings", mMinings, depth,
                 [&text](const cSpecEvent::MINING_RECORD_T& record, uint8_t at) {
                     Vx::jsonWriteU32(text, "mTotalDay", record.mDay, at, ",");
                     Vx::jsonWriteU8(text, "mItemCategory", record.mCategory, at, ",");
                     Vx::jsonWriteU32(text, "mItemDbHash", record.mItemHash, at, ",");
                     Vx::jsonWriteU32(text, "mBgHash", record.mStageHash, at, ",");
                     Vx::jsonWriteU8(text, "mId", record.mIndex, at, "");
                 });
    writeObjects(text, "NaturalResources", mNaturalResources, depth,
                 [&text](const NATURAL_RESOURCE_T& record, uint8_t at) {
                     Vx::jsonWriteU32(text, "mHandle", record.mHandle, at, ",");
                     Vx::jsonWriteU32(text, "mNameHash", record.mNameHash, at, ",");
                     Vx::jsonWriteU32(text, "mZoneHash", record.mZoneHash, at, ",");
                     Vx::jsonWriteU8(text, "mBgObjectIndex", record.mBgObjectIndex, at, ",");
                     Vx::jsonWriteVec3(text, "mPosition", record.mPosition, at, "");
                 });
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
    if (!found) return;
    const picojson::object& object = *found;
    readTexts(object, "Vars", mVars);
    readObjects(object, "EventFlagRequests", mEventFlagRequests,
                [](const picojson::object& from, cSpecEvent::EVENTFLAG_REQUEST_T& to) {
                    getU32(to.mHash, from, "mEventFlagHash");
                    getNarrow(to.mType, from, "mType");
                });
    readNumbers(object, "Onces", mOnces);
    readObjects(object, "Quests", mQuests, readQuest);
    readTexts(object, "CompleteQuests", mCompleteQuests);
    readNumbers(object, "Arrives", mArrives);
    readTexts(object, "WMLandmarks", mWMLandmarks);
    readObjects(object, "Travels", mTravels, [](const picojson::object& from, TRAVEL_T& to) {
        readTexts(from, "Tickets", to.mTickets);
        getString(to.mBgName, from, "mBgName");
    });
    readObjects(object, "EnemyGeneratorBreaks", mEnemyGeneratorBreaks,
                [](const picojson::object& from, cSpecEvent::ENEMY_GENERATOR_BREAK_T& to) {
                    getU32(to.mStageHash, from, "mBgHash");
                    getNarrow(to.mObjectId, from, "mBgObjectId");
                    getNarrow(to.mSubId, from, "mSubId");
                    getFloat(to.mTime, from, "mTotalTime");
                });
    readObjects(object, "Minings", mMinings,
                [](const picojson::object& from, cSpecEvent::MINING_RECORD_T& to) {
                    getU32(to.mDay, from, "mTotalDay");
                    getNarrow(to.mCategory, from, "mItemCategory");
                    getU32(to.mItemHash, from, "mItemDbHash");
                    getU32(to.mStageHash, from, "mBgHash");
                    getNarrow(to.mIndex, from, "mId");
                });
    readObjects(object, "NaturalResources", mNaturalResources,
                [](const picojson::object& from, NATURAL_RESOURCE_T& to) {
                    getU32(to.mHandle, from, "mHandle");
                    getU32(to.mNameHash, from, "mNameHash");
                    getU32(to.mZoneHash, from, "mZoneHash");
                    getNarrow(to.mBgObjectIndex, from, "mBgObjectIndex");
                    if (isValue(from, "mPosition")) Vx::jsonGetVec3(to.mPosition, from, "mPosition");
                });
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
