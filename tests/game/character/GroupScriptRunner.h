#pragma once
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/ScriptCmdGroups.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"

namespace yoha::test {

// One-instruction scripts run through the game's command table on top of any world fixture:
// each run assembles "at: <line>" followed by "end:" (and the data lines given), runs the
// instruction once through its group's handler and records whether it moved to "end" or
// yielded (the instruction pointer cleared). Registers r3 and r6 start as kUnset.
template <class World>
class GroupScriptRunner : public World {
protected:
    static constexpr uint64_t kUnset = 0x5A5A5A5Au;

    void TearDown() override {
        mRuns.clear();
        World::TearDown();
    }

    tScriptCmd& exec(const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {},
                     const std::string& data = "") {
        const auto result = tools::assembleVxs(".script 1 8 64\nat: " + line + "\nend: 0.0\n" + data);
        EXPECT_TRUE(result.ok()) << result.errorText() << line;
        mRuns.push_back(std::make_unique<tScriptCmd>(result.mImage, "group.vxs", nullptr));
        tScriptCmd& s = *mRuns.back();
        uint64_t* record = s.getRecord(1);
        record[3] = kUnset;
        record[6] = kUnset;
        for (const auto& [n, v] : regs) record[n] = v;
        const uint8_t* ip = s.getImage() + result.mLabels.at("at");
        scriptCmd_getGameGroup(ip[0])(&s, record, ip, ip[0]);
        mbYielded = ip == nullptr;
        mbAtEnd = ip == s.getImage() + result.mLabels.at("end");
        EXPECT_FALSE(s.hasFault()) << line;
        return s;
    }
    // The line must run to its end.
    tScriptCmd& run(const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {},
                    const std::string& data = "") {
        tScriptCmd& s = exec(line, std::move(regs), data);
        EXPECT_TRUE(mbAtEnd) << line;
        return s;
    }
    // Runs the line with r10 = the first handle and r11 = the second.
    tScriptCmd& on(const void* first, const std::string& line, const void* second = nullptr) {
        return run(line, {{10, handle(first)}, {11, handle(second)}});
    }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    static double regFloat(const tScriptCmd& s, uint32_t r) { return std::bit_cast<double>(reg(s, r)); }
    static uint64_t handle(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

    std::vector<std::unique_ptr<tScriptCmd>> mRuns;
    bool mbYielded = false;
    bool mbAtEnd = false;
};

}  // namespace yoha::test
