#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ScriptCmdTestSupport.h"
#include "game/state/SpecTestSupport.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"

namespace yoha::test {

// A game state on the spec fixture (its test world, still timer and seeded pool) with the event
// flags given, and scripts of one thread that run one step: registers r10 and up hold what the
// test reads.
class StateScriptTest : public SpecFixture {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }

    // Reads the flag table and the one-shot file, then builds the game state.
    void makeState(const std::vector<std::string>& flags) {
        resident("Param/Game/EventFlag.csv", flagTable(flags));
        writeData("Param/Game/EventOnce.json", R"({"-":[]})");
        makeSpec().setup();
    }
    void TearDown() override {
        mScripts.clear();
        SpecFixture::TearDown();
    }

    tScriptCmd& run(const std::string& body, std::vector<std::pair<uint32_t, uint64_t>> registers = {}) {
        const auto result = tools::assembleVxs(".script 1 4 16\n" + body);
        EXPECT_TRUE(result.ok()) << result.errorText();
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "state.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        for (const auto& [number, value] : registers) s.getRecord(1)[number] = value;
        s.updateA();
        return s;
    }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    static double freg(const tScriptCmd& s, uint32_t r) { return bitsDouble(reg(s, r)); }
    static uint64_t handle(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

    cSpecDate& date() { return *mSpec->getDate(); }
    void setDate(uint16_t year, int8_t season, int8_t day, float hour) {
        date().mDate.set(year, season, day, hour);
        date().mFlags &= ~static_cast<uint32_t>(cSpecDate::FLAG_JUMP);
    }

    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
};

}  // namespace yoha::test
