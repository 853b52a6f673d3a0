#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effect/EFT_PARAM_T.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/sEffect.h"
#include "effect/tEftBase.h"
#include "support/TempDir.h"
#include "system/APP_SETUP_T.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace yoha::test {

// One element record of a hand-made effect.
struct EftElementDesc {
    uint8_t kind = Vx::EFT_KIND_RING;
    int16_t delay = 0;
    int16_t fadeIn = 2;
    int16_t life = 2;
    int16_t fadeOut = 2;
    uint32_t flags = 0;
};

// An effect file's content built in memory.
inline std::unique_ptr<Vx::cEftResChain> makeEffect(const std::vector<EftElementDesc>& elements) {
    auto chain = std::make_unique<Vx::cEftResChain>();
    chain->setHeader();
    for (const EftElementDesc& e : elements) {
        Vx::EftParamPtr record = Vx::createEftParam(e.kind);
        if (!record) {
            // A kind the program has no record for, placed by hand.
            record = Vx::allocateEftParam(sizeof(Vx::EFT_ELEMENT_T));
            record->mSize = sizeof(Vx::EFT_ELEMENT_T);
            record->mEftKind = e.kind;
        }
        record->mDelay = e.delay;
        record->mFadeIn = e.fadeIn;
        record->mLife = e.life;
        record->mFadeOut = e.fadeOut;
        record->mEftF = e.flags;
        chain->addRecord(std::move(record));
    }
    return chain;
}

// A working folder with a logger, a scheduler without job threads and an effect manager
// without GPU objects, set up as start-up sets it (task list 11, draw layer 4).
class EffectFixture : public ::testing::Test {
protected:
    explicit EffectFixture(uint32_t processors = 1) : mProcessors(processors) {}

    void SetUp() override {
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        mLogger = std::make_unique<Vx::sLogger>("Eft");
        mTasks = std::make_unique<Vx::sTask>(mProcessors);
        mEffect = std::make_unique<Vx::sEffect>();
        mEffect->setSettings(1035, 0x10400000);
    }
    void TearDown() override {
        mTasks.reset();
        mEffect.reset();
        mLogger.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
    }

    // One frame as the main loop runs it: the housekeeping, then the task phases.
    void frame(bool paused = false) {
        mEffect->updateGroups(paused);
        mTasks->updateFrame();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
    std::string log() const { return TempDir::read(mDir / "Eft.log"); }

    TempDir mDir{true};
    uint32_t mProcessors;
    bool mToolMode = false;
    std::unique_ptr<Vx::sLogger> mLogger;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sEffect> mEffect;
};

}  // namespace yoha::test
