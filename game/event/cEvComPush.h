#pragma once
#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>

#include "event/iEventComponent.h"

// Marks a stage object as one the heroine can push, with its push speed and gravity. It does
// nothing by itself: the push reads it where stage objects are pushed.
class cEvComPush : public iEventComponent {
public:
    static std::unique_ptr<iEventComponent> make(cEventObject& object);

    explicit cEvComPush(cEventObject* object) : iEventComponent(object) {}

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComPush(*this));
    }
    uint8_t getType() const override { return TYPE_PUSH; }
    bool reservedQueryA() const override { return true; }
    void writeInternal(std::string& out, uint8_t indent) const override;
    void readInternalChild(const picojson::object& object) override;

    uint8_t mEnabled = 1;
    float mPushSpeed = 0.5f;
    float mGravity = -0.98f;
    // The push's run-time state, kept here for the push.
    uint32_t mPushState = 0;
    uint32_t mPushTarget = 0;
    float mPushTime = 0.0f;

protected:
    // Settings only; the push state starts again.
    cEvComPush(const cEvComPush& other)
        : iEventComponent(other),
          mEnabled(other.mEnabled),
          mPushSpeed(other.mPushSpeed),
          mGravity(other.mGravity) {}
};
