// One frame of 1,000 moving platforms: stage boxes of the dynamic collision list whose events
// carry a move component, half swinging between two points, half going round an oval, each
// refreshing its collision entry after it moves; against the same easing and oval positions,
// half-extent queries and collision refreshes in a plain loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "event/cEvComMC_Roll.h"
#include "event/cEvComMC_Straight.h"
#include "event/cEvComMove.h"
#include "event/cEventObject.h"
#include "math/cEasing.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgObjectBox.h"
#include "stage/tBg.h"
#include "system/sTimer.h"

namespace {

constexpr int kPlatforms = 1000;

// Ownership runs from the stage to its boxes, then to their events and components. objects and
// movers are borrowed pointers, good only while the stage lives.
struct PlatformField {
    std::unique_ptr<Vx::sTimer> timer = std::make_unique<Vx::sTimer>();
    cBgDatabase database;
    std::unique_ptr<tBg> stage = std::make_unique<tBg>(database);
    std::vector<iBgObject*> objects;
    std::vector<cEvComMove*> movers;

    PlatformField() {
        for (int i = 0; i < kPlatforms; ++i) {
            auto box = std::make_unique<cBgObjectBox>();
            box->mCollisionType = 1;
            // A grid of 50 columns and 20 rows: platform 73 is in column 23, row 1, at x 6900 and
            // y 200.
            box->mPosition = Vx::Vec3(static_cast<float>(i % 50) * 300.0f, static_cast<float>(i / 50) * 200.0f, 0);
            // Brings the transform in line with the new position before the stage takes the box.
            box->updateTransform();
            iBgObject* object = stage->addObject(std::move(box));
            object->mpEventObject = std::make_unique<cEventObject>(object, cEventObject::OWNER_BG);
            auto move = std::make_unique<cEvComMove>(object->mpEventObject.get());
            if (i % 2 == 0) {
                auto straight = std::make_unique<cEvComMC_Straight>();
                straight->mEnd = Vx::Vec3(0, 150, 0);
                // The end point is held twice, by the controller and by its easing, so both have
                // to be set.
                straight->mEasing.mEnd = straight->mEnd;
                move->mpController = std::move(straight);
            } else {
                auto roll = std::make_unique<cEvComMC_Roll>();
                roll->mRadius = 80.0f;
                roll->mOval = Vx::Vec2(1.0f, 0.5f);
                move->mpController = std::move(roll);
            }
            // The pointer must be taken before the next line moves the component away and leaves
            // move empty.
            movers.push_back(move.get());
            object->mpEventObject->addComponent(std::move(move));
            objects.push_back(object);
        }
    }
    ~PlatformField() { stage.reset(); }
};

void BM_EvComMove_Update(benchmark::State& state) {
    PlatformField field;
    for (cEvComMove* mover : field.movers) mover->update(1.0f);  // bases taken, entries made
    // The callback is one whole frame, so the reported time covers all 1,000 platforms and not one
    // of them.
    yoha::bench::runFramesCountingAllocs(state, [&field] {
        for (cEvComMove* mover : field.movers) mover->update(1.0f);
    });
    state.counters["platforms"] = kPlatforms;
}
BENCHMARK(BM_EvComMove_Update)->Unit(benchmark::kMicrosecond);

// The same motion kept beside the objects: an easing per swinging platform, an elapsed time
// per rolling one.
void BM_EvComMove_Update_Baseline(benchmark::State& state) {
    PlatformField field;
    // Needed here too, because mBasePosition, read below, is taken on a component's first update.
    // These components are not updated again; the loop moves the objects itself.
    for (cEvComMove* mover : field.movers) mover->update(1.0f);
    std::vector<Vx::cEasing<Vx::Vec3>> easings(kPlatforms);
    std::vector<float> elapsed(kPlatforms, 0.0f);
    std::vector<Vx::Vec3> bases(kPlatforms);
    for (int i = 0; i < kPlatforms; ++i) {
        // Uses the stored base, not the object's position, which the update above may already have
        // shifted.
        bases[i] = field.movers[i]->mBasePosition;
        easings[i].play(Vx::iEasing::Loop, 60.0f, Vx::iEasing::Parabolic, -1.0f, Vx::Vec3(), Vx::Vec3(0, 150, 0),
                        true);
    }
    yoha::bench::runFramesCountingAllocs(state, [&] {
        for (int i = 0; i < kPlatforms; ++i) {
            iBgObject& object = *field.objects[i];
            // A copy, not a reference: it and the half extents must be taken before the move,
            // since updateCollision needs the state from before it.
            const Vx::Matrix previous = object.mMatrix;
            const Vx::Vec3 half = object.getHalfExtents();
            if (i % 2 == 0) {
                easings[i].update(1.0f);
                object.mPosition = bases[i] + easings[i].mCurrent;
            } else {
                elapsed[i] += 1.0f;
                // One turn takes 180 frames. After 45 frames the angle is a quarter turn, so the
                // platform is 80 to the right of its base and level with it; the halved cosine
                // limits the vertical swing to 40.
                const float angle = elapsed[i] / 180.0f * 6.2831855f;
                object.mPosition = Vx::Vec3(bases[i].x + std::sin(angle) * 80.0f,
                                            bases[i].y + std::cos(angle) * 80.0f * 0.5f, bases[i].z);
            }
            // The position was written directly, so the object has to be marked dirty before its
            // collision is refreshed.
            object.mbDirty = true;
            object.updateCollision(previous, half);
            // Works out the frame's displacement and keeps the compiler from dropping it as
            // unused.
            benchmark::DoNotOptimize(object.mPosition - previous.getTranslation());
        }
    });
    state.counters["platforms"] = kPlatforms;
}
BENCHMARK(BM_EvComMove_Update_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
