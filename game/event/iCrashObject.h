#pragma once
#include <picojson.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "combat/cAttackData.h"
#include "math/Matrix.h"
#include "math/Vector.h"

class btRigidBody;
class cEvComCrash;
class iBgObject;
namespace Vx {
class cModel;
}

// One piece shape of a crash record ("Objects" element).
struct CRASH_PIECE_DATA_T {
    std::string mModelPath;
    Vx::Vec3 mSize{10.0f, 10.0f, 10.0f};
    float mMass = 1.0f;
    float mRestitution = 0.0f;
    float mRadius[2] = {0.0f, 0.0f};
    float mForce[2] = {0.0f, 0.0f};
    float mTorqueScale = 1.0f;

    // Missing keys keep the defaults above; who and file name the reader in log lines.
    void read(const picojson::object& object, const char* who, const std::string& file);
};

// One "CrashObject" record of the stage database, keyed by the hash of its "Type".
struct CRASH_DATA_T {
    std::string mType;
    int8_t mPieceCount = 0;
    Vx::Vec3 mCameraShake;
    FX_REF_T mFx;
    std::vector<CRASH_PIECE_DATA_T> mObjects;

    // Repeated records append their "Objects" to the ones already read.
    void read(const picojson::object& object, const char* who, const std::string& file);
    // A record its crash objects can pick pieces from: some entries, and two for the chest.
    bool hasEntries(size_t needed) const { return mObjects.size() >= needed && needed > 0; }
};

// What a crash object breaks out of: the stage object's frame and the component's names.
struct CRASH_SOURCE_T {
    const iBgObject* mpObject = nullptr;
    uint8_t mCrashType = 0;
    std::string mSubCode;
    uint32_t mSubCodeHash = 0;
};

// A broken stage object: rigid-body pieces thrown apart in the physics world, drawn with the
// record's models while they tumble, and dropped one by one once they leave the view. The
// object lives while a piece still has a body.
class iCrashObject {
public:
    // One rigid-body piece. The physics world owns the body; the piece only asks for its
    // removal.
    struct PIECE_T {
        btRigidBody* mpBody = nullptr;
        uint32_t mBodyId = 0;
        float mRadius = 0.0f;
        iCrashObject* mpOwner = nullptr;
        bool mbSeen = false;
        uint8_t mOutside = 1;
        // Set once the body's mask takes other pieces: later frames leave its proxy alone.
        bool mbSelfCollide = false;

        PIECE_T() = default;
        PIECE_T(const PIECE_T&) = delete;
        PIECE_T& operator=(const PIECE_T&) = delete;
        ~PIECE_T() { release(); }

        // Box of the half extents, the given mass, group 8 and mask 3; the body joins the
        // world at once on the current stage, else it waits for the pending list.
        bool createRigidbody(const Vx::Matrix& world, const Vx::Vec3& halfExtents, float mass,
                             float restitution, bool immediate);
        // Queues the body for removal and clears the piece.
        void release();
    };

    // One model of the record's entries and the instance matrices of its pieces in view.
    struct MODEL_SLOT_T {
        std::shared_ptr<Vx::cModel> mModel;
        std::vector<Vx::Matrix> mInstances;
    };

    // The random source of breaking: a 32-bit draw. Tests inject their own.
    using RandomSource = std::function<uint32_t()>;

    // Collision group of pieces, the mask they start with and the bit added once they have
    // had time to fly apart.
    static constexpr int32_t kPieceGroup = 8;
    static constexpr int32_t kPieceMask = 3;
    static constexpr float kSelfCollideTime = 15.0f;
    // A piece never seen is kept this long before it goes anyway.
    static constexpr float kUnseenLifetime = 600.0f;
    static constexpr uint16_t kDrawPriority = 4215;
    static constexpr const char* kDatabasePath = "Param/Bg/Database.json";

    explicit iCrashObject(const CRASH_SOURCE_T& source);
    virtual ~iCrashObject();
    iCrashObject(const iCrashObject&) = delete;
    iCrashObject& operator=(const iCrashObject&) = delete;

    // Steps every piece; false once no piece has a body.
    virtual bool update(cEvComCrash* owner, float dt);
    // Adds the draw callback to lists 2, 3 and 9 for the current camera.
    virtual void draw();

    float getElapsed() const { return mElapsed; }
    const std::vector<std::unique_ptr<PIECE_T>>& getPieces() const { return mPieces; }
    size_t countBodies() const;
    // Which model slot and scale each piece draws with, and the slots' instance lists.
    const std::vector<uint8_t>& getPieceSlots() const { return mPieceSlots; }
    const std::vector<float>& getPieceScales() const { return mPieceScales; }
    size_t getSlotCount() const { return mSlots.size(); }
    const std::vector<Vx::Matrix>& getInstances(size_t slot) const { return mSlots[slot].mInstances; }
    const Vx::cModel* getSlotModel(size_t slot) const { return mSlots[slot].mModel.get(); }

    // --- the crash database ---
    // Reads "Model" -> "CrashObject" of the stage database; wrong shapes are logged and
    // skipped.
    static void loadDatabase();
    // The same from a parsed document (file names the source in log lines).
    static void loadDatabase(const picojson::value& root, const std::string& file);
    // The record of the sub code's hash when it is not 0, else of the crash type's name;
    // null when there is none.
    static const CRASH_DATA_T* findData(uint8_t crashType, uint32_t subCodeHash);
    static const CRASH_DATA_T* findDataByHash(uint32_t hash);
    static size_t getDatabaseSize();
    static void clearDatabase();

    static void setRandomSource(RandomSource source);
    static uint32_t randomU32();
    // [a, b] by the engine's rule: (next mod 65535) / 65535 x (b - a) + a.
    static float randomFloat(float a, float b);
    // (cos a, sin b sin a, -cos b sin a) of two random full-turn angles.
    static Vx::Vec3 randomDirection();
    // A random unit quaternion's rotation (components drawn again while too short).
    static Vx::Matrix randomRotation();

protected:
    // The record of the source, or null after the warning naming the class.
    const CRASH_DATA_T* findSourceData(const char* className) const;
    // Applies the central impulse along the direction and a random torque impulse.
    static void throwPiece(PIECE_T& piece, const CRASH_PIECE_DATA_T& entry, const Vx::Vec3& direction);
    // Registers the transform callback once, when the first body exists.
    void registerDebris();
    // The stage camera's shake, when the stage has a camera.
    void shakeCamera(const Vx::Vec3& amplitude) const;
    // The loaded model of the path, or null.
    static std::shared_ptr<Vx::cModel> makeModel(const std::string& path);
    // The radius of a piece's bounding sphere.
    static float pieceRadius(const Vx::Vec3& size, float scale);
    // Whether a piece's body goes to the world at once.
    bool isOnCurrentStage() const;
    // Queues a removal for the piece; the last body also drops the transform callback.
    void releasePiece(PIECE_T& piece);

    // One slot per entry of the record.
    void makeSlots(const CRASH_DATA_T& data);
    // Piece i: a body at the pose (scaled entry size and mass), thrown along the direction;
    // it draws with the slot and the scale.
    void addPiece(const CRASH_PIECE_DATA_T& entry, const Vx::Matrix& pose, const Vx::Vec3& direction,
                  float scale, uint8_t slot);

    // After each step: every slot's instances rebuilt from its pieces in view.
    virtual void onPhysicsStep();
    // Each slot with instances drawn once with all of them.
    virtual void drawPieces();
    static void physicsStepCallback(void* object);
    static void drawCallback(void* object);

    CRASH_SOURCE_T mSource;
    std::vector<MODEL_SLOT_T> mSlots;
    std::vector<uint8_t> mPieceSlots;
    std::vector<float> mPieceScales;
    Vx::Matrix mWorld;
    Vx::Vec3 mCenter;
    float mElapsed = 0.0f;
    std::vector<std::unique_ptr<PIECE_T>> mPieces;
    bool mbDebrisRegistered = false;
};
