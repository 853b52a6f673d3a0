#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "file/cFileContents.h"
#include "file/sFile.h"
#include "support/TempDir.h"
#include "system/sLogger.h"

namespace yoha::test {

// A working folder with a data root, a logger writing "T.log" into it and a file
// manager with the given number of loader and dearchive threads.
class FileFixture : public ::testing::Test {
protected:
    explicit FileFixture(uint32_t threads = 2) : mThreads(threads) {}

    void SetUp() override {
        Vx::setDataRoot("dataWin");
        std::filesystem::create_directories(mDir / "dataWin");
        mLogger = std::make_unique<Vx::sLogger>("T");
        mFile = std::make_unique<Vx::sFile>(mThreads);
    }
    void TearDown() override {
        mFile.reset();
        mLogger.reset();
    }

    void writeData(const std::string& relative, const std::string& bytes) const {
        mDir.write("dataWin/" + relative, bytes);
    }
    std::string log() const { return TempDir::read(mDir / "T.log"); }
    // The log written since mark() (the whole log before the first mark).
    void mark() { mMark = log().size(); }
    std::string logSinceMark() const { return log().substr(mMark); }
    // A fresh logger: the error level writes only the first errors of a logger's life. The
    // loader threads finish first: one still logging a read would write into the old logger
    // while it is being destroyed.
    void restartLogger() {
        if (mFile) mFile->waitIdle();
        mLogger.reset();
        mLogger = std::make_unique<Vx::sLogger>("T");
        mMark = 0;
    }

    // The raw bytes a complete entry keeps.
    std::string bytesOf(int32_t handle) const {
        const Vx::cFileContents* entry = mFile->findByHandle(handle);
        if (!entry || !entry->getBuffer()) return "<none>";
        return std::string(reinterpret_cast<const char*>(entry->getBuffer()), entry->getSize());
    }

    static Vx::sFile::READ_PARAM_T sync() {
        Vx::sFile::READ_PARAM_T param;
        param.mSync = 1;
        return param;
    }

    TempDir mDir{true};
    uint32_t mThreads;
    size_t mMark = 0;
    std::unique_ptr<Vx::sLogger> mLogger;
    std::unique_ptr<Vx::sFile> mFile;
};

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace yoha::test
