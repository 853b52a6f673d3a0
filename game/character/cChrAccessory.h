#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cAttachment.h"
#include "math/cEasing.h"
#include "system/Object.h"

class tCharacter;
namespace Vx {
class cModel;
}

// An extra model a character carries in a numbered slot: a hat, a tool in the hand, a prop.
// Its model is ordered by path and loads on the first frame the file manager is idle, with
// the animations, hidden and shown meshes ordered before; it follows a joint of the owner
// with an eased local placement and colour, and is drawn with the owner's draw rules.
class cChrAccessory : public Vx::Object {
public:
    struct ANIMATION_ORDER_T {
        uint32_t mPathHash = 0;
        uint32_t mNumber = 0;
    };
    static constexpr uint16_t kDrawPriority = 0x1060;

    cChrAccessory(tCharacter* owner, uint32_t slot);
    ~cChrAccessory() override;

    // Orders the model; refused (logged) once a model is loaded.
    void loadModelOrder(const std::string& path, const std::string& joint, const Vx::Vec3& offset);
    void addAnimationOrder(const std::string& path, uint32_t number);
    // A copy of the matrix, or none for null.
    void setParentMatrix(const Vx::Matrix* matrix);
    // Every frame from the owner's first update phase.
    void update();
    Vx::Matrix computeMatrix() const;
    // From the owner's draw phase.
    void draw();
    static void drawCallback(void* object);

    tCharacter* mpOwner;
    uint32_t mSlot;
    uint8_t mbVisible = 1;
    uint8_t mbVisibleOld = 0;
    uint8_t mbCastShadow = 1;
    uint8_t mShadowCascade = 0;
    std::shared_ptr<Vx::cModel> mModel;
    uint32_t mModelHash = 0;
    std::string mJoint;
    Vx::Vec3 mOffset;
    std::vector<ANIMATION_ORDER_T> mAnimationOrders;
    std::vector<std::string> mHideMeshes;
    std::vector<std::string> mShowMeshes;
    std::function<void(cChrAccessory&)> mOnLoad;
    Vx::cAttachment mAttachment;
    // Set: the attachment is not applied, the placement is in world space.
    uint8_t mbWorldSpace = 0;
    std::unique_ptr<Vx::Matrix> mParentMatrix;
    Vx::cEasing<Vx::Vec3> mTranslation;
    Vx::cEasing<Vx::Vec3> mRotation;  // degrees
    Vx::cEasing<Vx::Vec3> mScale;
    Vx::cEasing<float> mColor;
    std::function<Vx::Matrix(cChrAccessory&)> mMatrixFunc;
    std::function<bool(cChrAccessory&)> mDrawTest;

private:
    void loadModel();
};
