/*
 * Loads crash records from JSON into a table shared by the whole program, and runs objects that
 * throw rigid-body pieces as those records describe. The table has to be filled before a crash
 * object looks for its record, or the lookup warns and gives null. Each piece gets a body in the
 * physics world; after a step the bodies' transforms become instance matrices, which the draw
 * callback later hands to the models. The per-frame update decides which pieces are in view, and
 * the matrix rebuild reads that flag. When the last body goes, the object's physics callback goes
 * with it.
 */
#include "event/iCrashObject.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "collision/sPhysics.h"
#include "event/cEvComCrash.h"
#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "model/cModel.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

constexpr const char* kLoadWho = "iCrashObject::loadDatabase";
constexpr float kSqrt3 = 1.7320508f;

// Functions that touch mRecords take mMutex first. The mutex is not recursive, so none of them may
// call another while holding it.
struct DATABASE_T {
    std::mutex mMutex;
    std::unordered_map<uint32_t, CRASH_DATA_T> mRecords;
};

// Built on the first call, so it is ready even for code that runs during static initialization.
DATABASE_T& database() {
    static DATABASE_T instance;
    return instance;
}

// Not covered by a lock: set the source before other threads start drawing numbers.
iCrashObject::RandomSource& randomSource() {
    static iCrashObject::RandomSource source;
    return source;
}

// A member of the wrong JSON type is logged with the file and treated as missing.
const picojson::value* findTyped(const picojson::object& object, const char* key, bool array, const char* who,
                                 const std::string& file) {
    const picojson::value* value = Vx::jsonFind(object, key);
    if (!value) return nullptr;
    // A missing key is silent because members are optional; a member of the wrong type is logged.
    // The array flag picks which of the two types is accepted.
    if (array ? !value->is<picojson::array>() : !value->is<picojson::object>()) {
        VX_ERROR("%s: Json type error : \"%s\" is not an %s (%s)", who, key, array ? "array" : "object",
                 file.c_str());
        return nullptr;
    }
    return value;
}

}  // namespace

// --- records ---

void CRASH_PIECE_DATA_T::read(const picojson::object& object, const char* who, const std::string& file) {
    (void)who;
    (void)file;
    Vx::jsonGetString(mModelPath, object, "mModelPath");
    // addPiece passes this size on as half extents, so 10 at scale 1 gives a box 20 units across.
    Vx::jsonGetVec3(mSize, object, "mSize");
    Vx::jsonGetFloat(mMass, object, "mMass");
    Vx::jsonGetFloat(mRestitution, object, "mRestitution");
    Vx::jsonGetFloat2(mRadius, object, "mRadius");
    Vx::jsonGetFloat2(mForce, object, "mForce");
    Vx::jsonGetFloat(mTorqueScale, object, "mTorqueScale");
}

// A key that is absent leaves its field alone, so a later record of the same type can override a
// few values and keep the rest.
void CRASH_DATA_T::read(const picojson::object& object, const char* who, const std::string& file) {
    int8_t count = mPieceCount;
    // Negative counts become 0: a stored -3 reads as no pieces.
    if (Vx::jsonGetS8(count, object, "mPieceCount")) mPieceCount = std::max<int8_t>(count, 0);
    Vx::jsonGetVec3(mCameraShake, object, "mCameraShake");
    std::string text;
    // An empty path clears the effect to 0, while a missing key keeps the earlier one. The sound
    // below follows the same rule but uses another hash function, so the two ids are not
    // interchangeable.
    if (Vx::jsonGetString(text, object, "EffectPath")) mFx.mEffect = text.empty() ? 0 : Vx::hashString(text);
    text.clear();
    if (Vx::jsonGetString(text, object, "SoundPath")) {
        mFx.mPool = 0;
        mFx.mSound = text.empty() ? 0 : Vx::hashNameFnv(text.c_str());
    }
    const picojson::value* list = findTyped(object, "Objects", true, who, file);
    if (!list) return;
    for (const picojson::value& element : list->get<picojson::array>()) {
        if (!element.is<picojson::object>()) {
            VX_ERROR("%s: Json type error : an \"Objects\" element is not an object (%s)", who, file.c_str());
            // One bad element is skipped and the rest are still read. Entry indices then count the
            // accepted elements, not the positions in the JSON array.
            continue;
        }
        mObjects.emplace_back();
        mObjects.back().read(element.get<picojson::object>(), who, file);
    }
}

// --- the database ---

void iCrashObject::loadDatabase() {
    // The handle starts at the no-handle value so that the release below can tell whether one was
    // handed out.
    uint32_t handle = Vx::cJsonUtil::kNoHandle;
    Vx::cResourceJson* json = nullptr;
    Vx::getJsonFile(kDatabasePath, &handle, &json);
    if (json) loadDatabase(json->getRoot(), kDatabasePath);
    if (Vx::sFile* files = Vx::sFile::get()) {
        // Release by handle when there is one, else by path. This can follow directly because the
        // records hold their own strings and numbers and nothing points into the JSON.
        if (handle != Vx::cJsonUtil::kNoHandle) {
            files->release(static_cast<int32_t>(handle));
        } else if (json) {
            files->releaseByPath(kDatabasePath);
        }
    }
}

void iCrashObject::loadDatabase(const picojson::value& root, const std::string& file) {
    if (!root.is<picojson::object>()) {
        VX_ERROR("%s: Json type error : the root is not an object (%s)", kLoadWho, file.c_str());
        return;
    }
    const picojson::value* model = findTyped(root.get<picojson::object>(), "Model", false, kLoadWho, file);
    if (!model) return;
    const picojson::value* list =
        findTyped(model->get<picojson::object>(), "CrashObject", true, kLoadWho, file);
    if (!list) return;
    DATABASE_T& db = database();
    // Held for the whole loop, so a lookup from another thread sees the table before or after a
    // load, not halfway through.
    std::lock_guard lock(db.mMutex);
    for (const picojson::value& element : list->get<picojson::array>()) {
        if (!element.is<picojson::object>()) {
            VX_ERROR("%s: Json type error : a \"CrashObject\" element is not an object (%s)", kLoadWho,
                     file.c_str());
            continue;
        }
        const picojson::object& object = element.get<picojson::object>();
        std::string type;
        // The type is the record's key, so an element without one could not be found again and is
        // passed over.
        if (!Vx::jsonGetString(type, object, "Type") || type.empty()) continue;
        // A type already present gives back its old record, and the read adds to it. Loading a
        // document with two objects for a type twice leaves four, unless clearDatabase runs in
        // between.
        CRASH_DATA_T& record = db.mRecords[Vx::hashString(type)];
        record.mType = type;
        record.read(object, kLoadWho, file);
    }
}

// The pointer is used after the lock is gone. Map elements keep their address when the table
// grows, but clearDatabase destroys them, so no caller may hold a record across it.
const CRASH_DATA_T* iCrashObject::findDataByHash(uint32_t hash) {
    DATABASE_T& db = database();
    std::lock_guard lock(db.mMutex);
    const auto found = db.mRecords.find(hash);
    return found == db.mRecords.end() ? nullptr : &found->second;
}

const CRASH_DATA_T* iCrashObject::findData(uint8_t crashType, uint32_t subCodeHash) {
    // A sub code takes over completely: if its hash has no record the result is null, without
    // falling back to the crash type.
    if (subCodeHash != 0) return findDataByHash(subCodeHash);
    // Keeps the index inside the name table for type values past the last one that has a record
    // name.
    if (crashType > cEvComCrash::CRASH_ROCK) return nullptr;
    return findDataByHash(Vx::hashString(cEvComCrash::kCrashTypeNames[crashType]));
}

size_t iCrashObject::getDatabaseSize() {
    DATABASE_T& db = database();
    std::lock_guard lock(db.mMutex);
    return db.mRecords.size();
}

void iCrashObject::clearDatabase() {
    DATABASE_T& db = database();
    std::lock_guard lock(db.mMutex);
    db.mRecords.clear();
}

// --- random draws ---

void iCrashObject::setRandomSource(RandomSource source) {
    // An empty function brings back the engine's generator, since randomU32 tests the source
    // before calling it.
    randomSource() = std::move(source);
}

uint32_t iCrashObject::randomU32() {
    if (const RandomSource& source = randomSource()) return source();
    // Two draws of 16 bits are joined into one: high 0x1234 and low 0xABCD give 0x1234ABCD.
    const uint32_t high = static_cast<uint32_t>(Vx::randomInt(0, 0xFFFF));
    const uint32_t low = static_cast<uint32_t>(Vx::randomInt(0, 0xFFFF));
    return (high << 16) | low;
}

float iCrashObject::randomFloat(float a, float b) {
    // The remainder runs from 0 to 65534, so a can come up exactly while the top draw lands just
    // short of b. A draw of 65535 wraps to remainder 0 and gives a again.
    return static_cast<float>(randomU32() % 65535u) / 65535.0f * (b - a) + a;
}

Vx::Vec3 iCrashObject::randomDirection() {
    const uint32_t alpha = randomU32();
    const uint32_t beta = randomU32();
    const float sinA = Vx::fastSin(alpha);
    // A full turn spans the 32-bit range, so adding a quarter of it turns the sine into a cosine.
    // Unsigned overflow simply wraps the angle round.
    const float cosA = Vx::fastSin(alpha + 0x3FFFFFFFu);
    const float sinB = Vx::fastSin(beta);
    const float cosB = Vx::fastSin(beta + 0x3FFFFFFFu);
    return {cosA, sinB * sinA, -cosB * sinA};
}

Vx::Matrix iCrashObject::randomRotation() {
    float q[4];
    float lengthSq = 0.0f;
    // A source that keeps giving zeros would never end; the identity stands in after a while.
    for (int attempt = 0; attempt < 64 && lengthSq < 1e-5f; ++attempt) {
        // Each try starts its sum afresh; otherwise the short vectors already rejected would add
        // up and pass the test.
        lengthSq = 0.0f;
        for (float& c : q) {
            c = randomFloat(-1.0f, 1.0f);
            lengthSq += c * c;
        }
    }
    // Also keeps the division below away from zero.
    if (lengthSq < 1e-5f) return Vx::Matrix::identity;
    const float inv = 1.0f / std::sqrt(lengthSq);
    const btQuaternion rotation(q[0] * inv, q[1] * inv, q[2] * inv, q[3] * inv);
    const btMatrix3x3 basis(rotation);
    // Rows of the engine matrix are the columns of Bullet's basis.
    Vx::Matrix m;
    m.r0 = Vx::Vec4(basis[0][0], basis[1][0], basis[2][0], 0.0f);
    m.r1 = Vx::Vec4(basis[0][1], basis[1][1], basis[2][1], 0.0f);
    m.r2 = Vx::Vec4(basis[0][2], basis[1][2], basis[2][2], 0.0f);
    return m;
}

// --- pieces ---

bool iCrashObject::PIECE_T::createRigidbody(const Vx::Matrix& world, const Vx::Vec3& halfExtents, float mass,
                                            float restitution, bool immediate) {
    // A piece holds one body at a time. Replacing the pointer here would lose the id needed to
    // remove the first.
    if (mpBody) {
        VX_WARNING("iCrashObject::PIECE_T::createRigidbody: Already exist");
        return false;
    }
    Vx::sPhysics* physics = Vx::sPhysics::get();
    if (!physics) return false;
    auto* shape = new btBoxShape(btVector3(halfExtents.x, halfExtents.y, halfExtents.z));
    mpBody = physics->createRigidBody(shape, world, mass, kPieceGroup, kPieceMask, !immediate);
    if (!mpBody) return false;
    // Removal goes by id, so the id is stored along with the pointer.
    mBodyId = Vx::sPhysics::getBodyId(*mpBody);
    mpBody->setRestitution(restitution);
    return true;
}

void iCrashObject::PIECE_T::release() {
    if (mBodyId != 0 || mpBody) {
        // No owner is named here, so this path leaves the object's physics callback registered.
        // Code that drops a piece of a live crash object goes through releasePiece instead.
        if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->requestRemove(mBodyId, nullptr);
    }
    mpBody = nullptr;
    mBodyId = 0;
}

// --- the crash object ---

iCrashObject::iCrashObject(const CRASH_SOURCE_T& source) : mSource(source) {
    // Without a source object the frame and the centre keep their initial values.
    if (const iBgObject* object = source.mpObject) {
        mWorld = object->mMatrix;
        mCenter = Vx::Vec3::transform(object->getLocalCenter(), mWorld);
    }
}

iCrashObject::~iCrashObject() {
    for (auto& piece : mPieces) {
        // Runs before the members are destroyed, so the last removal can name this object and no
        // physics callback is left pointing at it. The piece destructors then find cleared fields
        // and do nothing.
        if (piece->mpBody || piece->mBodyId != 0) releasePiece(*piece);
    }
}

size_t iCrashObject::countBodies() const {
    return static_cast<size_t>(std::count_if(mPieces.begin(), mPieces.end(),
                                             [](const auto& piece) { return piece->mpBody != nullptr; }));
}

// The count below includes this piece while its body pointer is set, so it must be taken before
// the fields are cleared. With three bodies left the count is 3 and the callback stays; with one
// it is 1 and the callback goes.
void iCrashObject::releasePiece(PIECE_T& piece) {
    Vx::sPhysics* physics = Vx::sPhysics::get();
    if (physics && (piece.mpBody || piece.mBodyId != 0)) {
        // The transform callback is registered once for the whole object, and a removal that
        // names the owner drops it: only the last body names it.
        const bool last = mbDebrisRegistered && countBodies() <= (piece.mpBody ? 1u : 0u);
        physics->requestRemove(piece.mBodyId, last ? this : nullptr);
        // Resetting the flag lets registerDebris register again if a piece is added later.
        if (last) mbDebrisRegistered = false;
    }
    piece.mpBody = nullptr;
    piece.mBodyId = 0;
}

bool iCrashObject::update(cEvComCrash* owner, float dt) {
    (void)owner;
    mElapsed += dt;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera =
        cameras ? cameras->findById(static_cast<uint8_t>(cameras->getCurrent())) : nullptr;
    const Vx::Vec4* planes = camera ? camera->getFrustumPlanes() : nullptr;
    bool alive = false;
    for (auto& pointer : mPieces) {
        PIECE_T& piece = *pointer;
        if (!piece.mpBody) continue;
        // The starting mask 3 leaves out bit 8, so pieces that begin overlapped do not push each
        // other apart. Afterwards the mask is 3 | 8 = 11.
        if (!piece.mbSelfCollide && mElapsed >= kSelfCollideTime) {
            // A body without a proxy yet is tried again next frame, because the flag is set only
            // inside this branch.
            if (btBroadphaseProxy* proxy = piece.mpBody->getBroadphaseHandle()) {
                proxy->m_collisionFilterMask |= kPieceGroup;
                piece.mbSelfCollide = true;
            }
        }
        const btVector3& p = piece.mpBody->getWorldTransform().getOrigin();
        bool outside = false;
        // With no camera there are no planes, so every piece counts as in view and none is
        // dropped.
        if (planes) {
            for (int i = 0; i < 4; ++i) {
                const Vx::Vec4& plane = planes[i];
                // The bounding sphere is outside once its centre lies a full radius behind one
                // plane: at radius 17 a distance of -17 is out and -16 is still in.
                if (plane.x * p.x() + plane.y * p.y() + plane.z * p.z() + plane.w <= -piece.mRadius) {
                    outside = true;
                    break;
                }
            }
        }
        piece.mOutside = outside ? 1 : 0;
        // Must come before the test below, which treats a piece that was in view earlier
        // differently from one still on its way in.
        if (!piece.mbSeen) piece.mbSeen = !outside;
        // A piece seen before goes on its first frame out of view. One thrown outside the view
        // gets until kUnseenLifetime to come in.
        const bool gone = outside && (piece.mbSeen || mElapsed >= kUnseenLifetime);
        if (gone) {
            releasePiece(piece);
            continue;
        }
        alive = true;
    }
    return alive;
}

void iCrashObject::draw() {
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!renderer) return;
    // Falls back to the first mask bit when there is no camera system.
    const uint32_t mask = cameras ? cameras->getCameraMask() : 1u;
    for (uint8_t layer : {uint8_t(2), uint8_t(3), uint8_t(9)})
        renderer->addDraw(layer, kDrawPriority, mask, &iCrashObject::drawCallback, this);
}

void iCrashObject::drawCallback(void* object) {
    // drawPieces is virtual, so a derived class's drawing is reached through this same static
    // function.
    static_cast<iCrashObject*>(object)->drawPieces();
}

void iCrashObject::physicsStepCallback(void* object) {
    static_cast<iCrashObject*>(object)->onPhysicsStep();
}

void iCrashObject::registerDebris() {
    if (mbDebrisRegistered) return;
    if (Vx::sPhysics* physics = Vx::sPhysics::get()) {
        physics->addDebris({&iCrashObject::physicsStepCallback, this});
        mbDebrisRegistered = true;
    }
}

const CRASH_DATA_T* iCrashObject::findSourceData(const char* className) const {
    const CRASH_DATA_T* data = findData(mSource.mCrashType, mSource.mSubCodeHash);
    // The treasure crash needs two entries, so a record with one is refused here and callers need
    // not check the count.
    const size_t needed = mSource.mCrashType == cEvComCrash::CRASH_TREASURE ? 2 : 1;
    if (data && data->hasEntries(needed)) return data;
    const char* name = mSource.mCrashType < cEvComCrash::CRASH_TYPE_COUNT
                           ? cEvComCrash::kCrashTypeNames[mSource.mCrashType]
                           : "";
    VX_WARNING("%s: Piece Data not found (CrashType:%d:%s, %s)", className, mSource.mCrashType, name,
               mSource.mSubCode.c_str());
    return nullptr;
}

void iCrashObject::throwPiece(PIECE_T& piece, const CRASH_PIECE_DATA_T& entry, const Vx::Vec3& direction) {
    // The draws come before the body check, so a piece without a body uses up as many random
    // numbers as one with a body. A fixed source then gives the other pieces the same throws.
    const float force = randomFloat(entry.mForce[0], entry.mForce[1]);
    const Vx::Vec3 spin = randomDirection() * (force * entry.mTorqueScale);
    if (!piece.mpBody) return;
    piece.mpBody->applyCentralImpulse(btVector3(direction.x, direction.y, direction.z) * force);
    piece.mpBody->applyTorqueImpulse(btVector3(spin.x, spin.y, spin.z));
}

void iCrashObject::shakeCamera(const Vx::Vec3& amplitude) const {
    const tBg* stage = mSource.mpObject ? mSource.mpObject->mpStage : nullptr;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!stage || !cameras) return;
    if (Vx::tCamera* camera = cameras->findById(stage->mCameraIndex)) camera->startShake(60, amplitude, 2.0f);
}

std::shared_ptr<Vx::cModel> iCrashObject::makeModel(const std::string& path) {
    if (path.empty()) return {};
    return Vx::cModel::createFromFile(path);
}

bool iCrashObject::isOnCurrentStage() const {
    const sBg* stages = sBg::get();
    const tBg* stage = mSource.mpObject ? mSource.mpObject->mpStage : nullptr;
    return stages && stage && stages->getCurrentTask() == stage;
}

// Half the diagonal of a cube whose half edge is the largest side, so it covers the box at any
// rotation. Size (10, 20, 5) at scale 0.5 gives 20 x 0.5 x 1.732 = 17.32.
float iCrashObject::pieceRadius(const Vx::Vec3& size, float scale) {
    return std::max({size.x, size.y, size.z}) * scale * kSqrt3;
}

void iCrashObject::makeSlots(const CRASH_DATA_T& data) {
    // Slot i belongs to entry i. An entry without a model keeps its slot, so the indices stay
    // aligned, and drawPieces passes over it.
    mSlots.resize(data.mObjects.size());
    for (size_t i = 0; i < data.mObjects.size(); ++i)
        mSlots[i].mModel = makeModel(data.mObjects[i].mModelPath);
}

void iCrashObject::addPiece(const CRASH_PIECE_DATA_T& entry, const Vx::Matrix& pose,
                            const Vx::Vec3& direction, float scale, uint8_t slot) {
    auto piece = std::make_unique<PIECE_T>();
    if (piece->createRigidbody(pose, entry.mSize * scale, entry.mMass * scale, entry.mRestitution,
                               isOnCurrentStage())) {
        // Registration waits for a body, because releasing a body is what takes the callback away
        // again.
        piece->mpOwner = this;
        registerDebris();
    }
    throwPiece(*piece, entry, direction);
    piece->mRadius = pieceRadius(entry.mSize, scale);
    // The three lists run in parallel and must grow together; onPhysicsStep reads them with one
    // index. A piece whose body failed is added too and is skipped later.
    mPieces.push_back(std::move(piece));
    mPieceSlots.push_back(slot);
    mPieceScales.push_back(scale);
    // A slot's instance list holds at most its own pieces: with room for all of them, the
    // rebuild after each step never allocates.
    if (slot < mSlots.size()) {
        std::vector<Vx::Matrix>& instances = mSlots[slot].mInstances;
        const size_t pieces = static_cast<size_t>(std::count(mPieceSlots.begin(), mPieceSlots.end(), slot));
        // Doubling keeps the reserves rare: with capacity 4, a fifth piece reserves max(5, 8) = 8.
        if (instances.capacity() < pieces) instances.reserve(std::max(pieces, instances.capacity() * 2));
    }
}

void iCrashObject::onPhysicsStep() {
    // Clearing keeps the capacity that addPiece reserved.
    for (MODEL_SLOT_T& slot : mSlots) slot.mInstances.clear();
    for (size_t i = 0; i < mPieces.size(); ++i) {
        const PIECE_T& piece = *mPieces[i];
        // mOutside starts at 1, so a new piece yields no matrix until update has tested it against
        // the view.
        if (!piece.mpBody || piece.mOutside) continue;
        if (mPieceSlots[i] >= mSlots.size()) continue;
        const btTransform& t = piece.mpBody->getWorldTransform();
        const btMatrix3x3& b = t.getBasis();
        // The body's transform has no scale. The piece's scale goes into the basis here so the
        // model matches its scaled box, and the origin is left as it is.
        const float s = mPieceScales[i];
        Vx::Matrix m;
        m.r0 = Vx::Vec4(b[0][0] * s, b[1][0] * s, b[2][0] * s, 0.0f);
        m.r1 = Vx::Vec4(b[0][1] * s, b[1][1] * s, b[2][1] * s, 0.0f);
        m.r2 = Vx::Vec4(b[0][2] * s, b[1][2] * s, b[2][2] * s, 0.0f);
        m.r3 = Vx::Vec4(t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z(), 1.0f);
        mSlots[mPieceSlots[i]].mInstances.push_back(m);
    }
}

void iCrashObject::drawPieces() {
    for (MODEL_SLOT_T& slot : mSlots) {
        if (slot.mModel && !slot.mInstances.empty())
            slot.mModel->draw(slot.mInstances.data(), static_cast<uint32_t>(slot.mInstances.size()), nullptr);
    }
}
