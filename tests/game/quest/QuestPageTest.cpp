/*
 * Checks how a running quest fills the requirement menu of the HUD. The fixture starts Q_Cove and
 * creates a menu with three selection entries; a test then changes the quest's values and calls
 * buildRequirementMenu, which writes rows and selection settings into that menu. Nothing reaches
 * the rows until that call, so it has to follow each change to the values. The small readers turn
 * a row and column into text, font or texture id, where column 0 is the check box, column 1 the
 * requirement text and column 2 the progress.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/quest/QuestHudSupport.h"
#include "quest/cQuestValue.h"
#include "quest/cResourceQuestTicket.h"
#include "widget/cHudMenuRowData.h"
#include "widget/iHudCreator.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"

namespace {

class QuestPageTest : public yoha::test::QuestHudFixture {
protected:
    void SetUp() override {
        QuestHudFixture::SetUp();
        mQuest = start("Q_Cove");
        ASSERT_NE(mQuest, nullptr);
        // The creator makes the menu inside a new framework group, and the cast below fails the
        // setup if the name yields another kind of HUD object.
        Vx::cHudCreatorGroup creator(Vx::hashString("Menu"), mFrameworkHud->createGroup(3).get(), 7);
        mMenu = dynamic_cast<Vx::tHudMenu*>(creator.create());
        ASSERT_NE(mMenu, nullptr);
        mMenu->buildSelectList(3);
    }
    // Two-line tickets show the leader mark and a line break.
    std::vector<std::vector<std::string>> mainRows() const override {
        // Tall has the same broken text in both languages, so the two-line checks hold whichever
        // language is current.
        return {{"Q_Cove", "J-Cove", "Cove"},
                {"Q_Cove-0a-Item Wood", "J ~Item~", "Bring ~Item~"},
                {"Q_Cove-0a-Tall", "First\nSecond", "First\nSecond"},
                {"Q_Rice", "J-Rice", "Rice"}};
    }
    // The name links a value to its ticket, while current and quota give the progress text: 1 and
    // 5 read "1/5".
    void add(const std::string& name, int current, int quota) {
        mQuest->mValues.push_back(std::make_unique<cQuestValue<int>>(*mQuest, name, current, quota));
    }
    std::string text(size_t row, size_t column) const {
        const auto& rows = mMenu->getRows();
        // An index out of range gives a marker text, so a missing cell fails a comparison, even
        // one that expects an empty string.
        if (row >= rows.size() || column >= rows[row]->mColumns.size()) return "<none>";
        return yoha::test::columnText(*rows[row]->mColumns[column]);
    }
    Vx::tHudFont* cell(size_t row, size_t column) const {
        const auto& rows = mMenu->getRows();
        if (row >= rows.size() || column >= rows[row]->mColumns.size()) return nullptr;
        return rows[row]->mColumns[column]->getFont();
    }
    // The row must exist, so callers assert the row count first. A first column that is no texture
    // column, or has no image, gives 0xFFFFFFFF.
    uint32_t icon(size_t row) const {
        auto* column = dynamic_cast<Vx::cHudMenuColumnTexture*>(mMenu->getRows()[row]->mColumns[0].get());
        return column && !column->mImages.empty() ? column->mImages[0].mTextureId : 0xFFFFFFFFu;
    }

    cQuest* mQuest = nullptr;
    Vx::tHudMenu* mMenu = nullptr;
};

TEST_F(QuestPageTest, OneRowPerValueWithBoxTextAndProgress) {
    mQuest->buildRequirementMenu(*mMenu);
    // A quest without values still gets one row, with an open box and two blank texts.
    ASSERT_EQ(mMenu->getRows().size(), 1u) << "at least one row";
    EXPECT_EQ(icon(0), static_cast<uint32_t>(mHud->getCheckBoxTexture(false)));
    EXPECT_EQ(text(0, 1), "");
    EXPECT_EQ(text(0, 2), "");

    add("Item Wood", 2, 2);
    add("Tall", 0, 3);
    // No ticket row carries this name, yet the value still gets its own row with its progress.
    add("Other", 1, 5);
    mQuest->buildRequirementMenu(*mMenu);
    ASSERT_EQ(mMenu->getRows().size(), 3u);
    const cResourceQuestTicket* ticket = mQuest->mpRow->findTicket(0, 0, "Item Wood");
    ASSERT_NE(ticket, nullptr);
    // The expected text comes from the ticket itself, built with the leader mark, so the check
    // does not depend on the current language.
    EXPECT_EQ(text(0, 1), ticket->buildText(*mQuest, true));
    EXPECT_FALSE(text(0, 1).empty());
    EXPECT_EQ(icon(0), static_cast<uint32_t>(mHud->getCheckBoxTexture(true)));
    EXPECT_EQ(icon(1), static_cast<uint32_t>(mHud->getCheckBoxTexture(false)));
    EXPECT_EQ(text(0, 2), "2/2");
    EXPECT_EQ(text(2, 2), "1/5");
    EXPECT_EQ(cell(0, 2)->mAlign, Vx::tHudBase::LC);
    // Two-line texts shrink to 0.92 and are marked multi-line; one-line texts keep 1.
    EXPECT_NE(text(1, 1).find('\n'), std::string::npos) << text(1, 1);
    EXPECT_EQ(text(0, 1).find('\n'), std::string::npos) << text(0, 1);
    for (size_t row = 0; row < 3; ++row) {
        // The expected scale and flag follow from the text actually shown, so the loop covers both
        // kinds of row with the same checks.
        const bool twoLines = text(row, 1).find('\n') != std::string::npos;
        const float scale = twoLines ? 0.92f : 1.0f;
        EXPECT_FLOAT_EQ(cell(row, 1)->mScale[0].mCurrent, scale) << row;
        EXPECT_FLOAT_EQ(cell(row, 1)->mScale[1].mCurrent, scale) << row;
        const auto* column =
            dynamic_cast<const Vx::cHudMenuColumnStr*>(mMenu->getRows()[row]->mColumns[1].get());
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->mbMultiLine, twoLines ? 1 : 0) << row;
    }
    for (size_t column = 1; column < 3; ++column) {
        EXPECT_EQ(cell(1, column)->mColor[0].mCurrent, Vx::Color(0xFF000000u));
        EXPECT_EQ(cell(1, column)->mOutlineColor.mCurrent, Vx::Color(0xFFFFFFFFu));
    }

    // Fewer values delete the surplus rows and reuse the others.
    const Vx::cHudMenuRowData* first = mMenu->getRows()[0].get();
    // Shrinking destroys the last two values and keeps Item Wood. The row's address, taken before
    // the rebuild, then shows that the row object survived.
    mQuest->mValues.resize(1);
    mQuest->buildRequirementMenu(*mMenu);
    ASSERT_EQ(mMenu->getRows().size(), 1u);
    EXPECT_EQ(mMenu->getRows()[0].get(), first);
}

TEST_F(QuestPageTest, SelectionEntriesHoldThePageSettings) {
    mQuest->buildRequirementMenu(*mMenu);
    const auto& slots = mMenu->getSlots();
    ASSERT_GE(slots.size(), 3u);
    EXPECT_EQ(slots[0].mSettings[3], 252);
    EXPECT_EQ(slots[1].mSettings[0] & 0x03, 0x02);
    EXPECT_EQ(slots[1].mSettings[1], 0);
    const std::array<uint8_t, 6> start = {0xF4, 0x01, 0xF4, 0x01, 220, 0};
    // The bytes from setting 4 on hold the start value with the low byte first: F4 01 F4 01 reads
    // as 0x01F401F4, the value expected of this entry below.
    for (size_t i = 0; i < start.size(); ++i) EXPECT_EQ(slots[1].mSettings[4 + i], start[i]) << i;
    EXPECT_EQ(slots[2].mSettings[3], 4);
    // Every entry is back at its start value.
    EXPECT_EQ(slots[0].mValue, 0u);
    EXPECT_EQ(slots[1].mValue, 0x01F401F4u);
    EXPECT_EQ(slots[2].mValue, 0u);

    // A menu with fewer entries gets only those.
    mMenu->buildSelectList(1);
    mQuest->buildRequirementMenu(*mMenu);
    ASSERT_EQ(mMenu->getSlots().size(), 1u);
    EXPECT_EQ(mMenu->getSlots()[0].mSettings[3], 252);
}

}  // namespace
