#pragma once
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PlayerWorld.h"
#include "attack/AttackFileWriter.h"
#include "combat/cResourceAttack.h"
#include "script/ScriptCmdGroups.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"

namespace yoha::test {

// The heroine's world with one-instruction scripts for the character command groups: each run
// assembles "at: <line>" followed by "end:", runs the instruction once through the group's
// handler and records whether the instruction pointer stopped at "end". Registers r3 and r6
// start as kUnset.
class CharacterScriptWorld : public PlayerWorld {
protected:
    static constexpr uint64_t kUnset = 0x5A5A5A5Au;

    void TearDown() override {
        mScripts.clear();
        PlayerWorld::TearDown();
    }

    tScriptCmd& run(uint8_t group, const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {}) {
        const auto result = tools::assembleVxs(".script 1 8 64\nat: " + line + "\nend: 0.0\n");
        EXPECT_TRUE(result.ok()) << result.errorText() << line;
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "chr.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        uint64_t* record = s.getRecord(1);
        record[3] = kUnset;
        record[6] = kUnset;
        for (const auto& [n, v] : regs) record[n] = v;
        const uint8_t* ip = s.getImage() + result.mLabels.at("at");
        if (group == 46)
            scriptCmd_characterAttack(&s, record, ip, group);
        else
            scriptCmd_characterStatus(&s, record, ip, group);
        mbAtEnd = ip == s.getImage() + result.mLabels.at("end");
        EXPECT_TRUE(mbAtEnd) << line;
        EXPECT_FALSE(s.hasFault()) << line;
        return s;
    }
    // Runs the line with r10 = the character (and r11 = the second handle).
    tScriptCmd& on(uint8_t group, const void* chr, const std::string& line, const void* second = nullptr) {
        return run(group, line, {{10, handle(chr)}, {11, handle(second)}});
    }
    static uint64_t reg(const tScriptCmd& s, uint32_t r) { return s.getRecord(1)[r]; }
    static double regFloat(const tScriptCmd& s, uint32_t r) { return std::bit_cast<double>(reg(s, r)); }
    static uint64_t handle(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

    // An attack file of the named attacks, each with the delay.
    static std::unique_ptr<cResourceAttack> attacks(const std::vector<std::pair<std::string, int>>& named) {
        std::vector<tools::AttackFileEntry> entries;
        for (const auto& [name, delay] : named) entries.push_back({name, {{"mDelay", std::to_string(delay)}}});
        const std::string text = tools::writeAttackFile(entries);
        return std::make_unique<cResourceAttack>(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                                 Vx::cPath("Test.atk"));
    }

    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
    bool mbAtEnd = false;
};

}  // namespace yoha::test
