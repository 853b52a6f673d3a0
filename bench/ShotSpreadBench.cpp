// A fan round: 200 live parent shots of a loaded shot file each fire an 8-child fan through
// their spread block, then all 1,600 children take one update (phases A and B). The baseline
// makes the same children through the shot manager, gives them the parent's owner, places them
// with precomputed positions, directions and rolls, starts them and updates them the same way.
// The scheduler that owns the children is rebuilt between rounds outside the timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/cResourceShot.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "combat/tShotVulcan.h"
#include "file/cPath.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace {

using Vx::Vec3;

// Both fan benchmarks rely on these counts. A round has 200 * 8 = 1,600 children.
constexpr int kParents = 200;
constexpr int kFan = 8;
// Roll between neighbouring children, in the same unit as mAngleAdd in Spread0. Eight steps of 45
// make 360. kFan and kFanStep must agree with mGenerate and mAngleAdd below, or the baseline no
// longer makes the same children as the fan.
constexpr float kFanStep = 45.0f;

const char* const kShotFile = R"({
	"Parent":[{
		"Basic":[{ "Type": "Vulcan", "mLife": "-1", "Flag": "ClipDisable,FieldDisable", "_e": "0" }],
		"Move":[{ "mSpeed": "0", "Collisions":[{ "mRadius": "10", "mOffset": "0,0,0" }], "_e": "0" }],
		"Attack":[{ "_e": "0" }],
		"Spread0":[{ "mResourceName": "Child", "mGenerate": "8", "mAngleAdd": "45", "DirType": "Standard", "_e": "0" }]
	}],
	"Child":[{
		"Basic":[{ "Type": "Vulcan", "mLife": "-1", "Flag": "ClipDisable,FieldDisable", "_e": "0" }],
		"Move":[{ "mSpeed": "4", "Collisions":[{ "mRadius": "6", "mOffset": "0,0,0" }], "_e": "0" }],
		"Attack":[{ "_e": "0" }]
	}]
})";

struct Owner : tCharacter {};

// Lays the parents out 20 to a row. Shot 0 is at (-2000, 100, 0) and shot 199 at (1800, 550, 0).
Vec3 parentPosition(int i) {
    return {-2000.0f + static_cast<float>(i % 20) * 200.0f, 100.0f + static_cast<float>(i / 20) * 50.0f,
            0.0f};
}

// Holds everything one benchmark needs. The parents live as long as the world, while the
// scheduler, the shot manager and the children last one round.
class FanWorld {
public:
    FanWorld() {
        mCharacters = std::make_unique<sCharacter>();
        mOwner.mId = mCharacters->takeId();
        mCharacters->getTeam(2).add(&mOwner);
        const std::string text = kShotFile;
        mResource = std::make_unique<cResourceShot>(reinterpret_cast<const uint8_t*>(text.data()),
                                                    text.size(), Vx::cPath("Bench.shot"));
        mParentElement = mResource->findShot("Parent");
        mChildElement = mResource->findShot("Child");
        // Must come before the loop, because the parents take their ids from mShots.
        newRound();
        for (int i = 0; i < kParents; ++i) {
            auto parent = std::make_unique<tShotVulcan>(mShots->newId(), mParentElement);
            parent->setOwnerCharacter(mOwner);
            // Odd parents face +x and even ones -x. Owner and transform are set before
            // initialize(), the same order fireByHand() uses.
            parent->setTransform(parentPosition(i), i % 2 ? Vec3(1, 0, 0) : Vec3(-1, 0, 0), 0.0f);
            parent->initialize();
            mParents.push_back(std::move(parent));
        }
        listParents();
    }
    ~FanWorld() {
        mTasks.reset();
        // The manager lists the parents by raw pointer, so it goes before they are freed.
        mShots.reset();
        mParents.clear();
        // The team holds a plain pointer to mOwner, so it has to be taken out while both still
        // exist.
        mCharacters->getTeam(2).erase(&mOwner);
    }

    // A fresh scheduler and shot manager; the children of the last round go with the old ones.
    void newRound() {
        // Both old objects are destroyed before new ones are built. Assigning a new unique_ptr
        // directly would construct the new object while the old one was still alive.
        mShots.reset();
        mTasks.reset();
        mTasks = std::make_unique<Vx::sTask>(1);
        mShots = std::make_unique<sShot>();
        // These pointers belong to the finished round and must not be used after it.
        mChildren.clear();
        mChildren.reserve(kParents * kFan);
    }
    void listParents() {
        // Passes plain pointers and leaves ownership with mParents. A new manager starts without
        // the parents, so this follows each newRound().
        for (const auto& parent : mParents) mShots->addShot(parent.get());
    }
    void fireFans() {
        for (const auto& parent : mParents) parent->spawnSpread(0);
        mShots->copyShots(mChildren);
        // The copied list holds the parents as well as the children. The parents were listed
        // first, so dropping the first 200 of 1,800 entries leaves the 1,600 children. This
        // depends on listParents() running before any shot is fired.
        mChildren.erase(mChildren.begin(), mChildren.begin() + kParents);
    }
    // Does the spread block's work without reading it. Position and forward are fetched once per
    // parent, and only the roll changes from child to child: 0, 45, up to 315.
    void fireByHand() {
        for (const auto& parent : mParents) {
            const Vec3 at = parent->getPosition();
            const Vec3 forward = parent->getForward();
            for (int k = 0; k < kFan; ++k) {
                iShot* child = mShots->createShot(mChildElement);
                child->mParentId = parent->getId();
                child->setOwnerCharacter(mOwner);
                child->setTransform(at, forward, kFanStep * static_cast<float>(k));
                child->initialize();
                mChildren.push_back(child);
            }
        }
    }
    void updateChildren() {
        // Phase A finishes for all children before phase B starts for the first one.
        for (iShot* child : mChildren) child->updateA();
        for (iShot* child : mChildren) child->updateB();
    }
    size_t childCount() const { return mChildren.size(); }

private:
    Vx::cRandomPool mRandom{1, 99};
    std::unique_ptr<sCharacter> mCharacters;
    Owner mOwner;
    std::unique_ptr<cResourceShot> mResource;
    const cResourceShotElem* mParentElement = nullptr;
    const cResourceShotElem* mChildElement = nullptr;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<sShot> mShots;
    std::vector<std::unique_ptr<iShot>> mParents;
    // Borrowed pointers, valid until the next newRound().
    std::vector<iShot*> mChildren;
};

void BM_ShotSpreadFan(benchmark::State& state) {
    FanWorld world;
    for (auto _ : state) {
        world.fireFans();
        world.updateChildren();
        state.PauseTiming();
        // Checked while the timer is paused. It catches a shot file whose fan size differs from
        // kFan.
        if (world.childCount() != static_cast<size_t>(kParents * kFan))
            state.SkipWithError("wrong child count");
        // Rebuilding comes first, since listParents() adds to the new manager.
        world.newRound();
        world.listParents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kParents * kFan);
}
BENCHMARK(BM_ShotSpreadFan)->Unit(benchmark::kMillisecond);

// Rebuilds and lists the parents as the fan benchmark does, so both start each round from the same
// state.
void BM_ShotSpreadFan_Baseline(benchmark::State& state) {
    FanWorld world;
    for (auto _ : state) {
        world.fireByHand();
        world.updateChildren();
        state.PauseTiming();
        world.newRound();
        world.listParents();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kParents * kFan);
}
BENCHMARK(BM_ShotSpreadFan_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
