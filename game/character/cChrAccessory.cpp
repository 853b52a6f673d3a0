/*
 * Loads, places and draws an extra model that follows its owner. Orders just note path hashes and
 * names; once a model is ordered, update calls loadModel until one exists, and loadModel makes the
 * joint attachment, adds the animations, sets the mesh switches and calls mOnLoad. While the
 * accessory is visible, update steps the easings and hands the model its world matrix. draw then
 * prepares colour and shadow state and registers drawCallback, which passes the model to the
 * owner's drawModel. The owner is held by plain pointer and must exist whenever these methods run.
 */
#include "character/cChrAccessory.h"

#include "character/tCharacter.h"
#include "file/cFileContents.h"
#include "file/cResourceAnimation.h"
#include "file/sFile.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "math/Quaternion.h"
#include "model/cModel.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace {

constexpr float kDegreeToRad = 0.017453292f;

}  // namespace

cChrAccessory::cChrAccessory(tCharacter* owner, uint32_t slot) : mpOwner(owner), mSlot(slot) {
    mTranslation.setValue(Vx::Vec3());
    mRotation.setValue(Vx::Vec3());
    // The scale has to start at 1, because computeMatrix multiplies the three axes by it.
    mScale.setValue(Vx::Vec3(1.0f, 1.0f, 1.0f));
    mColor.setValue(1.0f);
    mColor.mParam = 2.0f;
}

cChrAccessory::~cChrAccessory() = default;

// Nothing is read from disk here. A second order before the model exists simply replaces the
// first, joint and offset included.
void cChrAccessory::loadModelOrder(const std::string& path, const std::string& joint,
                                   const Vx::Vec3& offset) {
    if (mModel) {
        VX_WARNING("cChrAccessory::loadModelOrder: Already model loaded\n");
        return;
    }
    mModelHash = Vx::hashPath(path);
    mJoint = joint;
    mOffset = offset;
}

// Has to come before the model loads: loadModel is the one place that reads the orders, and it
// does not run again once a model exists.
void cChrAccessory::addAnimationOrder(const std::string& path, uint32_t number) {
    mAnimationOrders.push_back({Vx::hashPath(path), number});
}

// The matrix is copied, so the caller may drop its own, and later changes to that one need another
// call.
void cChrAccessory::setParentMatrix(const Vx::Matrix* matrix) {
    if (matrix) {
        mParentMatrix = std::make_unique<Vx::Matrix>(*matrix);
    } else {
        mParentMatrix.reset();
    }
}

void cChrAccessory::loadModel() {
    Vx::sFile* files = Vx::sFile::get();
    // Giving up here loses nothing: mModel stays null and the hash stays set, so the next update
    // tries again.
    if (!files || !files->isIdle()) return;
    const Vx::cFileContents* found = files->findByPathHash(mModelHash, Vx::cFileContents::STATE_COMPLETE);
    if (!found) {
        VX_WARNING("cChrAccessory: File not found (%s:%d)", mpOwner->getName().c_str(),
                   static_cast<int>(mSlot));
        return;
    }
    mModel = Vx::cModel::createFromFile(found->getPath().getFullPath());
    if (!mModel) {
        VX_ERROR("モデル生成失敗");
    } else {
        // The accessory's colour and opacity are its owner's to give, not the model's.
        mModel->mbColorSwitch = 0;
        mModel->mbFadeMarker = 0;
        mAttachment = mpOwner->createJointAttachment(mJoint.c_str(), mOffset);
        for (const ANIMATION_ORDER_T& order : mAnimationOrders) {
            Vx::cFileContents* entry =
                files->findByPathHash(order.mPathHash, Vx::cFileContents::STATE_COMPLETE);
            // A missing animation is skipped and the others are still added. The order list is
            // cleared below, so the skipped one is not tried later.
            if (!entry) {
                VX_WARNING("cChrAccessory::update: Animation File Not Found %d",
                           static_cast<int>(order.mNumber));
                continue;
            }
            mModel->addAnimationData(static_cast<int32_t>(order.mNumber), entry);
        }
    }
    mAnimationOrders.clear();
    if (mModel) {
        const auto apply = [this](const std::vector<std::string>& names, bool hide) {
            for (const std::string& name : names) {
                Vx::cModel::MESH_DRAW_T* mesh = mModel->findMaterial(name);
                if (!mesh) {
                    VX_WARNING("cChrAccessory: Mesh not found (%s:%s)", mModel->getPathText().c_str(),
                               name.c_str());
                    continue;
                }
                // Bit 0 of the mesh flags hides the mesh; the other bits are kept.
                mesh->mFlags = hide ? (mesh->mFlags | 1u) : (mesh->mFlags & ~1u);
            }
        };
        // Hiding goes first, so a mesh named in both lists ends up shown. The lists are read at
        // load time, so names added later have no effect.
        apply(mHideMeshes, true);
        apply(mShowMeshes, false);
    }
    // Called last, so that the callable finds the attachment, animations and mesh switches already
    // in place.
    if (mOnLoad) mOnLoad(*this);
}

void cChrAccessory::update() {
    if (!mModel && mModelHash != 0) loadModel();
    // Acts on a change of visibility and not on the state, so the bones' switch is written once
    // per toggle.
    if (mModel && mbVisible != mbVisibleOld) {
        if (Vx::cDynamicBoneManager* bones = mModel->getDynamicBoneManager()) {
            if (mbVisible) {
                bones->mbEnable = 1;
            } else {
                bones->mResetRequest = 1;
                bones->mbEnable = 0;
            }
        }
    }
    mbVisibleOld = mbVisible;
    // While hidden the easings stand still and mMatrixFunc is not asked; both go on from where
    // they were when the accessory is shown again.
    if (!mbVisible) return;
    const float dt = mpOwner->getFrameDelta();
    mTranslation.update(dt);
    mRotation.update(dt);
    mScale.update(dt);
    mColor.update(dt);
    // An owner-given matrix (a prop in flight) replaces the eased placement; it is asked once
    // per update, model or not, since it may advance the owner's own motion.
    const Vx::Matrix world = mMatrixFunc ? mMatrixFunc(*this) : computeMatrix();
    if (mModel) mModel->update(world, dt);
}

// Rows are multiplied from the left, so the order is scale, rotation, translation, then parent
// matrix, then joint. A translation of (0, 10, 0) without a parent matrix therefore moves the
// model 10 units along the joint's own y axis.
Vx::Matrix cChrAccessory::computeMatrix() const {
    const Vx::Vec3& angles = mRotation.mCurrent;
    Vx::Matrix m = Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(
        Vx::Vec3(angles.x * kDegreeToRad, angles.y * kDegreeToRad, angles.z * kDegreeToRad)));
    const Vx::Vec3& scale = mScale.mCurrent;
    // Done before the translation row is filled in, so the scale does not stretch the offset: with
    // scale (2, 1, 1) just r0 doubles.
    if (scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f) {
        // The scale matrix on the left scales the rows.
        m.r0 = m.r0 * scale.x;
        m.r1 = m.r1 * scale.y;
        m.r2 = m.r2 * scale.z;
    }
    const Vx::Vec3& t = mTranslation.mCurrent;
    m.r3 = Vx::Vec4(t.x, t.y, t.z, 1.0f);
    if (mParentMatrix) m = m * *mParentMatrix;
    // The callable must not call computeMatrix itself, as that would come straight back here.
    if (mMatrixFunc) {
        m = m * mMatrixFunc(const_cast<cChrAccessory&>(*this));
    } else if (!mbWorldSpace) {
        m = m * mAttachment.getMatrix();
    }
    return m;
}

void cChrAccessory::draw() {
    if (!mbVisible || !mModel) return;
    // The eased brightness times the owner's colour scale: 0.5 with an owner at (1, 0.8, 0.8)
    // gives (0.5, 0.4, 0.4). It is rewritten at each draw, so a colour set on the model directly
    // does not last.
    Vx::Vec3 factor(mColor.mCurrent, mColor.mCurrent, mColor.mCurrent);
    if (const std::shared_ptr<Vx::cModel>& owner = mpOwner->mModel) {
        factor = Vx::Vec3(factor.x * owner->mColorScale.x, factor.y * owner->mColorScale.y,
                          factor.z * owner->mColorScale.z);
    }
    mModel->mColorScale = factor;
    mModel->mbColorSwitch = 0;
    mShadowCascade = 0;
    if (mbCastShadow) {
        if (const Vx::sShadow* shadow = Vx::sShadow::get()) {
            // The box encloses the bounding sphere: centre (0, 100, 0) with radius 50 spans (-50,
            // 50, -50) to (50, 150, 50). Without a sphere it shrinks to the centre point.
            const Vx::Vec3 centre = mModel->getBoundingCenter();
            const float* sphere = mModel->getModelData()->getBoundingSphere();
            const float r = sphere ? sphere[3] : 0.0f;
            mShadowCascade = shadow->cullBox(centre - Vx::Vec3(r, r, r), centre + Vx::Vec3(r, r, r));
        }
    }
    if (mDrawTest && !mDrawTest(*this)) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    // The modulo keeps the shift inside 32 bits; camera 33 shares bit 1 with camera 1.
    const uint32_t mask = 1u << (mpOwner->mCameraId % 32u);
    // The renderer gets a raw pointer to this accessory, which must still exist when drawCallback
    // is called.
    renderer->addDraw(2, kDrawPriority, mask, &cChrAccessory::drawCallback, this);
    renderer->addDraw(3, kDrawPriority, mask, &cChrAccessory::drawCallback, this);
    if (mbCastShadow && !(mpOwner->getFlagWord(3) & tCharacter::SWITCH_FLAG_SHADOW_CAST))
        renderer->addDraw(tCharacter::kShadowLayer, kDrawPriority, mask, &cChrAccessory::drawCallback, this);
}

void cChrAccessory::drawCallback(void* object) {
    auto* accessory = static_cast<cChrAccessory*>(object);
    if (accessory->mModel) accessory->mpOwner->drawModel(*accessory->mModel, &accessory->mShadowCascade);
}
