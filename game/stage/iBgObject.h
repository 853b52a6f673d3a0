#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <picojson.h>

#include "collision/Aabb.h"
#include "collision/cResourceCollisionGrid.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "system/Object.h"

class cAttack;
class cBoFlagChecker;
class cBoHook;
class cBoOccluder;
class cBoPhysics;
class cEventObject;
class iBoMaterial;
class tBg;

// One object of a stage, as BgObject.json lists it: its kind, name, layer, ground material,
// placement, attributes and run-time state; its flag conditions, event volume, occluder quad
// and material; the per-frame update that decides whether it is active and shown; its world
// matrix, corners and bounds; its culling, query pre-tests, dynamic collision entry, event hit
// test and the scroll limit that follows its activity.
//
// The base is a complete object without geometry: the kinds (made by create) add their
// shapes. The state word is atomic because event components and enemy waves switch objects by
// name from their own jobs while those objects update.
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

    // Layers ("Layer"). A name outside the table reads as LAYER_UNKNOWN, which is drawn in
    // group 1, tests nothing as an Action object would and is never written back.
    enum LAYER : uint8_t {
        LAYER_SKYDOME = 0,
        LAYER_VERY_FAR = 1,
        LAYER_FAR = 2,
        LAYER_MID_FAR = 3,
        LAYER_MID = 4,
        LAYER_ACTION = 5,
        LAYER_NEAR = 6,
        LAYER_VERY_NEAR = 7,
        LAYER_EVENT = 8,
        LAYER_COUNT = 9,
        LAYER_UNKNOWN = 255,
    };
    static const char* const kLayerNames[LAYER_COUNT];
    static const uint8_t kLayerDrawGroups[LAYER_COUNT];

    // Ground materials ("BgMaterial"); a name outside the table reads as BGMAT_UNKNOWN_CODE,
    // which footing sees as "Unknown" and the writer leaves out.
    enum BGMAT : uint8_t {
        BGMAT_NONE = 0,
        BGMAT_UNKNOWN = 1,
        BGMAT_DIRT = 2,
        BGMAT_GRASS = 3,
        BGMAT_STONE = 4,
        BGMAT_WOOD = 5,
        BGMAT_METAL = 6,
        BGMAT_MUD = 7,
        BGMAT_WATER = 8,
        BGMAT_COUNT = 9,
        BGMAT_UNKNOWN_CODE = 255,
    };
    static const char* const kBgMaterialNames[BGMAT_COUNT];

    // Attribute bits ("Attribute"), bit i for name i of kAttributeNames.
    enum : uint32_t {
        ATTR_DYNAMIC_COLLISION = 1u << 0,
        ATTR_NO_PUSH_COLLISION = 1u << 1,
        ATTR_NO_CLIMB = 1u << 2,
        ATTR_NO_SHOES = 1u << 3,
        ATTR_NO_HOOK = 1u << 4,
        ATTR_NO_HOOK_SYSTEM = 1u << 5,
        ATTR_THROUGH_SHOT = 1u << 6,
        ATTR_THROUGH_RIZAVODI = 1u << 7,
        ATTR_THROUGH_ENEMY = 1u << 8,
        ATTR_THROUGH_CRASHER = 1u << 9,
        ATTR_THROUGH_DOWN = 1u << 10,
        ATTR_DRAW_UNIT_EFFECT = 1u << 11,
        ATTR_SCROLL_LIMIT_U = 1u << 12,
        ATTR_SCROLL_LIMIT_D = 1u << 13,
        ATTR_SCROLL_LIMIT_L = 1u << 14,
        ATTR_SCROLL_LIMIT_R = 1u << 15,
        ATTR_DAY = 1u << 16,
        ATTR_NIGHT = 1u << 17,
        ATTR_HIDE = 1u << 18,
        ATTR_MODEL_EVENT_SPHERE = 1u << 19,
        ATTR_MODEL_INSTANCING_OFF = 1u << 20,
        ATTR_SHADOW_CAST_PRI_HIGH = 1u << 21,
        ATTR_BG_MAT = 1u << 22,
        ATTR_OCCLUDER = 1u << 23,
        ATTR_SCROLL_LIMITS =
            ATTR_SCROLL_LIMIT_U | ATTR_SCROLL_LIMIT_D | ATTR_SCROLL_LIMIT_L | ATTR_SCROLL_LIMIT_R,
    };
    static constexpr size_t kAttributeCount = 24;
    static const char* const kAttributeNames[kAttributeCount];

    // Run-time state bits (never stored).
    enum : uint32_t {
        STATE_UPDATED = 0x1,
        STATE_ACTIVE = 0x2,
        STATE_VISIBLE = 0x4,
        STATE_CULLED = 0x8,
        STATE_FORCED_OFF = 0x10,  // neither updated nor shown
        STATE_FORCED_ON = 0x20,   // wins over forced off
        STATE_HIDDEN = 0x40,
        STATE_NO_COLLISION = 0x80,
        STATE_HAS_COLLISION = 0x100,
        STATE_COLLISION_ON = 0x200,
        STATE_OCCLUDED = 0x400,
        STATE_SHADOW_OCCLUDED = 0x800,
        STATE_THROUGH_DOWN = 0x1000,
    };

    // The stage lists the base fills from the attributes.
    static constexpr uint16_t kListNamed = 0;
    static constexpr uint16_t kListEvent = 1;
    static constexpr uint16_t kListOccluder = 11;
    static constexpr uint8_t kStaggerTurns = 5;
    // How far past its bounding sphere an event or a collision update still bothers with it.
    static constexpr float kQueryRange = 800.0f;

    // What an attack's event test found: how deep it touched and which object.
    struct EVENT_HIT_T {
        float mDepth = 0.0f;
        iBgObject* mpObject = nullptr;
    };

    // Who struck an object: kind 1 is a character with that id.
    struct STRIKER_T {
        static constexpr uint8_t KIND_CHARACTER = 1;
        uint8_t mKind = 0;
        uint32_t mId = 0;
    };
    // Where and in which direction an object was struck.
    struct CONTACT_T {
        Vx::Vec3 mPosition;
        Vx::Vec3 mDirection;
    };

    iBgObject();
    explicit iBgObject(std::string name);
    ~iBgObject() override;
    iBgObject& operator=(const iBgObject&) = delete;

    // A new object of the kind (0 to 6) for the stage, with its defaults; any other code is
    // logged and gives null.
    static std::unique_ptr<iBgObject> create(tBg& stage, uint8_t kind);
    // The object of one "BgObject" element: its "Type" (text, matched exactly), create, the
    // element read, the transform built. Null, logged, when the type is missing, not text or
    // unknown.
    static std::unique_ptr<iBgObject> createFromJson(tBg& stage, const picojson::object& element,
                                                     const std::vector<std::string>& models,
                                                     const std::string& file);

    // --- slots the kinds override ---
    // A new object of the same kind and settings; null for the kind-less base.
    virtual std::unique_ptr<iBgObject> clone() const { return nullptr; }
    virtual uint8_t getType() const { return mKind; }
    virtual void setIndex(uint16_t index) { mIndex = static_cast<int16_t>(index); }
    // The per-frame step, one job per object.
    virtual void update();
    // Rebuilds matrix, corners and bounds when dirty; then the culling and shadow state.
    virtual void updateTransform();
    virtual Vx::Vec3 getLocalCenter() const { return {}; }
    virtual Vx::Vec3 getHalfExtents() const { return {}; }
    virtual void drawDebug() {}
    // Model objects: the model path hash and the instance number the stage's model list is
    // searched with.
    virtual uint32_t getModelHash() const { return 0; }
    virtual uint16_t getModelInstance() const { return 0; }
    // Whether the ray (unit direction) meets the object; range > 0 first rejects objects
    // farther than it (isNearQuery). distance, when given, receives how far the hit lies.
    virtual bool hitTest(const Vx::Vec3& origin, const Vx::Vec3& direction, float range,
                         float* distance) const {
        (void)origin;
        (void)direction;
        (void)range;
        (void)distance;
        return false;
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
    // A ray query with switches: RAY_QUERY_COLLISION asks for collision geometry where a kind
    // has it, RAY_QUERY_INACTIVE includes inactive objects. Kinds without the switches answer
    // as castRay.
    enum : uint8_t { RAY_QUERY_COLLISION = 0x1, RAY_QUERY_INACTIVE = 0x2 };
    virtual bool castRayQuery(const Vx::Vec3& origin, const Vx::Vec3& direction, float length, uint8_t flags,
                              Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
        (void)flags;
        return castRay(origin, direction, length, result);
    }
    // Struck through the event volume (where the volume was, the contact point and the
    // strike direction), or at a contact point by a striker; either may be null.
    virtual void onEventHit(const Vx::Vec3& eventPosition, const Vx::Vec3& contact, const Vx::Vec3& direction) {
        (void)eventPosition;
        (void)contact;
        (void)direction;
    }
    virtual void onHit(const STRIKER_T* striker, const CONTACT_T* contact) {
        (void)striker;
        (void)contact;
    }
    virtual bool isPlanar() const { return false; }
    // The four corners of a planar kind in world space (what an occluder quad projects);
    // false for kinds without them.
    virtual bool getPlaneCorners(Vx::Vec3 (&corners)[4]) const {
        (void)corners;
        return false;
    }
    // The kind's keys, then the common ones; models is the file's model-path list.
    virtual void writeJson(std::string& out, const std::vector<std::string>& models);
    // The common keys; members of the wrong shape are logged with file and skipped.
    virtual void readJson(const picojson::object& element, const std::vector<std::string>& models,
                          const std::string& file = {});
    // The ground material; a code outside the table answers "Unknown".
    virtual uint8_t getBgMaterial() const;
    // Draws the object's own geometry in the renderer's draw layer.
    virtual void draw(uint8_t layer) { (void)layer; }
    virtual void updateGeometry() {}
    // A cube around the centre with the largest half extent.
    virtual void getCorners(Vx::Vec3 (&corners)[8]) const;
    virtual Vx::Aabb getAabb() const;
    virtual Vx::Aabb getCollisionAabb() const { return getAabb(); }
    virtual bool castsShadow() const { return false; }
    virtual bool isCulled();
    // Appends world vertices and, when the lists are given, triangle and edge indices offset
    // by the vertex count before the call.
    virtual void enumCollisionInternal(std::vector<Vx::Vec3>& vertices, std::vector<uint32_t>* triangles,
                                       std::vector<uint32_t>* edges) const {
        (void)vertices;
        (void)triangles;
        (void)edges;
    }
    // The shape attacks test against; fills the depth of a hit.
    virtual bool addCollisionShape(const cAttack& attack, EVENT_HIT_T* result) const {
        (void)attack;
        (void)result;
        return false;
    }
    // The event volume of the kind, bound to nothing yet; null for kinds without one.
    virtual std::unique_ptr<cEventObject> createEventVolume();

    // --- what the stage task calls ---
    // Occluder objects: refreshes the light-space quad (frustum planes of the camera, or
    // null) and marks which of eight points the object hides from the camera's eye.
    virtual bool hasOccluder() const { return (mAttribute & ATTR_OCCLUDER) != 0; }
    void updateOccluder(const Vx::Vec4* frustumPlanes);
    virtual void markOccluded(const Vx::Vec3 (&points)[8], bool (&hidden)[8]) const;

    // --- common operations ---
    const char* getTypeName() const;
    // The kinds' debug drawing: the type name through the debug print, centred 8 units above
    // where the current camera sees the world position. Nothing when the point lies outside
    // the camera's depth range (behind it or past its far plane).
    void drawDebugLabel(const Vx::Vec3& position) const;
    // Only Action-layer objects collide, and only without a physics body of their own mass.
    void enumCollision(std::vector<Vx::Vec3>& vertices, std::vector<uint32_t>* triangles,
                       std::vector<uint32_t>* edges) const;
    bool isActive() const;
    // mask 0xFFFFFFFF: any draw group.
    bool isDrawnIn(uint32_t groupMask) const;
    uint8_t getDrawGroup() const;
    bool isStaggerTurn(bool forced) const;
    uint8_t updateShadowMask();
    // Null or a point with a non-finite component counts as unset.
    virtual bool isInQueryRange(const Vx::Vec3* point) const;
    bool isNearQuery(const Vx::Vec3& position, const Vx::Vec3& queryOrigin, float range) const;
    void enableCollision();
    void disableCollision();
    // After a move: the entry follows the new geometry (made on the first call).
    void updateCollision(const Vx::Matrix& previous, const Vx::Vec3& halfExtents);
    // Whether the attack touches an active Action object through its event volume; the
    // accepting components receive the hit.
    virtual bool hitTestEvent(const cAttack& attack, EVENT_HIT_T& hit);
    void onActiveChanged(bool active);
    // The event object has something the file keeps.
    bool hasEventToSave() const;

    // A change of mLayer, mAttribute, mFlagCheckers or mpMaterial is followed by
    // markDrawChanged (see there).
    uint8_t mKind = KIND_NONE;
    uint8_t mLayer = LAYER_ACTION;
    uint8_t mBgMaterial = BGMAT_UNKNOWN;
    uint8_t mCollisionType = 0;
    uint32_t mAttribute = 0;
    Vx::Vec3 mPosition;
    Vx::Vec3 mRotation;  // degrees
    Vx::Vec3 mScale{1.0f, 1.0f, 1.0f};
    bool mbDirty = true;
    uint8_t mShadowMask = 0;

private:
    // Beside the shadow mask and the fields above: the renderer reads these for every object
    // every frame, and an object's first cache line then holds them all.
    std::atomic<uint32_t> mState{0};
    std::atomic<uint32_t> mDrawRevision{nextDrawRevision()};

public:
    Vx::Vec3 mCorners[8];
    Vx::Aabb mBounds;
    // The footprint characters stand in: a plane's first four corners, or a circle of this
    // radius (in hundreds of units) about a sphere's position; counted from the base height up
    // to 250 above it.
    float mRadius = 0.0f;
    float mBaseHeight = 0.0f;

    // The name hash follows the name; an empty name has hash 0.
    void setName(std::string name);
    const std::string& getName() const { return mName; }
    uint32_t getNameHash() const { return mNameHash; }

    uint32_t getState() const { return mState.load(std::memory_order_relaxed); }
    void setState(uint32_t bits) { mState.fetch_or(bits, std::memory_order_relaxed); }
    void clearState(uint32_t bits) { mState.fetch_and(~bits, std::memory_order_relaxed); }
    void putState(uint32_t bits, bool on) { on ? setState(bits) : clearState(bits); }
    bool hasState(uint32_t bits) const { return (getState() & bits) != 0; }
    bool isForcedOff() const { return hasState(STATE_FORCED_OFF); }

    // The instanced renderer keeps its verdict on whether and where an object is drawn while
    // the object's draw revision stands. The state word and the shadow mask are read afresh
    // every frame and need no mark; every other input (layer, attributes, flag checkers,
    // material, and a kind's draw overrides and model) is followed by markDrawChanged. Each
    // revision is new across all objects, so an object made where a deleted one lived never
    // matches a verdict kept for the other.
    uint32_t getDrawRevision() const { return mDrawRevision.load(std::memory_order_acquire); }
    void markDrawChanged() { mDrawRevision.store(nextDrawRevision(), std::memory_order_release); }

    // Set when a stage task adds the object: "mId" or, without one, the position in its list
    // (-1 before); and the stage.
    int16_t mIndex = -1;
    tBg* mpStage = nullptr;
    Vx::Matrix mMatrix;

    std::vector<std::unique_ptr<cBoFlagChecker>> mFlagCheckers;
    std::unique_ptr<cEventObject> mpEventObject;
    std::unique_ptr<cBoOccluder> mpOccluder;
    // The rigid body made from the "Physics" block, or null.
    std::unique_ptr<cBoPhysics> mpPhysics;
    std::unique_ptr<iBoMaterial> mpMaterial;
    // The hook point the cloth may hold, or null.
    std::unique_ptr<cBoHook> mpHook;

protected:
    // The settings of the other object; index, name and state are not taken. Flag checkers,
    // event object, physics settings (no body), hook and material are copied; no occluder quad.
    iBgObject(const iBgObject& other);
    // Whether the stage, when there is one, still lets objects unregister.
    bool isStageLive() const;

private:
    void registerLists();
    void unregisterLists();
    // Corner test against one occluder: marks the corners this object hides from the eye.
    void markCornersFrom(const Vx::Vec3& eye, const Vx::Vec3 (&points)[8], bool (&hidden)[8]) const;

    static uint32_t nextDrawRevision();

    std::string mName;
    uint32_t mNameHash = 0;
};
