#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "event/iEventComponent.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cAttachment.h"
#include "math/cEasing.h"

class cModelColorFade;
class cModelColorFadeData;
namespace Vx {
class cModel;
}

// A model that an event script places and animates: a prop carried in a scene, a thing thrown
// or rolled along a path, something attached to a character. Scripts make it with a model path
// and drive it through its easings and motions; stored data never build it and it writes no
// keys. Without a model (none given, or the file did not load) the component keeps a matrix of
// its own that receives the transform, so attachments can still follow it.
class cEvComModel : public iEventComponent {
public:
    enum : uint8_t {
        FLAG_HIDDEN = 1u << 0,
        // The axis offsets along world x, y, z instead of the model's own axes.
        FLAG_WORLD_OFFSET_X = 1u << 1,
        FLAG_WORLD_OFFSET_Y = 1u << 2,
        FLAG_WORLD_OFFSET_Z = 1u << 3,
    };
    static constexpr uint16_t kDrawPriority = 4192;
    // The dinner scenes' chopsticks: fitted onto the diner of mCharacterIndex.
    static constexpr uint32_t kChopsticksPlacement = 0x9A0ABD0A;
    static constexpr uint16_t kGroundMask = 511;
    static constexpr float kDegreeToRadian = 0.017453292f;

    // A throw that bounces on the stage's collision. Speeds per frame, the direction in
    // radians about y (0 is +z); a NaN contact radius takes the model's bounding radius.
    struct BOUNCE_T {
        float mSpeed = 0.0f;
        float mAcceleration = 0.0f;
        float mAngle = 0.0f;
        float mVerticalSpeed = 0.0f;
        float mGravity = 0.0f;
        float mFriction = 0.0f;
        float mRestitution = 0.0f;
        float mContactRadius = std::numeric_limits<float>::quiet_NaN();
    };
    struct PATH_POINT_T {
        Vx::Vec3 mPosition;
        float mSpeed = 1.0f;
    };
    // A run along a Catmull-Rom curve through the points (the first and last only steer it).
    struct PATH_T {
        PATH_T() { mSpeedScale.setValue(1.0f); }
        std::vector<PATH_POINT_T> mPoints;
        Vx::cEasing<float> mSpeedScale;
        float mParam = 0.0f;
        float mSpeed = 1.0f;
    };

    // An empty path makes no model; a path that does not load is logged.
    cEvComModel(cEventObject* object, const std::string& path);
    // Ends the recorded effects and stops the recorded sounds at once.
    ~cEvComModel() override;

    std::unique_ptr<iEventComponent> clone() const override {
        return std::unique_ptr<iEventComponent>(new cEvComModel(*this));
    }
    uint8_t getType() const override { return TYPE_MODEL; }
    bool allowsMultiple() const override { return true; }
    void update(float dt) override;
    void draw() override;

    // The offset easing of an axis (0-2), made on first use; null for another axis.
    Vx::cEasing<float>* getOffsetEasing(uint8_t axis);
    BOUNCE_T& getBounce();
    PATH_T& getPath();
    // An attachment on the model's joint, on the model's root matrix when it has no such
    // joint, or on the own matrix without a model.
    Vx::cAttachment makeJointAttachment(const std::string& joint, const Vx::Vec3& offset) const;
    // Adds the axis offsets to the frame's translation: along its own rows, or along the world
    // axes for the axes flagged so.
    void sumOffsets(Vx::Matrix& frame) const;
    // Rotation, spin, scale, position, offsets, then the parent.
    Vx::Matrix computeTransform() const;
    // The frame turned about y only; made on first request.
    void updateUprightFrame();
    // Ends every listed live effect group at once; the list stays.
    void killEffects();
    // Frames above 0 fade the live sounds out over that many frames; otherwise they stop at
    // once and the list empties.
    void stopSounds(int32_t frames);

    // One bounce step of frame time f.
    void stepBounce(float f);
    // One path step of dt.
    void stepPath(float dt);
    // The owner's frame time: its stage task's, its character's, else the game clock's.
    float getOwnerFrameTime() const;
    // The model's root matrix, or the own matrix.
    const Vx::Matrix* getWorldMatrix() const;

    uint8_t mFlags = 0;
    float mTimeScale = 1.0f;
    std::string mModelPath;
    std::shared_ptr<Vx::cModel> mModel;
    std::unique_ptr<Vx::Matrix> mpOwnMatrix;
    Vx::cEasing<Vx::Vec3> mPosition;
    Vx::cEasing<Vx::Vec3> mRotation;  // degrees
    Vx::cEasing<Vx::Vec3> mScale;
    std::unique_ptr<Vx::cEasing<float>> mpOffsets[3];
    Vx::cEasing<float> mSpin;  // degrees
    uint8_t mSpinAxis = Vx::AxisZ;
    std::unique_ptr<BOUNCE_T> mpBounce;
    std::unique_ptr<PATH_T> mpPath;
    std::unique_ptr<Vx::Matrix> mpUprightFrame;
    Vx::cAttachment mParent;
    uint32_t mFollowId = 0;
    uint32_t mPlacementHash = 0;
    uint8_t mCharacterIndex = 0;
    std::unique_ptr<cModelColorFade> mpColorFade;
    std::vector<std::unique_ptr<cModelColorFadeData>> mColorFadeData;
    std::vector<uint32_t> mEffectIds;
    std::vector<int32_t> mSoundKeys;

protected:
    // Flags, spin axis and upright frame; the position, rotation, scale and spin where the
    // source is now, stopped; a new instance of the source's model file. Nothing else.
    cEvComModel(const cEvComModel& other);

private:
    void loadModel();
    // The transform with the position given and the rotation turned by the spin or about y only.
    Vx::Matrix buildFrame(const Vx::Vec3& position, bool upright) const;
    void fitChopsticks();
};
