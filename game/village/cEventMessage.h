#pragma once
#include <cstdint>

// A message to characters and quests: something happened this frame (a character
// defeated, a place reached, a dinner eaten, a script's signal). Equal messages posted
// in one frame are counted instead of repeated.
class cEventMessage {
public:
    enum KIND : uint8_t { KIND_DEFEAT = 0, KIND_ARRIVE = 1, KIND_DINNER = 2, KIND_SCRIPT = 3 };

    cEventMessage() = default;
    cEventMessage(uint8_t kind, uint32_t parameter) : mKind(kind), mParameter(parameter) {}
    virtual ~cEventMessage() = default;
    cEventMessage(const cEventMessage&) = default;
    cEventMessage& operator=(const cEventMessage&) = default;

    bool isEqual(const cEventMessage& other) const {
        return mKind == other.mKind && mParameter == other.mParameter;
    }

    uint8_t mKind = 0;
    uint32_t mParameter = 0;
    uint8_t mCount = 1;  // how often it was posted in its frame, at most 255
};
