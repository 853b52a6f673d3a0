#pragma once
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChrSoundWorld.h"
#include "GroundWorld.h"
#include "event/sEvent.h"
#include "game/script/ScriptCmdTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "script/ScriptCmdGroups.h"
#include "script/tScriptCmd.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "tools/script/VxsAssembler.h"
#include "ChrProcessTasks.h"

namespace yoha::test {

// The preset characters with the stage manager and the event registry, for the character
// command groups: a puppet with its model (r10 of each script), one-instruction scripts run on
// thread 1 through the game's command table, and stages made from collision shapes.
class ChrCommandWorld : public ChrSoundWorld {
protected:
    static constexpr uint64_t kUnset = 0x5A5A5A5Au;

    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override {
        ChrSoundWorld::SetUp();
        mStages = std::make_unique<sBg>();
        mEvents = std::make_unique<sEvent>();
        mChr = makePuppet();
        ASSERT_NE(mChr, nullptr);
        mChr->setFrameDelta(1.0f);
    }
    void TearDown() override {
        mScripts.clear();
        mStages->killTasks();
        ChrSoundWorld::TearDown();
        mStages.reset();
        mEvents.reset();
        mGrids.clear();
        mStageDatabases.clear();
    }

    // A current stage of the shapes, with the locators (name, point, yaw, floor mode).
    tBg& addStage(const GroundShapes& shapes, const std::vector<cBgDatabase::LOCATOR_T>& locators = {}) {
        mStageDatabases.push_back(makeStageDatabase("Cmd" + std::to_string(mStageDatabases.size())));
        for (const cBgDatabase::LOCATOR_T& locator : locators)
            mStageDatabases.back()->mLocators[Vx::hashString(locator.mName)] = locator;
        auto* stage = new tBg(*mStageDatabases.back());
        mStages->addTask(stage);
        mGrids.push_back(shapes.build());
        stage->setStaticGrid(mGrids.back().get());
        return *stage;
    }

    // The character pre- and post-process tasks, as the action process starts them.
    void startCharacterProcesses() { yoha::test::startCharacterProcesses(*mTasks, *mCharacters); }

    // A script of two threads with the instruction at "at:"; "end:" stands behind it. Registers
    // r3 and r6 of thread 1 start as kUnset, r10 holds the puppet's handle.
    tScriptCmd& make(const std::string& body) {
        const auto result = tools::assembleVxs(".script 2 8 64\n" + body);
        EXPECT_TRUE(result.ok()) << result.errorText() << body;
        mLabels = result.mLabels;
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "chr.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        s.getRecord(1)[3] = kUnset;
        s.getRecord(1)[6] = kUnset;
        s.getRecord(1)[10] = handle(mChr);
        return s;
    }
    // One instruction with the registers set first; mLastIp is where ip ended (-1: stopped).
    tScriptCmd& run(const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {}) {
        tScriptCmd& s = make("at: " + line + "\nend: 0.0\n");
        for (const auto& [n, v] : regs) s.getRecord(1)[n] = v;
        const uint8_t* ip = s.getImage() + mLabels.at("at");
        const uint8_t group = ip[0];
        scriptCmd_getGameGroup(group)(&s, s.getRecord(1), ip, group);
        mLastIp = ip ? static_cast<int64_t>(ip - s.getImage()) : -1;
        EXPECT_FALSE(s.hasFault()) << line;
        return s;
    }
    int64_t end() const { return mLabels.at("end"); }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    static double regFloat(const tScriptCmd& s, uint32_t r) { return std::bit_cast<double>(reg(s, r)); }
    // Three doubles from r(n) on, as vector operands are kept in registers.
    static Vx::Vec3 regVec(const tScriptCmd& s, uint32_t r) {
        return {static_cast<float>(regFloat(s, r)), static_cast<float>(regFloat(s, r + 1)),
                static_cast<float>(regFloat(s, r + 2))};
    }
    static uint64_t handle(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }
    static uint64_t bitsOf(double v) { return std::bit_cast<uint64_t>(v); }

    tCharacter* mChr = nullptr;
    std::unique_ptr<sBg> mStages;
    std::unique_ptr<sEvent> mEvents;
    std::vector<std::unique_ptr<Vx::cResourceCollisionGrid>> mGrids;
    std::vector<std::unique_ptr<cBgDatabase>> mStageDatabases;
    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
    std::map<std::string, uint32_t> mLabels;
    int64_t mLastIp = 0;
};

}  // namespace yoha::test
