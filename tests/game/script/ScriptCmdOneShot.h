#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ScriptCmdTestSupport.h"

namespace yoha::test {

// One instruction of an assembled script run through a group's handler: "at:" marks the
// instruction, "end:" where the instruction pointer should stand behind it. Registers r3 and
// r6 start as kUnset.
class OneInstruction {
public:
    static constexpr uint64_t kUnset = 0x5A5A5A5Au;

    // The script "at: line / end: 0.0 / data" with the registers set first; returns it.
    tScriptCmd& run(uint8_t group, const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {},
                    const std::string& data = "") {
        const auto result = tools::assembleVxs(".script 1 8 64\nat: " + line + "\nend: 0.0\n" + data);
        EXPECT_TRUE(result.ok()) << result.errorText() << line;
        mLabels = result.mLabels;
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "oneshot.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        s.getRecord(1)[3] = kUnset;
        s.getRecord(1)[6] = kUnset;
        for (const auto& [n, v] : regs) s.getRecord(1)[n] = v;
        again(s, group);
        return s;
    }
    // The instruction once more on the same script.
    void again(tScriptCmd& s, uint8_t group) {
        const uint8_t* ip = s.getImage() + mLabels.at("at");
        Vx::tScript::getCommandGroup(group)(&s, s.getRecord(1), ip, group);
        mLastIp = ip ? static_cast<int64_t>(ip - s.getImage()) : -1;
    }
    // Where the pointer ended: the offset, -1 while the command waits (ip cleared).
    int64_t lastIp() const { return mLastIp; }
    int64_t end() const { return mLabels.at("end"); }
    bool atEnd() const { return mLastIp == end(); }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    static uint64_t handle(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }
    static uint64_t bits(double d) { return doubleBits(d); }
    // Three doubles into registers r, r+1, r+2: a vector operand "rN" reads them.
    static void putVector(tScriptCmd& s, uint32_t r, double x, double y, double z) {
        s.getRecord(1)[r] = doubleBits(x);
        s.getRecord(1)[r + 1] = doubleBits(y);
        s.getRecord(1)[r + 2] = doubleBits(z);
    }

    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
    std::map<std::string, uint32_t> mLabels;
    int64_t mLastIp = 0;
};

}  // namespace yoha::test
