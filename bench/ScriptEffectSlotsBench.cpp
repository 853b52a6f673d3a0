// 64 character scripts, each pass working on its character's script effect slots (ids looked
// up in the effect manager: first-slot id, watch, time scale twice, element times) and setting
// the volume of one live channel, then waiting a frame; against a C++ loop making the same
// lookups and setter calls. Both report allocations per frame.
#if defined(YOHA_HAVE_SCRIPT_ASM)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "SilentPcm.h"
#include "audio/cAudioChannel.h"
#include "audio/cAudioXA2.h"
#include "audio/sAudio.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "effect/EFT_PARAM_T.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/sEffect.h"
#include "particle/sEffect.h"
#include "platform/AudioOutput.h"
#include "script/ScriptCmdGroups.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"
#include "sound/sAudio.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"

namespace {

// Number of scripts and characters alike, and the factor in the item counts, so one item is one
// character's pass.
constexpr int kCharacters = 64;

// Register 10 has to hold the character's address and register 11 the channel's. SlotWorld puts
// them there, as the program does not load them itself.
const char* const kSlotProgram = R"(
.script 1 8 16
top: 56.43 r10
    56.44 r10, $0
    56.45 r10, $1.0
    56.46 r10, #1.0
    56.47 r10, $-100, $-100, $-100, $-100
    17.0 r11, #0.5
    1.0 n16=1
    2.0 @top
)";

// The engines (effect groups without GPU objects, the null audio output), 64 listed
// characters each with one endless effect group in its first slot, one looping channel.
struct SlotWorld {
    SlotWorld() {
        // The tool mode flag is raised before any engine object is created, so it already holds
        // while they are built and while the effects are spawned.
        Vx::gAppSetup.mbToolMode = true;
        tScriptCmd::registerCommands();
        tasks = std::make_unique<Vx::sTask>(1);
        engine = std::make_unique<Vx::sAudio>(
            Vx::nAudio::SETTING_T{100, 1, 0, 8},
            std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        front = std::make_unique<::sAudio>();
        effects = std::make_unique<Vx::sEffect>();
        effects->setSettings(1035, 0x10400000);
        game = std::make_unique<::sEffect>();
        chain = std::make_unique<Vx::cEftResChain>();
        chain->setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_RING);
        // The record's life is set before the groups are spawned from the chain. The groups must
        // not run out, or the benchmarks would end up timing lookups that find nothing.
        record->mLife = -1;
        chain->addRecord(std::move(record));
        auto entry = std::make_unique<Vx::cAudioDatabase>();
        entry->mCategory = 1;
        entry->mbLoop = true;
        const uint16_t id = front->getPool(0).addEntry(std::move(entry));
        // The pool entry gets its decoder before the play call that uses the entry's id.
        front->getPool(0).setDecoder(id, std::make_unique<yoha::bench::SilentPcm>(4800));
        channel = front->play(0, id);
        characters = std::make_unique<sCharacter>();
        const auto assembled = yoha::tools::assembleVxs(kSlotProgram);
        // Gathers the set-up results, and the spawn loop below can only turn it to false. Both
        // benchmarks check it before they start timing.
        ok = assembled.ok() && channel != nullptr;
        for (int i = 0; i < kCharacters; ++i) {
            people.push_back(std::make_unique<tCharacter>());
            tCharacter& c = *people.back();
            c.mId = static_cast<uint32_t>(i + 1);
            characters->getTeam(0).add(&c);
            Vx::cEftGroup* group = effects->spawn(chain.get(), Vx::cAttachmentRot(Vx::Vec3(), Vx::Vec3()));
            ok = ok && group != nullptr;
            // The slot keeps the group's id, not its pointer, so each later use goes through a
            // lookup in the effect manager.
            if (group) c.addEffectSlot(group->mId);
            scripts.push_back(std::make_unique<tScriptCmd>(assembled.mImage, "slots.vxs", nullptr));
            scripts.back()->getRecord(1)[10] = scriptCmd::addressOf(&c);
            // All 64 scripts get the same channel, so each pass sets the volume of one shared
            // object.
            scripts.back()->getRecord(1)[11] = scriptCmd::addressOf(channel);
        }
    }
    ~SlotWorld() {
        // Scripts go first because their registers hold addresses of the characters and the
        // channel. The team gives up its character pointers before the characters are destroyed,
        // and the effects are killed and updated, followed by one task frame, while the managers
        // still exist.
        scripts.clear();
        characters->getTeam(0).clear();
        effects->killAll();
        effects->updateGroups();
        tasks->updateFrame();
    }

    // Members are destroyed in reverse order of declaration, so the task system outlives
    // everything declared below it.
    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sAudio> engine;
    std::unique_ptr<::sAudio> front;
    std::unique_ptr<Vx::sEffect> effects;
    std::unique_ptr<::sEffect> game;
    std::unique_ptr<Vx::cEftResChain> chain;
    std::unique_ptr<sCharacter> characters;
    std::vector<std::unique_ptr<tCharacter>> people;
    std::vector<std::unique_ptr<tScriptCmd>> scripts;
    Vx::cAudioChannel* channel = nullptr;
    bool ok = false;
};

void BM_Script_EffectSlots(benchmark::State& state) {
    SlotWorld world;
    if (!world.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    // Later updates start at the jump back to top. Running the first one here also keeps work done
    // only on a first run out of the allocation count.
    for (auto& s : world.scripts) s->updateA();  // the first pass
    yoha::bench::runFramesCountingAllocs(state, [&] {
        for (auto& s : world.scripts) s->updateA();
    });
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_Script_EffectSlots);

void BM_Script_EffectSlots_Baseline(benchmark::State& state) {
    SlotWorld world;
    if (!world.ok) {
        state.SkipWithError("set-up failed");
        return;
    }
    const auto pass = [&](tCharacter& c) {
        // The script tests the character once per slot command.
        for (int i = 0; i < 5; ++i) {
            // Makes five tests for the commands 56.43 to 56.47 and gives up the whole pass if one
            // fails.
            if (!world.characters->isLiveCharacter(&c)) return;
        }
        uint32_t first = 0;
        // Stays 0 when the slot is empty or when its id no longer names a group.
        if (c.mEffectSlots[0] != 0 && world.effects->findGroup(c.mEffectSlots[0])) first = c.mEffectSlots[0];
        benchmark::DoNotOptimize(first);
        const auto each = [&](auto&& f) {
            for (const uint32_t id : c.mEffectSlots) {
                // An id of 0 ends the walk, so the slots count as filled from the front. An id
                // whose group is not found is merely skipped and the walk goes on.
                if (id == 0) return;
                if (Vx::cEftGroup* g = world.effects->findGroup(id)) f(*g);
            }
        };
        each([&](Vx::cEftGroup& g) {
            // Mirrors the script's operand $0: no bit changes, but the field is still read and
            // written before it is passed to bindAttachedFx.
            g.mHeader.mWatchF |= 0;
            c.bindAttachedFx(g, g.mHeader.mWatchF);
        });
        // Done twice in a row because the script has two time scale commands, 56.45 and 56.46.
        each([&](Vx::cEftGroup& g) { g.mTimeScale = 1.0f; });
        each([&](Vx::cEftGroup& g) { g.mTimeScale = 1.0f; });
        each([&](Vx::cEftGroup& g) { g.setElementTimes(-100, -100, -100, -100); });
        // Held to the end of the lambda, so the search and the volume change happen under one
        // lock.
        Vx::cScopedLock lock(world.engine.get());
        const auto& list = world.engine->getChannels();
        // The stored pointer is only compared until it is found in the list, so a channel that has
        // left the list is not dereferenced.
        const auto it = std::find(list.begin(), list.end(), world.channel);
        if (it != list.end() && (*it)->isLiveChannel()) (*it)->setVolume(0.5f, 0);
    };
    yoha::bench::runFramesCountingAllocs(state, [&] {
        for (auto& c : world.people) pass(*c);
    });
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_Script_EffectSlots_Baseline);

}  // namespace
#endif
