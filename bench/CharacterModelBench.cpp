/*
 * Times one frame of model updates for 200 walking characters in two ways: through the characters'
 * updateModel, and by calling the models directly. Both benchmarks build a WalkerWorld before
 * their timed loop begins, so writing data, loading models and starting the walk stay out of the
 * measurement. The world creates its task, timer, file and renderer systems first, then the
 * character manager, then the characters. The first benchmark also moves the timer's frame counter
 * on by hand.
 */
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchDataFolder.h"
#include "character/CharacterFileWriter.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "file/sFile.h"
#include "graphics/sRenderer.h"
#include "model/CharacterPreset.h"
#include "model/cModel.h"
#include "system/Hash.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

constexpr int kCharacters = 200;
constexpr const char* kFolder = "Model/Character/NPC/Walker/";

// 200 characters of one kind with the preset model playing its looping walk, every other one
// off screen (ScreenOut set, past its first two frames of age).
struct WalkerWorld {
    WalkerWorld() {
        yoha::tools::CharacterFileDesc desc;
        desc.mResources.push_back({{{"ArchivePath", "Character/Walker/Common.arc"}},
                                   {std::string(kFolder) + yoha::tools::kPresetWalk + ".zkanm"}});
        // The description and the list that names it must use the same relative path, and both are
        // written before setupDatabase is called below.
        data.write("Character/NPC/Walker.json", yoha::tools::writeCharacterFile(desc));
        data.write(cChrDatabase::kListPath, yoha::tools::writeCharacterList({"Character/NPC/Walker.json"}));
        tasks = std::make_unique<Vx::sTask>(1);
        timer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        timer->mFixedDelta = 1.0f;
        file = std::make_unique<Vx::sFile>(1);
        renderer = std::make_unique<Vx::sRenderer>();
        data.writeAndRead(yoha::tools::characterPresetFiles(kFolder), *file);
        characters = std::make_unique<sCharacter>();
        characters->setupDatabase();
        Vx::cAnimation::PLAY_PARAM_T walk;
        // Animations are looked up by the hash of their name; the cast only fits the unsigned hash
        // into the signed id.
        walk.mId = static_cast<int32_t>(Vx::hashString(yoha::tools::kPresetWalk));
        for (int i = 0; i < kCharacters; ++i) {
            cChrCreateParamPlayer param("Walker");
            param.mCtrl = iChrCreateParam::CTRL_PLAIN;
            tCharacter* made = characters->createCharacterInstance(param);
            // The null check comes first, so loadModel is not called on a failed creation. A throw
            // here leaves the constructor, so ~WalkerWorld does not run and the members are
            // destroyed in reverse order of declaration.
            if (!made || !made->loadModel(std::string(kFolder) + "Model.zkmdl"))
                throw std::runtime_error("no walker");
            made->registAnimationDataFromDatabase();
            made->mModel->getAnimation()->play(walk);
            made->setFrameDelta(1.0f);
            made->mAge = 10.0f;
            // Odd indices get the flag, which makes 100 of the 200 off screen.
            if (i % 2) made->setFlag(2, tCharacter::STATE_FLAG_SCREEN_OUT);
            all.push_back(made);
        }
    }
    // The characters go first, while the systems they were built on still exist. The explicit
    // resets replace the reverse declaration order, which would destroy the file system before the
    // tasks.
    ~WalkerWorld() {
        characters.reset();
        tasks.reset();
        renderer.reset();
        file.reset();
        timer.reset();
    }

    BenchDataFolder data;
    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<Vx::sFile> file;
    std::unique_ptr<Vx::sRenderer> renderer;
    std::unique_ptr<sCharacter> characters;
    std::vector<tCharacter*> all;
};

// One frame of the 200 characters' model updates: the off-screen half advances its animation
// one frame in eight.
void BM_CharacterModelUpdate(benchmark::State& state) {
    WalkerWorld world;
    for (auto _ : state) {
        ++world.timer->mFrameCount;
        for (tCharacter* character : world.all) character->updateModel(true);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_CharacterModelUpdate)->Unit(benchmark::kMicrosecond);

// The same 200 models updated in a plain loop, every model every frame.
void BM_CharacterModelUpdate_Baseline(benchmark::State& state) {
    WalkerWorld world;
    std::vector<Vx::Matrix> matrices;
    // Copied once before timing, so the loop below measures the model update alone.
    for (tCharacter* character : world.all) matrices.push_back(character->mMatrix);
    for (auto _ : state) {
        for (size_t i = 0; i < world.all.size(); ++i) world.all[i]->mModel->update(matrices[i], 1.0f);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_CharacterModelUpdate_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
