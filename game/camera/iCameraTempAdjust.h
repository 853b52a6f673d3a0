#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "math/Vector.h"
#include "math/cEasing.h"

class tGameCamera;

// A temporary bend of the game camera's view that events and scripts lay on it: the look-at
// point pushed along a character's facing or raised, the eye pulled back, the field of view
// changed. Each fades in and out by its own weight and is keyed by (kind, id): kind 0 follows
// a character, kind 1 an event object. The camera applies them in list order after it
// composed its view, each working on the result of those before it.
class iCameraTempAdjust {
public:
    enum : uint8_t { KIND_CHARACTER = 0, KIND_EVENT = 1 };
    enum : uint8_t {
        FLAG_APPLIED = 0x01,
        FLAG_RELEASED = 0x02,
        FLAG_FRONT_ABSOLUTE = 0x04,  // front is the look-at's x
        FLAG_UP_ABSOLUTE = 0x08,     // up is the look-at's y
        FLAG_FAR_ABSOLUTE = 0x10,    // far is the eye's z
        FLAG_FOV_ABSOLUTE = 0x20,    // fov is the field of view
        FLAG_KEEP_ANGLE = 0x40,      // the angle of the first application stays
    };
    // A target that is lost releases its adjustment over this many frames.
    static constexpr uint16_t kLostFrames = 30;
    static constexpr float kMinFov = 5.0f;

    explicit iCameraTempAdjust(int32_t id) : mId(id) {}
    iCameraTempAdjust(const iCameraTempAdjust&) = delete;
    iCameraTempAdjust& operator=(const iCameraTempAdjust&) = delete;
    virtual ~iCameraTempAdjust() = default;

    // A character (kind 0) or event (kind 1) adjustment with its defaults; null for any
    // other kind.
    static std::unique_ptr<iCameraTempAdjust> create(uint8_t kind, int32_t id);

    virtual uint8_t getKind() const = 0;
    // The character or event object the adjustment follows, or null.
    virtual const void* getTarget() const = 0;
    virtual bool isValid() const { return getTarget() != nullptr; }
    // Refreshes the offsets from the target before they are applied.
    virtual void prepare() {}
    // The facing angle in degrees the front offset follows: the player's, else the stored one.
    virtual float getAngle() const;

    // The absolute bits (0x04 to 0x20) from a four-bit value: bit 0 front, 1 up, 2 far, 3 fov.
    void setAbsoluteBits(uint8_t value) { mFlags = static_cast<uint8_t>((value << 2) | (mFlags & 0xC3)); }
    // Fades the weight in to 1 over frames from where it stands (stops when it is at 1).
    void fadeIn(uint16_t frames);
    // Fades the weight out to 0 over frames (at once for 0) and marks the adjustment
    // released; nothing when it is released already.
    void release(uint16_t frames);
    bool isReleased() const { return (mFlags & FLAG_RELEASED) != 0; }
    // Bends the camera's view by the weighted offsets and advances the fade by the camera's
    // delta.
    void apply(tGameCamera& camera);
    // An area was entered: an adjustment whose target did not come along lets go at once
    // instead of fading out over kLostFrames in the new area.
    virtual void enterArea();
    // Takes the base values of another adjustment of the same key (a later set-up replacing
    // this one): flags, id, offsets, weight scale, the fade's state and the angle.
    void copyFrom(const iCameraTempAdjust& other);

    uint8_t mFlags = 0;
    int32_t mId;
    float mFront = 0.0f;
    float mUp = 0.0f;
    float mFar = 0.0f;
    float mFov = 0.0f;
    float mWeightScale = 1.0f;
    Vx::cEasing<float> mWeight;
    float mAngle = 0.0f;
};

// Follows a character: its facing, and optionally a joint of it.
class cCTAdjust_Character : public iCameraTempAdjust {
public:
    explicit cCTAdjust_Character(int32_t id) : iCameraTempAdjust(id) {}

    uint8_t getKind() const override { return KIND_CHARACTER; }
    // The character with the id in any team.
    const void* getTarget() const override;
    // The target exists, and so does the other character when one is named.
    bool isValid() const override;
    // With a joint, the look-at point is placed on the joint's offset point (front and up
    // become absolute).
    void prepare() override;
    // The target's facing angle, else the player's, else the stored one.
    float getAngle() const override;

    // Empty for none.
    std::string mJoint;
    Vx::Vec3 mJointOffset;
    // A second character that must exist; 0 for none.
    int32_t mOtherId = 0;
};

// Follows an event object; its id is the object's unique id.
class cCTAdjust_Event : public iCameraTempAdjust {
public:
    explicit cCTAdjust_Event(int32_t id) : iCameraTempAdjust(id) {}

    uint8_t getKind() const override { return KIND_EVENT; }
    const void* getTarget() const override;
};
