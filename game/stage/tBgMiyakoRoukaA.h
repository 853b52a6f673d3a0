#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "collision/Aabb.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "stage/tBgDungeon.h"
#include "system/Object.h"

class btRigidBody;
namespace Vx {
class cModel;
}

// The palace corridor with its seven breakable pots. The pots are rigid bodies that stand
// still until a script pushes them; they tumble and shatter into pieces when they hit
// something hard enough (fast, and turned sharply from their path). All pots share one model,
// drawn once per frame for every pot in view.
//
// Threads: a pot's state is written by its physics step callback, which runs inside the
// physics task's first update; updateB and draw run after every list's first update has
// ended, so they never meet.
class tBgMiyakoRoukaA : public tBgDungeon {
public:
    static constexpr const char* kDoneFlag = "13_RoukaA_b";
    static constexpr const char* kPotModel = "Model/Object/Ornament/Gim_Tsubo_Miyako/Gim_Tsubo_Miyako.zkmdl";
    static constexpr const char* kCrashModel = "Model/Object/Ornament/Gim_Tsubo_Miyako/Gim_TsuboMiyako_Crash";
    static constexpr size_t kPotCount = 7;
    static const Vx::Vec3 kPotPlaces[kPotCount];
    static constexpr float kPotMass = 50.0f;
    static constexpr int32_t kPotGroup = 2;
    static constexpr int32_t kPotMask = 3;
    // A pot shatters at this speed a frame or more with at least this turn (30 degrees).
    static constexpr float kShatterSpeed = 10.0f;
    static constexpr float kShatterTurn = 0.5235988f;
    static constexpr uint16_t kShatterSound = 893;
    static constexpr float kShatterSoundDistance = 1000.0f;
    static constexpr uint16_t kDrawPriority = 4215;
    static constexpr uint8_t kDrawLists[3] = {2, 3, 9};

    class cTsubo : public Vx::Object {
    public:
        // A pot at the place, turned at random about the vertical axis; its body is in the
        // world and held still.
        cTsubo(Vx::cModel* model, const Vx::Vec3& place);
        // The body leaves the world at the physics manager's next update.
        ~cTsubo() override;
        cTsubo(const cTsubo&) = delete;
        cTsubo& operator=(const cTsubo&) = delete;

        // After each physics step, with the pot.
        static void onStep(void* pot);
        // The centre of the model's box in the world.
        Vx::Vec3 getCenter() const;

        Vx::cModel* mpModel;
        Vx::Matrix mMatrix;
        Vx::Aabb mBounds;
        btRigidBody* mpBody = nullptr;
        uint32_t mBodyId = 0;
        Vx::Vec3 mLastMove;
        float mSpeed = 0.0f;
        float mTurn = 0.0f;

    private:
        void updateBounds();

        // The model's box in model space, and its centre.
        Vx::Vec3 mBoxMin;
        Vx::Vec3 mBoxMax;
        Vx::Vec3 mBoxCenter;
    };

    using tBgDungeon::tBgDungeon;
    ~tBgMiyakoRoukaA() override;

    // The dungeon's load and the push callback (0).
    bool load() override;
    // The pots, unless the corridor is done with.
    void start() override;
    // Pots that hit something hard shatter.
    void updateB() override;
    // One instanced draw of the pots in view.
    void draw() override;
    void kill() override;

    // The script's push: the second 32-bit value of the data, as a float, is the strength.
    void pushPots(const void* data);
    // Every pot's body gets the push of strength s along -z and wakes up.
    void pushPots(float strength);

    const std::vector<std::unique_ptr<cTsubo>>& getPots() const { return mPots; }
    const std::shared_ptr<Vx::cModel>& getPotModel() const { return mpPotModel; }
    // Another model for the draw (a recording one in tests); the pots keep their bodies.
    void setPotModel(std::shared_ptr<Vx::cModel> model) { mpPotModel = std::move(model); }
    uint32_t getVisibleCount() const { return mVisibleCount; }
    const std::vector<Vx::Matrix>& getInstanceMatrices() const { return mInstances; }

private:
    static void drawPots(void* stage);
    void shatter(const cTsubo& pot);
    void releasePots();

    std::shared_ptr<Vx::cModel> mpPotModel;
    std::vector<Vx::Matrix> mInstances;
    uint32_t mVisibleCount = 0;
    std::vector<std::unique_ptr<cTsubo>> mPots;
};
