// Saving and loading in the sample world, in the running program on a fresh sample data folder:
// the village saves on arrival with the saving indicator fading in and out, and after a restart
// the title's load screen shows the slots with their dates and the saved slot's details, then
// continues the saved game in the village.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "SampleWorldFixture.h"
#include "file/sFile.h"
#include "flow/sTitle.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "state/sSave.h"
#include "widget/cHudGroup.h"
#include "widget/cHudMenuRowData.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"
#include "YohaTestPaths.h"

#if defined(YOHA_DATA_PATH) && defined(YOHA_SAMPLE_DATA)

namespace {

std::string fontText(const Vx::cHudGroup& group, const std::string& name) {
    const auto* font = dynamic_cast<const Vx::tHudFont*>(group.findHudByName(name));
    return font ? font->getText() : std::string("<missing>");
}

std::string cellText(const Vx::cHudMenuRowData& row, size_t column) {
    if (column >= row.mColumns.size()) return "<no column>";
    const Vx::tHudFont* font = row.mColumns[column]->getFont();
    return font ? font->getText() : std::string("<no font>");
}

class SampleSaveScreenGpu : public yoha::test::SampleWorldFixture {
protected:
    static Vx::cHudGroup* indicator() {
        const sSave* save = sSave::get();
        const Vx::sHud* hud = Vx::sHud::get();
        return save && hud ? hud->findGroup(static_cast<int32_t>(save->getIndicatorGroup())) : nullptr;
    }
    // The open load screen: the group holding the slot list.
    static Vx::cHudGroup* loadScreen() {
        const Vx::sHud* hud = Vx::sHud::get();
        if (!hud) return nullptr;
        for (uint32_t list = 0; list < Vx::sHud::kListCount; ++list) {
            for (const auto& group : hud->getGroups(list)) {
                if (group->findHudByName("Menu") && group->findHudByName("Detail_GameDate")) return group.get();
            }
        }
        return nullptr;
    }
};

TEST_F(SampleSaveScreenGpu, TheVillageSavesAndTheTitleLoadsTheSlot) {
    // A new game: the village saves to the auto-save slot on arrival.
    ASSERT_TRUE(start());
    ASSERT_TRUE(runUntil(inVillage, 3000, kEnter)) << "Enter on the title did not reach the village";
    Vx::cHudGroup* saving = indicator();
    ASSERT_NE(saving, nullptr) << "start-up made the saving indicator from its layout";
    float highest = 0.0f;
    bool shown = false, hiddenAgain = false;
    for (int i = 0; i < 1500 && !hiddenAgain; ++i) {
        frame();
        const float alpha = indicator() ? indicator()->mAlpha.mCurrent : 0.0f;
        highest = std::max(highest, alpha);
        if (alpha >= 1.0f) shown = true;
        if (shown && alpha <= 0.0f && sSave::get()->isIdle()) hiddenAgain = true;
    }
    EXPECT_TRUE(shown) << "the indicator faded in while the game was saved (highest " << highest << ")";
    EXPECT_TRUE(hiddenAgain) << "the indicator faded out after the save";
    const uint32_t hpMax = sSpec::get()->getCharacter()->mHpMax;
    ASSERT_TRUE(std::filesystem::exists(mDir.path() / "dataWin" / "Savedata" / "game00"));

    // A new run: Space on the title opens the load screen.
    mApp.reset();
    ASSERT_TRUE(start());
    Vx::cHudGroup* screen = nullptr;
    ASSERT_TRUE(runUntil([&] { return (screen = loadScreen()) != nullptr; }, 3000, kSpace))
        << "Space on the title did not open the load screen";
    ASSERT_NE(sTitle::get(), nullptr);
    EXPECT_EQ(fontText(*screen, "Page"), "Page 1/3");
    auto* menu = dynamic_cast<Vx::tHudMenu*>(screen->findHudByName("Menu"));
    ASSERT_NE(menu, nullptr);
    const auto& rows = menu->getRows();
    ASSERT_EQ(rows.size(), 6u) << "slots 0-5";
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(cellText(*rows[i], 0), std::to_string(i));
    // The configuration is English: "Mon. D, YYYY H:MM".
    EXPECT_TRUE(std::regex_match(cellText(*rows[0], 1), std::regex(R"([A-Z][a-z]{2}\. \d{1,2}, \d{4} \d{1,2}:\d{2})")))
        << cellText(*rows[0], 1);
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(cellText(*rows[i], 1), "No Data") << "slot " << i;
    EXPECT_EQ(screen->findHudByName("AutoSaveSlot")->mHudF & Vx::tHudBase::HUDF_HIDE, 0u)
        << "the auto-save mark shows on the first page";
    EXPECT_EQ(screen->findHudByName("DetailBg")->mAlpha.mCurrent, 1.0f) << "slot 0 has a game";
    EXPECT_TRUE(fontText(*screen, "Detail_GameDate").rfind("Chapter ", 0) == 0) << fontText(*screen, "Detail_GameDate");
    EXPECT_EQ(fontText(*screen, "Detail_Place_Value"), "Village");
    EXPECT_EQ(fontText(*screen, "Detail_Hp_Value"), std::to_string(hpMax));
    EXPECT_TRUE(std::regex_match(fontText(*screen, "Detail_PlayTime_Value"), std::regex(R"(\d+:\d{2})")));

    // Enter continues the saved game in the village.
    ASSERT_TRUE(runUntil(inVillage, 3000, kEnter)) << "Enter on the load screen did not continue the game";
    EXPECT_EQ(sTitle::get(), nullptr);
    EXPECT_EQ(sSave::get()->getLastSlot(), 0);
}

}  // namespace

#endif
