/*
 * Times one frame of 500 item pickups, through tItemObject::step followed by sItemObject::update,
 * and through a loop over plain structs with the rules written out. Each benchmark builds its own
 * Scene, which supplies the pickup layout and the heroine's position. Every iteration first puts
 * the pickups back to that layout with the clock paused, so each measured frame is the first one
 * after placement and the mix of lying, flying and collected pickups does not drift.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/sItemObject.h"
#include "file/cPath.h"
#include "math/cEasing.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace {

constexpr int kPickups = 500;
// Passed to Iterations() for both sides, so the library does not choose its own count.
constexpr int kFrames = 200;
constexpr float kReach = 60.0f;  // 1.2 x a field radius of 50
constexpr float kPi = 3.14159265f;
constexpr float kDegToRad = kPi / 180.0f;
const char* const kKinds[4] = {"Kohaku", "MagatamaM", "MagatamaL", "Material"};

class BenchPlayer : public tCharacter {
public:
    bool isPlayer() const override { return true; }
};

// A third of the pickups lie far away, a third fly in from a start 400 away, a third lie within
// the heroine's reach old enough to be collected. The same pool seed places them for both.
struct Placement {
    Vx::Vec3 mPosition;
    uint8_t mState;
    float mAge;
    uint8_t mKind;
};

std::vector<Placement> placements() {
    Vx::cRandomPool pool(1, 777);
    std::vector<Placement> out;
    for (int i = 0; i < kPickups; ++i) {
        const float angle = Vx::randomFloat(-kPi, kPi);
        Placement p{};
        // Kind goes by i % 4 and place by i % 3, so the pairs repeat every twelve pickups: i = 7
        // is a Material in the flying group.
        p.mKind = static_cast<uint8_t>(i % 4);
        switch (i % 3) {
            case 0:
                // An oval around x = 1000 whose nearest point is 600 from the origin. The age of
                // 100 would allow a flight, but the baseline starts one only within 250, so these
                // stay where they are.
                p.mPosition = {1000.0f + 400.0f * std::cos(angle), 300.0f * std::sin(angle), 0.0f};
                p.mState = tItemObject::STATE_LYING;
                p.mAge = 100.0f;
                break;
            case 1:
                p.mPosition = {400.0f * std::cos(angle), 400.0f * std::sin(angle), 0.0f};
                p.mState = tItemObject::STATE_FLYING;
                p.mAge = 200.0f;
                break;
            default:
                // At 20 from the origin these are inside the contact distance of 70, and their age
                // of 50 is past the 40 that the baseline asks for.
                p.mPosition = {20.0f * std::cos(angle), 20.0f * std::sin(angle), 0.0f};
                p.mState = tItemObject::STATE_LYING;
                p.mAge = 50.0f;
                break;
        }
        out.push_back(p);
    }
    return out;
}

// The manager with four kinds and a heroine at the origin; no scheduler and no physics world:
// the benchmark calls each pickup's update itself, and bodies are not part of the figure.
struct Scene {
    Vx::cRandomPool random{1, 4242};
    sCharacter characters;
    cChrDatabase database{"Bench", Vx::cPath("Character/Bench.json")};
    BenchPlayer player;
    sItemObject items;
    // Members are initialised in the order they are declared, so the layout is ready before the
    // constructor body runs.
    std::vector<Placement> layout = placements();
    std::vector<std::unique_ptr<tItemObject>> pickups;

    Scene() {
        database.mFieldRadius = 50;
        player.mDatabase = &database;
        player.setPosition(Vx::Vec3());
        characters.getTeam(0).add(&player);
        for (const char* name : kKinds) {
            auto kind = std::make_unique<cItemObjectDatabase>();
            kind->mName = name;
            kind->mKey = Vx::hashString(name);
            kind->mGetSize = 10.0f;
            // Gives an axis index from 0 to 2. The baseline derives its axis from the same hash,
            // so both sides spin a kind about the same axis.
            kind->mRotateAxis = static_cast<uint8_t>(kind->mKey % 3);
            items.addDatabase(std::move(kind), false);
        }
        items.setup();
    }
    ~Scene() {
        // The pickups go first, while the sets they were added to still exist. The player must
        // leave the team here as well, because it is declared after characters and so is destroyed
        // before it.
        pickups.clear();
        characters.getTeam(0).erase(&player);
    }

    // Fresh pickups in the layout, each in its kind's set.
    void reset() {
        pickups.clear();
        for (const Placement& p : layout) {
            cItemObjectSet* set = items.findSet(Vx::hashString(kKinds[p.mKind]));
            PICKUP_REQUEST_T request;
            request.mKey = set->mDatabase.mKey;
            auto pickup = std::make_unique<tItemObject>(request, p.mPosition, set->mDatabase.mGetSize);
            pickup->mRotateAxis = set->mDatabase.mRotateAxis;
            pickup->mState = p.mState;
            pickup->mAge = p.mAge;
            // The set receives a plain pointer; the pickups vector keeps the ownership.
            set->add(pickup.get());
            pickups.push_back(std::move(pickup));
        }
    }
};

void BM_ItemObjectUpdate(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        // Making 500 pickups is setup work and stays out of the measured time.
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
        for (const auto& pickup : scene.pickups) pickup->step(1.0f);
        // Those collected this frame are killed and leave their sets.
        scene.items.update();
        benchmark::DoNotOptimize(scene.pickups.front()->mMatrix);
    }
    state.SetItemsProcessed(state.iterations() * kPickups);
}
BENCHMARK(BM_ItemObjectUpdate)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

// The same rules over plain structs: the sphere contact, the distance and age rules, the
// flight's easing, curl and spin, and the removal of collected ones.
struct PlainPickup {
    Vx::Matrix mMatrix;
    Vx::Matrix mFrame;
    Vx::cEasing<float> mFlight;
    Vx::Vec3 mStart;
    float mAge = 0.0f;
    float mRadius = 10.0f;
    // Turn and spin are in degrees. A mTurnMax of 0 marks a flight that has not started yet.
    float mTurn = 0.0f, mTurnMax = 0.0f, mSpin = 0.0f;
    uint8_t mState = 0;
    uint8_t mAxis = 0;
    bool mbLive = true;
};

void BM_ItemObjectUpdate_Baseline(benchmark::State& state) {
    // Only the layout and the player's position are used here; the pickups of this scene are never
    // made.
    Scene scene;
    const Vx::Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::vector<PlainPickup> pickups(kPickups);
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < pickups.size(); ++i) {
            const Placement& p = scene.layout[i];
            PlainPickup& q = pickups[i];
            // Back to the defaults, which sets mTurnMax to 0 and mbLive to true again, so last
            // iteration's flight leaves no trace.
            q = PlainPickup();
            q.mMatrix = Vx::Matrix::fromAxisAngle(axes[1], Vx::randomFloat(-kPi, kPi));
            q.mMatrix.r3 = Vx::Vec4(p.mPosition.x, p.mPosition.y, p.mPosition.z, 1.0f);
            q.mState = p.mState;
            q.mAge = p.mAge;
            q.mAxis = static_cast<uint8_t>(Vx::hashString(kKinds[p.mKind]) % 3);
        }
        state.ResumeTiming();
        const Vx::Vec3 player = scene.player.getPosition();
        for (PlainPickup& q : pickups) {
            if (!q.mbLive) continue;
            const Vx::Vec3 at = q.mMatrix.getTranslation();
            // Contact reaches 60 + 10 = 70. A pickup 20 away becomes state 3, which means
            // collected; one 400 away does not.
            if (q.mAge >= 40.0f && q.mState != 3 && Vx::Vec3::distance(at, player) <= kReach + q.mRadius)
                q.mState = 3;
            // Comes after the contact test, so a pickup collected this frame, now in state 3,
            // cannot be sent flying. State 0 also takes off at any distance once its age is 900;
            // otherwise the player must be nearer than 250.
            if (q.mState < 2 && q.mAge >= 90.0f &&
                ((q.mState == 0 && q.mAge >= 900.0f) || Vx::Vec3::distance(player, at) < 250.0f))
                q.mState = 2;
            if (q.mState == 2) {
                // Runs once per flight, as mTurnMax is then at least 5.
                if (q.mTurnMax < 0.00001f) {
                    q.mFlight.play(1, Vx::randomFloat(90.0f, 150.0f), 3, -1.0f, 0.0f, 1.0f, true);
                    q.mStart = at;
                    q.mTurnMax = Vx::randomFloat(5.0f, 10.0f);
                    q.mSpin = Vx::randomFloat(-16.0f, 16.0f);
                    q.mFrame = Vx::Matrix::fromDirection(Vx::AxisZ, Vx::Vec3::normalize(at - player));
                    q.mFrame.r3 = Vx::Vec4(0, 0, 0, 1);
                    // The roll about Z leaves the Z row as it was, pointing from the player to the
                    // pickup, and only picks the plane in which the path will curl.
                    q.mFrame = Vx::Matrix::fromAxisAngle(axes[2], Vx::randomFloat(-kPi, kPi)) * q.mFrame;
                }
                const Vx::Vec4 position = q.mMatrix.r3;
                // The spin stands on the left, so it turns the pickup about its own axis; the
                // saved position is then put back.
                q.mMatrix = Vx::Matrix::fromAxisAngle(axes[q.mAxis], q.mSpin * kDegToRad) * q.mMatrix;
                q.mMatrix.r3 = position;
                q.mFrame = Vx::Matrix::fromAxisAngle(axes[0], q.mTurn * kDegToRad) * q.mFrame;
                const Vx::Vec3 z(q.mFrame.r2.x, q.mFrame.r2.y, q.mFrame.r2.z);
                // The pickup sits on the frame's Z axis at a distance that shrinks with the
                // easing: from a start 400 away, an mCurrent of 0.25 puts it 300 from the player.
                const Vx::Vec3 to =
                    player + z * (Vx::Vec3::distance(q.mStart, player) * (1.0f - q.mFlight.mCurrent));
                q.mMatrix.r3 = Vx::Vec4(to.x, to.y, to.z, 1.0f);
                q.mFlight.update(1.0f);
                // Raised after use, so the first flight frame curls by 0 degrees; later frames add
                // 0.3 up to the limit.
                q.mTurn = std::min(q.mTurnMax, q.mTurn + 0.3f);
                // A starting spin of 16 falls to 10 at once, while -16 climbs by 0.3 a frame.
                q.mSpin = std::min(10.0f, q.mSpin + 0.3f);
            }
            q.mAge += 1.0f;
        }
        // Collected pickups are dropped in a second pass, as the manager's update does after all
        // the steps.
        for (PlainPickup& q : pickups) {
            if (q.mbLive && q.mState == 3) q.mbLive = false;
        }
        benchmark::DoNotOptimize(pickups.front().mMatrix);
    }
    state.SetItemsProcessed(state.iterations() * kPickups);
}
BENCHMARK(BM_ItemObjectUpdate_Baseline)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
