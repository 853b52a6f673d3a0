#pragma once
#include <cstdint>
#include <memory>

#include "combat/cAttack.h"
#include "event/iEventComponent.h"

class cEventObject;

// The attack component of an event object: an attack whose volumes the event builds, owned
// by the event (its owner id is the event's unique id when the component is made for it).
class cEvComAttack : public iEventComponent {
public:
    explicit cEvComAttack(cEventObject* object, uint32_t id = 0)
        : iEventComponent(object), mAttack(cAttack::OWNER_EVENT, id) {}
    ~cEvComAttack() override = default;

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComAttack(*this));
    }
    uint8_t getType() const override { return TYPE_ATTACK; }
    // Resolves the attack queued with the stage this frame; the resolution comes with the
    // event attacks' hit handling.
    virtual void resolve() {}

    cAttack mAttack;

protected:
    // The attack itself is not copied: a copy starts idle with the same owner id.
    cEvComAttack(const cEvComAttack& other)
        : iEventComponent(other), mAttack(cAttack::OWNER_EVENT, other.mAttack.getOwnerId()) {}
};
