/*
 * Runs the boss's cannon from reload to throw. spawnReloadCarrier() brings in a carrier,
 * catchCannon() starts a flight from its hand, and updateCatchMatrix() moves the flight accessory
 * until preUpdate() swaps it for the one in the hand. throwCannon() turns a record into a rigid
 * body, drawn with one model shared by the thrown cannons. From then on physics steps write the
 * cannon's matrix, reached by key through gCannons, while updateA() ages it and drops it when its
 * life ends. loadCannonModel() has to come first, since a throw is refused without the model.
 */
#include "heroine/species/cChrExBossmaru.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/cChrAccessory.h"
#include "character/cChrDatabase.h"
#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/sPhysics.h"
#include "file/sFile.h"
#include "graphics/sRenderer.h"
#include "heroine/species/cChrExUsagi.h"
#include "math/cAttachment.h"
#include "model/cModel.h"
#include "sound/sAudio.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

float readFloat(std::span<const uint8_t> record, size_t offset) {
    float value = 0.0f;
    // Copied bytewise because a float in the record need not be aligned. The caller checks the
    // size first.
    std::memcpy(&value, record.data() + offset, sizeof(value));
    return value;
}

Vx::Vec3 row(const Vx::Vec4& r) {
    return {r.x, r.y, r.z};
}

// The frame's rotation rows turned about the axis (radians); the translation is kept.
Vx::Matrix turnAbout(const Vx::Matrix& frame, const Vx::Vec3& axis, float angle) {
    Vx::Matrix rotation = frame;
    // With the translation cleared, the turn changes only the orientation; otherwise the position
    // would swing around the world origin.
    rotation.r3 = Vx::Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    Vx::Matrix turned = Vx::Matrix::multiply(rotation, Vx::Matrix::fromAxisAngle(axis, angle));
    turned.r3 = frame.r3;
    return turned;
}

bool isValid(const Vx::Vec3& v) {
    return !std::isnan(v.x) && !std::isnan(v.y) && !std::isnan(v.z);
}

// Plays a pool 0 sound placed at the attachment; the channel's key, 0 when none played.
uint32_t playAt(uint16_t id, const Vx::cAttachment& attachment, float distance, float doppler) {
    ::sAudio* audio = ::sAudio::get();
    // Playing goes through the global sAudio, while the cannon looks up and stops its channels
    // through Vx::sAudio, using the serial returned here.
    Vx::cAudioChannel* channel = audio ? audio->play(0, id) : nullptr;
    if (!channel) return 0;
    channel->setAttachment(attachment, distance, doppler, 0);
    return static_cast<uint32_t>(channel->getSerial());
}

}  // namespace

// --- the throw record ---

bool cChrExBossmaru::THROW_PARAM_T::read(std::span<const uint8_t> record, THROW_PARAM_T& out) {
    // A short record leaves the output untouched. The seven floats lie at offsets 12 to 36, and
    // the first 12 bytes are not read.
    if (record.size() < kBytes) return false;
    out.mMass = readFloat(record, 12);
    out.mForce = readFloat(record, 16);
    out.mSpin = readFloat(record, 20);
    out.mTurnA[0] = readFloat(record, 24);
    out.mTurnA[1] = readFloat(record, 28);
    out.mTurnB[0] = readFloat(record, 32);
    out.mTurnB[1] = readFloat(record, 36);
    return true;
}

bool cChrExBossmaru::THROW_PARAM_T::isValid() const {
    const float values[] = {mMass, mForce, mSpin, mTurnA[0], mTurnA[1], mTurnB[0], mTurnB[1]};
    for (const float value : values) {
        if (!std::isfinite(value)) return false;
    }
    // Bullet treats a mass of zero as a static body, which no impulse would move, so the mass must
    // be above zero.
    return mMass > 0.0f;
}

// --- the live cannons by key ---

namespace {

// Guards the map and the key counter below. Physics callbacks carry a key instead of a pointer, so
// a callback that arrives after its cannon is gone finds no entry and does nothing.
std::mutex gCannonLock;
std::unordered_map<uint64_t, cChrExBossmaru::cThrowCannon*> gCannons;
// Starts at 1, which leaves 0 to mean a cannon that was never registered.
uint64_t gNextCannonKey = 1;

}  // namespace

// --- the boss ---

cChrExBossmaru::cChrExBossmaru(tCharacter& owner) : iChrEx(owner) {}

cChrExBossmaru::~cChrExBossmaru() {
    // The cannons hold a pointer to this boss, so they go while it is still whole.
    mCannons.clear();
    mCannonModel.reset();
}

void cChrExBossmaru::resetCatch() {
    mCatchTime = 0.0f;
    // One, not zero, because preUpdate() and updateCatchMatrix() divide by it even when no catch
    // has started.
    mCatchDuration = 1.0f;
    mCatchStart = Vx::Vec3();
    mCatchStartRot = Vx::Quaternion();
    mCatchEnd = Vx::Vec3();
    mCatchSpeedY = 0.0f;
    mCatchGravity = 0.0f;
    mCatchMatrix = Vx::Matrix();
}

void cChrExBossmaru::reset() {
    resetCatch();
    mScriptValue = 0.0f;
    mCannons.clear();
}

void cChrExBossmaru::onActionStart() {
    mScriptValue = 0.0f;
}

void cChrExBossmaru::preUpdate() {
    cChrAccessory* flight = mOwner.findAccessory(kFlightSlot);
    if (!flight || !flight->mbVisible) return;
    // The threshold sits just under 1 because summed frame steps can end slightly short of the
    // duration. The time itself advances in updateCatchMatrix().
    if (mCatchTime / mCatchDuration >= 0.99999f) {
        flight->mbVisible = 0;
        mOwner.getAccessory(kHandSlot)->mbVisible = 1;
    }
}

void cChrExBossmaru::updateA() {
    // update() returns false at the end of a cannon's life; erasing it runs the destructor, which
    // also gives up its body and sounds.
    std::erase_if(mCannons, [](const std::unique_ptr<cThrowCannon>& cannon) { return !cannon->update(); });
}

void cChrExBossmaru::draw() {
    if (mCannons.empty()) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    // The modulo keeps the shift within 32 bits: camera 33 shares bit 1 with camera 1.
    const uint32_t mask = 1u << (mOwner.mCameraId % 32u);
    for (const uint8_t layer : {uint8_t{2}, uint8_t{3}, uint8_t{9}})
        renderer->addDraw(layer, kDrawPriority, mask, &cChrExBossmaru::drawCallback, this);
}

void cChrExBossmaru::drawCallback(void* object) {
    auto* self = static_cast<cChrExBossmaru*>(object);
    if (!self->mCannonModel) return;
    Vx::cModel& model = *self->mCannonModel;
    for (const auto& cannon : self->mCannons) {
        // The cannon's own opacity, not the model's easing: the shared model is drawn once per
        // cannon with each one's fade.
        model.mbColorSwitch = 0;
        model.mColorScale = Vx::Vec3(cannon->mAlpha, cannon->mAlpha, cannon->mAlpha);
        model.draw(&cannon->mMatrix, 1, nullptr);
    }
}

void cChrExBossmaru::loadCannonModel() {
    const std::string path = mOwner.mDatabase && mOwner.mDatabase->mModel
                                 ? mOwner.mDatabase->makeModelPath(mOwner.mColor, kCannonModelFile)
                                 : std::string();
    if (path.empty()) {
        VX_WARNING("cChrExBossmaru::loadCannonModel: no record for %s", mOwner.mName.c_str());
        return;
    }
    cChrAccessory* flight = mOwner.getAccessory(kFlightSlot);
    flight->loadModelOrder(path, std::string(), Vx::Vec3());
    // The accessory calls back into this object for its matrix, and each such call also advances
    // the flight.
    flight->mMatrixFunc = [this](cChrAccessory&) { return updateCatchMatrix(); };
    flight->mbVisible = 0;

    // A second call keeps the model the thrown cannons already draw with.
    if (mCannonModel) return;
    const Vx::sFile* files = Vx::sFile::get();
    // The model is made only from a file that has finished loading. Until then mCannonModel stays
    // null, and a later call can try again.
    if (files && files->find(path, Vx::cFileContents::STATE_COMPLETE))
        mCannonModel = Vx::cModel::createFromFile(path);
}

tCharacter* cChrExBossmaru::spawnReloadCarrier() {
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    sCharacter* characters = sCharacter::get();
    if (!stage || !characters) return nullptr;
    const cBgDatabase& database = stage->getDatabase();

    // The nearest spawn locator; equal distances go to the smaller name, so that the choice
    // does not hang on the order of the locator table.
    const Vx::Vec3 ground = mOwner.getPosition();
    const cBgDatabase::LOCATOR_T* spawn = nullptr;
    float best = 0.0f;
    for (const auto& [hash, locator] : database.mLocators) {
        if (locator.mName.find("ReloadCannon_Spawn") == std::string::npos) continue;
        const float distance = Vx::Vec3::lengthSq(locator.mPosition - ground);
        if (!spawn || distance < best || (distance == best && locator.mName < spawn->mName)) {
            spawn = &locator;
            best = distance;
        }
    }
    if (!spawn) return nullptr;

    std::string wayName = spawn->mName;
    // Pairs the locators by name: "ReloadCannon_Spawn_01" leads to "ReloadCannon_Way_01".
    wayName.replace(wayName.find("Spawn"), 5, "Way");
    const auto way = database.mLocators.find(Vx::hashString(wayName));
    // The table is keyed by hash, so the stored name is compared as well to rule out a collision.
    if (way == database.mLocators.end() || way->second.mName != wayName) return nullptr;

    cChrCreateParamEnemy param(mOwner.mTeam ? mOwner.mTeam->getIndex() : 1, kCarrierName);
    param.mPos = spawn->mPosition;
    // Yaw depends on which side the boss stands: -90 when its x is greater than the locator's,
    // otherwise 90, equal x included.
    param.mAngle = Vx::Vec3(0.0f, ground.x > spawn->mPosition.x ? -90.0f : 90.0f, 0.0f);
    param.mAction = kCarrierAction;
    param.mGround = 2;
    param.mParentId = mOwner.getId();
    tCharacter* carrier = characters->createCharacterInstance(param);
    if (!carrier) return nullptr;
    carrier->mRequestName = Vx::hashString("Bossmaru_ReloadCannon");
    mCarrierSpawnPoint = spawn->mPosition;
    mCarrierWayPoint = way->second.mPosition;
    // The carrier walks back through the same points once it has handed the cannon over.
    if (auto* hare = dynamic_cast<cChrExUsagi*>(carrier->mChrEx.get())) {
        hare->mSpawnPoint = mCarrierSpawnPoint;
        hare->mWayPoint = mCarrierWayPoint;
    }
    return carrier;
}

void cChrExBossmaru::catchCannon(tCharacter& carrier, int32_t duration, float gravity) {
    std::lock_guard lock(mOwner.mMutex);
    mCatchTime = 0.0f;
    // The carrier's hand at this moment fixes the start of the flight; later movement of the
    // carrier does not affect it.
    mCatchMatrix = carrier.getJointMatrix("R_Weapon");
    mCatchStart = mCatchMatrix.getTranslation();
    mCatchStartRot = Vx::Quaternion::fromMatrix(mCatchMatrix);
    mCatchEnd =
        Vx::Vec3::transform(Vx::Vec3(kCatchEnd[0], kCatchEnd[1], kCatchEnd[2]), mOwner.getJointMatrix("Y"));
    // A duration below one frame would divide by zero; it flies for one frame.
    const float a = static_cast<float>(std::max(duration, 1));
    mCatchDuration = a;
    mCatchGravity = gravity;
    // Solves rise = speed * a + gravity * a * a / 2 for the starting speed. A rise of 20 in 10
    // frames under gravity -0.2 needs (20 + 10) / 10 = 3 per frame.
    mCatchSpeedY = (mCatchEnd.y - mCatchStart.y - 0.5f * a * a * gravity) / a;
    mOwner.getAccessory(kFlightSlot)->mbVisible = 1;
}

// Computes one frame of the flight and then advances its clock, so it must run once per frame: a
// second call would move the cannon twice. Rotation and horizontal position follow the elapsed
// fraction, while height is integrated from speed and gravity.
Vx::Matrix cChrExBossmaru::updateCatchMatrix() {
    const float c = std::min(1.0f, mCatchTime / mCatchDuration);
    const Vx::Matrix hand = mOwner.getJointMatrix("L_Weapon");
    // Saved first, because the assignment below replaces the whole matrix, height included.
    const float previousY = mCatchMatrix.r3.y;
    mCatchMatrix =
        Vx::Quaternion::toMatrix(Vx::Quaternion::slerp(mCatchStartRot, Vx::Quaternion::fromMatrix(hand), c));

    const Vx::Vec3 along = mCatchStart + (mCatchEnd - mCatchStart) * c;
    // The fourth power leaves the path nearly straight at first and bends it to the moving hand
    // late: halfway the pull is 0.0625, at 0.9 about 0.66, and at 1 x and z are the hand's own.
    const float c4 = c * c * c * c;
    const Vx::Vec3 eased = along + (hand.getTranslation() - along) * c4;
    const float dt = mOwner.getFrameDelta();
    mCatchMatrix.r3 = Vx::Vec4(eased.x, previousY + mCatchSpeedY * dt, eased.z, 1.0f);

    // Changed after the height was moved, so this frame used the old speed.
    mCatchSpeedY += mCatchGravity * dt;
    mCatchTime += dt;
    return mCatchMatrix;
}

void cChrExBossmaru::throwCannon(std::span<const uint8_t> record) {
    THROW_PARAM_T param;
    if (!THROW_PARAM_T::read(record, param)) {
        VX_WARNING("cChrExBossmaru::throwCannon: record of %zu bytes, %zu needed", record.size(),
                   THROW_PARAM_T::kBytes);
        return;
    }
    throwCannon(param);
}

void cChrExBossmaru::throwCannon(const THROW_PARAM_T& param) {
    if (!param.isValid()) {
        VX_WARNING("cChrExBossmaru::throwCannon: bad record (mass %g, force %g)", param.mMass, param.mForce);
        return;
    }
    if (!mCannonModel) {
        VX_WARNING("cChrExBossmaru::throwCannon: cannon model not loaded");
        return;
    }
    auto cannon = std::make_unique<cThrowCannon>(*this, param);
    // The constructor reports failure only by leaving the body null; such a cannon is dropped here
    // before it joins the list.
    if (!cannon->mRigidBody) return;
    mCannons.push_back(std::move(cannon));
}

// --- a thrown cannon ---

cChrExBossmaru::cThrowCannon::cThrowCannon(cChrExBossmaru& owner, const THROW_PARAM_T& param)
    : mpOwner(&owner), mVelocity(kNaN, kNaN, kNaN) {
    tCharacter& boss = owner.getOwner();
    const Vx::Matrix hand = boss.getJointMatrix("L_Weapon");
    const Vx::Matrix root = boss.getJointMatrix("Y");

    // The aim starts from the boss's "Y" joint, turns by the first random angle about that joint's
    // own first axis, then by the second about the already turned second axis. The order matters,
    // because the second axis depends on the first turn.
    const float turnA = Vx::randomFloat(param.mTurnA[0], param.mTurnA[1]) * kDegToRad;
    const Vx::Matrix first = turnAbout(root, row(root.r0), turnA);
    const float turnB = Vx::randomFloat(param.mTurnB[0], param.mTurnB[1]) * kDegToRad;
    const Vx::Matrix second = turnAbout(first, row(first.r1), turnB);
    const Vx::Vec3 direction = row(second.r2);

    Vx::Vec3 minimum(-1.0f, -1.0f, -1.0f);
    Vx::Vec3 maximum(1.0f, 1.0f, 1.0f);
    const Zarnik::CModelData* data = owner.mCannonModel->getModelData().get();
    // The collision box comes from the model's bounds, else from a cube around its bounding
    // sphere, else it keeps the two-unit cube set above.
    if (data && data->hasBounds()) {
        const float* lo = data->getBoundsMin();
        const float* hi = data->getBoundsMax();
        minimum = Vx::Vec3(lo[0], lo[1], lo[2]);
        maximum = Vx::Vec3(hi[0], hi[1], hi[2]);
    } else if (const float* sphere = data ? data->getBoundingSphere() : nullptr) {
        const Vx::Vec3 centre(sphere[0], sphere[1], sphere[2]);
        const Vx::Vec3 reach(sphere[3], sphere[3], sphere[3]);
        minimum = centre - reach;
        maximum = centre + reach;
    }
    // Bullet centres a box on its body, while the model may have its origin elsewhere. Bounds of
    // (-1,0,-2) to (1,2,4) give centre (0,1,1) and half size (1,1,3); the negated centre later
    // leads from body back to model origin.
    const Vx::Vec3 centre = (minimum + maximum) * 0.5f;
    const Vx::Vec3 half = (maximum - minimum) * 0.5f;
    mCentreOffset = -centre;

    Vx::sPhysics* physics = Vx::sPhysics::get();
    if (!physics) {
        VX_WARNING("cChrExBossmaru::throwCannon: no physics world");
        return;
    }
    Vx::Matrix start = hand;
    // The body starts at the box centre carried into hand space, so the drawn model begins exactly
    // in the hand.
    const Vx::Vec3 origin = Vx::Vec3::transform(centre, hand);
    start.r3 = Vx::Vec4(origin.x, origin.y, origin.z, 1.0f);
    mRigidBody = physics->createRigidBody(new btBoxShape(btVector3(half.x, half.y, half.z)), start,
                                          param.mMass, kCannonGroup, kCannonMask, false);
    if (!mRigidBody) return;
    mRigidBodyId = Vx::sPhysics::getBodyId(*mRigidBody);

    // The sign is negated: a positive force pushes against the aimed third axis.
    const Vx::Vec3 impulse = direction * -param.mForce;
    mRigidBody->applyCentralImpulse(btVector3(impulse.x, impulse.y, impulse.z));
    // A fresh draw, independent of the one used for the aim, tilts the spin axis by half its angle
    // about the hand's first axis.
    const float spinTurn = Vx::randomFloat(param.mTurnB[0], param.mTurnB[1]) * 0.5f * kDegToRad;
    const Vx::Vec3 spinAxis =
        Vx::Vec3::transformNormal(row(hand.r1), Vx::Matrix::fromAxisAngle(row(hand.r0), spinTurn));
    const Vx::Vec3 torque = spinAxis * param.mSpin;
    mRigidBody->applyTorqueImpulse(btVector3(torque.x, torque.y, torque.z));

    {
        std::lock_guard lock(gCannonLock);
        // Registered before the step callback is added below, so the first step can already find
        // the cannon.
        mKey = gNextCannonKey++;
        gCannons[mKey] = this;
    }
    physics->addDebris({&cThrowCannon::stepCallback, getKey()});
}

cChrExBossmaru::cThrowCannon::~cThrowCannon() {
    // Taken out of the map before the body is given up, so no later step can reach this object.
    if (mKey != 0) {
        std::lock_guard lock(gCannonLock);
        gCannons.erase(mKey);
    }
    if (mRigidBody) {
        if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->requestRemove(mRigidBodyId, getKey());
    }
    if (Vx::sAudio* engine = Vx::sAudio::get()) {
        // The whistles follow a pointer to this cannon's matrix, so they must stop before it is
        // destroyed. The impact sound sits at a fixed point, is not listed, and plays on.
        for (const uint32_t key : mSounds) engine->stop(static_cast<int32_t>(key), 0, 1);
    }
    mSounds.clear();
}

void cChrExBossmaru::cThrowCannon::stepCallback(void* key) {
    cThrowCannon* cannon = nullptr;
    {
        // Held for the lookup only; onStep() runs outside the lock.
        std::lock_guard lock(gCannonLock);
        const auto it = gCannons.find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)));
        if (it != gCannons.end()) cannon = it->second;
    }
    // The physics step and the boss's update never overlap: the cannon cannot go meanwhile.
    if (cannon) cannon->onStep();
}

void cChrExBossmaru::cThrowCannon::onStep() {
    if (!mRigidBody) return;
    const btTransform& transform = mRigidBody->getWorldTransform();
    const btMatrix3x3& basis = transform.getBasis();
    // Read before the matrix is overwritten, since the velocity below is the difference between
    // the two positions.
    const Vx::Vec3 previous = mMatrix.getTranslation();
    for (int i = 0; i < 3; ++i) {
        // Bullet's basis keeps its axes in columns and this matrix keeps them in rows, so column i
        // becomes row i.
        const btVector3 column = basis.getColumn(i);
        Vx::Vec4& target = i == 0 ? mMatrix.r0 : (i == 1 ? mMatrix.r1 : mMatrix.r2);
        target = Vx::Vec4(column.x(), column.y(), column.z(), 0.0f);
    }
    const btVector3& origin = transform.getOrigin();
    const Vx::Vec3 position =
        Vx::Vec3(origin.x(), origin.y(), origin.z()) + Vx::Vec3::transformNormal(mCentreOffset, mMatrix);
    mMatrix.r3 = Vx::Vec4(position.x, position.y, position.z, 1.0f);

    const float dt = mpOwner->getOwner().getFrameDelta();
    // A previous position of zero is taken as no earlier step, and a tiny frame step would blow up
    // the division. Either way the stored velocity stays as it was.
    if (Vx::Vec3::equals(previous, Vx::Vec3()) || dt < 1e-5f) return;
    const Vx::Vec3 velocity = (position - previous) / dt;
    // Slower than one unit per frame counts as landed: a move of (0.3, 0.4, 0) in one frame has
    // squared length 0.25. Nothing here clears the flag again.
    if (Vx::Vec3::lengthSq(velocity) < 1.0f) mLanded = 1;
    // The stored velocity starts as NaN, so the first measured one has nothing to be compared
    // with. Both velocities are at least one unit long here, which keeps the normalizing away from
    // zero.
    if (!mLanded && isValid(mVelocity)) {
        // Rounding can push the dot product just past 1, where acos would return NaN.
        const float cosine = std::clamp(
            Vx::Vec3::dot(Vx::Vec3::normalize(mVelocity), Vx::Vec3::normalize(velocity)), -1.0f, 1.0f);
        if (std::acos(cosine) >= kImpactAngle) {
            // A sharp change of direction is the impact; setting the flag makes its sound play
            // once and ends the whistling.
            mLanded = 1;
            playAt(kSoundImpact, Vx::cAttachment(position), 1000.0f, FLT_MIN);
        }
    }
    mVelocity = velocity;
}

bool cChrExBossmaru::cThrowCannon::update() {
    // Stays at 1 until kFadeFrames before the end of life, then falls linearly to 0. It uses the
    // time before this frame's step.
    mAlpha = std::clamp((kLifeFrames - mTime) / kFadeFrames, 0.0f, 1.0f);
    const float before = mTime;
    mTime += mpOwner->getOwner().getFrameDelta();

    if (Vx::sAudio* engine = Vx::sAudio::get()) {
        // Forgets channels that have ended, so the destructor stops only those still known to the
        // engine.
        std::erase_if(mSounds,
                      [engine](uint32_t key) { return !engine->findChannel(static_cast<int32_t>(key)); });
    }
    // Whistles when the time crosses a multiple of the interval. With an interval of 10, going
    // from 9.5 to 10.5 lifts the floor from 0 to 1; a long frame crossing several multiples still
    // plays one.
    if (!mLanded && std::floor(mTime / kWhistleInterval) > std::floor(before / kWhistleInterval)) {
        if (const uint32_t key = playAt(kSoundWhistle, Vx::cAttachment(&mMatrix, Vx::Vec3()), 500.0f, 3.0f))
            mSounds.push_back(key);
    }
    return mTime < kLifeFrames;
}
