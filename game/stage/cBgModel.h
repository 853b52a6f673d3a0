#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "model/cModel.h"
#include "stage/iBgObject.h"

class tBg;

// A stage model: one instance of a model file that the stage shows, with a position, a
// rotation (degrees) and an active byte. The stage task keeps its models in a list, updates
// the active ones once a frame and calls their pre-draw step; model stage objects find them
// by path hash and instance number and forward their hits to them.
//
// A small table gives some model files a gimmick class of their own (cBgModelGimmick.h). Its
// key is hashString of the path exactly as create was given it, so a path in another letter
// case is a plain model.
class cBgModel {
public:
    enum KIND : uint8_t {
        KIND_NORMAL = 0,
        KIND_ANIMATION = 1,
        KIND_SKYDOME = 2,
        KIND_GATE_KABUKI = 3,
        KIND_GATE_YAGURA = 4,
        KIND_GIM_SPRING = 5,
    };
    // The instance's flag word.
    enum FLAG : uint32_t {
        FLAG_HIDDEN = 0x40,  // neither prepared nor drawn; still updated
    };
    using STRIKER_T = iBgObject::STRIKER_T;
    using CONTACT_T = iBgObject::CONTACT_T;
    static constexpr float kDegToRad = 0.017453292f;

    cBgModel(tBg* stage, std::string path, std::shared_ptr<Vx::cModel> model);
    virtual ~cBgModel() = default;
    cBgModel(const cBgModel&) = delete;
    cBgModel& operator=(const cBgModel&) = delete;

    // A new model of the loaded file (resource built) in the class its path's kind names,
    // with its option switch off and its material backup made; none when it is not loaded.
    static std::shared_ptr<cBgModel> create(tBg* stage, const std::string& path);
    // The kind of a path as create sees it (0 for any path outside the table).
    static uint8_t findKind(const std::string& path);

    virtual uint8_t getKind() const { return KIND_NORMAL; }
    // The frame step: the calendar's wind into the model's wind, then the model's update at
    // the rotation and position.
    virtual void update(float step);
    virtual void preDraw() {}
    // A stage object showing this model was struck through its event volume, or at a
    // contact point (striker and contact may be null).
    virtual void onEventHit(iBgObject& object, const Vx::Vec3& eventPosition, const Vx::Vec3& contact,
                            const Vx::Vec3& direction) {
        (void)object;
        (void)eventPosition;
        (void)contact;
        (void)direction;
    }
    virtual void onHit(iBgObject& object, const STRIKER_T* striker, const CONTACT_T* contact) {
        (void)object;
        (void)striker;
        (void)contact;
    }

    const std::string& getPath() const { return mPath; }
    // The hashPath of the path: the key its file is loaded under.
    uint32_t getPathHash() const { return mPathHash; }
    Vx::cModel* getModel() const { return mpModel.get(); }
    // The file name without folder and extension.
    const std::string& getName() const { return mName; }

    // Model data answers, in model space: the bounding sphere (centre, radius) and the box
    // around the meshes (zero without one).
    Vx::Vec3 getSphereCenter() const;
    float getSphereRadius() const;
    Vx::Vec3 getBoundsMin() const;
    Vx::Vec3 getBoundsMax() const;
    // The sphere centre through the model's own matrix.
    Vx::Vec3 getCenterInModel() const;

    // Mesh-state overwrite around one object's render: the first call keeps the model's own
    // states; restore puts them back.
    bool overwriteMeshes(const std::vector<Vx::cModel::MESH_DRAW_T>& states);
    void restoreMeshes();
    bool hasMeshBackup() const { return mbMeshBackup; }

    bool isHidden() const { return (mFlags & FLAG_HIDDEN) != 0; }
    void setHidden(bool hidden) {
        // Most callers hide or show the same instances frame after frame: an unchanged word is
        // not written, so its memory stays clean.
        const uint32_t flags = hidden ? (mFlags | FLAG_HIDDEN) : (mFlags & ~FLAG_HIDDEN);
        if (flags != mFlags) mFlags = flags;
    }

    tBg* mpStage;
    // Position and flag word sit together near the start: distance thinning reads both for
    // thousands of instances a frame.
    Vx::Vec3 mPosition;
    uint32_t mFlags = 0;
    Vx::Vec3 mRotation;  // degrees
    uint8_t mbActive = 1;
    // Set for the models listed in "-" (not the extra instances).
    uint8_t mbFromResourceList = 0;
    uint32_t mUpdateCount = 0;

protected:
    // The rotation (degrees) as a matrix with the position as translation.
    Vx::Matrix makeMatrix() const;
    // The calendar's wind state into the model's wind, when it has one.
    void copyCalendarWind();

private:
    std::string mPath;
    uint32_t mPathHash;
    std::string mName;
    std::shared_ptr<Vx::cModel> mpModel;
    std::vector<Vx::cModel::MESH_DRAW_T> mMeshBackup;
    bool mbMeshBackup = false;
};
