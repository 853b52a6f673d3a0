#pragma once
#include <cstdint>

#include "math/cAttachment.h"
#include "system/Object.h"

class iBgObject;
class tCharacter;

// An object of a stage event. So far what its attack component reads: what the object is
// bound to (a character or a stage object, not owned) and the attachment that places it.
class cEventObject : public Vx::Object {
public:
    enum : uint8_t { BIND_NONE = 0, BIND_BG = 1, BIND_CHARACTER = 2 };

    cEventObject() = default;
    ~cEventObject() override = default;

    tCharacter* getCharacter() const { return mBindKind == BIND_CHARACTER ? mpCharacter : nullptr; }
    iBgObject* getBgObject() const { return mBindKind == BIND_BG ? mpBgObject : nullptr; }

    uint8_t mBindKind = BIND_NONE;
    tCharacter* mpCharacter = nullptr;
    iBgObject* mpBgObject = nullptr;
    Vx::cAttachment mAttachment;
};
