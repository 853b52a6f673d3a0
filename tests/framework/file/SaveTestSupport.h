/*
 * Gives save tests a temporary working folder, a logger and builders for the records the save
 * layer takes. SetUp() fixes the data root before any save layer exists, so a derived fixture has
 * to run it before it makes one. Records come from writeInfo() and readInfo(), and the outcome is
 * checked through savePath(), saveBytes(), bodyOf() and the log.
 */
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <list>
#include <memory>
#include <string>

#include "file/sFile.h"
#include "file/sSave.h"
#include "file/sSaveWindows.h"
#include "support/TempDir.h"
#include "system/sLogger.h"

namespace yoha::test {

// A working folder with the data root "dataWin" (no save folder yet) and a logger
// writing "T.log" into it. The save layer itself is made by each test or fixture.
class SaveFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Vx::setDataRoot("dataWin");
        std::filesystem::create_directories(mDir / "dataWin");
        mLogger = std::make_unique<Vx::sLogger>("T");
    }
    void TearDown() override { mLogger.reset(); }

    std::string log() const { return TempDir::read(mDir / "T.log"); }
    // Remembers the log's present length in bytes, so logSinceMark() returns just what is appended
    // later. The log must not become shorter than the mark, because substr() throws when its start
    // lies past the end.
    void mark() { mMark = log().size(); }
    std::string logSinceMark() const { return log().substr(mMark); }

    // Builds the path without creating anything; the folder appears once the code under test makes
    // it.
    std::filesystem::path savePath(const std::string& name) const {
        return mDir / "dataWin" / "Savedata" / name;
    }
    std::string saveBytes(const std::string& name) const { return TempDir::read(savePath(name)); }

    // The record points at a copy of the body that lives as long as the fixture.
    std::shared_ptr<Vx::sSave::WRITEINFO_T> writeInfo(const std::string& name, const std::string& body,
                                                      uint8_t flags = Vx::sSave::WRITE_COMPRESS,
                                                      const std::string& id = "yohagame",
                                                      uint32_t version = 18) {
        auto record = std::make_shared<Vx::sSave::WRITEINFO_T>();
        // A std::list keeps its elements in place as it grows. In a vector, growth would move the
        // strings and leave the mpData of earlier records dangling.
        const std::string& kept = mBodies.emplace_back(body);
        record->mpData = kept.data();
        record->mSize = static_cast<uint32_t>(kept.size());
        record->mVersion = version;
        record->mFileName = name;
        record->mIdentifier = id;
        record->mFlags = flags;
        return record;
    }
    // The defaults equal those of writeInfo(), so two records made with the same name agree in
    // identifier and version unless a test passes others.
    static std::shared_ptr<Vx::sSave::READINFO_T> readInfo(const std::string& name,
                                                           const std::string& id = "yohagame",
                                                           uint32_t version = 18) {
        auto record = std::make_shared<Vx::sSave::READINFO_T>();
        record->mVersion = version;
        record->mFileName = name;
        record->mIdentifier = id;
        return record;
    }
    // Built with an explicit length, so zero bytes inside the body survive the comparison.
    static std::string bodyOf(const Vx::sSave::READINFO_T& record) {
        return std::string(reinterpret_cast<const char*>(record.getBody()), record.getBodySize());
    }

    TempDir mDir{true};
    std::list<std::string> mBodies;
    size_t mMark = 0;
    std::unique_ptr<Vx::sLogger> mLogger;
};

inline bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace yoha::test
