/*
 * Splits a chest into two physics pieces that each draw a model of their own. The constructor
 * loads one model per record entry, hides the meshes belonging to the other half and adds the
 * piece. After that onPhysicsStep() copies each moving body's transform to its model, and
 * drawPieces() draws from those stored matrices. Piece i and slot i belong together throughout.
 */
#include "event/cCrashObjectTreasure.h"

#include <btBulletDynamicsCommon.h>

#include "model/cModel.h"
#include "particle/cFxSpawner.h"
#include "system/Hash.h"

namespace {

// Hides every mesh whose name lacks the text.
void showOnly(Vx::cModel& model, const char* text) {
    const auto& data = model.getModelData();
    if (!data) return;
    for (uint32_t i = 0; i < data->getMeshNameCount(); ++i) {
        const std::string_view name = data->getMeshName(i);
        Vx::cModel::MESH_DRAW_T* mesh = model.findMaterial(name);
        // A mesh name without a matching draw entry is passed over.
        if (!mesh) continue;
        if (name.find(text) == std::string_view::npos) {
            mesh->mFlags |= 1u;
        } else {
            mesh->mFlags &= ~1u;
        }
    }
}

}  // namespace

cCrashObjectTreasure::cCrashObjectTreasure(const CRASH_SOURCE_T& source) : iCrashObject(source) {
    const CRASH_DATA_T* data = findSourceData("cCrashObjectTreasure");
    if (!data) return;
    mSlots.resize(2);
    const Vx::Vec3 up(mWorld.r1.x, mWorld.r1.y, mWorld.r1.z);
    for (uint8_t i = 0; i < 2; ++i) {
        const CRASH_PIECE_DATA_T& entry = data->mObjects[i];
        mSlots[i].mModel = makeModel(entry.mModelPath);
        if (mSlots[i].mModel) showOnly(*mSlots[i].mModel, kMeshNames[i]);
        Vx::Matrix pose = mWorld;
        // Both halves keep the chest's rotation and are only shifted along its up axis by the
        // entry's first radius; the random direction goes to addPiece() alone.
        const Vx::Vec3 position = mCenter + up * entry.mRadius[0];
        pose.r3 = Vx::Vec4(position.x, position.y, position.z, 1.0f);
        addPiece(entry, pose, randomDirection(), 1.0f, i);
    }
    FX_PLAY_T play;
    cFxSpawner(Vx::hashString(kEffectPath), kSound).spawn(mCenter, up, play);
}

void cCrashObjectTreasure::onPhysicsStep() {
    for (size_t i = 0; i < mPieces.size() && i < mSlots.size(); ++i) {
        const PIECE_T& piece = *mPieces[i];
        Vx::cModel* model = mSlots[i].mModel.get();
        if (!piece.mpBody || !model) continue;
        const int state = piece.mpBody->getActivationState();
        // A body at rest keeps the matrix from its last moving step.
        if (state == ISLAND_SLEEPING || state == DISABLE_SIMULATION) continue;
        const btTransform& t = piece.mpBody->getWorldTransform();
        const btMatrix3x3& b = t.getBasis();
        Vx::Matrix m;
        // Bullet keeps the axes in the columns of its basis, while this matrix keeps them in rows,
        // so column 0 becomes r0 and so on.
        m.r0 = Vx::Vec4(b[0][0], b[1][0], b[2][0], 0.0f);
        m.r1 = Vx::Vec4(b[0][1], b[1][1], b[2][1], 0.0f);
        m.r2 = Vx::Vec4(b[0][2], b[1][2], b[2][2], 0.0f);
        // The drop is along world y, whatever the tilt: bodies at height 100 put the body model at
        // 75 and the lid at 55.
        m.r3 = Vx::Vec4(t.getOrigin().x(), t.getOrigin().y() - kModelDrop[i], t.getOrigin().z(), 1.0f);
        model->setMatrix(m);
    }
}

void cCrashObjectTreasure::drawPieces() {
    for (size_t i = 0; i < mPieces.size() && i < mSlots.size(); ++i) {
        Vx::cModel* model = mSlots[i].mModel.get();
        if (mPieces[i]->mpBody && model) model->draw(&model->getMatrix(), 1, nullptr);
    }
}
