#include "quest/iQuestValue.h"

#include "state/cBackupSpecEvent.h"
#include "system/Hash.h"

iQuestValue::iQuestValue(uint8_t type, cQuest& quest, std::string name)
    : mType(type), mQuest(quest), mName(std::move(name)), mNameHash(Vx::hashString(mName)) {}

std::unique_ptr<iQuestValue> iQuestValue::create(cQuest& quest, const cBackupSpecEvent_QuestValue& record) {
    (void)quest;
    (void)record;
    return nullptr;
}

void iQuestValue::capture(cBackupSpecEvent_QuestValue& record) const {
    record.mType = mType;
    record.mFlag = mFlag;
    record.mName = mName;
}
