#pragma once
#include <memory>

#include "event/iEventComponent.h"

// The in-range action component: a prompt shown while the heroine stands in its event's
// volume. So far only its type, so that stage code can find it on an event; the prompt itself
// comes with the component's behaviour.
class cEvComInRangeAction : public iEventComponent {
public:
    explicit cEvComInRangeAction(cEventObject* object) : iEventComponent(object) {}
    ~cEvComInRangeAction() override = default;

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComInRangeAction(*this));
    }
    uint8_t getType() const override { return TYPE_IN_RANGE_ACTION; }

protected:
    cEvComInRangeAction(const cEvComInRangeAction& other) = default;
};
