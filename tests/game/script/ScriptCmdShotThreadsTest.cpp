// Shot scripts stepped in parallel on the job threads: some search the shots by name and by
// distance every frame while others spawn shots, end them and finish whole teams' shots.
// Built without the assembler (the thread-checking build has no tools): the words are written
// out by hand.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/cResourceShot.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "file/cPath.h"
#include "script/tScriptCmd.h"
#include "system/sTask.h"

namespace {

const char* const kShots = R"({
	"Ball":[{
		"Basic":[{ "Type": "Vulcan", "_e": "0" }],
		"Move":[{ "mSpeed": "2", "Collisions":[{ "mRadius": "10", "mOffset": "0,0,0" }], "_e": "0" }],
		"Attack":[{ "_e": "0" }]
	}]
})";

uint32_t op(uint8_t group, uint8_t command, uint8_t b2 = 0, uint8_t b3 = 0) {
    return uint32_t{group} | uint32_t{command} << 8 | uint32_t{b2} << 16 | uint32_t{b3} << 24;
}

uint32_t text4(const char (&text)[5]) {
    uint32_t word = 0;
    std::memcpy(&word, text, 4);
    return word;
}

std::vector<uint8_t> bytesOf(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// Every frame: the first "Ball", the nearest within 100 of the character in r8, and the id of
// what was found.
std::vector<uint8_t> searcherImage() {
    std::vector<uint32_t> w = {1, 0, 8, 0};
    const auto loop = static_cast<uint32_t>(w.size() * 4);
    w.insert(w.end(), {op(53, 12), text4("Ball"), 0});
    w.insert(w.end(), {op(53, 13, 0, 8), std::bit_cast<uint32_t>(100.0f), text4("Ball"), 0});
    w.push_back(op(53, 16, 0, 6));
    w.push_back(op(1, 0, 1, 0));  // wait a frame
    w.insert(w.end(), {op(2, 0), loop});
    return bytesOf(w);
}

// Every frame: a spawn from the character in r8, the new shot found by its id and ended; every
// fourth frame (kept in r9) the shots of the fighting teams finish.
std::vector<uint8_t> spawnerImage() {
    std::vector<uint32_t> w = {1, 0, 8, 0};
    const auto loop = static_cast<uint32_t>(w.size() * 4);
    // 53.5 r8, "Ball", "", "", $0, $0, $0, $0, $0
    w.insert(w.end(), {op(53, 5, 0, 8), text4("Ball"), 0, 0, 0, 0, 0, 0, 0, 0});
    w.push_back(op(53, 11, 0, 6));
    w.push_back(op(53, 3, 0, 6));
    w.push_back(op(53, 2));
    w.push_back(op(1, 0, 1, 0));
    w.insert(w.end(), {op(2, 0), loop});
    return bytesOf(w);
}

struct ThreadCharacter : tCharacter {};

TEST(ShotScriptThreads, SearchesRunBesideSpawnsAndFinishes) {
    constexpr int kSearchers = 4;
    constexpr int kSpawners = 4;
    constexpr int kFrames = 20;
    tScriptCmd::registerCommands();
    auto shots = std::make_unique<sShot>();
    auto tasks = std::make_unique<Vx::sTask>(4);
    auto characters = std::make_unique<sCharacter>();
    const std::string text = kShots;
    cResourceShot resource(reinterpret_cast<const uint8_t*>(text.data()), text.size(), Vx::cPath("T.shot"));
    ASSERT_NE(resource.findShot("Ball"), nullptr);

    std::vector<std::unique_ptr<ThreadCharacter>> shooters;
    for (int i = 0; i < kSpawners + 1; ++i) {
        shooters.push_back(std::make_unique<ThreadCharacter>());
        shooters.back()->mId = static_cast<uint32_t>(i + 1);
        shooters.back()->mShotResource = &resource;
        characters->getTeam(i == 0 ? 0 : 2).add(shooters.back().get());
    }
    std::vector<tScriptCmd*> searchers;
    for (int i = 0; i < kSearchers; ++i) {
        auto* s = new tScriptCmd(searcherImage(), "search", nullptr);
        ASSERT_TRUE(s->isSetUp());
        s->getRecord(1)[8] = reinterpret_cast<uintptr_t>(shooters[0].get());
        s->getRecord(1)[6] = 0xDEAD;
        searchers.push_back(s);
        tasks->add(s, 0, true);
    }
    for (int i = 0; i < kSpawners; ++i) {
        auto* s = new tScriptCmd(spawnerImage(), "spawn", nullptr);
        ASSERT_TRUE(s->isSetUp());
        s->getRecord(1)[8] = reinterpret_cast<uintptr_t>(shooters[i + 1].get());
        tasks->add(s, 0, true);
    }
    // The game process's part of a frame: finished shots leave the list.
    for (int frame = 0; frame < kFrames; ++frame) {
        tasks->updateFrame();
        shots->cleanUp();
    }

    for (int i = 1; i <= kSpawners; ++i) EXPECT_NE(shooters[i]->mLastShotId, 0u) << "spawned";
    for (const tScriptCmd* s : searchers) EXPECT_NE(s->getRecord(1)[6], 0xDEADu) << "searched";
    // The list lets go of the shots before the scheduler deletes them.
    shots->finishAll();
    tasks->killAll();
    tasks->updateFrame();
    for (auto& shooter : shooters) characters->getTeam(shooter->mId == 1 ? 0 : 2).erase(shooter.get());
    tasks.reset();
    characters.reset();
    shots.reset();
}

}  // namespace
