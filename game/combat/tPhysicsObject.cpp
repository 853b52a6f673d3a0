/*
 * Turns a spawn request into box-shaped rigid bodies and draws them with a small set of shared
 * models. createRigidbody makes the pieces; the callback after each simulation step then copies
 * each visible body's frame into its model's matrix list. updateA ages, fades and removes pieces
 * and empties those lists, and drawPieces reads them for the instanced draws. Piece and matrix
 * lists are shared between threads under the object's mutex. Calls into the physics manager that
 * may take its lock are therefore made with the mutex released, so pieces are first unlinked under
 * the mutex and deleted afterwards.
 */
#include "combat/tPhysicsObject.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "collision/PhysicsMatrix.h"
#include "collision/sPhysics.h"
#include "combat/sPhysics.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "flow/iGame.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "math/Quaternion.h"
#include "model/cModel.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sPause.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

constexpr float kEpsilon = 0.00001f;
// Splits the two ways of drawing: from this alpha up a piece goes into its model's instanced list,
// below it drawPieces draws it alone. onStep and drawPieces must use the same limit.
constexpr float kOpaqueAlpha = 0.99999f;
constexpr float kSqrt3 = 1.7320508f;
constexpr float kPi = 3.14159265f;
constexpr uint8_t kModelLayers[3] = {2, 3, Vx::sRenderer::kShadowLayer};

// r in [0, 1] from the global pool.
float random01() {
    return std::clamp(Vx::randomFloat(0.0f, 1.0f), 0.0f, 1.0f);
}

float randomIn(const Vx::cRangeValue<float>& range) {
    return range.mMin + (range.mMax - range.mMin) * random01();
}

float randomIn(float min, float max) {
    return min + (max - min) * random01();
}

// A unit direction from two random angles.
Vx::Vec3 randomDirection() {
    // Unit length for any pair of angles, as cos² + sin² = 1 for both. Yaw 0 and pitch 0 give (1,
    // 0, 0); pitch pi/2 gives (0, 1, 0) whatever the yaw.
    const float yaw = randomIn(0.0f, 2.0f * kPi);
    const float pitch = randomIn(-0.5f * kPi, 0.5f * kPi);
    return {std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
}

// The rotation of a random unit quaternion.
Vx::Matrix randomOrientation() {
    Vx::Quaternion q;
    float lengthSq = 0.0f;
    // Draws again while the four numbers are all close to zero, since the division by the length
    // below would blow up.
    do {
        q = Vx::Quaternion(randomIn(-1.0f, 1.0f), randomIn(-1.0f, 1.0f), randomIn(-1.0f, 1.0f),
                           randomIn(-1.0f, 1.0f));
        lengthSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    } while (lengthSq < kEpsilon);
    const float inverse = 1.0f / std::sqrt(lengthSq);
    return Vx::Quaternion::toMatrix(
        Vx::Quaternion(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse));
}

// One NaN component is enough to turn the box off, so a request left at its defaults scatters by
// radius.
bool isBoxScatter(const Vx::Vec3& box) {
    return !std::isnan(box.x) && !std::isnan(box.y) && !std::isnan(box.z);
}

}  // namespace

// ---- pieces -----------------------------------------------------------------------------

tPhysicsObject::PIECE_T::~PIECE_T() {
    // The id is zero when no body was made or when update has already queued its removal, so a
    // body is not queued twice.
    if (mBodyId == 0) return;
    if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->requestRemove(mBodyId, this);
}

void tPhysicsObject::PIECE_T::createRigidbody(tPhysicsObject* object, const SPAWN_T& request,
                                              std::vector<PIECE_T*>* out) {
    if (!object) return;
    // At least 1, so that the modulo below never divides by zero. Models are dealt out in turn:
    // five pieces on three models get 0, 1, 2, 0, 1.
    const size_t models = std::max<size_t>(object->mModels.size(), 1);
    const float largest = std::max({request.mHalfExtents.x, request.mHalfExtents.y, request.mHalfExtents.z});
    for (uint32_t i = 0; i < request.mCount; ++i) {
        auto* piece = new PIECE_T(object);
        piece->mModelIndex = static_cast<uint8_t>(i % models);
        piece->mScale = request.mScale.mMax - request.mScale.mMin < kEpsilon ? request.mScale.mMin
                                                                             : randomIn(request.mScale);
        piece->mFadeStart = request.mFadeStart;
        piece->mFadeDuration = request.mFadeDuration;
        piece->mbFlat = request.mbFlat;
        // Radius of a sphere around a cube of the largest half extent, before scaling: 10 gives
        // about 17.3. testView multiplies it by the scale.
        piece->mRadius = kSqrt3 * largest;
        piece->makeBody(request);
        {
            // The mutex covers the append alone; makeBody has already finished its calls into the
            // physics manager.
            platform::ScopedLock lock(object->mMutex);
            object->mPieces.push_back(piece);
        }
        // Handed out even when the body was refused. The object keeps ownership and deletes the
        // piece in updateA, so the pointer must not be kept past that.
        if (out) out->push_back(piece);
    }
}

void tPhysicsObject::PIECE_T::makeBody(const SPAWN_T& request) {
    if (mpBody) {
        VX_WARNING("tPhysicsObject::PIECE_T::createRigidbody: Already exist");
        return;
    }
    Vx::sPhysics* physics = Vx::sPhysics::get();
    if (!physics) return;

    auto* shape = new btBoxShape(btVector3(request.mHalfExtents.x * mScale, request.mHalfExtents.y * mScale,
                                           request.mHalfExtents.z * mScale));
    const Vx::Matrix& start = request.mMatrix;
    // NaN in the fourth component is only a flag. The translation row is rewritten below with 1
    // there, so it never reaches the body.
    Vx::Matrix transform = std::isnan(start.r3.w) ? randomOrientation() : start;
    Vx::Vec3 offset;
    if (isBoxScatter(request.mScatterBox)) {
        const Vx::Vec3& box = request.mScatterBox;
        offset = {randomIn(-box.x, box.x), randomIn(-box.y, box.y), randomIn(-box.z, box.z)};
    } else {
        offset = randomDirection() * randomIn(request.mScatterRadius);
    }
    // The offset is added along the world axes; the start rotation does not turn it.
    transform.r3 = Vx::Vec4(start.r3.x + offset.x, start.r3.y + offset.y, start.r3.z + offset.z, 1.0f);

    // Group 8 is not in mask 3 (3 & 8 = 0), so under Bullet's default filter new pieces pass
    // through each other and those born overlapping are not pushed apart. update adds the bit
    // later.
    mpBody =
        physics->createRigidBody(shape, transform, request.mMass * mScale, kPieceGroup, kPieceMask, false);
    // A refused body leaves the piece without one; its next update removes it.
    if (!mpBody) return;
    mBodyId = Vx::sPhysics::getBodyId(*mpBody);
    // Registered last, once the body and its id are set, because onStep reads the body through the
    // piece.
    physics->addDebris({&PIECE_T::onStep, this});

    const float spin = randomIn(request.mSpin);
    // Mass and impulse both grow with the scale, so the starting speed does not depend on it: mass
    // 1, impulse 100 and scale 2 give 200 / 2 = 100.
    const float impulse = randomIn(request.mImpulse) * mScale;
    // Without an impulse there is no twist either, whatever the spin, since the twist is the
    // impulse times the spin.
    if (impulse >= kEpsilon) {
        const Vx::Vec3 push = randomDirection() * impulse;
        mpBody->applyCentralImpulse(btVector3(push.x, push.y, push.z));
        const Vx::Vec3 twist = randomDirection() * (impulse * spin);
        mpBody->applyTorqueImpulse(btVector3(twist.x, twist.y, twist.z));
    }
}

// Needs a body; update checks for one before calling. mbSeen is set once and stays set, while
// mbOutside is worked out anew each time.
void tPhysicsObject::PIECE_T::testView() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    // Without a camera there is no view to leave.
    mbOutside = 0;
    if (camera) {
        const btVector3& p = mpBody->getWorldTransform().getOrigin();
        const Vx::Vec4* planes = camera->getFrustumPlanes();
        const float reach = mScale * mRadius;
        // Flat pieces are tested against the first two planes only, so leaving through the others
        // does not count as outside.
        const int count = mbFlat ? 2 : 4;
        for (int i = 0; i < count; ++i) {
            const Vx::Vec4& plane = planes[i];
            const float distance = plane.x * p.x() + plane.y * p.y() + plane.z * p.z() + plane.w;
            // The same as distance <= -reach: the whole sphere lies behind the plane. With reach
            // 17.3, a distance of -10 still counts as inside and -20 as outside.
            if (distance - reach <= -2.0f * reach) mbOutside = 1;
        }
    }
    if (!mbOutside) mbSeen = 1;
}

// Runs in a fixed order: collision mask, view test, fade, removal, and ageing last, so the first
// call sees age 0. A piece whose body was refused returns false at once.
bool tPhysicsObject::PIECE_T::update(float dt) {
    if (mBodyId == 0 || !mpBody) return false;
    if (mAge >= kMeetAge) {
        // Bullet gives no proxy while a body is not in a world; the test is then repeated on the
        // next update. The mask goes from 3 to 11, and under the default filter two pieces collide
        // only when both have been changed.
        btBroadphaseProxy* proxy = mpBody->getBroadphaseHandle();
        // The broadphase reads the mask while bodies are added from other threads: the change
        // is made under the physics lock, once.
        if (proxy && (proxy->m_collisionFilterMask & kPieceGroup) == 0) {
            if (Vx::sPhysics* physics = Vx::sPhysics::get()) {
                Vx::cScopedLock lock(*physics);
                proxy->m_collisionFilterMask |= kPieceGroup;
            }
        }
    }
    testView();
    // A start of 0 means the piece never fades. Out of view, or with no duration, it drops to zero
    // at once and is removed below.
    if (mFadeStart != 0 && mAge > static_cast<float>(mFadeStart)) {
        if (mbOutside || mFadeDuration == 0) {
            mAlpha = 0.0f;
        } else {
            // With start 60 and duration 30, age 75 gives 1 - 15/30 = 0.5, and age 90 gives 0.
            mAlpha = std::max(
                0.0f, 1.0f - (mAge - static_cast<float>(mFadeStart)) / static_cast<float>(mFadeDuration));
        }
    }
    // A piece that starts outside the view gets until kUnseenLife to come into it; once seen, it
    // goes as soon as it leaves.
    if (((mbSeen || mAge >= kUnseenLife) && mbOutside) || mAlpha < kEpsilon) {
        if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->requestRemove(mBodyId, this);
        // Cleared so that the destructor does not queue the body again and onStep no longer reads
        // it.
        mBodyId = 0;
        mpBody = nullptr;
        return false;
    }
    mAge += dt;
    return true;
}

void tPhysicsObject::PIECE_T::onStep(void* argument) {
    auto* piece = static_cast<PIECE_T*>(argument);
    // mbOutside starts as 1, so a new piece adds no matrix until its first update has tested the
    // view.
    if (!piece->mpBody || piece->mbOutside) return;
    Vx::Matrix m = Vx::toMatrix(piece->mpBody->getWorldTransform());
    // A body's transform holds rotation and position only, so the scale is put into the three axis
    // rows here. The translation row stays as it is.
    if (std::fabs(piece->mScale - 1.0f) >= kEpsilon) {
        const float s = piece->mScale;
        m.r0 = Vx::Vec4(m.r0.x * s, m.r0.y * s, m.r0.z * s, 0.0f);
        m.r1 = Vx::Vec4(m.r1.x * s, m.r1.y * s, m.r1.z * s, 0.0f);
        m.r2 = Vx::Vec4(m.r2.x * s, m.r2.y * s, m.r2.z * s, 0.0f);
    }
    // Stored before the alpha test because fading pieces are drawn from this matrix instead of the
    // list.
    piece->mMatrix = m;
    if (piece->mAlpha < kOpaqueAlpha) return;
    tPhysicsObject* owner = piece->mpOwner;
    platform::ScopedLock lock(owner->mMutex);
    // The index check also covers an object whose models killPieces has already taken away.
    if (piece->mModelIndex < owner->mModels.size()) owner->mModels[piece->mModelIndex].mMatrices.push_back(m);
}

// ---- the object -------------------------------------------------------------------------

tPhysicsObject::tPhysicsObject(std::string name, uint32_t hash,
                               std::vector<std::shared_ptr<Vx::cModel>> models)
    : mName(std::move(name)), mNameHash(hash) {
    for (auto& model : models) mModels.push_back({std::move(model), {}});
}

tPhysicsObject* tPhysicsObject::create(const std::string& name, uint32_t hash) {
    // A piece's model index is a position in this vector, not the file's number: if file 2 is
    // still loading, file 3 lands at index 1.
    std::vector<std::shared_ptr<Vx::cModel>> models;
    // The leading slash is cut off and the rest is used as the complete file name, with no number
    // or extension added.
    if (!name.empty() && name[0] == '/') {
        if (auto model = Vx::cModel::createFromFile(Vx::cPath(name.substr(1)).getFullPath())) {
            models.push_back(std::move(model));
        }
    } else if (const Vx::sFile* files = Vx::sFile::get()) {
        for (int n = 1;; ++n) {
            const std::string path = Vx::cPath(name + std::to_string(n) + ".zkmdl").getFullPath();
            if (!files->isRegistered(path)) break;
            // A file still loading is passed over; the series goes on.
            if (auto model = Vx::cModel::createFromFile(path)) models.push_back(std::move(model));
        }
    }
    if (models.empty()) {
        VX_WARNING("tPhysicsObject::create: Model not found (%s)", name.c_str());
        return nullptr;
    }
    Vx::sTask* tasks = Vx::sTask::get();
    if (!tasks) return nullptr;
    auto* task = new tPhysicsObject(name, hash, std::move(models));
    // A task the manager refuses still belongs to this function, so it is deleted here.
    if (!tasks->add(task, kTaskList)) {
        delete task;
        return nullptr;
    }
    return task;
}

tPhysicsObject::~tPhysicsObject() {
    std::vector<PIECE_T*> pieces;
    {
        platform::ScopedLock lock(mMutex);
        // Swapped out under the mutex and deleted after it is released, since each piece's
        // destructor calls the physics manager.
        pieces.swap(mPieces);
    }
    for (PIECE_T* piece : pieces) delete piece;
    if (::sPhysics* physics = ::sPhysics::get()) physics->forgetObject(this);
}

size_t tPhysicsObject::getPieceCount() const {
    platform::ScopedLock lock(mMutex);
    return mPieces.size();
}

std::vector<tPhysicsObject::PIECE_T*> tPhysicsObject::getPieces() const {
    platform::ScopedLock lock(mMutex);
    // The list is a copy but the pieces are not: the pointers hold until updateA, killPieces or
    // the destructor deletes them.
    return mPieces;
}

void tPhysicsObject::updateA() {
    const float dt = getDeltaTime();
    // Only this task deletes pieces, so the copy stays valid while others append.
    std::vector<PIECE_T*> pieces = getPieces();
    std::vector<PIECE_T*> gone;
    for (PIECE_T* piece : pieces) {
        if (!piece->update(dt)) gone.push_back(piece);
    }
    // Unlinked before deletion, so drawPieces, which walks the list under the same mutex, cannot
    // meet a deleted piece.
    if (!gone.empty()) {
        platform::ScopedLock lock(mMutex);
        std::erase_if(mPieces,
                      [&gone](PIECE_T* p) { return std::find(gone.begin(), gone.end(), p) != gone.end(); });
    }
    for (PIECE_T* piece : gone) delete piece;

    const Vx::sPhysics* physics = Vx::sPhysics::get();
    const float stepTime = physics ? physics->mTimeScale : 0.0f;
    // While the world stands still the last matrices are drawn again.
    if (Vx::sPause::isHaltedNow() || stepTime < kEpsilon) return;
    platform::ScopedLock lock(mMutex);
    // Emptied so that the next simulation step fills the lists afresh; otherwise old positions
    // would pile up and be drawn as well.
    for (MODEL_T& model : mModels) model.mMatrices.clear();
}

void tPhysicsObject::draw() {
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const uint32_t mask = cameras ? cameras->getCameraMask() : 1u;
    // The same callback is queued for three layers, so drawPieces can run several times a frame
    // and must leave the matrix lists intact.
    for (uint8_t layer : kModelLayers) renderer->addDraw(layer, kDrawPriority, mask, &drawPieces, this);
}

void tPhysicsObject::drawPieces(void* object) {
    auto* self = static_cast<tPhysicsObject*>(object);
    platform::ScopedLock lock(self->mMutex);
    for (MODEL_T& entry : self->mModels) {
        if (!entry.mpModel || entry.mMatrices.empty()) continue;
        entry.mpModel->mColorScale = Vx::Vec3(1.0f, 1.0f, 1.0f);
        entry.mpModel->draw(entry.mMatrices.data(), static_cast<uint32_t>(entry.mMatrices.size()), nullptr);
    }
    for (const PIECE_T* piece : self->mPieces) {
        if (piece->mAlpha >= kOpaqueAlpha || piece->mModelIndex >= self->mModels.size()) continue;
        Vx::cModel* model = self->mModels[piece->mModelIndex].mpModel.get();
        if (!model) continue;
        // The fade scales all three colour components. It is set back to 1 after the draw because
        // other pieces share the model.
        model->mColorScale = Vx::Vec3(piece->mAlpha, piece->mAlpha, piece->mAlpha);
        model->draw(&piece->mMatrix, 1, nullptr);
        model->mColorScale = Vx::Vec3(1.0f, 1.0f, 1.0f);
    }
}

void tPhysicsObject::kill() {
    killPieces();
}

void tPhysicsObject::killPieces() {
    // Marks the task first, then empties both lists under the mutex, so later callbacks find
    // nothing to draw. The models are released when the local vector goes out of scope, after the
    // pieces are deleted.
    Vx::Task::kill();
    std::vector<PIECE_T*> pieces;
    std::vector<MODEL_T> models;
    {
        platform::ScopedLock lock(mMutex);
        pieces.swap(mPieces);
        models.swap(mModels);
    }
    for (PIECE_T* piece : pieces) delete piece;
}

float tPhysicsObject::getDeltaTime() {
    float t = Vx::Task::getDeltaTime();
    // Ages and fades follow the game clock: at a factor of 0.5, a piece needs twice as many
    // updates to reach kMeetAge.
    if (const iGame* game = iGame::get()) t *= game->mTime.getClockFactor();
    return t;
}
