/*
 * Times a character frame run by the scheduler against plain loops over the same phases, and
 * searches through sCharacter against hand-written scans of the team lists. Each benchmark
 * function builds its own CharacterWorld before its timed loop, so creating the characters is not
 * measured. In both frame benchmarks the phases go A, B, C, draw, and the draw lists are emptied
 * at the end of every frame. The lookup pair asks the same sequence of questions, chosen by i % 3.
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
#include "system/Hash.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

constexpr int kCharacters = 200;
const char* const kKinds[] = {"Boar", "Hawk", "Villager", "Crow"};

// 200 characters from four records (no model, no script) in the three teams, one of them
// the player, in a scheduler with job threads, a timer with a fixed delta of 1 and a renderer
// without a device.
struct CharacterWorld {
    // The records are written first because setupDatabase reads them through the file manager, and
    // the characters are created only once that database is filled.
    explicit CharacterWorld(uint32_t processors) {
        data.writeEnemyRecords(kKinds);
        tasks = std::make_unique<Vx::sTask>(processors);
        timer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        timer->mFixedDelta = 1.0f;
        file = std::make_unique<Vx::sFile>(1);
        renderer = std::make_unique<Vx::sRenderer>();
        characters = std::make_unique<sCharacter>();
        characters->setupDatabase();
        for (int i = 0; i < kCharacters; ++i) {
            tCharacter* made = nullptr;
            // Index 100 becomes the player. The others cycle through teams and kinds: i = 7 gives
            // team 1 and kKinds[3], "Crow". As the cycle lengths 3 and 4 share no factor, every
            // kind occurs in every team.
            if (i == kCharacters / 2) {
                cChrCreateParamPlayer player("Villager");
                made = characters->createCharacterInstance(player);
            } else {
                cChrCreateParamEnemy param(static_cast<uint8_t>(i % 3), kKinds[i % 4]);
                made = characters->createCharacterInstance(param);
            }
            made->setFrameDelta(1.0f);
            all.push_back(made);
        }
        tasks->applyAdds();
    }
    // The explicit order differs from the default one, which would destroy tasks last: here the
    // scheduler goes right after the characters, while renderer, files and timer still exist. The
    // data folder, declared first, outlives them all.
    ~CharacterWorld() {
        characters.reset();
        tasks.reset();
        renderer.reset();
        file.reset();
        timer.reset();
    }
    // Without this the lists would keep the entries of earlier frames and grow with the iteration
    // count.
    void clearDraws() {
        for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer)
            renderer->getDrawList(layer).clear();
    }

    BenchDataFolder data;
    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sTimer> timer;
    std::unique_ptr<Vx::sFile> file;
    std::unique_ptr<Vx::sRenderer> renderer;
    std::unique_ptr<sCharacter> characters;
    std::vector<tCharacter*> all;
};

// One frame through the scheduler's phases with its job threads, and the manager's update.
void BM_CharacterFrame(benchmark::State& state) {
    CharacterWorld world(4);
    for (auto _ : state) {
        world.tasks->updateA();
        world.tasks->updateB();
        world.tasks->updateC();
        world.tasks->draw();
        // Comes after the draw phase and before clearDraws, so that what it merges is emptied with
        // the rest.
        world.renderer->mergeHeldDraws();
        world.characters->update();
        world.clearDraws();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_CharacterFrame)->Unit(benchmark::kMicrosecond);

// The same characters' phases called in a plain loop on one thread.
void BM_CharacterFrame_Baseline(benchmark::State& state) {
    CharacterWorld world(1);
    for (auto _ : state) {
        // Each phase finishes for all characters before the next begins, as in the scheduled
        // frame. Merging held draws and the manager's update are not part of this loop.
        for (tCharacter* character : world.all) character->updateA();
        for (tCharacter* character : world.all) character->updateB();
        for (tCharacter* character : world.all) character->updateC();
        for (tCharacter* character : world.all) character->draw();
        world.clearDraws();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_CharacterFrame_Baseline)->Unit(benchmark::kMicrosecond);

constexpr int kLookups = 10000;

// 10,000 lookups among the 200 characters: by id, the player, and by name among live ones.
void BM_CharacterLookup(benchmark::State& state) {
    CharacterWorld world(1);
    const uint32_t hawk = Vx::hashString("Hawk");
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int i = 0; i < kLookups; ++i) {
            const tCharacter* found = nullptr;
            switch (i % 3) {
                case 0:
                    // Asks for ids 1 to 200: i = 201 gives 1 + 1 = 2. Since 3 and 200 share no
                    // factor, the multiples of 3 reach every one of them.
                    found = world.characters->findCharacter(static_cast<uint32_t>(1 + i % kCharacters));
                    break;
                case 1:
                    found = world.characters->getPlayer();
                    break;
                default:
                    found = world.characters->findCharacterByName(hawk, true, static_cast<uint8_t>(i % 16));
                    break;
            }
            // Adding up the addresses makes each result count, so the compiler can't drop a
            // search.
            sum += reinterpret_cast<uintptr_t>(found);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_CharacterLookup)->Unit(benchmark::kMicrosecond);

// The same searches over three plain vectors of pointers, without a lock.
void BM_CharacterLookup_Baseline(benchmark::State& state) {
    CharacterWorld world(1);
    std::vector<tCharacter*> teams[3];
    // Taken once before timing, so the lists match the manager only as long as no character is
    // added or removed.
    for (size_t team = 0; team < 3; ++team) teams[team] = world.characters->getTeam(team).getMembers();
    const uint32_t hawk = Vx::hashString("Hawk");
    for (auto _ : state) {
        uint64_t sum = 0;
        for (int i = 0; i < kLookups; ++i) {
            const tCharacter* found = nullptr;
            switch (i % 3) {
                case 0: {
                    const uint32_t id = static_cast<uint32_t>(1 + i % kCharacters);
                    // The break below leaves only the inner loop; testing found here stops the
                    // search from going on to the next team.
                    for (size_t team = 0; team < 3 && !found; ++team) {
                        for (tCharacter* character : teams[team]) {
                            if (character->getId() == id) {
                                found = character;
                                break;
                            }
                        }
                    }
                    break;
                }
                case 1:
                    for (tCharacter* character : teams[0]) {
                        if (character->isPlayer() &&
                            !(character->getFlagWord(0) & tCharacter::CHR_FLAG_NO_ACTIVE) &&
                            character->mRemove != 2) {
                            found = character;
                            break;
                        }
                    }
                    break;
                default: {
                    // Counts the matches still to skip, carried over from team to team: i = 5
                    // skips five and takes the sixth. It is at most 15 and 50 Hawks are created,
                    // so the count runs out before the lists do.
                    uint32_t left = static_cast<uint32_t>(i % 16);
                    for (size_t team = 0; team < 3 && !found; ++team) {
                        for (tCharacter* character : teams[team]) {
                            if (character->mNameHash != hawk || character->mRemove >= 2) continue;
                            if (left-- == 0) {
                                found = character;
                                break;
                            }
                        }
                    }
                    break;
                }
            }
            sum += reinterpret_cast<uintptr_t>(found);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_CharacterLookup_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
