#pragma once
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PresetCharacter.h"
#include "script/ScriptCmdGroups.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"

namespace yoha::test {

// The preset world (fixture characters and the "Puppet" with a model) running one-instruction
// scripts through the game's command table, with vector operands: vector i of a run stands in
// the script's variable memory at 24 i, its address in register 20 + i, and can be read back
// after the run. Registers r3 and r6 start as kUnset.
class CharacterMoveWorld : public PresetWorld {
protected:
    using Regs = std::vector<std::pair<uint32_t, uint64_t>>;
    static constexpr uint64_t kUnset = 0x5A5A5A5Au;

    void TearDown() override {
        mScripts.clear();
        PresetWorld::TearDown();
    }

    // "at: <line>", "end: 0.0" and the tail, run once through the table's handler of the
    // group; the instruction pointer is expected to stop at the label stop (not checked when
    // stop is empty).
    tScriptCmd& exec(uint8_t group, const std::string& line, Regs regs = {}, std::vector<Vx::Vec3> vectors = {},
                     const std::string& tail = "", const std::string& stop = "end") {
        const auto result = tools::assembleVxs(".script 1 32 64\nat: " + line + "\nend: 0.0\n" + tail);
        EXPECT_TRUE(result.ok()) << result.errorText() << line;
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "chr.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        uint64_t* record = s.getRecord(1);
        record[3] = kUnset;
        record[6] = kUnset;
        for (size_t i = 0; i < vectors.size(); ++i) {
            const double d[3] = {vectors[i].x, vectors[i].y, vectors[i].z};
            std::memcpy(s.getVariablesStart() + 24 * i, d, sizeof(d));
            record[20 + i] = handle(s.getVariablesStart() + 24 * i);
        }
        for (const auto& [n, v] : regs) record[n] = v;
        const uint8_t* ip = s.getImage() + result.mLabels.at("at");
        scriptCmd_getGameGroup(group)(&s, record, ip, group);
        mLastIp = ip ? static_cast<int64_t>(ip - s.getImage()) : -1;
        if (!stop.empty()) {
            EXPECT_EQ(mLastIp, static_cast<int64_t>(result.mLabels.at(stop))) << line;
        }
        return s;
    }
    // The line with r10 = chr and r11 = the second character.
    tScriptCmd& with(uint8_t group, const void* chr, const std::string& line, const void* second = nullptr,
                     std::vector<Vx::Vec3> vectors = {}) {
        return exec(group, line, {{10, handle(chr)}, {11, handle(second)}}, std::move(vectors));
    }
    // Vector i of the run, as three 64-bit floats narrowed.
    static Vx::Vec3 vectorOf(const tScriptCmd& s, size_t i) {
        double d[3];
        std::memcpy(d, const_cast<tScriptCmd&>(s).getVariablesStart() + 24 * i, sizeof(d));
        return {static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])};
    }
    // A fixture character at the position, its centre on it, frame delta 1.
    tCharacter& at(const char* name, const Vx::Vec3& position, uint8_t team = 1) {
        tCharacter* c = enemy(name, team);
        EXPECT_NE(c, nullptr) << name;
        c->setFrameDelta(1.0f);
        c->setPosition(position);
        c->mCenter = position;
        return *c;
    }

    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    static double regFloat(const tScriptCmd& s, uint32_t r) { return std::bit_cast<double>(reg(s, r)); }
    static uint64_t handle(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
    int64_t mLastIp = 0;
};

}  // namespace yoha::test
