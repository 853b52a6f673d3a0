#pragma once
#include <memory>

class tCharacter;

// A species' own behaviour, hooked into the character's steps. Made by name of the
// character's record; no species has one yet.
class iChrEx {
public:
    virtual ~iChrEx() = default;
    virtual void preUpdate() {}
    virtual void updateA() {}
    virtual void updateB() {}
    virtual void updateC() {}
    virtual void draw() {}
    virtual void reset() {}
    // A new action starts.
    virtual void onActionStart() {}
    // The voice number of a damage reaction; -1 lets the character pick by level.
    virtual int32_t getDamageVoice() const { return -1; }

    // The extension of the character's species, or null.
    static std::unique_ptr<iChrEx> create(tCharacter& character);
};
