#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "SpecTestSupport.h"
#include "sConfig.h"
#include "state/sSave.h"

namespace yoha::test {

// The game state fixture with a configuration and the game's save manager; "Savedata"
// lies under the data root of the temporary working folder. Base: a fixture derived from
// SpecFixture whose game state the saves go through.
template <class Base>
class GameSaveFixtureOf : public Base {
protected:
    using Base::mDir;

    void SetUp() override {
        Base::SetUp();
        std::filesystem::create_directories(mDir / "dataWin" / "Savedata");
        mConfig = std::make_unique<sConfig>();
        mSave = std::make_unique<sSave>();
    }
    void TearDown() override {
        mSave.reset();
        mConfig.reset();
        Base::TearDown();
    }

    // Polls the save layer (which hands results to the records) until its queue is empty. The
    // wait is bounded by the clock rather than by a count of polls: on a loaded machine under
    // the sanitizers a queue of saves can take far longer than the sleeps add up to.
    void drain() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!mSave->isIdle() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(mSave->isIdle());
    }
    std::filesystem::path savePath(const std::string& name) const {
        return mDir / "dataWin" / "Savedata" / name;
    }
    bool saveExists(const std::string& name) const { return std::filesystem::exists(savePath(name)); }

    // A fresh manager, as after a restart of the program.
    void restartSave() {
        mSave.reset();
        mSave = std::make_unique<sSave>();
    }

    std::unique_ptr<sConfig> mConfig;
    std::unique_ptr<sSave> mSave;
};

using GameSaveFixture = GameSaveFixtureOf<SpecFixture>;

}  // namespace yoha::test
