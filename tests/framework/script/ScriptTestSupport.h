#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "script/VxsAssembler.h"
#include "support/TempDir.h"
#include "system/sLogger.h"

namespace yoha::test {

// The image of a text script; a failed assembly fails the test with the assembler's errors.
inline std::vector<uint8_t> assembleScript(const std::string& text) {
    const yoha::tools::VxsAsmResult result = yoha::tools::assembleVxs(text);
    EXPECT_TRUE(result.ok()) << result.errorText();
    return result.mImage;
}

// A logger writing into a temporary working folder, whose lines a test can read back.
class LogCapture {
public:
    LogCapture() : mDir(true), mLogger(std::make_unique<Vx::sLogger>("ScriptTest")) {}
    ~LogCapture() { mLogger.reset(); }
    std::string text() const { return TempDir::read(mDir / "ScriptTest.log"); }
    bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }
    size_t count(const std::string& part) const {
        const std::string t = text();
        size_t n = 0;
        for (size_t at = t.find(part); at != std::string::npos; at = t.find(part, at + 1)) ++n;
        return n;
    }

private:
    TempDir mDir;
    std::unique_ptr<Vx::sLogger> mLogger;
};

}  // namespace yoha::test
