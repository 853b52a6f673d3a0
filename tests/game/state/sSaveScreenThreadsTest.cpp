// The save screens' slot texts and the saving indicator, on HUD layouts and slot files written
// and read by the game's save manager.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "farming/cBackupSpecTanbo.h"
#include "game/hud/HudScreenSupport.h"
#include "game/stage/StageTestSupport.h"
#include "stage/sBg.h"
#include "state/cBackupSpecCharacter.h"
#include "state/cBackupSpecDate.h"
#include "state/cBackupSpecEvent.h"
#include "state/cBackupSpecPlayData.h"
#include "state/cGameData.h"
#include "state/cSpecPlayData.h"
#include "state/sSave.h"
#include "widget/tHudMenu.h"
#include "widget/tHudRadarChart.h"

namespace yoha::test {
namespace {

constexpr const char* kScreenLayout = R"({"Hud": [
    {"Class": "Font", "mName": "Page"},
    {"Class": "Menu", "mName": "Menu"},
    {"Class": "Texture", "mName": "AutoSaveSlot_Bg"},
    {"Class": "Font", "mName": "AutoSaveSlot"},
    {"Class": "Texture", "mName": "DetailBg"},
    {"Class": "Font", "mName": "Detail_GameDate"},
    {"Class": "Font", "mName": "Detail_Place_Value"},
    {"Class": "Font", "mName": "Detail_Travel_Value"},
    {"Class": "Font", "mName": "Detail_PlayTime_Value"},
    {"Class": "Font", "mName": "Detail_Hp_Value"},
    {"Class": "Font", "mName": "Detail_Strength_Value"},
    {"Class": "Font", "mName": "Detail_Vital_Value"},
    {"Class": "Font", "mName": "Detail_Eat_Value"},
    {"Class": "Font", "mName": "Detail_Luck_Value"},
    {"Class": "Font", "mName": "Detail_Magic_Value"},
    {"Class": "RadarChart", "mName": "IneGraph", "mSegment": 6}]})";

class SaveScreenTest : public HudScreenFixture {
protected:
    void SetUp() override {
        HudScreenFixture::SetUp();
        std::filesystem::create_directories(mDir / "dataWin" / "Savedata");
        mSave = std::make_unique<sSave>();
        mBg = std::make_unique<sBg>();
        residentTexts("Text/SaveLoad.csvtxt", {{"Page", "Page ~Value~"},
                                               {"NoData", "No data"},
                                               {"Detail_GameDate", "Ch.~Chapter~ Y~Year~ ~Season~ D~Day~"}});
        residentTexts("Text/Game.csvtxt", {{"Season_Spring", "Spring"}, {"Season_Autumn", "Autumn"}});
        residentTexts("Text/Event/Place.csvtxt", {{"P_Tower", "Tower ~Floor~F"}});
        mGroup = loadLayout("Param/Hud/System/SaveLoad.json", kScreenLayout);
        ASSERT_NE(mGroup, nullptr);
    }
    void TearDown() override {
        mBg.reset();
        mSave.reset();
        HudScreenFixture::TearDown();
    }

    void drain() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!mSave->isIdle() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(mSave->isIdle());
    }
    // Writes the game state into the slots and reads them back as the load screen does.
    void saveAndRead(std::initializer_list<uint8_t> slots, std::vector<uint8_t> readSlots) {
        for (const uint8_t slot : slots) mSave->saveGame(slot, false, 0.0f);
        drain();
        mSave->readGameSlots(readSlots, true);
        drain();
    }
    // The slot file's write time as the header records it.
    void setWriteTime(uint8_t slot, uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute) {
        Vx::sSave::READINFO_T* info = mSave->getReadInfo(sSave::INFO_GAME, slot);
        ASSERT_TRUE(info && info->getHeader());
        auto* header = reinterpret_cast<Vx::sSave::HEADER_T*>(info->mData.data());
        header->mTime.mYear = year;
        header->mTime.mMonth = month;
        header->mTime.mDay = day;
        header->mTime.mHour = hour;
        header->mTime.mMinute = minute;
    }
    int32_t id() const { return mGroup->getId(); }
    std::string text(const std::string& name) { return widget<Vx::tHudFont>(*mGroup, name).getText(); }
    Vx::tHudMenu& menu() { return widget<Vx::tHudMenu>(*mGroup, "Menu"); }

    std::unique_ptr<sSave> mSave;
    std::unique_ptr<sBg> mBg;
    Vx::cHudGroup* mGroup = nullptr;
};

TEST_F(SaveScreenTest, PageTextAndSlotMenu) {
    mSave->setPageText(id(), 0);
    EXPECT_EQ(text("Page"), "Page 1/3");
    mSave->setPageText(id(), 2);
    EXPECT_EQ(text("Page"), "Page 3/3");

    // Slots 1 and 3 written; 2 was asked for but has no file; 0, 4 and 5 were never read.
    saveAndRead({1, 3}, {1, 2, 3});
    setWriteTime(1, 2019, 3, 5, 14, 7);
    setWriteTime(3, 2020, 12, 31, 9, 0);
    menu().clearRows();
    menu().addRow()->addColumn<Vx::cHudMenuColumnStr>();
    Vx::cHudMenuRowData* second = menu().addRow();
    second->addColumn<Vx::cHudMenuColumnStr>();
    second->addColumn<Vx::cHudMenuColumnStr>();
    mConfig->mLanguage = 1;
    mSave->setupSlotMenu(id(), 0, 5);
    const auto& rows = menu().getRows();
    ASSERT_EQ(rows.size(), 6u) << "two rows there, four added";
    EXPECT_EQ(cellText(*rows[2], 0), "2");
    EXPECT_EQ(rows[2]->mColumns[0]->getFont()->mFontKind, 3);
    EXPECT_EQ(cellText(*rows[0], 0), "0");
    EXPECT_EQ(rows[0]->mColumns.size(), 1u) << "a row of the layout keeps its columns";
    EXPECT_EQ(cellText(*rows[1], 1), "Mar. 5, 2019 14:07");
    EXPECT_EQ(cellText(*rows[2], 1), "No data") << "no file";
    EXPECT_EQ(cellText(*rows[3], 1), "Dec. 31, 2020 9:00");
    EXPECT_EQ(cellText(*rows[4], 1), "No data") << "never read";
    ASSERT_GE(menu().mColumnLayout.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(menu().mColumnLayout[i].mAlign, 0);
        EXPECT_EQ(menu().mColumnLayout[i].mFlags & Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_ALIGN_UNSET, 0);
    }
    EXPECT_NE(menu().mColumnLayout[1].mFlags & Vx::HUD_MENU_COLUMN_LAYOUT_T::FLAG_STRETCH, 0);
    EXPECT_FALSE(hidden(widget(*mGroup, "AutoSaveSlot")));

    mConfig->mLanguage = 0;
    mSave->setupSlotMenu(id(), 0, 5);
    EXPECT_EQ(cellText(*rows[1], 1), "2019/3/5 14:07");

    // Slot 0 is on the first page only: its marks hide on another page and come back.
    mSave->setupSlotMenu(id(), 6, 11);
    EXPECT_TRUE(hidden(widget(*mGroup, "AutoSaveSlot_Bg")));
    EXPECT_TRUE(hidden(widget(*mGroup, "AutoSaveSlot")));
    EXPECT_EQ(cellText(*rows[0], 0), "6");
    mSave->setupSlotMenu(id(), 0, 5);
    EXPECT_FALSE(hidden(widget(*mGroup, "AutoSaveSlot_Bg")));
    EXPECT_FALSE(hidden(widget(*mGroup, "AutoSaveSlot")));

    // An unknown group changes nothing and fails nothing.
    mSave->setPageText(id() + 1000, 1);
    mSave->setupSlotMenu(id() + 1000, 0, 5);
    mSave->setupSlotDetail(id() + 1000, 1);
    EXPECT_EQ(text("Page"), "Page 3/3");
}

TEST_F(SaveScreenTest, SlotDetailFromTheSavedBlocks) {
    auto database = makeStageDatabase("Amagaeshi_Floor");
    database->mPlaceName = "P_Tower";
    database->mStageHash = Vx::hashString("Omake_Amagaeshi");  // the tower numbers its floors
    mBg->addDatabase(std::move(database));
    mSpec->getPlayData()->mPlayTimeSec = 7384;
    saveAndRead({2}, {2, 4});
    cGameData* data = mSave->getGameData(2);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getPlayData().mPlayTimeSec, 7384u) << "written and read back";
    data->getEvent().mChapter = 3;
    data->getEvent().mTravelComplete = 12;
    data->getDate().mYear = 2;
    data->getDate().mMonth = 2;
    data->getDate().mDay = 9;
    data->getCommon().mBgName = "Amagaeshi_Floor";
    data->getPlayData().mAmagaeshi_Round = 1;
    data->getPlayData().mAmagaeshi_Floor = 4;
    data->getCharacter().mHpMax = 350;
    for (size_t i = 0; i < data->getCharacter().mParameters.size(); ++i)
        data->getCharacter().mParameters[i] = static_cast<uint16_t>(100 + i);
    cBackupSpecTanbo& paddy = data->getTanbo();
    for (uint8_t i = 0; i < 6; ++i) {
        paddy.StatusIne.Potential[i] = 1000.0 + i;
        paddy.Soil.Ine.Potential[i] = 2000.0 + i;
    }

    mSave->setupSlotDetail(id(), 2);
    EXPECT_FLOAT_EQ(widget(*mGroup, "DetailBg").mAlpha.mCurrent, 1.0f);
    EXPECT_EQ(text("Detail_GameDate"), "Ch." + ::sHud::makeKansuuji(3) + " Y2 Autumn D10");
    EXPECT_EQ(text("Detail_Place_Value"), "Tower " + ::sHud::makeKansuuji(105) + "F");
    EXPECT_EQ(text("Detail_Travel_Value"), "12");
    EXPECT_EQ(text("Detail_PlayTime_Value"), "2:03");
    EXPECT_EQ(text("Detail_Hp_Value"), "350");
    // Strength, Vital, Eat, Luck and Magic show entries 0, 1, 3, 4 and 2.
    EXPECT_EQ(text("Detail_Strength_Value"), "100");
    EXPECT_EQ(text("Detail_Vital_Value"), "101");
    EXPECT_EQ(text("Detail_Eat_Value"), "103");
    EXPECT_EQ(text("Detail_Luck_Value"), "104");
    EXPECT_EQ(text("Detail_Magic_Value"), "102");
    auto& graph = widget<Vx::tHudRadarChart>(*mGroup, "IneGraph");
    ASSERT_GE(graph.getGraph(0).mValues.size(), 6u);
    EXPECT_FLOAT_EQ(graph.getGraph(0).mValues[5].mValue, 1005.0f) << "the reported crop before growing";
    paddy.Soil.Ine.mbStart = true;
    mSave->setupSlotDetail(id(), 2);
    EXPECT_FLOAT_EQ(graph.getGraph(0).mValues[5].mValue, 2005.0f) << "the growing crop";

    // A stage the database lacks leaves the place empty.
    data->getCommon().mBgName = "Nowhere";
    mSave->setupSlotDetail(id(), 2);
    EXPECT_EQ(text("Detail_Place_Value"), "");

    // Slot 4 has no file: the view fades away and its texts stay.
    mSave->setupSlotDetail(id(), 4);
    EXPECT_FLOAT_EQ(widget(*mGroup, "DetailBg").mAlpha.mCurrent, 0.0f);
    EXPECT_FALSE(widget(*mGroup, "DetailBg").mAlpha.isActive());
    EXPECT_EQ(text("Detail_Hp_Value"), "350");
}

// The indicator group fades in over 15 frames for a write, stays for 120 idle frames from its
// fade-in and fades out over 60; it never restarts an easing already at its end.
TEST_F(SaveScreenTest, SavingIndicatorFadesInHoldsAndFadesOut) {
    Vx::cHudGroup& group = *mFrameworkHud->createGroup(0).get();
    Vx::cEasing<float>& fade = group.mAlpha;
    fade.setValue(0.0f);
    const auto frame = [&group, &fade] {
        sSave::updateSavingIndicator(&group);
        fade.update(1.0f);
    };

    // The system file alone asks for no indicator; the written flag still shows it.
    mSave->saveSystemData(false, 0.0f);
    drain();
    EXPECT_TRUE(mSave->isWritten());
    frame();
    EXPECT_FALSE(mSave->isWritten());
    EXPECT_FLOAT_EQ(fade.mEnd, 1.0f);
    for (int i = 1; i < 16; ++i) frame();
    EXPECT_FLOAT_EQ(fade.mCurrent, 1.0f);
    EXPECT_FALSE(fade.isActive());
    for (int i = 16; i < 120; ++i) frame();
    EXPECT_FLOAT_EQ(fade.mEnd, 1.0f) << "119 idle frames";
    frame();
    EXPECT_FLOAT_EQ(fade.mEnd, 0.0f) << "120 idle frames";
    EXPECT_TRUE(fade.isActive());
    EXPECT_FLOAT_EQ(mSave->getIndicatorTimer(), 120.0f);

    // A write just as the fade-out starts: the value is still exactly 1, so it stops there.
    mSave->saveSystemData(false, 0.0f);
    drain();
    sSave::updateSavingIndicator(&group);
    EXPECT_FALSE(fade.isActive());
    EXPECT_FLOAT_EQ(fade.mCurrent, 1.0f);
    EXPECT_FLOAT_EQ(fade.mEnd, 1.0f);
    EXPECT_FLOAT_EQ(mSave->getIndicatorTimer(), 0.0f);

    for (int i = 0; i < 120; ++i) frame();
    for (int i = 0; i < 61; ++i) frame();
    EXPECT_FLOAT_EQ(fade.mCurrent, 0.0f);
    EXPECT_FALSE(fade.isActive());
    // Already hidden: more idle frames start nothing.
    frame();
    EXPECT_FALSE(fade.isActive());
}

// An indicator-flagged save waiting on the save thread keeps the indicator up while the thread
// runs; the queue is read under its lock.
TEST_F(SaveScreenTest, PendingIndicatorSaveKeepsItShownWhileTheThreadRuns) {
    Vx::cHudGroup& group = *mFrameworkHud->createGroup(0).get();
    group.mAlpha.setValue(0.0f);
    mTimer->timer.mTotalTime = 0.0f;
    // Written a second from now (60 frames at the base rate).
    mSave->saveGame(5, true, 60.0f);
    mSave->clearWritten();
    for (int i = 0; i < 200; ++i) {
        sSave::updateSavingIndicator(&group);
        group.mAlpha.update(1.0f);
        std::this_thread::yield();
    }
    EXPECT_FLOAT_EQ(group.mAlpha.mEnd, 1.0f) << "still pending";
    EXPECT_FLOAT_EQ(mSave->getIndicatorTimer(), 0.0f);
    drain();
    sSave::updateSavingIndicator(&group);
    EXPECT_FLOAT_EQ(mSave->getIndicatorTimer(), 1.0f) << "idle once written";
}

}  // namespace
}  // namespace yoha::test
