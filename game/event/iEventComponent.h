#pragma once
#include <picojson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "event/iEventParam.h"
#include "stage/iBgObject.h"
#include "system/Object.h"

class cAttack;
class cEventObject;

// One behaviour of an event object. The object reaches its components only through these
// virtual operations: per-frame work, change notifications, queries, and the component's own
// JSON keys inside the "EvCom_" member that carries it.
class iEventComponent : public Vx::Object {
public:
    enum TYPE : uint8_t {
        TYPE_SCRIPT = 0,
        TYPE_IN_RANGE_ACTION = 1,
        TYPE_MODEL = 2,
        TYPE_ENEMY_GENERATOR = 3,
        TYPE_MOVE = 4,
        TYPE_PUSH = 5,
        TYPE_STRIKE = 6,
        TYPE_CRASH = 7,
        TYPE_ATTACK = 8,
        TYPE_SENSOR = 9,
        TYPE_ITEM_GENERATOR = 10,
        TYPE_MATERIAL_SOURCE = 11,
        TYPE_SHOT_GENERATOR = 12,
        TYPE_FX = 13,
        TYPE_HUD = 14,
        TYPE_CAMERA_TARGET = 15,
        TYPE_POINT_LIGHT = 16,
        TYPE_FORCE_GENERATOR = 17,
        TYPE_FLAG_CHANGER = 18,
        TYPE_COUNT = 19,
        TYPE_NONE = 255,
    };
    // The type names in code order; a component's JSON member is kMemberPrefix + its name,
    // and scripts look types up by the same names.
    static constexpr const char* kTypeNames[TYPE_COUNT] = {
        "Script",        "InRangeAction",
        "Model",         "EnemyGenerator",
        "Move",          "Push",
        "Strike",        "Crash",
        "Attack",        "Sensor",
        "ItemGenerator", "MaterialSource",
        "ShotGenerator", "Fx",
        "Hud",           "CameraTarget",
        "PointLight",    "ForceGenerator",
        "FlagChanger",
    };
    static constexpr std::string_view kMemberPrefix = "EvCom_";

    // The code of a type name; TYPE_NONE for a name not in the table.
    static uint8_t findType(std::string_view name);
    // The name of a code; null outside the table.
    static const char* getTypeName(uint8_t type);

    // Builds a component of one type for an object, not yet added to it. Each component
    // installs its own maker; a code without one builds nothing.
    using Maker = std::unique_ptr<iEventComponent> (*)(cEventObject& object);
    // Installs the maker of a code (null removes it) and returns the one it replaces. Makers
    // are installed before events are read, not while readers run.
    static Maker setMaker(uint8_t type, Maker maker);
    // The component of the code for the object, owned by the caller, or null for a code
    // that has no maker (among them TYPE_NONE, and TYPE_MODEL, which stored data never
    // build).
    static std::unique_ptr<iEventComponent> createComponent(cEventObject* object, uint8_t type);

    explicit iEventComponent(cEventObject* object) : mEventObject(object) {}
    ~iEventComponent() override = default;
    iEventComponent& operator=(const iEventComponent&) = delete;

    // A copy for the same event object; derived copies start from the base copy.
    virtual std::unique_ptr<iEventComponent> clone() const = 0;
    virtual uint8_t getType() const = 0;
    // Every frame before any component's update, active or not.
    virtual void preUpdate() {}
    // Every frame while the object is active; while inactive only when runsWhileInactive.
    virtual void update(float dt) { (void)dt; }
    virtual void onActive(bool active) { (void)active; }
    virtual void onVisible(bool visible) { (void)visible; }
    virtual void draw() {}
    // True keeps the components of the same type that the object already has.
    virtual bool allowsMultiple() const { return false; }
    virtual bool reservedQueryA() const { return false; }
    // The object tests the player's contact only while a component asks for it.
    virtual bool needsPlayerContact() const { return false; }
    // A stage object's event with such a component puts its owner among the stage's attack
    // targets.
    virtual bool isHittable() const { return false; }
    // The component runs once per saved game (the event's one-shot record).
    virtual bool usesGlobalOnce() const { return false; }
    virtual bool runsWhileInactive() const { return false; }
    virtual bool acceptsHit(const cAttack& attack) {
        (void)attack;
        return false;
    }
    virtual void onHit(const cAttack& attack, iBgObject::EVENT_HIT_T& hit) {
        (void)attack;
        (void)hit;
    }
    virtual bool reservedQueryB() const { return false; }
    // A model stage object makes an oriented collision box for events with such a component:
    // by default the ones that take attacks, so that a blow can reach the object at all.
    virtual bool needsCollisionBox() const { return isHittable(); }
    // Appends the resource paths the component needs.
    virtual void collectResources(std::vector<std::string>& paths) const { (void)paths; }
    // The component's own keys, inside its member.
    virtual void writeInternal(std::string& out, uint8_t indent) const {
        (void)out;
        (void)indent;
    }
    virtual void readInternalChild(const picojson::object& object) { (void)object; }

    // The "EvCom_" member of the component, when mWritten: its own keys, its parameters'
    // values under "Params", and the end member.
    void writeComponentJson(std::string& out) const;

    cEventObject* getObject() const { return mEventObject; }

    // Not owned; the object owns its components.
    cEventObject* mEventObject;
    // The component that made this one, or null.
    iEventComponent* mCreator = nullptr;
    // Given only by scripts, which set the key (hashString of the name) with it.
    std::string mName;
    uint32_t mKey = 0;
    // Created by the component in a fixed order.
    std::vector<std::unique_ptr<iEventParam>> mParams;
    // False keeps the component out of the stored data.
    bool mWritten = true;
    // Bits that scripts set and clear on any component.
    uint8_t mFlag = 0;

protected:
    // Same object, every parameter cloned in order; name, key and creator reset, written.
    iEventComponent(const iEventComponent& other);
};
