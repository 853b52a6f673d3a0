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

    // The extension of the character's species, or null.
    static std::unique_ptr<iChrEx> create(tCharacter& character);
};
