#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include <memory>
#include <vector>

#include <picojson.h>

#include "collision/cResourceCollisionGrid.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Object.h"

class cAttack;
class tBg;

// One object of a stage. So far what the game state, attacks, shots and the stage task touch:
// its kind, name, attributes, run-time state bits, index, stage and world matrix, and the slots
// the stage task calls (update, ray test, occluder). The kinds themselves come later: until then
// create makes none and the slots answer as an object without geometry does.
class iBgObject : public Vx::Object {
public:
    // The kinds, as "Type" names them in BgObject.json.
    enum KIND : uint8_t {
        KIND_MODEL = 0,
        KIND_PLANE = 1,
        KIND_BOX = 2,
        KIND_SPHERE = 3,
        KIND_POINT = 4,
        KIND_PATH = 5,
        KIND_LAYER_BELT = 6,
        KIND_COUNT = 7,
        KIND_NONE = 255,
    };
    static const char* const kKindNames[KIND_COUNT];

    // Attribute bits ("Attribute").
    enum : uint32_t {
        ATTR_DYNAMIC_COLLISION = 1u << 0,
        ATTR_NO_SHOES = 1u << 3,
        ATTR_THROUGH_SHOT = 1u << 6,
        ATTR_SCROLL_LIMIT_U = 1u << 12,
        ATTR_SCROLL_LIMIT_D = 1u << 13,
        ATTR_SCROLL_LIMIT_L = 1u << 14,
        ATTR_SCROLL_LIMIT_R = 1u << 15,
        ATTR_OCCLUDER = 1u << 23,
    };

    // What an attack's event test found: how deep it touched and which object.
    struct EVENT_HIT_T {
        float mDepth = 0.0f;
        iBgObject* mpObject = nullptr;
    };

    // Run-time state bits (never stored).
    enum : uint32_t {
        STATE_FORCED_OFF = 0x10,  // neither updated nor shown
    };
    iBgObject() = default;
    explicit iBgObject(std::string name) { setName(std::move(name)); }
    ~iBgObject() override = default;

    // A new object of the kind for the stage; none until the kinds exist.
    static std::unique_ptr<iBgObject> create(tBg& stage, uint8_t kind);

    // Reads the object's element of "BgObject"; models is the file's model-path list.
    virtual void readJson(const picojson::object& element, const std::vector<std::string>& models) {
        (void)element;
        (void)models;
    }
    virtual void updateTransform() {}
    // The per-frame update, one job per object.
    virtual void update() {}
    // Not forced off.
    virtual bool isActive() const { return !isForcedOff(); }
    virtual Vx::Vec3 getHalfExtents() const { return {}; }
    // Model objects: the model path hash and the instance number the stage's model list is
    // searched with.
    virtual uint32_t getModelHash() const { return 0; }
    virtual uint16_t getModelInstance() const { return 0; }
    // Whether the stage's object ray query (position filter: point, else null) tests this object.
    virtual bool isInQueryRange(const Vx::Vec3* point) const {
        (void)point;
        return true;
    }
    // Replaces the result only with a nearer hit; true when it did.
    virtual bool castRay(const Vx::Vec3& origin, const Vx::Vec3& direction, float length,
                         Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
        (void)origin;
        (void)direction;
        (void)length;
        (void)result;
        return false;
    }
    // Occluders: refreshed against the camera's frustum planes (six, or null), and the test
    // that marks which of eight points it hides.
    virtual bool hasOccluder() const { return false; }
    virtual void updateOccluder(const Vx::Vec4* frustumPlanes) { (void)frustumPlanes; }
    virtual void markOccluded(const Vx::Vec3 (&points)[8], bool (&hidden)[8]) const {
        (void)points;
        (void)hidden;
    }

    uint8_t mKind = KIND_NONE;
    uint32_t mAttribute = 0;

    // The name hash follows the name; an empty name has hash 0.
    void setName(std::string name);
    const std::string& getName() const { return mName; }
    uint32_t getNameHash() const { return mNameHash; }

    uint32_t getState() const { return mState; }
    void setState(uint32_t bits) { mState |= bits; }
    void clearState(uint32_t bits) { mState &= ~bits; }
    bool isForcedOff() const { return (mState & STATE_FORCED_OFF) != 0; }

    // Whether the attack touches an active object of the action layer that carries an event
    // object, filling the hit. Until stage objects carry events the answer is
    // mbEventHit with mEventHitDepth on this object, and the tests are counted.
    virtual bool hitTestEvent(const cAttack& attack, EVENT_HIT_T& hit);
    uint8_t mbEventHit = 0;
    float mEventHitDepth = 0.0f;
    uint32_t mEventTestCount = 0;

    // Set when a stage task adds the object: the position in its list (-1 before) and the
    // stage.
    int16_t mIndex = -1;
    tBg* mpStage = nullptr;
    Vx::Matrix mMatrix;

private:
    std::string mName;
    uint32_t mNameHash = 0;
    uint32_t mState = 0;
};
