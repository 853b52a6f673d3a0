// The flower-wave stage's day clock on a loaded stage with a scene table: the slot the match
// starts in, the extra-row names and fades of each slot change, and the clock without a record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/stage/SceneTableSupport.h"
#include "stage/WaveRecordWriter.h"
#include "stage/cBgSceneParam.h"
#include "stage/tBgMiyakoHanasaka.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using Stage = tBgMiyakoHanasaka;

class HanasakaSkyTest : public SceneTableFixture {
protected:
    void SetUp() override {
        SceneTableFixture::SetUp();
        std::vector<SceneRow> rows;
        for (int i = 0; i < 8; ++i) {
            const char* slot = cSpecDate::kTimeRangeKeys[i];
            rows.push_back(lightRow(slot, "All", "Sun", slot, float(i)));
        }
        load(lightHeader(), rows);
        mStage.reset(static_cast<Stage*>(loaded(makeStageOfClass("MiyakoHanasaka")).release()));
        ASSERT_FALSE(mStage->getScene()->getSceneParams().empty());
    }
    void TearDown() override {
        mStage.reset();
        SceneTableFixture::TearDown();
    }
    void setMatch(uint16_t seconds) {
        yoha::tools::WaveMatchDesc desc;
        desc.mMatchSeconds = seconds;
        const std::vector<uint8_t> bytes = yoha::tools::writeWaveMatch(desc);
        ASSERT_TRUE(mStage->setParamRecord(bytes.data(), bytes.size()));
    }
    const cBgSceneParam& sky() const { return *mStage->getScene()->getSceneParams().front(); }

    std::unique_ptr<Stage> mStage;
};

TEST_F(HanasakaSkyTest, TheClockWalksTheSlotsAndFadesToEachNextStart) {
    setMatch(60);  // 3600 frames: a tenth of a degree a frame
    EXPECT_EQ(mStage->getScene()->mRefreshMode, cBgScene::REFRESH_ALWAYS);
    EXPECT_EQ(mStage->getTimeSlot(), Stage::kSlotUnset);
    mStage->updateA();  // state 0: the whole match remains, 15 degrees
    EXPECT_EQ(mStage->getTimeSlot(), 0);
    EXPECT_EQ(sky().mFromHash, Vx::hashString("Dawn"));
    EXPECT_EQ(sky().mToHash, Vx::hashString("Dawn"));

    // Slots (Dawn..Night) start at 10, 30, 60, 120, 200, 230, 250, 290; Night ends at 350.
    mStage->mState = 1;
    const auto at = [&](float degrees) { return 3600.0f * (1.0f - (degrees - 15.0f) / 360.0f); };
    struct CASE_T {
        float mDegrees;
        uint8_t mSlot;
        const char* mFrom;
        const char* mTo;
        float mFade;  // 0: no change
    };
    const CASE_T cases[] = {
        {29.9f, 0, "Dawn", "Dawn", 0.0f},          {30.5f, 1, "Dawn", "Sunrise", 295.0f},
        {61.0f, 2, "Sunrise", "Morning", 300.0f},  {205.0f, 4, "Morning", "SunsetY", 250.0f},
        {232.0f, 5, "SunsetY", "SunsetR", 180.0f}, {251.0f, 6, "SunsetR", "Dusk", 300.0f},
        {300.0f, 7, "Dusk", "Night", 300.0f},      {352.0f, 0, "Night", "Dawn", 300.0f},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mDegrees);
        mStage->mRemaining = at(c.mDegrees);
        mStage->updateA();
        EXPECT_EQ(mStage->getTimeSlot(), c.mSlot);
        if (c.mFade == 0.0f) continue;
        EXPECT_EQ(sky().mFromHash, Vx::hashString(c.mFrom));
        EXPECT_EQ(sky().mToHash, Vx::hashString(c.mTo));
        EXPECT_NEAR(sky().mFade.mDuration, c.mFade, 0.05f);
    }
}

TEST_F(HanasakaSkyTest, WithoutALengthTheClockRuns3600Frames) {
    for (const bool record : {false, true}) {
        SCOPED_TRACE(record);
        if (record) setMatch(0);
        mStage->mState = 1;
        // A third of 3600 frames gone: 135 degrees, the afternoon.
        mStage->mRemaining = 2400.0f;
        mStage->updateA();
        EXPECT_EQ(mStage->getTimeSlot(), 3);
        mStage->mRemaining = 0.0f;  // 375 degrees: 15 again
        mStage->updateA();
        EXPECT_EQ(mStage->getTimeSlot(), 0);
    }
}

}  // namespace
}  // namespace yoha::test
