// The shot searches of script group 53 (first by name, nearest, nearest in a cone) over 500
// live shots, run by the interpreter in a loop of 200 passes per update, against the same three
// searches called from a C++ loop. Both report the time per pass (counter "pass") and the
// allocations per update.
#if defined(YOHA_HAVE_SCRIPT_ASM)
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "AllocCounter.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/cResourceShot.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "file/cPath.h"
#include "script/ScriptCmdGroups.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"
#include "system/sTask.h"

namespace {

constexpr int kShots = 500;
// Written into the script as the loop count and used by the direct loop and both "pass" counters,
// so they have to share it.
constexpr int kPasses = 200;

// The searches ask for "Ball" only; the "Rock" shots are there to be passed over. In this text
// only "Ball" has a collision entry.
const char* const kShotFile = R"({
	"Ball":[{
		"Basic":[{ "Type": "Vulcan", "_e": "0" }],
		"Move":[{ "Collisions":[{ "mRadius": "10", "mOffset": "0,0,0" }], "_e": "0" }],
		"Attack":[{ "_e": "0" }]
	}],
	"Rock":[{
		"Basic":[{ "Type": "Vulcan", "_e": "0" }],
		"Move":[{ "_e": "0" }],
		"Attack":[{ "_e": "0" }]
	}]
})";

const std::string kProgram = R"(
.script 1 8 8
start: 4.1 r2, #)" + std::to_string(kPasses) + R"(
top: 53.12 "Ball"
    53.13 r8, $150.0, "Ball"
    53.15 r8, $0.0, $20.0, "Ball"
    6.12 #@top
    1.0 n16=1
    2.0 @start
)";

struct BenchCharacter : tCharacter {};

// 500 shots on a ring around the character, every third of another kind.
class ShotWorld {
public:
    // The size is measured up to the terminating zero, which is not counted.
    ShotWorld() : mResource(reinterpret_cast<const uint8_t*>(kShotFile), std::string(kShotFile).size(), Vx::cPath("B.shot")) {
        tScriptCmd::registerCommands();
        mCharacters.getTeam(2).add(&mCharacter);
        const cResourceShotElem* ball = mResource.findShot("Ball");
        const cResourceShotElem* rock = mResource.findShot("Rock");
        for (int i = 0; i < kShots; ++i) {
            // i = 2, 5, 8 and so on become "Rock": 166 of the 500 shots, leaving 334 of the kind
            // searched for.
            iShot* shot = mShots.createShot(i % 3 == 2 ? rock : ball);
            // The last angle is 0.0125 * 499 = 6.24 radians, just short of a full turn, so the
            // shots go round once without overlapping the start.
            const float a = 0.0125f * static_cast<float>(i);
            // The radius climbs from 40 to 236 in steps of 4 and starts over every 50 shots.
            // Measured from the origin, 28 of each 50 lie within the 150 given to the nearest
            // search, the farthest of them at 148.
            const float r = 40.0f + static_cast<float>(i % 50) * 4.0f;
            shot->setTransform(Vx::Vec3(r * std::cos(a), 0.0f, r * std::sin(a)), Vx::Vec3(1, 0, 0), 0.0f);
        }
    }
    ~ShotWorld() {
        // The shots are finished and the task frame run while the resource they were created from
        // still exists. mResource is declared last and is therefore the first member destroyed
        // once this body ends.
        mShots.finishAll();
        mTasks.killAll();
        mTasks.updateFrame();
        // Takes back the pointer the constructor gave to the team before the character itself
        // goes.
        mCharacters.getTeam(2).erase(&mCharacter);
    }

    Vx::sTask mTasks{1};
    sShot mShots;
    sCharacter mCharacters;
    BenchCharacter mCharacter;
    cResourceShot mResource;
};

void BM_Script_ShotSearch(benchmark::State& state) {
    ShotWorld world;
    const auto assembled = yoha::tools::assembleVxs(kProgram);
    if (!assembled.ok()) {
        state.SkipWithError(assembled.errorText().c_str());
        return;
    }
    tScriptCmd script(assembled.mImage, "bench.vxs", nullptr);
    // The program uses r8 as the character to search from, so the address has to be there before
    // the first update.
    script.getRecord(1)[8] = reinterpret_cast<uintptr_t>(&world.mCharacter);
    script.updateA();
    // The cone search is the last of each pass, so register 6 is read here as its result. Checking
    // it before the timing shows whether the searches have anything to find.
    if (script.getRecord(1)[6] == 0) state.SkipWithError("the cone search found nothing");
    yoha::bench::runFramesCountingAllocs(state, [&] {
        script.updateA();
        benchmark::DoNotOptimize(script.getRecord(1)[6]);
    });
    state.counters["pass"] = benchmark::Counter(static_cast<double>(kPasses),
                                                benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Script_ShotSearch);

void BM_Script_ShotSearch_Baseline(benchmark::State& state) {
    ShotWorld world;
    const tCharacter& chr = world.mCharacter;
    yoha::bench::runFramesCountingAllocs(state, [&] {
        for (int pass = 0; pass < kPasses; ++pass) {
            benchmark::DoNotOptimize(world.mShots.findByName("Ball"));
            benchmark::DoNotOptimize(world.mShots.findNearest("Ball", chr.mCenter, 150.0f));
            // The factor scales the angle for std::sin and std::cos: 90 becomes about 1.5708,
            // which points the cone along -x, and an angle of 0 points it along -z.
            const float theta = chr.mAngle.y * 0.017453292f;
            benchmark::DoNotOptimize(world.mShots.findNearestInCone(
                "Ball", chr.mCenter, Vx::Vec3(-std::sin(theta), 0.0f, -std::cos(theta)), 20.0f));
        }
    });
    // Divides the time of an update over its 200 passes, so an update of 2 milliseconds shows as
    // 10 microseconds per pass.
    state.counters["pass"] = benchmark::Counter(static_cast<double>(kPasses),
                                                benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Script_ShotSearch_Baseline);

}  // namespace
#endif
