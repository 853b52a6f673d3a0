#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/ScriptCmdGroups.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"

namespace yoha::test {

// One instruction of a camera command group run through its handler: the script
// "at: <line> / end: 0.0" of one thread, its registers r3 and r6 preset to kUnset.
class CameraScriptLine {
public:
    static constexpr uint64_t kUnset = 0x5A5A5A5Au;

    CameraScriptLine(uint8_t group, const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {})
        : mGroup(group) {
        const auto result = tools::assembleVxs(".script 1 8 64\nat: " + line + "\nend: 0.0\n");
        EXPECT_TRUE(result.ok()) << result.errorText() << line;
        mLabels = result.mLabels;
        mpScript = std::make_unique<tScriptCmd>(result.mImage, "camera.vxs", nullptr);
        record()[3] = kUnset;
        record()[6] = kUnset;
        for (const auto& [n, v] : regs) record()[n] = v;
    }

    // Runs the instruction again; true when the instruction pointer stands at "end:", false
    // when the command waits (ip cleared) or stopped elsewhere.
    bool run() {
        const uint8_t* ip = mpScript->getImage() + mLabels.at("at");
        scriptCmd_getGameGroup(mGroup)(mpScript.get(), record(), ip, mGroup);
        mbWaited = ip == nullptr;
        return ip == mpScript->getImage() + mLabels.at("end");
    }
    bool waited() const { return mbWaited; }

    uint64_t* record() const { return mpScript->getRecord(1); }
    uint64_t reg(uint32_t n) const { return record()[n]; }
    // The address of byte offset in the script's variable memory.
    uint64_t variable(size_t offset) const {
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(mpScript->getVariablesStart() + offset));
    }
    tScriptCmd& script() const { return *mpScript; }

private:
    uint8_t mGroup;
    std::map<std::string, uint32_t> mLabels;
    std::unique_ptr<tScriptCmd> mpScript;
    bool mbWaited = false;
};

// Runs a line once and reports whether ip stands behind it.
inline bool runLine(uint8_t group, const std::string& line, std::vector<std::pair<uint32_t, uint64_t>> regs = {}) {
    CameraScriptLine s(group, line, std::move(regs));
    return s.run();
}

inline uint64_t handleOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

}  // namespace yoha::test
