#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/script/ScriptTestSupport.h"
#include "script/ScriptCmdGroups.h"
#include "script/tScriptCmd.h"

namespace yoha::test {

// Values the probe group (number 63, appended behind the game's table) records.
inline std::vector<std::string>& scriptTrace() {
    static std::vector<std::string> trace;
    return trace;
}

// What 63.3 calls: the running script and the tag.
inline std::function<void(Vx::tScript*, uint8_t)>& scriptHook() {
    static std::function<void(Vx::tScript*, uint8_t)> hook;
    return hook;
}

// 63.0 A, B: A = B.  63.1 b2=tag: records "tag:r6".  63.2 b2=tag: records "tag:r3".
// 63.3 b2=tag: calls scriptHook() (when set) with the script and the tag.
inline void probeGroup(Vx::tScript* s, uint64_t* record, const uint8_t*& ip, uint8_t) {
    switch (ip[1]) {
        case 0: {
            uint64_t a = 0;
            const int64_t b = s->getOperandV(record, ip, a);
            s->storeOperand(a, static_cast<uint64_t>(b));
            break;
        }
        case 1:
        case 2:
            scriptTrace().push_back(std::to_string(ip[2]) + ":" +
                                    std::to_string(static_cast<int64_t>(record[ip[1] == 1 ? 6 : 3])));
            ip += 4;
            break;
        case 3: {
            const uint8_t tag = ip[2];
            ip += 4;
            if (scriptHook()) scriptHook()(s, tag);
            break;
        }
        default:
            s->undefinedCommand(ip);
            break;
    }
}

inline constexpr uint8_t kProbeGroup = 63;

// The game's table with the probe behind it, filled once per test program.
inline void registerScriptCommands() {
    tScriptCmd::registerCommands();
    if (Vx::tScript::getCommandGroupCount() == tScriptCmd::kGroupCount)
        Vx::tScript::addCommandGroup(probeGroup);
}

class ScriptCmdTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerScriptCommands(); }
    void SetUp() override { scriptTrace().clear(); }

    tScriptCmd* make(const std::string& text, void* slot = nullptr) {
        const auto result = yoha::tools::assembleVxs(text);
        EXPECT_TRUE(result.ok()) << result.errorText();
        mLabels = result.mLabels;
        auto* s = new tScriptCmd(result.mImage, "test.vxs", slot);
        mOwned.emplace_back(s);
        return s;
    }
    // A script for the scheduler, which owns it.
    tScriptCmd* makeTask(const std::string& text) {
        tScriptCmd* s = make(text);
        mOwned.back().release();
        mOwned.pop_back();
        return s;
    }
    uint64_t code(const tScriptCmd* s, const std::string& label) const {
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(s->getImage() + mLabels.at(label)));
    }
    static std::vector<std::string> trace() { return scriptTrace(); }
    static void steps(Vx::tScript* s, int n) {
        for (int i = 0; i < n; ++i) s->updateA();
    }

    std::map<std::string, uint32_t> mLabels;
    std::vector<std::unique_ptr<tScriptCmd>> mOwned;
};

inline uint64_t doubleBits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

inline double bitsDouble(uint64_t b) {
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}

}  // namespace yoha::test
