#pragma once
#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cAttachment.h"

class cEvComAttack;

// One hit volume of an event attack, placed relative to the event's attachment. Its index is
// its position in the component's list and so the index of its volume in the attack.
class iEventAttackCollision {
public:
    enum SHAPE : uint8_t { SHAPE_SPHERE = 0, SHAPE_CAPSULE = 1, SHAPE_OBB = 2, SHAPE_COUNT = 3 };
    static constexpr const char* kShapeNames[SHAPE_COUNT] = {"Sphere", "Capsule", "OBB"};
    static constexpr uint32_t kDebugColor = 0xFFFF0000u;

    explicit iEventAttackCollision(uint8_t index) : mIndex(index) {}
    virtual ~iEventAttackCollision() = default;

    virtual uint8_t getShapeType() const = 0;
    // Builds the volume and adds it to the component's attack.
    virtual void addVolume(cEvComAttack& component) = 0;
    // Refreshes the volume at this index when it exists.
    virtual void updateVolume(cEvComAttack& component) = 0;
    virtual void drawDebug(const Vx::Matrix& world) const = 0;
    // One element of "Collisions": the shape's keys, then "Type".
    virtual void writeElement(std::string& out, uint8_t indent, bool last);
    virtual void readElement(const picojson::object& object) { readShape(object); }
    // Values are rounded to whole numbers, and the rounded values are kept.
    virtual void writeShape(std::string& out, uint8_t indent) = 0;
    virtual void readShape(const picojson::object& object) = 0;
    virtual std::unique_ptr<iEventAttackCollision> clone() const = 0;

    // A shape of the type with its defaults, or null for a type outside the table.
    static std::unique_ptr<iEventAttackCollision> create(uint8_t type, uint8_t index);
    // The code of a type name; SHAPE_COUNT when none matches.
    static uint8_t findShape(const std::string& name);

    uint8_t mIndex;

protected:
    // Bound like the event's attachment, offset by its offset plus the shape's.
    static Vx::cAttachment makeAttachment(const cEvComAttack& component, const Vx::Vec3& offset);
    static Vx::Vec3 round(const Vx::Vec3& v);
    static float round(float v);
};
