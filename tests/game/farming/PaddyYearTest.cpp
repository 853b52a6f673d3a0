#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HarvestFixture.h"
#include "farming/cBackupSpecTanbo.h"

namespace yoha::test {
namespace {

// A whole rice year headless: the calendar runs a quarter game hour a frame and each step is
// finished as its script finishes it (state 3, planting, sickle cuts, bundles, hulling strokes,
// then the completion's grain, harvest and count).
class PaddyYearTest : public HarvestFixture {
protected:
    static constexpr float kStep = 0.25f;

    void SetUp() override {
        HarvestFixture::SetUp();
        setFlag("FreePlay");
        setDate(2, 0, 0, 6.0f);
        tanbo().reset(true);
        runClock(kStep);
    }

    iSoilwork* live(uint8_t type) { return tanbo().getSoilwork(type); }
    // Frames until a step of the type is live (at most a year of frames).
    bool runUntilLive(uint8_t type) {
        for (int i = 0; i < 1200 && !live(type); ++i) frame();
        return live(type) != nullptr;
    }
    void finish(uint8_t type) {
        ASSERT_NE(live(type), nullptr) << "step " << int(type);
        live(type)->mState = iSoilwork::kStateFinished;
    }
    int32_t grain() { return held("Grain_Hakumai") + held("Grain_Genmai") + held("Grain_Buzukimai"); }

    // The spring and summer: the year opens, tilling and seed selection are done, the nursery's
    // seedlings are taken and planted in a grid, and the growing season begins.
    void playToGrowing() {
        ASSERT_TRUE(runUntilLive(iSoilwork::TYPE_SENBETSU));
        finish(iSoilwork::TYPE_TAOKOSHI);
        finish(iSoilwork::TYPE_SENBETSU);
        ASSERT_TRUE(runUntilLive(iSoilwork::TYPE_IKUBYO));
        soil().clearRiceHills();
        giveSeedlings(100);
        ASSERT_TRUE(runUntilLive(iSoilwork::TYPE_YOHA));
        soil().plantRemaining({cSpecTanboSoil::PLANT_GRID, 0, 0});
        ASSERT_TRUE(runUntilLive(iSoilwork::TYPE_IKUSEI));
    }
    // The crop ripens in late summer; then harvest, hanging, drying, threshing and hulling as
    // the scripts drive them, and the completion.
    void playToTheEnd() {
        runUntil(hoursOf(date().mDate.mYear, 1, 2));
        soil().getIneGrow().mPhase = cSpecTanboIneGrow::PHASE_SEIJYUKU;
        ASSERT_TRUE(runUntilLive(iSoilwork::TYPE_SYUKAKU));
        mHeroine.mAct = 5;
        auto* harvest = static_cast<cSoilworkSyukaku*>(live(iSoilwork::TYPE_SYUKAKU));
        for (int16_t hill = 0; hill < static_cast<int16_t>(soil().Inakabus.size()); ++hill) {
            addHit(0.0f, 0.0f, hill);
            harvest->cut();
        }
        finish(iSoilwork::TYPE_SYUKAKU);
        ASSERT_TRUE(runUntilLive(iSoilwork::TYPE_HASAGAKE));
        mHeroine.mAct = 6;
        soil().hangBundles();
        ASSERT_TRUE(runUntilLive(iSoilwork::TYPE_HASAHOSHI));
        soil().getIneGrow().mDryRate = 0.9f;
        finish(iSoilwork::TYPE_HASAHOSHI);
        ASSERT_TRUE(runUntilLive(iSoilwork::TYPE_DAKKOKU));
        mHeroine.mAct = 7;
        auto* threshing = static_cast<cSoilworkDakkoku*>(live(iSoilwork::TYPE_DAKKOKU));
        threshing->mTool = cSoilworkDakkoku::kToolKokibashi;
        while (threshing->mIneCount > 0) threshing->addBundles(-1);
        ASSERT_TRUE(runUntilLive(iSoilwork::TYPE_MOMISURI));
        mHeroine.mAct = 8;
        auto* hulling = static_cast<cSoilworkMomisuri*>(live(iSoilwork::TYPE_MOMISURI));
        hulling->mTool = cSoilworkMomisuri::kToolKineUsu;
        for (int i = 0; i < 200 && hulling->mPolish < cSoilworkMomisuri::kMaxPolish; ++i)
            tanbo().addSeimaiBuai(*hulling);
        frame();
        ASSERT_EQ(live(iSoilwork::TYPE_MOMISURI), nullptr);
        // The completion script.
        mGrade = result().mMomisuri_SeimaiBuai;
        result().storeGrain();
        tanbo().applyHarvest();
        tanbo().setHarvestCount(tanbo().mHarvestCount + 1);
    }

    uint8_t mGrade = 0;
};

TEST_F(PaddyYearTest, AYearFromWaitingToWaitingThenOneLeftToTheDeadline) {
    frame();
    EXPECT_NE(cSpecTanbo::getDeadline(2), -1.0f) << "the waiting step set this year's deadlines";
    ASSERT_NO_FATAL_FAILURE(playToGrowing());
    EXPECT_EQ(soil().getInakabuCount(), 100);
    ASSERT_NO_FATAL_FAILURE(playToTheEnd());

    EXPECT_EQ(tanbo().getSoilworkCount(), 1u);
    EXPECT_NE(live(iSoilwork::TYPE_NONE), nullptr);
    EXPECT_EQ(mGrade, 11);
    EXPECT_GT(held("Grain_Hakumai"), 0);
    EXPECT_EQ(tanbo().mHarvestCount, 1);
    EXPECT_EQ(soil().getIneGrow().getPhase(), cSpecTanboIneGrow::PHASE_NONE) << "the crop was committed";
    EXPECT_GT(tanbo().mIneLevel, 0.0f);

    // The next year is left undone: its steps time out and deadline 2 closes it with the
    // least grade and the least grain.
    const int32_t before = grain();
    const uint16_t year = date().mDate.mYear;
    ASSERT_LT(runUntil(hoursOf(year + 1, 3, 2, 1.0f), 5000), 5000);
    EXPECT_EQ(tanbo().mHarvestCount, 2);
    // Paddy rice (grade 0) stores no grain: the deadline raised the grade to at least 1.
    EXPECT_GT(grain(), before);
    // The waiting step it left ends at once on winter's third day and opens the year after.
    EXPECT_NE(live(iSoilwork::TYPE_SENBETSU), nullptr);
}

TEST_F(PaddyYearTest, SavingAndLoadingAfterPlantingChangesNothing) {
    frame();
    ASSERT_NO_FATAL_FAILURE(playToGrowing());
    // The save: written as a save writes it and read into a fresh block.
    cBackupSpecTanbo saved;
    tanbo().capture(saved);
    std::vector<cBackupSpecTanbo*> blocks = {&saved};
    const std::string body = iBackupData::toBody(blocks);
    const double savedHours = date().getGameHours();
    const int32_t grainBefore = grain();

    ASSERT_NO_FATAL_FAILURE(playToTheEnd());
    const int32_t grainWithout = grain() - grainBefore;
    const uint8_t gradeWithout = mGrade;
    ASSERT_GT(grainWithout, 0);

    // Loaded at the same moment, the year is played to its end once more.
    cBackupSpecTanbo loaded;
    std::vector<cBackupSpecTanbo*> read = {&loaded};
    iBackupData::fromBody(read, "PaddyYearTest", body.data(), body.size());
    GAMEDATE_T at;
    at.fromHours(static_cast<float>(savedHours));
    setDate(at.mYear, at.mMonth, at.mDay, at.mTime);
    tanbo().apply(loaded);
    EXPECT_EQ(soil().getInakabuCount(), 100);
    EXPECT_NE(live(iSoilwork::TYPE_IKUSEI), nullptr);
    const int32_t grainLoaded = grain();
    ASSERT_NO_FATAL_FAILURE(playToTheEnd());
    EXPECT_EQ(grain() - grainLoaded, grainWithout);
    EXPECT_EQ(mGrade, gradeWithout);
    EXPECT_EQ(tanbo().mHarvestCount, 1);
}

}  // namespace
}  // namespace yoha::test
