/*
 * Stands a group of breakable pots in a dungeon stage, moves them as Bullet rigid bodies and
 * shatters those that are knocked about hard enough. The pots are placed at start unless an event
 * flag is set, and their bodies stay out of the simulation until a push, which can come through
 * the callback registered in load. The physics step callback copies each body's transform into its
 * pot and measures speed and change of direction; updateB reads those two values to pick the pots
 * that break. Drawing packs the visible pots' matrices into one array that the render callback
 * hands to the shared model.
 */
#include "stage/tBgMiyakoRoukaA.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

#include "audio/cAudioChannel.h"
#include "collision/PhysicsMatrix.h"
#include "combat/sPhysics.h"
#include "combat/tPhysicsObject.h"
#include "device/Model.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "model/cModel.h"
#include "sound/sAudio.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

// Two staggered rows along x: four pots at z 210 spaced 80 apart, and three at z 250 halfway
// between them.
const Vx::Vec3 tBgMiyakoRoukaA::kPotPlaces[kPotCount] = {
    {4600.0f, 1020.0f, 210.0f}, {4680.0f, 1020.0f, 210.0f}, {4760.0f, 1020.0f, 210.0f},
    {4840.0f, 1020.0f, 210.0f}, {4640.0f, 1020.0f, 250.0f}, {4720.0f, 1020.0f, 250.0f},
    {4800.0f, 1020.0f, 250.0f},
};

namespace {

// Serves as a limit for a length, a squared length and a frame time alike; as a squared length it
// stands for a move of about 0.003 units.
constexpr float kEpsilon = 0.00001f;
// Bullet keeps a collision margin inside a box; a pot without a model still needs a body.
constexpr float kMinHalfExtent = 1.0f;

float length(const Vx::Vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

}  // namespace

// --- pots ----------------------------------------------------------------------------------

tBgMiyakoRoukaA::cTsubo::cTsubo(Vx::cModel* model, const Vx::Vec3& place) : mpModel(model) {
    const float turn = Vx::randomFloat(-std::numbers::pi_v<float>, std::numbers::pi_v<float>);
    mMatrix = Vx::Matrix::fromAxisAngle(Vx::Vec3(0.0f, 1.0f, 0.0f), turn);
    mMatrix.r3 = Vx::Vec4(place.x, place.y, place.z, 1.0f);
    if (const Zarnik::CModelData* data = model ? model->getModelData().get() : nullptr) {
        const float* lo = data->getBoundsMin();
        const float* hi = data->getBoundsMax();
        mBoxMin = Vx::Vec3(lo[0], lo[1], lo[2]);
        mBoxMax = Vx::Vec3(hi[0], hi[1], hi[2]);
    }
    mBoxCenter = (mBoxMin + mBoxMax) * 0.5f;
    // Sets the world box at once, so that the pot can be culled before its first physics step.
    updateBounds();

    Vx::sPhysics* physics = Vx::sPhysics::get();
    if (!physics) return;
    const Vx::Vec3 half = (mBoxMax - mBoxMin) * 0.5f;
    auto* shape = new btBoxShape(btVector3(std::max(std::fabs(half.x), kMinHalfExtent),
                                           std::max(std::fabs(half.y), kMinHalfExtent),
                                           std::max(std::fabs(half.z), kMinHalfExtent)));
    // Bullet takes a body's origin as its centre of mass, so the body sits at the box centre while
    // mMatrix keeps the model's origin. With a box centre of (0, 20, 0), a pot at y 1020 gets its
    // body at y 1040.
    Vx::Matrix body = mMatrix;
    const Vx::Vec3 centre = Vx::Vec3::transform(mBoxCenter, mMatrix);
    body.r3 = Vx::Vec4(centre.x, centre.y, centre.z, 1.0f);
    mpBody = physics->createRigidBody(shape, body, kPotMass, kPotGroup, kPotMask, false);
    if (!mpBody) return;
    mBodyId = Vx::sPhysics::getBodyId(*mpBody);
    // The callback keeps this pot's raw address, so a pot must not move in memory; the stage holds
    // pots by unique_ptr, and erasing one from the vector shifts only the pointers.
    physics->addDebris({&cTsubo::onStep, this});
    // Holds the pot exactly where it was placed, without falling or settling, until pushPots
    // activates the body.
    mpBody->forceActivationState(DISABLE_SIMULATION);
}

tBgMiyakoRoukaA::cTsubo::~cTsubo() {
    if (mpBody) {
        if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->requestRemove(mBodyId, this);
    }
}

Vx::Vec3 tBgMiyakoRoukaA::cTsubo::getCenter() const {
    return Vx::Vec3::transform(mBoxCenter, mMatrix);
}

void tBgMiyakoRoukaA::cTsubo::updateBounds() {
    Vx::Aabb::setTransformedBox(&mBounds, mMatrix, mBoxMin, mBoxMax);
}

// Undoes the constructor's offset: the rotated box centre is subtracted from the body's position
// to get the model's origin back, so a body at y 1040 with an upright centre of 20 gives 1020.
void tBgMiyakoRoukaA::cTsubo::onStep(void* argument) {
    auto* pot = static_cast<cTsubo*>(argument);
    if (!pot->mpBody) return;
    const Vx::Vec3 old = pot->mMatrix.getTranslation();
    Vx::Matrix matrix = Vx::toMatrix(pot->mpBody->getWorldTransform());
    const Vx::Vec3 centre = Vx::Vec3::transformNormal(pot->mBoxCenter, matrix);
    matrix.r3 = Vx::Vec4(matrix.r3.x - centre.x, matrix.r3.y - centre.y, matrix.r3.z - centre.z, 1.0f);
    pot->mMatrix = matrix;

    // This is the length of the previous step's move, not of the current one: a hit has already
    // slowed the pot by now, and the speed it arrived with is what decides whether it breaks.
    pot->mSpeed = length(pot->mLastMove);
    const Vx::Vec3 move = matrix.getTranslation() - old;
    // The turn stays 0 unless both moves are long enough to have a direction. A pot that was
    // falling and now slides level turns by acos(0), about 1.57 radians.
    pot->mTurn = 0.0f;
    if (pot->mSpeed >= kEpsilon) {
        const float squared = move.x * move.x + move.y * move.y + move.z * move.z;
        if (squared >= kEpsilon) {
            const Vx::Vec3 before = pot->mLastMove * (1.0f / pot->mSpeed);
            const Vx::Vec3 now = move * (1.0f / std::sqrt(squared));
            // Rounding can push the dot product of two unit vectors just past 1, where acos would
            // return NaN.
            pot->mTurn = std::acos(std::clamp(Vx::Vec3::dot(before, now), -1.0f, 1.0f));
        }
    }
    pot->mLastMove = move;
    pot->updateBounds();
}

// --- stage ---------------------------------------------------------------------------------

tBgMiyakoRoukaA::~tBgMiyakoRoukaA() {
    releasePots();
}

bool tBgMiyakoRoukaA::load() {
    tBgDungeon::load();
    getCallbacks().push_back([this](void* data) { pushPots(data); });
    return true;
}

void tBgMiyakoRoukaA::start() {
    tBgDungeon::start();
    const sSpec* spec = sSpec::get();
    const cSpecEvent* events = spec ? spec->getEvent() : nullptr;
    // Once the flag is set no pots are made, and the later push, update and draw loops run over an
    // empty list. Without event data the pots are placed.
    if (events && events->getFlagByName(kDoneFlag)) return;
    // Only the model's records are made here; its GL objects follow on the main thread.
    mpPotModel = Vx::cModel::createFromFile(kPotModel);
    for (const Vx::Vec3& place : kPotPlaces)
        mPots.push_back(std::make_unique<cTsubo>(mpPotModel.get(), place));
    // One slot for each pot is enough for good, as pots are only removed after this.
    mInstances.assign(mPots.size(), Vx::Matrix::identity);
}

void tBgMiyakoRoukaA::pushPots(const void* data) {
    if (!data) {
        VX_ERROR("tBgMiyakoRoukaA::pushPots: No data (%s)", getName().c_str());
        return;
    }
    float strength;
    // The strength is the float at byte 4 of the callback's data; memcpy reads it whatever the
    // alignment.
    std::memcpy(&strength, static_cast<const uint8_t*>(data) + 4, sizeof(strength));
    pushPots(strength);
}

void tBgMiyakoRoukaA::pushPots(float strength) {
    // Treats the strength as a force lasting one frame, toward negative z when positive. Strength
    // 600 over a delta of 0.5 gives -300, which an inverse mass of 0.1 turns into a velocity
    // change of -30, added to what the pot already has.
    const float dz = -strength * getDeltaTime();
    for (const std::unique_ptr<cTsubo>& pot : mPots) {
        btRigidBody* body = pot->mpBody;
        if (!body) continue;
        const btVector3 push = btVector3(0.0f, 0.0f, dz) * body->getLinearFactor() * body->getInvMass();
        body->setLinearVelocity(body->getLinearVelocity() + push);
        // Bullet's plain setActivationState leaves a body in DISABLE_SIMULATION as it is, so the
        // state has to be forced.
        body->forceActivationState(ACTIVE_TAG);
    }
}

void tBgMiyakoRoukaA::updateB() {
    tBgDungeon::updateB();
    const float dt = getDeltaTime();
    // The speed test below divides by the frame time.
    if (dt < kEpsilon) return;
    std::erase_if(mPots, [this, dt](const std::unique_ptr<cTsubo>& pot) {
        // mSpeed is a distance per step, so dividing by the frame time makes it a rate. Both
        // limits must be reached: a fast pot on a straight path survives, and so does a slow one
        // that changes direction.
        if (pot->mSpeed / dt < kShatterSpeed || pot->mTurn < kShatterTurn) return false;
        // Must come before the erase, which destroys the pot and requests the removal of its body.
        shatter(*pot);
        return true;
    });
}

void tBgMiyakoRoukaA::shatter(const cTsubo& pot) {
    const Vx::Vec3 centre = pot.getCenter();
    // The global sPhysics that spawns the pieces is a different class from Vx::sPhysics, which
    // owns the pots' bodies.
    if (::sPhysics* physics = ::sPhysics::get()) {
        if (tPhysicsObject* pieces = physics->findOrCreateObject(kCrashModel)) {
            tPhysicsObject::SPAWN_T spawn;
            spawn.mHalfExtents = Vx::Vec3(10.0f, 10.0f, 10.0f);
            spawn.mMass = 0.3f;
            spawn.mCount = static_cast<uint8_t>(Vx::randomInt(6, 12));
            // Only the position is passed on; the pieces do not take over the pot's rotation.
            spawn.mMatrix.r3 = Vx::Vec4(centre.x, centre.y, centre.z, 1.0f);
            spawn.mScatterRadius = Vx::cRangeValue<float>(20.0f, 40.0f);
            spawn.mImpulse = Vx::cRangeValue<float>(50.0f, 200.0f);
            spawn.mScale = Vx::cRangeValue<float>(0.95f, 1.05f);
            tPhysicsObject::PIECE_T::createRigidbody(pieces, spawn);
        }
    }
    if (::sAudio* audio = ::sAudio::get()) {
        if (Vx::cAudioChannel* channel = audio->play(0, kShatterSound)) {
            if (channel->isLiveChannel()) {
                channel->setVolume(std::clamp(Vx::randomFloat(0.8f, 1.0f), 0.0f, 1.0f), 0);
                channel->setPitch(std::clamp(Vx::randomFloat(0.95f, 1.05f), 0.01f, 2.0f));
            }
            channel->setAttachment(Vx::cAttachment(centre), kShatterSoundDistance, FLT_MIN, 0);
        }
    }
}

void tBgMiyakoRoukaA::draw() {
    tBgDungeon::draw();
    mVisibleCount = 0;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    for (const std::unique_ptr<cTsubo>& pot : mPots) {
        // Without a camera nothing is culled and every pot is drawn.
        if (camera && camera->cullBox(pot->mBounds.mMin, pot->mBounds.mMax)) continue;
        // Visible matrices are packed at the front of the array, so drawPots can pass the first
        // mVisibleCount entries as one batch.
        if (mVisibleCount < mInstances.size()) mInstances[mVisibleCount++] = pot->mMatrix;
    }
    if (mVisibleCount == 0) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    const uint32_t mask = cameras ? cameras->getCameraMask() : 1u;
    for (const uint8_t list : kDrawLists) renderer->addDraw(list, kDrawPriority, mask, &drawPots, this);
}

void tBgMiyakoRoukaA::drawPots(void* stage) {
    auto* self = static_cast<tBgMiyakoRoukaA*>(stage);
    if (!self->mpPotModel || self->mVisibleCount == 0) return;
    self->mpPotModel->draw(self->mInstances.data(), self->mVisibleCount, nullptr);
}

void tBgMiyakoRoukaA::releasePots() {
    // The pots go before the model because they hold raw pointers to it. A second call finds
    // everything empty, so both kill and the destructor may run this.
    mPots.clear();
    mInstances.clear();
    mVisibleCount = 0;
    mpPotModel.reset();
}

void tBgMiyakoRoukaA::kill() {
    tBgDungeon::kill();
    releasePots();
}
