#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "platform/RecursiveMutex.h"

namespace Zarnik {
class CAnimation;
class CModel;
}  // namespace Zarnik

namespace Vx {

class cFileContents;

// A group of camera animations filled by scripts and cut-scenes under numeric data ids.
class cCamAnmDataGroup {
public:
    // One animation file: its entry and the animation it holds.
    struct DATA_T {
        cFileContents* mpEntry = nullptr;
        std::shared_ptr<Zarnik::CAnimation> mpAnimation;
    };

    cCamAnmDataGroup();
    virtual ~cCamAnmDataGroup();
    cCamAnmDataGroup(const cCamAnmDataGroup&) = delete;
    cCamAnmDataGroup& operator=(const cCamAnmDataGroup&) = delete;

    uint32_t getId() const { return mId; }
    // Keeps the loaded animation file at the path under the data id. False when the id is
    // taken (the first record stays) or no ready animation file has that path.
    bool addData(uint32_t dataId, const std::string& path);
    const DATA_T* findData(uint32_t dataId) const;
    bool holds(const DATA_T* data) const;

private:
    uint32_t mId;
    std::unordered_map<uint32_t, DATA_T*> mData;
};

// Moves a camera along animations of a camera model: the model's first ten values are the
// camera node (position, target, up, vertical field of view in radians), which the
// animation writes and apply turns into a camera pose.
class cCameraAnimation {
public:
    // The camera pose apply writes: the field of view in degrees.
    struct POSE_T {
        Vec3 mPosition{0.0f, 0.0f, 0.0f};
        Vec3 mTarget{0.0f, 0.0f, 1.0f};
        Vec3 mUp{0.0f, 1.0f, 0.0f};
        float mFov = 60.0f;
    };
    enum PLAY_FLAG : uint8_t {
        PLAY_STOPPED = 1u << 0,
        PLAY_WRAPPED = 1u << 2,
        PLAY_LOOP = 1u << 3,
    };

    cCameraAnimation() = default;
    // Stops playback, deletes every group and releases the camera model.
    virtual ~cCameraAnimation();
    cCameraAnimation(const cCameraAnimation&) = delete;
    cCameraAnimation& operator=(const cCameraAnimation&) = delete;

    // The camera model instance and the file entry it was made from.
    void setCameraModel(std::shared_ptr<Zarnik::CModel> model, cFileContents* entry);
    const std::shared_ptr<Zarnik::CModel>& getCameraModel() const { return mpModel; }
    cFileContents* getCameraModelEntry() const { return mpModelEntry; }

    cCamAnmDataGroup* createDataGroup();
    // Stops playback when the group holds the playing record; an unknown id does nothing.
    void deleteDataGroup(uint32_t id);
    cCamAnmDataGroup* findDataGroup(uint32_t id);

    // Playback state, set by its users (the camera component and the script commands).
    void play(const cCamAnmDataGroup::DATA_T* data, float time);
    void stop();
    const cCamAnmDataGroup::DATA_T* getData() const { return mpData; }
    uint8_t mPlayFlags = PLAY_STOPPED;
    float mTime = 0.0f;

    // Writes the current record's animation at the current time into the camera model
    // (timeline rate in frames a second). Nothing without a model or a record.
    void evaluate(float timelineRate);
    // Turns the camera node into a pose through a matrix and blends it into the pose by
    // weight (above 0.99999 the node's pose is taken as it is).
    void apply(POSE_T& pose, const Matrix& matrix, float weight) const;

private:
    std::shared_ptr<Zarnik::CModel> mpModel;
    cFileContents* mpModelEntry = nullptr;
    std::unordered_map<uint32_t, cCamAnmDataGroup*> mGroups;
    const cCamAnmDataGroup::DATA_T* mpData = nullptr;
    mutable platform::RecursiveMutex mMutex;
};

}  // namespace Vx
