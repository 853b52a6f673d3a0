#pragma once
#include <cstdint>
#include <memory>
#include <typeinfo>

// A message to characters and quests: something happened this frame (a character
// defeated, a place reached, a dinner eaten, a script's signal). Equal messages posted
// in one frame are counted instead of repeated; the event state keeps clones.
class cEventMessage {
public:
    enum KIND : uint8_t { KIND_DEFEAT = 0, KIND_ARRIVE = 1, KIND_DINNER = 2, KIND_SCRIPT = 3 };

    explicit cEventMessage(uint8_t kind = 0) : mKind(kind) {}
    virtual ~cEventMessage() = default;
    cEventMessage(const cEventMessage&) = default;
    cEventMessage& operator=(const cEventMessage&) = default;

    virtual bool hasParameter() const { return false; }
    // The type key of the parameter; 0 without one.
    virtual uint64_t parameterType() const { return 0; }
    virtual std::unique_ptr<cEventMessage> clone() const { return std::make_unique<cEventMessage>(*this); }
    // Same kind, and both with or both without a parameter.
    virtual bool isEqual(const cEventMessage& other) const {
        return mKind == other.mKind && hasParameter() == other.hasParameter();
    }

    uint8_t mKind = 0;
    uint8_t mCount = 1;  // how often it was posted in its frame, at most 255
};

// A message with a value: kinds 0 (the defeated kind's name hash) and 1 (the place's hash).
template <class T>
class cEventMessageParam : public cEventMessage {
public:
    cEventMessageParam(uint8_t kind, T value) : cEventMessage(kind), mValue(value) {}

    bool hasParameter() const override { return true; }
    uint64_t parameterType() const override { return typeid(T).hash_code(); }
    std::unique_ptr<cEventMessage> clone() const override { return std::make_unique<cEventMessageParam>(*this); }
    bool isEqual(const cEventMessage& other) const override {
        return cEventMessage::isEqual(other) && other.parameterType() == parameterType() &&
               static_cast<const cEventMessageParam&>(other).mValue == mValue;
    }

    T mValue;
};
