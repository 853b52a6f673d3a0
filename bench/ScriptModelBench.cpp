// The model command group against the same calls made directly on one model and its player.
#if defined(YOHA_HAVE_SCRIPT_ASM) && defined(YOHA_HAVE_MODEL_WRITER)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "device/Model.h"
#include "model/CharacterPreset.h"
#include "model/cAnimation.h"
#include "model/cAnimationTime.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"
#include "script/ScriptCmdGroups.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"

namespace {

// Written into the script as the loop count and used as the bound of the direct loop, so both do
// the same number of passes per frame.
constexpr int64_t kPasses = 1000;

// Per pass: opacity set and eased, the player's time read and speed set, the run test, the
// joint's existing offset; the loop command closes it. Then one wait and the jump back.
const std::string kModelProgram = R"(
.script 1 8 8
start: 4.1 r2, #)" + std::to_string(kPasses) + R"(
top: 36.10 r10, #0.5
    36.11 r10, $1, $30, $0, $0.0, $1.0
    36.23 r11
    36.26 r11, #1.0
    36.35 r11
    36.39 r10, "Head"
    6.12 #@top
    1.0 n16=1
    2.0 @start
)";

// Each benchmark builds its own model, complete with a player and one offset on the "Head" joint,
// so changes made by one run do not carry over to the other.
std::shared_ptr<Vx::cModel> presetModel() {
    const std::vector<uint8_t> image = yoha::tools::writeModel(yoha::tools::characterModel());
    auto model = std::make_shared<Vx::cModel>(std::make_shared<Zarnik::CModelData>(image.data(), image.size()),
                                              nullptr);
    model->createAnimation();
    // The offset the passes find.
    Vx::cModel::TRANSFORM_OFFSET_T offset;
    // The offset is keyed by joint index. The direct loop finds it again by looking up the same
    // name and comparing that index.
    offset.mId = model->findJointIndex("Head");
    model->setTransformOffset(offset);
    return model;
}

void BM_Script_ModelGroup(benchmark::State& state) {
    tScriptCmd::registerCommands();
    const auto assembled = yoha::tools::assembleVxs(kModelProgram);
    if (!assembled.ok()) {
        state.SkipWithError(assembled.errorText().c_str());
        return;
    }
    // The shared pointer stays in scope for the whole benchmark because the script's registers
    // hold bare addresses, which do not keep the model alive.
    std::shared_ptr<Vx::cModel> model = presetModel();
    tScriptCmd script(assembled.mImage, "bench.vxs", nullptr);
    uint64_t* record = script.getRecord(1);
    // Registers 10 and 11 are the model and player operands of the program, and both must be set
    // before the first update.
    record[10] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(model.get()));
    record[11] = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(model->getAnimation()));
    script.updateA();  // the first pass
    yoha::bench::runFramesCountingAllocs(state, [&] {
        script.updateA();
        benchmark::DoNotOptimize(record[6]);
    });
    // Register 6 is taken as the result of the offset search, the last model command of a pass;
    // zero makes the benchmark report an error.
    if (record[6] == 0) state.SkipWithError("the offset was not found");
}
BENCHMARK(BM_Script_ModelGroup);

void BM_Script_ModelGroup_DirectBaseline(benchmark::State& state) {
    std::shared_ptr<Vx::cModel> model = presetModel();
    Vx::cModel& m = *model;
    Vx::cAnimation& player = *m.getAnimation();
    uint64_t found = 0;
    double time = 0.0;
    yoha::bench::runFramesCountingAllocs(state, [&] {
        for (int64_t pass = 0; pass < kPasses; ++pass) {
            m.mAlpha.setValue(0.5f);
            // The arguments follow the script's 36.11 line: 1, 30, 0, 0.0 and 1.0.
            m.mAlpha.playFromCurrent(1, 30.0f, 0, 0.0f, 1.0f, false);
            time = player.mFrame;
            player.setSpeed(1.0f);
            benchmark::DoNotOptimize(Vx::animation_isRunning(player));
            // The name is looked up on every pass, not once ahead of the loop, because the
            // script's command is given the name each time.
            const int32_t joint = m.findJointIndex("Head");
            for (const auto& offset : m.getTransformOffsets()) {
                if (offset.mId == joint) {
                    // Keeps the address of the stored offset as an integer and stops at the first
                    // match.
                    found = reinterpret_cast<uintptr_t>(&offset);
                    break;
                }
            }
            benchmark::DoNotOptimize(found);
        }
        benchmark::DoNotOptimize(time);
    });
}
BENCHMARK(BM_Script_ModelGroup_DirectBaseline);

}  // namespace
#endif
