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
#include "system/Hash.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"

namespace yoha::test {

// The preset character world with short scripts for the model command groups: each run
// assembles the lines between "at:" and "end:", then hands one instruction after another to
// its group's handler until the pointer reaches "end" or a command waits (the pointer is
// cleared). Registers r3 and r6 start as kUnset; the script's memory starts with the given
// doubles, whose address is in r12.
class ModelScriptWorld : public PresetWorld {
protected:
    static constexpr uint64_t kUnset = 0x5A5A5A5Au;

    struct RUN_T {
        tScriptCmd* mpScript = nullptr;
        bool mbAtEnd = false;
        bool mbWaiting = false;
        uint64_t reg(uint32_t r) const { return mpScript->getRecord(1)[r]; }
        double real(uint32_t r) const { return std::bit_cast<double>(reg(r)); }
    };

    void TearDown() override {
        mScripts.clear();
        PresetWorld::TearDown();
    }

    RUN_T run(const std::string& lines, std::vector<std::pair<uint32_t, uint64_t>> regs = {},
              const std::vector<double>& memory = {}) {
        const auto result = tools::assembleVxs(".script 1 8 64\nat: " + lines + "\nend: 0.0\n");
        EXPECT_TRUE(result.ok()) << result.errorText() << lines;
        mScripts.push_back(std::make_unique<tScriptCmd>(result.mImage, "model.vxs", nullptr));
        tScriptCmd& s = *mScripts.back();
        uint64_t* record = s.getRecord(1);
        record[3] = kUnset;
        record[6] = kUnset;
        if (!memory.empty()) {
            std::memcpy(s.getVariablesStart(), memory.data(), memory.size() * sizeof(double));
            record[12] = handle(s.getVariablesStart());
        }
        for (const auto& [n, v] : regs) record[n] = v;
        const uint8_t* ip = s.getImage() + result.mLabels.at("at");
        const uint8_t* end = s.getImage() + result.mLabels.at("end");
        for (int steps = 0; ip && ip != end && steps < 64 && !s.hasFault(); ++steps)
            scriptCmd_getGameGroup(ip[0])(&s, record, ip, ip[0]);
        EXPECT_FALSE(s.hasFault()) << lines;
        RUN_T out;
        out.mpScript = &s;
        out.mbAtEnd = ip == end;
        out.mbWaiting = ip == nullptr;
        return out;
    }
    static uint64_t handle(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }
    static int32_t key(const char* name) { return static_cast<int32_t>(Vx::hashString(name)); }

    std::vector<std::unique_ptr<tScriptCmd>> mScripts;
};

}  // namespace yoha::test
