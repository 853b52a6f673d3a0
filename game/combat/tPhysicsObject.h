#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"
#include "platform/RecursiveMutex.h"
#include "system/Task.h"

class btRigidBody;

namespace Vx {
class cModel;
}

// The broken pieces of one model name: box-shaped rigid bodies that fly, tumble, fade and vanish.
// All opaque pieces of one model are drawn as one instanced draw; fading pieces one by one.
//
// Threads: pieces are created from any task thread; the piece list and the matrix lists are
// guarded by the object's mutex, which is never held while the physics manager's lock is taken
// (the post-step callbacks take them the other way round).
class tPhysicsObject : public Vx::Task {
public:
    static constexpr uint8_t kTaskList = 7;
    static constexpr uint16_t kDrawPriority = 4215;
    static constexpr int32_t kPieceGroup = 8;
    static constexpr int32_t kPieceMask = 3;
    // From this age pieces collide with each other too.
    static constexpr float kMeetAge = 15.0f;
    // A piece never seen goes once it is this old and outside the view.
    static constexpr float kUnseenLife = 600.0f;

    // What a caller asks for.
    struct SPAWN_T {
        Vx::Vec3 mHalfExtents{10.0f, 10.0f, 10.0f};
        float mMass = 1.0f;
        uint8_t mCount = 1;
        // The translation row is the centre; a NaN fourth component turns each piece at random.
        Vx::Matrix mMatrix;
        Vx::cRangeValue<float> mScatterRadius;
        Vx::cRangeValue<float> mImpulse;
        Vx::cRangeValue<float> mSpin;
        Vx::cRangeValue<float> mScale{1.0f, 1.0f};
        // Half sizes of a box scatter; NaN in any component scatters on a sphere of the radius.
        Vx::Vec3 mScatterBox{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
        uint16_t mFadeStart = 0;
        uint8_t mFadeDuration = 0;
        uint8_t mbFlat = 0;
    };

    struct MODEL_T {
        std::shared_ptr<Vx::cModel> mpModel;
        // Filled by the post-step callbacks for this frame's instanced draw.
        std::vector<Vx::Matrix> mMatrices;
    };

    struct PIECE_T {
        explicit PIECE_T(tPhysicsObject* owner) : mpOwner(owner) {}
        // Queues the body for removal with the piece as owner.
        virtual ~PIECE_T();
        PIECE_T(const PIECE_T&) = delete;
        PIECE_T& operator=(const PIECE_T&) = delete;

        // The request's pieces on the object, each in the world at once, appended to the object's
        // pieces and to out when given.
        static void createRigidbody(tPhysicsObject* object, const SPAWN_T& request,
                                    std::vector<PIECE_T*>* out = nullptr);
        // One frame: false when the piece is to go (its body is then queued for removal).
        bool update(float dt);
        // After each simulation step, with the piece.
        static void onStep(void* piece);

        tPhysicsObject* mpOwner;
        uint8_t mModelIndex = 0;
        btRigidBody* mpBody = nullptr;
        uint32_t mBodyId = 0;
        Vx::Matrix mMatrix;
        float mScale = 1.0f;
        float mRadius = 0.0f;
        float mAge = 0.0f;
        uint16_t mFadeStart = 0;
        uint8_t mFadeDuration = 0;
        uint8_t mbSeen = 0;
        uint8_t mbOutside = 1;
        uint8_t mbFlat = 0;
        float mAlpha = 1.0f;

    private:
        // The body, its post-step callback and its kick; logs and keeps the body it already has.
        void makeBody(const SPAWN_T& request);
        void testView();
    };

    // An object of the models, with no pieces; create makes it from the model files.
    tPhysicsObject(std::string name, uint32_t hash, std::vector<std::shared_ptr<Vx::cModel>> models);

    // The models of the name ("/path": that one file; otherwise name1.zkmdl, name2.zkmdl, ... up
    // to the first that is not there), the task queued for its list; null with a log line when no
    // model was found.
    static tPhysicsObject* create(const std::string& name, uint32_t hash);

    // Deletes the pieces it still holds.
    ~tPhysicsObject() override;

    void updateA() override;
    void draw() override;
    // killPieces.
    void kill() override;
    float getDeltaTime() override;

    // Dying; every piece deleted and every model released.
    void killPieces();
    // The draw-list callback, with the object.
    static void drawPieces(void* object);

    const std::string& getName() const { return mName; }
    uint32_t getNameHash() const { return mNameHash; }
    size_t getPieceCount() const;
    // Copies under the mutex.
    std::vector<PIECE_T*> getPieces() const;

    std::vector<MODEL_T> mModels;

private:
    std::string mName;
    uint32_t mNameHash;
    std::vector<PIECE_T*> mPieces;
    mutable platform::RecursiveMutex mMutex;
};
