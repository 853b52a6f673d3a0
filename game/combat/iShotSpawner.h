#pragma once
#include <cstdint>
#include <string>

#include "math/Vector.h"
#include "math/cAttachment.h"

class cResourceShot;
class iBgObject;
class iShot;
class tCharacter;

// How characters and stage objects fire a named shot from a joint or an object axis: set up
// once with where and which way, then spawn as often as wanted.
class iShotSpawner {
public:
    enum : uint8_t { KIND_CHARACTER = 0, KIND_BG = 1 };

    virtual ~iShotSpawner() = default;
    virtual uint8_t getKind() const = 0;
    // Where the shot starts (joint a with the offset), what it is bound to (joint b with the
    // offset), the axis of that binding it flies along and its roll in degrees.
    virtual void setup(const char* jointA, const Vx::Vec3& offset, const char* jointB, uint8_t axis,
                       float roll) = 0;
    // The name logged when the resource is missing.
    virtual std::string getResourceName() const = 0;
    virtual const cResourceShot* getResource() const = 0;
    // Gives the new shot its owner.
    virtual void setupShot(iShot& shot) = 0;
    // Called after every spawn attempt, with null when no shot was made (also for a missing
    // resource or name).
    virtual void afterSpawn(iShot* shot) = 0;

    // Makes, places, binds and starts the named shot; null when the resource or the name is
    // missing (logged) or the manager makes no shot of the type.
    iShot* spawn();

    std::string mShotName;
    Vx::Vec3 mPosition;
    Vx::Vec3 mDirection;
    float mRoll = 0.0f;
    Vx::cAttachment mAttachment;
    uint8_t mAxis = 0;  // axis code of Vx::Matrix::getAxis

protected:
    // The direction along the axis of the attachment's frame.
    void aimAlongAxis(uint8_t axis, float roll);
};

// Fires from a character's joints; the character owns the shots and keeps the last one.
class cShotSpawnerCharacter : public iShotSpawner {
public:
    explicit cShotSpawnerCharacter(tCharacter& character) : mCharacter(character) {}

    uint8_t getKind() const override { return KIND_CHARACTER; }
    void setup(const char* jointA, const Vx::Vec3& offset, const char* jointB, uint8_t axis,
               float roll) override;
    // The character's database name and shot file.
    std::string getResourceName() const override;
    const cResourceShot* getResource() const override;
    void setupShot(iShot& shot) override;
    void afterSpawn(iShot* shot) override;

private:
    tCharacter& mCharacter;
};

// Fires from a stage object's frame ("-") or, for any other name, from the world origin; the
// stage's shot file supplies the shots.
class cShotSpawnerBg : public iShotSpawner {
public:
    explicit cShotSpawnerBg(iBgObject& object) : mObject(object) {}

    uint8_t getKind() const override { return KIND_BG; }
    void setup(const char* name, const Vx::Vec3& offset, const char* unused, uint8_t axis,
               float roll) override;
    std::string getResourceName() const override { return "BgObject"; }
    const cResourceShot* getResource() const override;
    void setupShot(iShot& shot) override;
    void afterSpawn(iShot* shot) override { (void)shot; }

private:
    iBgObject& mObject;
};
