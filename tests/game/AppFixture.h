#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "flow/sRootProcess.h"
#include "sMain.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "system/LifeRecord.h"
#include "system/iProcess.h"
#include "system/sTimer.h"

namespace yoha::test {

// The managers' construction ("Vx::sTimer") and destruction ("~Vx::sTimer") in order.
class LifeLog {
public:
    LifeLog() {
        std::lock_guard<std::mutex> lock(sMutex);
        sEvents.clear();
        Vx::setLifeRecorder(&LifeLog::record);
    }
    ~LifeLog() { Vx::setLifeRecorder(nullptr); }

    std::vector<std::string> events() const {
        std::lock_guard<std::mutex> lock(sMutex);
        return sEvents;
    }
    // Only the creations, or only the destructions (without their '~').
    std::vector<std::string> filtered(bool created) const {
        std::vector<std::string> out;
        for (const std::string& event : events()) {
            const bool destroyed = !event.empty() && event[0] == '~';
            if (destroyed != created) out.push_back(destroyed ? event.substr(1) : event);
        }
        return out;
    }

private:
    static void record(const char* name, bool created) {
        std::lock_guard<std::mutex> lock(sMutex);
        sEvents.push_back(created ? std::string(name) : "~" + std::string(name));
    }
    static inline std::mutex sMutex;
    static inline std::vector<std::string> sEvents;
};

// A counter that moves only when read (by a step, so spins end) or slept on.
struct FakeClock {
    static constexpr int64_t kSecond = 1'000'000'000;
    static constexpr int64_t kMs = kSecond / 1000;

    int64_t now = 10 * kSecond;
    int64_t readStep = kMs / 20;
    std::vector<uint32_t> sleeps;

    Vx::sTimer::Clock clock() {
        return Vx::sTimer::Clock{[this] {
                                     const int64_t value = now;
                                     now += readStep;
                                     return value;
                                 },
                                 [] { return kSecond; },
                                 [this](uint32_t ms) {
                                     sleeps.push_back(ms);
                                     now += static_cast<int64_t>(ms) * kMs;
                                 }};
    }
};

// A process that counts its updates, reports a time scale and may spend fake time.
class CountingProcess : public Vx::iProcess {
public:
    CountingProcess() : Vx::iProcess("CountingProcess") {}
    void create() override {}
    void update() override {
        ++mUpdates;
        if (mpClock) mpClock->now += mWorkTicks;
    }
    float getTimeScale() override { return mTimeScale; }

    int mUpdates = 0;
    float mTimeScale = 1.0f;
    FakeClock* mpClock = nullptr;
    int64_t mWorkTicks = 0;
};

// The whole application started headless in a folder of its own, with its lock file there
// too. A small windowed configuration keeps the frames cheap.
class AppFixture : public ::testing::Test {
protected:
    static constexpr const char* kSmallConfig =
        "{\"-\":[{\"uVersion\":\"0x10004\",\"mResolutionW\":\"320\",\"mResolutionH\":\"180\","
        "\"mWindowMode\":\"0\",\"Language\":\"En\"}]}";

    void TearDown() override { mApp.reset(); }

    // Writes the configuration file and starts the application; false when start-up failed.
    bool start(bool fakeClock = false, const char* config = kSmallConfig, bool develop = false) {
        if (config) mDir.write("YohaConfig.json", config);
        sMain::OPTIONS_T options;
        options.mWorkingFolder = mDir.path().string();
        options.mbDevelop = develop;
        if (fakeClock) options.mClock = mClock.clock();
        mApp = std::make_unique<sMain>(std::move(options));
        if (!mApp->init(sMain::kAppName)) return false;
        // The loop alone: the root opens no title (whose scene and fade would cover the frames),
        // unless the test plays the game from its title.
        if (sRootProcess* root = sRootProcess::get(); root && !mbOpenTitle)
            root->mNextProcess = sRootProcess::PROCESS_NONE;
        return true;
    }

    TempDir mDir{true};
    ScopedEnv mRuntime{"XDG_RUNTIME_DIR", mDir.path().c_str()};
    FakeClock mClock;
    bool mbOpenTitle = false;
    std::unique_ptr<sMain> mApp;
};

}  // namespace yoha::test
