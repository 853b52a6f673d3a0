#pragma once
#include <cstdint>

#include "combat/cAttack.h"
#include "system/Object.h"

class cEventObject;

// The attack component of an event object: an attack whose volumes the event builds, and the
// object it belongs to (not owned).
class cEvComAttack : public Vx::Object {
public:
    explicit cEvComAttack(cEventObject* object, uint32_t id = 0)
        : mpObject(object), mAttack(cAttack::OWNER_EVENT, id) {}
    ~cEvComAttack() override = default;

    cEventObject* getObject() const { return mpObject; }
    // Resolves the attack queued with the stage this frame; the resolution comes with the
    // event attacks' hit handling.
    virtual void resolve() {}

    cEventObject* mpObject;
    cAttack mAttack;
};
