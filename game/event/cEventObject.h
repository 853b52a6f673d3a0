#pragma once
#include <picojson.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "math/Color.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cAttachment.h"
#include "platform/RecursiveMutex.h"
#include "system/Object.h"

class cEvComScript;
class iBgObject;
class iEventComponent;
class tCharacter;

// An event: a volume placed in the world (a point here; spheres, planes and boxes below)
// that senses the player, carries an ordered list of components and runs them each frame.
// Its owner (a stage object, a character, a stage or a process) makes it, binds its
// attachment, updates it and deletes it. Every live event is registered with sEvent, which
// finds it by its unique id.
class cEventObject : public Vx::Object {
public:
    // What the owner is; stage objects and characters can be handed back.
    enum OWNER : uint8_t { OWNER_NONE = 0, OWNER_BG = 1, OWNER_CHARACTER = 2 };
    enum SHAPE : uint8_t { SHAPE_POINT = 0, SHAPE_SPHERE = 1, SHAPE_PLANE = 2, SHAPE_BOX = 3 };
    // mState bits.
    enum : uint8_t {
        STATE_ACTIVE = 0x1,
        STATE_VISIBLE = 0x2,
        STATE_PREV_ACTIVE = 0x4,
        STATE_PREV_VISIBLE = 0x8,
    };
    // mStatus bits: 0, 1 and 4 are set by scripts, 2 and 3 recomputed by every update.
    enum : uint32_t {
        STATUS_SUPPRESS_ACTIVE = 0x01,
        STATUS_SUPPRESS_VISIBLE = 0x02,
        STATUS_TOUCH = 0x04,
        STATUS_NEAR = 0x08,
        STATUS_START_NOT_COUNTED = 0x10,
    };
    // mParamFlags bits of the stored event's parameter block: 2 the event takes no hits.
    static constexpr uint32_t PARAM_FLAG_NO_HIT = 0x2;
    // The sphere whose contact with the plane counts as touching it in 3D play.
    static constexpr float kPlaneContactRadius = 30.0f;
    // The screen-distance factor of the near test.
    static constexpr float kNearScale = 1.2f;

    // Takes the next unique id and registers with sEvent (when it exists).
    explicit cEventObject(Vx::Object* owner = nullptr, uint8_t ownerKind = OWNER_NONE);
    // HUD widgets killed, components deleted, attached effects and sounds let go, then the
    // registration removed.
    ~cEventObject() override;
    cEventObject(const cEventObject&) = delete;
    cEventObject& operator=(const cEventObject&) = delete;

    virtual uint8_t getShape() const { return SHAPE_POINT; }
    // Sphere: the radius is x; plane: (x, z); box: the vector.
    virtual void setSize(const Vx::Vec3& size) { (void)size; }
    // Same owner, a new id, hash 0, the same id from the data, state cleared, status,
    // placement and scale kept; the components cloned in order and bound to the copy.
    virtual std::unique_ptr<cEventObject> clone() const;
    // The components' draws; an event of a stage object only while its stage is current.
    virtual void draw();
    // Whether the point lies in the volume; a point has no volume.
    virtual bool contains(const Vx::Vec3& point) const {
        (void)point;
        return false;
    }
    // Queues the volume's outline with the debug primitives at the priority; camera mask 0
    // is the current camera's.
    virtual void drawDebug(const Vx::Color* color, uint16_t layer, uint8_t flag, uint32_t cameraMask) const {
        (void)color;
        (void)layer;
        (void)flag;
        (void)cameraMask;
    }
    // "vPos" and the size line, each followed by ",".
    virtual void writeShape(std::string& out, uint8_t indent) const {
        (void)out;
        (void)indent;
    }
    // "vPos" into the attachment's offset and the size key; returns the has-offset flag.
    virtual bool readShape(const picojson::object& object) {
        (void)object;
        return false;
    }

    // Takes the component; an earlier one of its type is replaced unless it allows several.
    void addComponent(std::unique_ptr<iEventComponent> component);
    // The first component of the type, or null.
    iEventComponent* findComponent(uint8_t type) const;
    // Once a frame from the owner's update.
    void update(float dt, bool active, bool visible);
    // Lets the attached effects play out detached and fades the attached looping sounds.
    void stopAttached();
    // The "Event" member of a stage object.
    void writeEventJson(std::string& out) const;
    // Reads the stage object's "Event" member into the event; a member of the wrong JSON
    // type is logged and skipped.
    void readEventJson(const picojson::object& stageObject);

    // Binds the volume to the owner's matrix keeping its offset; the run-time state clears.
    void bindToMatrix(const Vx::Matrix* matrix);
    // Appends an effect group or a sound channel that ends with the event.
    void addEffectId(uint32_t id);
    void addSoundId(uint32_t id);
    std::vector<uint32_t> getEffectIds() const;
    std::vector<uint32_t> getSoundIds() const;

    // The owner when it is a character or a stage object; null otherwise.
    tCharacter* getCharacter() const;
    iBgObject* getBgObject() const;
    bool isActive() const { return (mState & STATE_ACTIVE) != 0; }
    bool isVisible() const { return (mState & STATE_VISIBLE) != 0; }
    bool hasPosition() const { return !std::isnan(mPosition.x); }
    // Where the volume is: mPosition when set, else the attachment's world position.
    Vx::Vec3 getVolumePosition() const;
    // The attachment's world frame with its translation at the volume's position.
    Vx::Matrix getVolumeMatrix() const;

    // The next id the counter gives (for tests of the counter).
    static uint32_t peekNextUid() { return sUidCounter.load() + 1; }

    Vx::Object* mOwner;
    uint8_t mOwnerKind;
    const uint32_t mUid;
    // The event's name hash in the stage data ("mHash"); keys its one-shot record.
    uint32_t mHash = 0;
    // The id the stage data gives ("mId").
    uint32_t mId = 0;
    uint8_t mState = 0;
    uint32_t mStatus = 0;
    // mStatus as it stood when the current update began.
    uint32_t mPrevStatus = 0;
    uint32_t mParamFlags = 0;
    // The settings flag byte: bit 0 disables the object, bit 1 keeps a model stage object
    // from making its collision box.
    static constexpr uint8_t SETTINGS_NO_COLLISION_BOX = 0x2;
    uint8_t mSettingsFlags = 0;
    Vx::cAttachment mAttachment;
    // Replaces the attachment's position in the contact test and the debug drawing while not
    // NaN.
    Vx::Vec3 mPosition{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::quiet_NaN()};
    Vx::Vec3 mCollideSizeRate{1.0f, 1.0f, 1.0f};
    std::vector<std::unique_ptr<iEventComponent>> mComponents;
    // The latest script component added (also in mComponents), or null.
    cEvComScript* mScript = nullptr;
    // HUD widgets killed with the event.
    std::vector<uint32_t> mHudList;
    // Effect groups and sound channels attached to the event, under mMutex.
    std::vector<uint32_t> mEffectIds;
    std::vector<uint32_t> mSoundIds;
    mutable platform::RecursiveMutex mMutex;

protected:
    // The common part of a copy into a new volume of the same class.
    void copyInto(cEventObject& copy) const;
    // vPos: the attachment's world translation when bound, else its offset.
    void writePosition(std::string& out, uint8_t indent) const;
    bool readPosition(const picojson::object& object);
    // The camera mask a debug primitive takes.
    static uint32_t debugCameraMask(uint32_t cameraMask);
    static Vx::Color debugColor(const Vx::Color* color);

private:
    // A stage object owner joins its stage's lists for the components that need it.
    void registerOwner(const iEventComponent& component);

    static std::atomic<uint32_t> sUidCounter;
};

// A sphere of radius mRadius ("mRadius") times the x of the scale.
class cEventSphere : public cEventObject {
public:
    explicit cEventSphere(Vx::Object* owner = nullptr, uint8_t ownerKind = OWNER_NONE, float radius = 100.0f)
        : cEventObject(owner, ownerKind), mRadius(radius) {}
    ~cEventSphere() override = default;

    uint8_t getShape() const override { return SHAPE_SPHERE; }
    void setSize(const Vx::Vec3& size) override { mRadius = size.x; }
    std::unique_ptr<cEventObject> clone() const override;
    bool contains(const Vx::Vec3& point) const override;
    void drawDebug(const Vx::Color* color, uint16_t layer, uint8_t flag, uint32_t cameraMask) const override;
    void writeShape(std::string& out, uint8_t indent) const override;
    bool readShape(const picojson::object& object) override;

    float mRadius;
};

// A rectangle of half extents mSize ("mSize") in the local x-z plane.
class cEventPlane : public cEventObject {
public:
    explicit cEventPlane(Vx::Object* owner = nullptr, uint8_t ownerKind = OWNER_NONE,
                         const Vx::Vec2& size = Vx::Vec2(100.0f, 100.0f))
        : cEventObject(owner, ownerKind), mSize(size) {}
    ~cEventPlane() override = default;

    uint8_t getShape() const override { return SHAPE_PLANE; }
    void setSize(const Vx::Vec3& size) override { mSize = Vx::Vec2(size.x, size.z); }
    std::unique_ptr<cEventObject> clone() const override;
    // In 3D play (or with no game running) a sphere of radius 30 at the point against the
    // plane; on side-view stages a plane stage object's scroll-limit sides first, then the
    // point's local x and z within the rectangle.
    bool contains(const Vx::Vec3& point) const override;
    void drawDebug(const Vx::Color* color, uint16_t layer, uint8_t flag, uint32_t cameraMask) const override;
    void writeShape(std::string& out, uint8_t indent) const override;
    bool readShape(const picojson::object& object) override;

    Vx::Vec2 mSize;

private:
    // The stage object's sides; false when they do not decide.
    bool containsBySides(const Vx::Vec3& point, const Vx::Vec3& position, const Vx::Matrix& world, float w,
                         float h) const;
};

// An oriented box of half extents mSize ("mSize").
class cEventBox : public cEventObject {
public:
    explicit cEventBox(Vx::Object* owner = nullptr, uint8_t ownerKind = OWNER_NONE,
                       const Vx::Vec3& size = Vx::Vec3(100.0f, 100.0f, 100.0f))
        : cEventObject(owner, ownerKind), mSize(size) {}
    ~cEventBox() override = default;

    uint8_t getShape() const override { return SHAPE_BOX; }
    void setSize(const Vx::Vec3& size) override { mSize = size; }
    std::unique_ptr<cEventObject> clone() const override;
    bool contains(const Vx::Vec3& point) const override;
    void drawDebug(const Vx::Color* color, uint16_t layer, uint8_t flag, uint32_t cameraMask) const override;
    void writeShape(std::string& out, uint8_t indent) const override;
    bool readShape(const picojson::object& object) override;

    Vx::Vec3 mSize;
};
