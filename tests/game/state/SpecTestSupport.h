/*
 * Supplies the surroundings in which the game state can be tested alone: an iSpecWorld that
 * answers from public fields and records what it is told, and a fixture that installs it before a
 * state is made. A test sets fields of mWorld, creates the state with makeSpec(), acts on it and
 * then reads the recorded vectors and counters. The installed world and the watched variables are
 * static, so the fixture's SetUp() and TearDown() also keep one test from leaking into the next.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "file/cPath.h"
#include "framework/file/FileTestSupport.h"
#include "state/iEventFlag.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"
#include "system/sTimer.h"
#include "village/cResourceCsvNpcSchedule.h"
#include "village/cSpecNpc.h"

namespace yoha::test {

// The world around the game state, answered by fields the tests set, with the calls
// the state made recorded.
class TestWorld : public iSpecWorld {
public:
    bool hasGameProcess() const override { return mbGameProcess; }
    float getGameDeltaTime() const override { return mGameDelta; }
    float getGameClockTime() const override { return mGameClockTime; }
    float getLeftStickRotation() const override { return mLeftStickRotation; }
    void runEventScript(const std::string& path) override { mEventScripts.push_back(path); }
    bool isSideView() const override { return mbSideView; }
    bool suppressesSystemMessages() const override { return mbSuppress; }
    void addSystemMessage(const std::string& text) override { mSystemMessages.push_back(text); }
    struct MSG_LOG_T {
        std::string mText;
        uint32_t mColour = 0;
        uint32_t mIcon = 0;
        int32_t mValue = 0;
    };
    void addMsgLog(const std::string& text, uint32_t colour, uint32_t iconTexture, int32_t value) override {
        mMsgLog.push_back({text, colour, iconTexture, value});
    }
    bool hasMsgLog() const override { return mbMsgLog; }
    struct GET_ITEM_T {
        const cDbItem* mpItem = nullptr;
        uint16_t mCount = 0;
        bool mbGained = false;
    };
    // Keeps the pointer as given, so the item has to live as long as a test looks into the record.
    void addGetItem(const cDbItem* item, uint16_t count, bool gained) override {
        mGetItems.push_back({item, count, gained});
    }
    bool hasActionProcess() const override { return mbActionProcess; }
    // Only word 0 can carry flags; the other words read 0.
    uint32_t getActionFlags(uint8_t word) const override { return word == 0 ? mActionFlags : 0; }
    bool isClockHeldByEvent() const override { return mbEventHoldsClock; }
    float getActionTimeScale() const override { return mActionTimeScale; }
    bool hasStage() const override { return mbStage; }
    uint32_t getStageNameHash() const override { return mStageNameHash; }
    bool isStageTimeDisabled() const override { return mbTimeDisable; }
    bool isStageAlwaysNight() const override { return mbAlwaysNight; }
    bool hasStageDayLight() const override { return mbDayLight; }
    // Points into this object, so it is never null and follows later changes of mWindDirection.
    const Vx::cRangeValue<float>* getStageWindDirection() const override { return &mWindDirection; }
    float getStageWindStrength() const override { return mWindStrength; }
    // The field names the one stage that is not known. With its default of 0, every hash but 0 is
    // known.
    bool isKnownStage(uint32_t hash) const override { return mUnknownStage != hash; }
    float getStagePlayFrames() const override { return mStagePlayFrames; }
    std::optional<uint32_t> getCurrentAreaFlags() const override { return mAreaFlags; }
    // Both vectors grow together, so entry i of each belongs to the same call.
    void onStageEventFlag(iEventFlag& flag, uint32_t hash) override {
        mFlagHooks.push_back(flag.getName());
        mFlagHookHashes.push_back(hash);
    }
    std::string getWorldMapCursorStage() const override { return mCursorStage; }
    bool isColorFadeShowing() const override { return mbFade; }
    void showWeatherReport() override { ++mWeatherReports; }
    void showIneDailyReport() override { ++mDailyReports; }
    void clearPlayerDailyByte() override { ++mDailyClears; }
    // Joined into one text: name X with value 7 is recorded as "X=7".
    void offerStatistic(const char* name, int32_t value) override {
        mStatistics.push_back(std::string(name) + "=" + std::to_string(value));
    }

    bool mbGameProcess = false;
    float mGameDelta = 1.0f;
    float mGameClockTime = 0.0f;
    float mLeftStickRotation = 0.0f;
    std::vector<std::string> mEventScripts;
    bool mbSideView = false;
    bool mbSuppress = false;
    bool mbMsgLog = false;
    std::vector<GET_ITEM_T> mGetItems;
    bool mbActionProcess = false;
    uint32_t mActionFlags = 0;
    bool mbEventHoldsClock = false;
    float mActionTimeScale = 1.0f;
    bool mbStage = false;
    uint32_t mStageNameHash = 0;
    bool mbTimeDisable = false;
    bool mbAlwaysNight = false;
    bool mbDayLight = false;
    Vx::cRangeValue<float> mWindDirection{0.0f, 0.0f};
    float mWindStrength = 0.0f;
    uint32_t mUnknownStage = 0;
    float mStagePlayFrames = 0.0f;
    // Empty by default, which is a different answer from flags of 0.
    std::optional<uint32_t> mAreaFlags;
    bool mbFade = false;
    std::string mCursorStage;
    std::vector<std::string> mSystemMessages;
    std::vector<MSG_LOG_T> mMsgLog;
    std::vector<std::string> mFlagHooks;
    std::vector<uint32_t> mFlagHookHashes;
    int mWeatherReports = 0;
    int mDailyReports = 0;
    int mDailyClears = 0;
    std::vector<std::string> mStatistics;
};

// A data root, a file manager, a timer that stands still (every delta is exactly one
// base frame), a one-entry random pool with a fixed seed and the test world installed.
class SpecFixture : public FileFixture {
protected:
    SpecFixture() : FileFixture(1) {}

    void SetUp() override {
        FileFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvNpcSchedule());
        const Vx::sTimer::Clock clock = Vx::sTimer::stoppedClock();
        mTimer = std::make_unique<Vx::sTimer>(clock);
        mPool = std::make_unique<Vx::cRandomPool>(1, 12345);
        // The state reaches its world through this static pointer, so it is set before a test can
        // call makeSpec().
        sSpec::setWorld(&mWorld);
        // Static, so entries of an earlier test would otherwise still be there.
        cSpecNpc::sWatchedVariables.clear();
    }
    void TearDown() override {
        // The state goes first, while the world, pool and timer still exist. The world pointer is
        // cleared next, because mWorld dies with the fixture.
        mSpec.reset();
        sSpec::setWorld(nullptr);
        mPool.reset();
        mTimer.reset();
        FileFixture::TearDown();
    }

    // Writes a data file and reads it so that it is resident, as the common resources
    // leave the tables.
    void resident(const std::string& path, const std::string& bytes) {
        writeData(path, bytes);
        // A fatal failure only leaves this helper; the calling test goes on.
        ASSERT_GE(mFile->read(Vx::cPath(path.c_str()), sync()), 0) << path;
    }

    // An event flag table in the converted CSV dialect: header, then one line per row.
    static std::string flagTable(const std::vector<std::string>& rows) {
        // Lines end in a bare carriage return, the header included.
        std::string text = "Name,Type,Default,Target,Scenario\r";
        for (const std::string& row : rows) text += row + "\r";
        return text;
    }

    // make_unique builds the new state before the assignment destroys an old one, so a test that
    // wants a second state resets mSpec first. Calling setup() is left to the caller.
    sSpec& makeSpec() {
        mSpec = std::make_unique<sSpec>();
        return *mSpec;
    }

    // Declared before mSpec, so it outlives the state even without TearDown().
    TestWorld mWorld;
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<sSpec> mSpec;
};

}  // namespace yoha::test
