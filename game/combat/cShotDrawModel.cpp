/*
 * Puts a model on a live shot. The constructor reads the shot's draw block once to load the model,
 * start an optional colour fade and pick the first spin. Each update reads the block again, builds
 * a world matrix from the shot's frame and hands it to the model together with the frame time.
 * Drawing takes the matrix back from the model, so placement is decided in update and draw needs
 * no shot.
 */
#include "combat/cShotDrawModel.h"

#include <array>

#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "combat/iShot.h"
#include "file/cPath.h"
#include "model/cModel.h"
#include "particle/cModelColorFade.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

using Vx::Vec3;

namespace {

constexpr float kEpsilon = 0.00001f;

// The type tag is tested before the downcast, so a block of another type yields null just like a
// missing element or draw block.
const cShotDataDrawModel* modelBlockOf(const iShot& shot) {
    const cResourceShotElem* element = shot.getElement();
    const cShotDataDraw* draw = element ? element->getDraw() : nullptr;
    return draw && draw->Type == cShotDataDraw::TYPE_MODEL ? static_cast<const cShotDataDrawModel*>(draw)
                                                           : nullptr;
}

// The model path of the block: relative paths live in the owner kind's model folder for the
// owner's colour; an owner kind without a record gives no path.
std::string modelPathOf(const iShot& shot, const std::string& path, bool relative) {
    // A path that is not relative is used as it stands, without looking up the owner.
    if (!relative) return path;
    const sCharacter* characters = sCharacter::get();
    const cChrDatabase* database = characters ? characters->findDatabase(shot.mOwnerKey) : nullptr;
    return database ? database->makeModelPath(shot.mOwnerVariant, path) : std::string();
}

// The rows' rotation turned by the angles in degrees, the position kept.
void rotateRows(Vx::Matrix& m, const Vec3& angles) {
    m.rotatePitchYaw(angles);
}

}  // namespace

cShotDrawModel::cShotDrawModel(iShot& shot) {
    const cShotDataDrawModel* data = modelBlockOf(shot);
    if (!data) return;
    const std::string path = modelPathOf(shot, data->mPath, data->mbPathRelative);
    // An empty path skips the load and ends in the same error branch as a failed one, with nothing
    // between the brackets.
    if (!path.empty()) mpModel = Vx::cModel::createFromFile(Vx::cPath(path).getFullPath());
    if (!mpModel) {
        VX_ERROR("cShotDrawModel: Model create failed. (%s)", path.c_str());
        return;
    }
    // The fade is made only after the model check, because its setup dereferences the model.
    if (!data->ColorFade.isDefault()) {
        mpColorFade = std::make_unique<cModelColorFade>(this);
        mpColorFade->setup(*mpModel);
        mpColorFade->start(&data->ColorFade);
    }
    const std::array<float Vec3::*, 3> axes = {&Vec3::x, &Vec3::y, &Vec3::z};
    for (size_t k = 0; k < axes.size(); ++k) {
        // Bit 0 stands for x, bit 1 for y and bit 2 for z: a mask of 5 randomises x and z and
        // leaves y alone.
        if (data->mRandomRotate & (1u << k)) mSpin.*axes[k] = Vx::randomFloat(-180.0f, 180.0f);
    }
}

// Defined here because the unique_ptr needs the full cModelColorFade type to delete it, and the
// header only declares it.
cShotDrawModel::~cShotDrawModel() = default;

void cShotDrawModel::update(iShot& shot) {
    const cShotDataDrawModel* data = modelBlockOf(shot);
    if (!mpModel || !data) return;
    Vx::Matrix m = shot.getFrame();
    const Vec3& scale = data->mScale;
    // A scale of almost zero length counts as not set and leaves the rows alone. The test is on
    // the whole vector, so (1, 0, 0) passes and flattens the y and z rows.
    if (Vec3::lengthSq(scale) >= kEpsilon) {
        m.r0 = Vx::Vec4(m.r0.x * scale.x, m.r0.y * scale.x, m.r0.z * scale.x, m.r0.w);
        m.r1 = Vx::Vec4(m.r1.x * scale.y, m.r1.y * scale.y, m.r1.z * scale.y, m.r1.w);
        m.r2 = Vx::Vec4(m.r2.x * scale.z, m.r2.y * scale.z, m.r2.z * scale.z, m.r2.w);
    }
    // The spin goes on per update, whatever the frame time.
    mSpin = mSpin + data->mAddRotate;
    // The accumulated spin is applied before the block's fixed rotation; rotations do not commute,
    // so swapping the two changes the pose.
    if (Vec3::lengthSq(mSpin) >= kEpsilon) rotateRows(m, mSpin);
    if (Vec3::lengthSq(data->mRotate) >= kEpsilon) rotateRows(m, data->mRotate);
    const Vec3& offset = data->mTranslate;
    // The offset runs along the finished rows, so it turns and scales with the model. Without any
    // rotation, an offset.x of 2 under a scale.x of 3 moves the model 6 units along a unit r0.
    m.r3 = Vx::Vec4(m.r3.x + offset.x * m.r0.x + offset.y * m.r1.x + offset.z * m.r2.x,
                    m.r3.y + offset.x * m.r0.y + offset.y * m.r1.y + offset.z * m.r2.y,
                    m.r3.z + offset.x * m.r0.z + offset.y * m.r1.z + offset.z * m.r2.z, m.r3.w);
    const float t = shot.getFrameTime();
    if (mpColorFade) mpColorFade->update(*mpModel, t);
    mpModel->update(m, t);
}

void cShotDrawModel::draw() {
    if (!mpModel) return;
    const Vx::Matrix world = mpModel->getMatrix();
    mpModel->draw(&world, 1, nullptr);
}
