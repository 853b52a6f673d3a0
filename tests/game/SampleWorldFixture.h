#pragma once
// The running program (in this process) on a fresh sample data folder made by yoha-data,
// started at its title and driven by key steps frame by frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "AppFixture.h"
#include "cKeyScript.h"
#include "flow/sAction.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "YohaTestPaths.h"

#if defined(YOHA_DATA_PATH) && defined(YOHA_SAMPLE_DATA)

namespace yoha::test {

// Suites on it end their name in Gpu: the offscreen device's GL driver keeps allocations to
// the end.
class SampleWorldFixture : public AppFixture {
protected:
    static constexpr uint32_t kEnter = 13;
    static constexpr uint32_t kSpace = 32;

    void SetUp() override {
        const std::string make = std::string("'") + YOHA_DATA_PATH + "' make '" + YOHA_SAMPLE_DATA + "' '" +
                                 (mDir.path() / "dataWin").string() + "' >/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
        mbOpenTitle = true;
    }

    // One frame of the program after the key steps of this frame.
    void frame() {
        if (mKeys) mKeys->runFrame(mFrame);
        ++mFrame;
        mApp->frame();
    }
    // Presses the key (down for two frames) now.
    void press(uint32_t key) {
        mKeys = std::make_unique<cKeyScript>();
        ASSERT_TRUE(mKeys->parse(std::to_string(mFrame) + ":+" + std::to_string(key) + " " +
                                 std::to_string(mFrame + 2) + ":-" + std::to_string(key)));
        mKeys->install();
        for (int i = 0; i < 4; ++i) frame();
        mKeys.reset();
    }
    // Frames until done() holds, pressing the key every 30 frames when one is given.
    bool runUntil(const std::function<bool()>& done, int frames, uint32_t key = 0) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            if (key && i % 30 == 29) {
                press(key);
            } else {
                frame();
            }
        }
        return done();
    }
    static bool inVillage() {
        const sBg* stages = sBg::get();
        const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
        return sAction::getAction() && stage && stage->getName() == "Village";
    }

    std::unique_ptr<cKeyScript> mKeys;
    uint64_t mFrame = 0;
};

}  // namespace yoha::test

#endif
