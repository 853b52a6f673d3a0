/*
 * Checks the vertical scroller: how text becomes rows, how rows are placed and faded, and what
 * moves the offset. A test usually makes a scroller of known height, sets its flags or offset and
 * calls updateA, which creates or kills the rows' child widgets. The expected positions come from
 * one model: a row's y is a margin of a quarter pitch, plus the scroll offset, plus the heights of
 * the rows before it. The offset is 0 at the top and grows negative as the rows move up. Later
 * tests cover pads, scroll bars, layout text and language tables.
 */
#include "widget/tHudVScroll.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HudMsgBoxSupport.h"
#include "debug/cDebugMenuRoot.h"
#include "file/cFileReadCb.h"
#include "file/cResourceCsvText.h"
#include "file/iFileReadCb.h"
#include "input/iPadObject.h"
#include "widget/cHudGroup.h"
#include "widget/tHudFont.h"
#include "widget/tHudScrollBar.h"
#include "widget/tHudTexture.h"

namespace {

using Vx::tHudBase;
using Vx::tHudFont;
using Vx::tHudVScroll;
using Row = Vx::tHudVScroll::cRow;

// The margin is thus 7. Many expected numbers below are built from 28 and 7, and they hold only
// for languages or flags that give this pitch.
constexpr float kP = 28.0f;      // the English pitch
constexpr float kQ = kP / 4.0f;  // the margins

// Answers with a fixed type and leaves the stick to the inherited mMain, which the tests write
// directly. Type 0 is what the scrolling test treats as the keyboard.
class FakePad : public Vx::iPadObject {
public:
    explicit FakePad(uint8_t type) : mType(type) {}
    uint8_t getType() override { return mType; }

private:
    uint8_t mType;
};

// Text tables as the game's callback makes them.
class TextTableCb : public Vx::iFileReadCb {
public:
    bool accepts(uint32_t kind) const override { return kind == Vx::hashStringConst("txtcsv"); }
    void build(Vx::cFileContents& entry) const override {
        // The table is built and analysed from the entry's raw bytes, so the buffer may be
        // released only after that. Releasing it earlier would leave analyze without its text.
        auto* table = new Vx::cResourceCsvText(reinterpret_cast<const char*>(entry.getBuffer()),
                                               static_cast<uint32_t>(entry.getSize()), entry.getPath());
        table->analyze();
        entry.setResource(table);
        entry.releaseBuffer();
    }
};

class HudVScrollTest : public yoha::test::HudMsgBoxFixture {
protected:
    // The default height of 110 is chosen for rows of 28: three fit with their margins, 98 in all,
    // and a fourth does not. An empty text still makes one empty row, so tests that add rows
    // themselves call clearRows first.
    tHudVScroll* makeScroll(const std::string& text, float height = 110.0f) {
        auto* scroll = make<tHudVScroll>("VScroll");
        scroll->mWidth = 300.0f;
        scroll->mHeight = height;
        scroll->setText(text, true);
        return scroll;
    }
    FakePad& addPad(uint8_t type, float y) {
        auto pad = std::make_unique<FakePad>(type);
        pad->mMain = Vx::Vec2(0.0f, y);
        // The reference is taken before the pointer is moved into the list. Moving a unique_ptr
        // leaves the pad itself in place, so the reference stays valid for as long as the list
        // holds the pad.
        FakePad& ref = *pad;
        mPad->getPads().push_back(std::move(pad));
        // The newest pad becomes the active one, which is why a test that clears the list can
        // simply add another.
        mPad->setActiveIndex(static_cast<int32_t>(mPad->getPads().size()) - 1);
        return ref;
    }
    static std::vector<std::string> texts(const tHudVScroll& scroll) {
        std::vector<std::string> out;
        for (const auto& row : scroll.getRows()) out.push_back(row->mText);
        return out;
    }
    // The index is checked by at(), which throws if there are fewer rows than a test expects.
    static const Row& row(const tHudVScroll& scroll, size_t i) { return *scroll.getRows().at(i); }
};

// A text with n line feeds gives n + 1 rows, so a trailing feed leaves an empty last row and an
// empty text gives one empty row.
TEST_F(HudVScrollTest, TextsSplitIntoRowsAtEveryLineFeed) {
    struct Case {
        const char* text;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"one", {"one"}},
        {"one\ntwo", {"one", "two"}},
        {"one\n", {"one", ""}},
        {"\n\nthree", {"", "", "three"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        tHudVScroll scroll;
        // A leftover offset shows that replacing the text also scrolls back to the top.
        scroll.mScrollOffset = -20.0f;
        scroll.setText(c.text, true);
        EXPECT_EQ(texts(scroll), c.rows) << c.text;
        EXPECT_EQ(scroll.mScrollOffset, 0.0f);
        for (const auto& r : scroll.getRows()) {
            EXPECT_EQ(r->mScale, 1.0f);
            EXPECT_EQ(r->mOffsetX, 0.0f);
            EXPECT_EQ(r->mExtraHeight, 0.0f);
        }
    }
    tHudVScroll scroll;
    scroll.setText("a", true);
    scroll.setText("b\nc", false);
    EXPECT_EQ(texts(scroll), (std::vector<std::string>{"a", "b", "c"})) << "without clear the rows add up";
}

// Language 0 without the ruby flag widens the pitch to 28 * 1.3333 = 37.3324, leaving room above
// the lines. The flag brings it back to 28, and languages 1 and 4 have 28 either way.
TEST_F(HudVScrollTest, ThePitchFollowsTheLanguageAndTheRubyFlag) {
    struct Case {
        uint8_t language;
        uint8_t flags;
        float pitch;
    };
    using F = tHudVScroll::Flag;
    const Case cases[] = {
        {1, 0, 28.0f},
        {1, F::FLAG_RUBY_CR_DISABLE, 28.0f},
        {1, F::FLAG_INPUT_ENABLE | F::FLAG_SCROLL_OUT, 28.0f},
        {0, 0, 37.3324f},
        {0, F::FLAG_RUBY_CR_DISABLE, 28.0f},
        {4, 0, 28.0f},
    };
    for (const Case& c : cases) {
        mConfig->mLanguage = c.language;
        // A height of 400 keeps the three rows in view even at the wide pitch, so their text
        // widgets exist to be measured.
        tHudVScroll* scroll = makeScroll("A\nB\nC", 400.0f);
        scroll->mFlags = c.flags;
        // The rate is turned into an offset at once, from the language and flags of that moment,
        // so both are set before this call. The update then places the rows.
        scroll->setScrollRate(0.0f);
        scroll->updateA();
        EXPECT_EQ(scroll->getPitch(), c.pitch);
        const float q = c.pitch / 4.0f;
        // When scrolling out, the start lies half a pitch below the widget's lower edge: 400 + 2 *
        // 7 = 414. The rows are then out of view and own no widgets, so the position checks are
        // left out for that case.
        const float start = (c.flags & F::FLAG_SCROLL_OUT) ? 400.0f + 2.0f * q : 0.0f;
        // The rows stand one pitch apart from the top margin down.
        if (!(c.flags & F::FLAG_SCROLL_OUT)) {
            ASSERT_NE(row(*scroll, 2).mpTextWidget, nullptr);
            EXPECT_FLOAT_EQ(row(*scroll, 1).mpTextWidget->mPos[1].mCurrent, q + c.pitch);
            EXPECT_FLOAT_EQ(row(*scroll, 2).mpTextWidget->mPos[1].mCurrent, q + 2.0f * c.pitch);
        }
        EXPECT_FLOAT_EQ(scroll->mScrollOffset, start);
        scroll->kill();
    }
}

// A rate from 0 to 1 is mapped linearly between two offsets and clamped outside that range.
// Normally the end is 110 - (14 + 168) = -72, so a rate of 0.5 gives -36 and a rate of 2 still
// gives -72. With scrolling out the offset runs from 124 to -182, which carries the rows fully
// through the widget.
TEST_F(HudVScrollTest, TheScrollRateRunsFromTheStartToTheEnd) {
    struct Case {
        uint8_t flags;
        float rate;
        float offset;
    };
    // Six rows of 28 in a widget 110 high: S = 168, p / 2 = 14.
    const Case cases[] = {
        {0, 0.0f, 0.0f},
        {0, 1.0f, 110.0f - (14.0f + 168.0f)},
        {0, 0.5f, (110.0f - 182.0f) * 0.5f},
        {0, 2.0f, 110.0f - 182.0f},
        {0, -1.0f, 0.0f},
        {tHudVScroll::FLAG_SCROLL_OUT, 0.0f, 110.0f + 14.0f},
        {tHudVScroll::FLAG_SCROLL_OUT, 1.0f, -168.0f - 14.0f},
    };
    for (const Case& c : cases) {
        tHudVScroll* scroll = makeScroll("1\n2\n3\n4\n5\n6");
        scroll->mFlags = c.flags;
        scroll->setScrollRate(c.rate);
        EXPECT_FLOAT_EQ(scroll->mScrollOffset, c.offset) << int(c.flags) << " " << c.rate;
        scroll->kill();
    }

    // Scrolling out: at rate 0 the first row is below the widget, at 1 the last above it.
    tHudVScroll* out = makeScroll("1\n2\n3\n4\n5\n6");
    out->mFlags = tHudVScroll::FLAG_SCROLL_OUT;
    out->setScrollRate(0.0f);
    out->updateA();
    // The first row's top is at 7 + 124 = 131, below the height of 110.
    EXPECT_GT(kQ + out->mScrollOffset, out->mHeight);
    for (const auto& r : out->getRows()) EXPECT_EQ(r->mpTextWidget, nullptr);
    out->setScrollRate(1.0f);
    out->updateA();
    // The last row starts five pitches down and is one pitch high, so its bottom is at 7 - 182 +
    // 140 + 28 = -7, above the widget.
    EXPECT_LT(kQ + out->mScrollOffset + 5.0f * kP + kP, 0.0f);
    for (const auto& r : out->getRows()) EXPECT_EQ(r->mpTextWidget, nullptr);
    out->setScrollRate(0.5f);
    out->updateA();
    size_t shown = 0;
    for (const auto& r : out->getRows()) shown += r->mpTextWidget ? 1 : 0;
    EXPECT_GT(shown, 0u);
}

// A row's alpha is its distance inside the nearer edge divided by the margin of 7, at most 1. At
// offset -3.5 the first row's top is at 3.5, giving 0.5; at -10 the fourth row's bottom is at 7 -
// 10 + 84 + 28 = 109, giving (110 - 109) / 7 = 1/7.
TEST_F(HudVScrollTest, RowsFadeInTheMarginsAndOwnWidgetsOnlyInView) {
    // Rows at y = q + offset + 28 k in a widget 110 high (fading below 103).
    tHudVScroll* scroll = makeScroll("A\nB\nC\nD\nE");
    struct Step {
        float offset;
        float alpha[5];
    };
    // The steps are ordered so that the first row fades, leaves and returns. Past the top its
    // alpha goes negative, -3/7 here, while rows beyond the bottom are expected at 0.
    const Step steps[] = {
        {0.0f, {1, 1, 1, 0, 0}},
        {-3.5f, {0.5f, 1, 1, 0, 0}},
        {-10.0f, {-3.0f / 7.0f, 1, 1, 1.0f / 7.0f, 0}},
        {0.0f, {1, 1, 1, 0, 0}},
    };
    std::vector<tHudBase*> madeFirst;
    for (const Step& s : steps) {
        scroll->mScrollOffset = s.offset;
        scroll->updateA();
        for (size_t i = 0; i < 5; ++i) {
            const Row& r = row(*scroll, i);
            EXPECT_NEAR(r.mAlpha, s.alpha[i], 1e-5f) << s.offset << " row " << i;
            // A row owns a widget only from this alpha upwards, so a negative alpha counts as out
            // of view just as 0 does.
            const bool inView = s.alpha[i] >= 1e-5f;
            ASSERT_EQ(r.mpTextWidget != nullptr, inView) << s.offset << " row " << i;
            if (!inView) continue;
            EXPECT_FLOAT_EQ(r.mpTextWidget->mAlpha.mCurrent, s.alpha[i]);
            EXPECT_FLOAT_EQ(r.mpTextWidget->mPos[1].mCurrent, kQ + s.offset + kP * static_cast<float>(i));
            EXPECT_EQ(r.mpTextWidget->getText(), std::string(1, static_cast<char>('A' + i)));
        }
        // Remembers the first row's widget from the first step, to compare it with the one made
        // after the row returns.
        if (madeFirst.empty()) madeFirst.push_back(row(*scroll, 0).mpTextWidget);
    }
    // The first row left the view (its widget was killed) and came back with a new one.
    EXPECT_GE(madeFirst[0]->getState(), Vx::Task::STATE_DYING);
    EXPECT_NE(row(*scroll, 0).mpTextWidget, madeFirst[0]);

    tHudFont* text = row(*scroll, 0).mpTextWidget;
    EXPECT_TRUE(text->mState & tHudBase::STATE_GENERATED);
    EXPECT_EQ(text->getParent(), scroll);
    EXPECT_EQ(text->mAttachPlace, tHudBase::LT);
    EXPECT_EQ(text->mAlign, tHudBase::LT);
    EXPECT_EQ(text->mRegionWidth, 300);
    EXPECT_EQ(text->mColor[0].mCurrent.value, 0xFF112233u);
    EXPECT_EQ(text->mOutlineColor.mCurrent.value, 0xFF445566u);
    std::vector<tHudBase*> children;
    scroll->collectChildren(children);
    // Back at offset 0 only rows A, B and C are in view. The widgets killed in earlier steps must
    // no longer be counted as children.
    EXPECT_EQ(children.size(), 3u);

    scroll->kill();
    // Killing the scroller takes its child widgets along and empties the row list, so no row is
    // left pointing at a dying widget.
    for (tHudBase* child : children) EXPECT_GE(child->getState(), Vx::Task::STATE_DYING);
    EXPECT_TRUE(scroll->getRows().empty());
}

// Covers a row with icon and text, a row with an icon alone, both leaving the view, and the
// direction of y in 3D.
TEST_F(HudVScrollTest, IconsStandBesideTheirText) {
    tHudVScroll* scroll = makeScroll("", 400.0f);
    scroll->clearRows();
    // The numbers are the row's scale, its x offset and its extra height. The icon takes an id, a
    // size and then its TU, TV, TW and TH.
    auto withIcon = std::make_unique<Row>(0.5f, 10.0f, 0.0f, "Icon row");
    withIcon->mpIcon = std::make_unique<tHudVScroll::cIcon>(0x4321u, 40.0f, 20.0f, 0.25f, 0.5f, 0.25f, 0.5f);
    scroll->addRow(std::move(withIcon));
    auto iconOnly = std::make_unique<Row>(1.0f, 0.0f, 0.0f, "");
    iconOnly->mpIcon = std::make_unique<tHudVScroll::cIcon>(0x4321u, 16.0f, 16.0f);
    scroll->addRow(std::move(iconOnly));
    scroll->updateA();

    const Row& first = row(*scroll, 0);
    ASSERT_NE(first.mpIcon->mpWidget, nullptr);
    ASSERT_NE(first.mpTextWidget, nullptr);
    Vx::tHudTexture& icon = *first.mpIcon->mpWidget;
    EXPECT_EQ(icon.mWidth, 40.0f);
    EXPECT_EQ(icon.mHeight, 20.0f);
    EXPECT_EQ(icon.mScale[0].mCurrent, 0.5f);
    EXPECT_EQ(icon.mScale[2].mCurrent, 1.0f);
    EXPECT_EQ(icon.mAttachPlace, tHudBase::LT);
    const auto& layer = icon.mLayers[Vx::tHudTexture::LAYER_BASE];
    EXPECT_EQ(layer.mIds[0], 0x4321u);
    EXPECT_EQ(layer.mTU.mCurrent, 0.25f);
    EXPECT_EQ(layer.mTH.mCurrent, 0.5f);
    // The icon is centred on the text's first line; the text starts after it and a gap, and
    // its region is what is left of the widget's width.
    const float lineHeight = first.mpTextWidget->getLines().front().mHeight;
    EXPECT_FLOAT_EQ(icon.mPos[0].mCurrent, 10.0f);
    EXPECT_FLOAT_EQ(icon.mPos[1].mCurrent, kQ + (lineHeight - 20.0f * 0.5f) * 0.5f);
    // The icon's unscaled width of 40 is used here even though the row's scale is 0.5. The text
    // starts at 10 + 40 + 8 = 58, and its region is the remaining 300 - 58 = 242.
    EXPECT_FLOAT_EQ(first.mpTextWidget->mPos[0].mCurrent, 10.0f + 40.0f + 8.0f);
    EXPECT_EQ(first.mpTextWidget->mRegionWidth, 300 - 58);
    EXPECT_EQ(first.mpTextWidget->mScale[0].mCurrent, 0.5f);
    // A row without text gets no text widget, only its icon, half a pitch lower.
    const Row& second = row(*scroll, 1);
    EXPECT_EQ(second.mpTextWidget, nullptr);
    ASSERT_NE(second.mpIcon->mpWidget, nullptr);
    // The first row is scaled by 0.5 and so takes up 14, not 28. With no text the line height
    // counts as 0, which lifts the icon by half its own 16: 7 + 14 - 8 = 13.
    EXPECT_FLOAT_EQ(second.mpIcon->mpWidget->mPos[1].mCurrent, kQ + 0.5f * kP + (0.0f - 16.0f) * 0.5f);

    // Out of view, both the icon and the text go.
    Vx::tHudTexture* iconWidget = first.mpIcon->mpWidget;
    // An offset of -200 moves both rows above the widget. The row must drop its pointer as the
    // icon is killed, so the widget's address is saved beforehand.
    scroll->mScrollOffset = -200.0f;
    scroll->updateA();
    EXPECT_EQ(first.mpIcon->mpWidget, nullptr);
    EXPECT_EQ(second.mpIcon->mpWidget, nullptr);
    EXPECT_GE(iconWidget->getState(), Vx::Task::STATE_DYING);

    // In 3D the rows go down the negative y.
    scroll->mScrollOffset = 0.0f;
    scroll->mHudF |= tHudBase::HUDF_3D;
    scroll->updateA();
    EXPECT_FLOAT_EQ(first.mpTextWidget->mPos[1].mCurrent, -kQ);
}

// The offset moves against the stick by speed * axis * frame delta and is clamped to the scroll
// range. With the default speed of 3, an axis of 0.5 takes -20 to -21.5, and the keyboard's factor
// of 4 takes it to -26.
TEST_F(HudVScrollTest, PadsScrollRowsThatDoNotFit) {
    struct Case {
        const char* what;
        uint8_t type;
        float axis;
        uint8_t flags;
        float from;
        float want;
    };
    const uint8_t input = tHudVScroll::FLAG_INPUT_ENABLE;
    // Ten rows in 110: the range is 110 - (14 + 280) = -184 up to 0.
    const Case cases[] = {
        {"a pad pushed down", 2, 0.5f, input, -20.0f, -21.5f},
        {"the keyboard, four times as fast", 0, 0.5f, input, -20.0f, -26.0f},
        {"a pad pushed up", 1, -1.0f, input, -20.0f, -17.0f},
        {"stopped at the top", 2, -1.0f, input, -1.0f, 0.0f},
        {"stopped at the end", 0, 1.0f, input, -180.0f, -184.0f},
        {"input off", 0, 1.0f, 0, -20.0f, -20.0f},
    };
    for (const Case& c : cases) {
        tHudVScroll* scroll = makeScroll("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
        scroll->mFlags = c.flags;
        scroll->mScrollOffset = c.from;
        addPad(c.type, c.axis);
        scroll->updateA();
        EXPECT_FLOAT_EQ(scroll->mScrollOffset, c.want) << c.what;
        scroll->kill();
        mPad->getPads().clear();
    }

    tHudVScroll* scroll = makeScroll("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
    scroll->mFlags = input;
    scroll->updateA();
    EXPECT_EQ(scroll->mScrollOffset, 0.0f) << "no active pad";
    addPad(2, 1.0f);
    Vx::cDebugMenuRoot tree;
    // The tree is a local, so the menu's pointer to it is cleared again below, before the tree
    // goes out of scope.
    mDebugMenu->setCurrentTree(&tree);
    scroll->updateA();
    EXPECT_EQ(scroll->mScrollOffset, 0.0f) << "an open debug menu takes the input";
    mDebugMenu->setCurrentTree(nullptr);
    scroll->mScrollSpeed = 2.0f;
    scroll->setFrameDelta(0.5f);
    scroll->updateA();
    // The step is 2 * 1 * 0.5 = 1 from an offset of 0.
    EXPECT_FLOAT_EQ(scroll->mScrollOffset, -1.0f) << "speed times axis times the frame's delta";

    // Rows that fit never scroll.
    tHudVScroll* fits = makeScroll("0\n1\n2", 110.0f);
    fits->mFlags = input;
    fits->updateA();
    EXPECT_EQ(fits->mScrollOffset, 0.0f);
    // Both start at 1 so that the zeros checked below must have been written by the call.
    float lower = 1.0f;
    float upper = 1.0f;
    fits->getScrollRange(&lower, &upper);
    EXPECT_EQ(lower, 0.0f);
    EXPECT_EQ(upper, 0.0f);
}

// The scroller looks up its bar in start() and keeps ids, so the bars and the guide are made
// first. A guide is found by the bar's name followed by "Guide", and an id of 0 means there is
// none.
TEST_F(HudVScrollTest, TheScrollBarShowsTheViewOfTheRows) {
    Vx::cHudGroup* group = mHud->findGroup(0);
    auto makeBar = [&](const char* name) {
        auto* bar = make<Vx::tHudScrollBar>("ScrollBar");
        bar->mName = name;
        return bar;
    };
    Vx::tHudScrollBar* first = makeBar("First");
    Vx::tHudScrollBar* named = makeBar("Bar");
    tHudBase* guide = make<tHudBase>("Base");
    guide->mName = "BarGuide";

    // Without a name the group's first scroll bar serves, with no guide.
    tHudVScroll* scroll = makeScroll("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
    scroll->start();
    EXPECT_EQ(scroll->getScrollBarId(), first->getId());
    EXPECT_EQ(scroll->getGuideId(), 0u);
    scroll->mScrollOffset = -50.0f;
    scroll->updateA();
    EXPECT_FALSE(first->mState & tHudVScroll::kBarHidden);
    // The total is the visible height plus the distance that can be scrolled, 110 + 184 = 294. The
    // position is the offset with its sign turned, so -50 becomes 50.
    EXPECT_FLOAT_EQ(first->mTotal, 110.0f + 184.0f);
    EXPECT_FLOAT_EQ(first->mVisible, 110.0f);
    EXPECT_FLOAT_EQ(first->mPosition, 50.0f);

    // By name, with its guide; shown together while the rows do not fit.
    tHudVScroll* byName = makeScroll("0\n1\n2\n3\n4\n5\n6\n7\n8\n9");
    byName->mScrollBarName = "Bar";
    byName->start();
    EXPECT_EQ(byName->getScrollBarId(), named->getId());
    EXPECT_EQ(byName->getGuideId(), guide->getId());
    // Hiding the guide by hand first shows that the update reveals it again, instead of merely
    // leaving it alone.
    guide->mState |= tHudVScroll::kBarHidden;
    byName->updateA();
    EXPECT_FALSE(named->mState & tHudVScroll::kBarHidden);
    EXPECT_FALSE(guide->mState & tHudVScroll::kBarHidden);
    // One row fits, so the bar and guide are hidden and the bar's three numbers return to 0 rather
    // than keeping the old view.
    byName->setText("short", true);
    byName->updateA();
    EXPECT_TRUE(named->mState & tHudVScroll::kBarHidden);
    EXPECT_TRUE(guide->mState & tHudVScroll::kBarHidden);
    EXPECT_EQ(named->mTotal, 0.0f);
    EXPECT_EQ(named->mVisible, 0.0f);
    EXPECT_EQ(named->mPosition, 0.0f);
    EXPECT_FALSE(guide->isDrawable());

    // A bar that went away: the guide hides, nothing else happens.
    byName->setText("0\n1\n2\n3\n4\n5\n6\n7\n8\n9", true);
    named->kill();
    // Removing the dead widget from the group makes the stored id refer to nothing, which is the
    // situation the next update has to cope with.
    group->removeDeadWidgets();
    byName->updateA();
    EXPECT_TRUE(guide->mState & tHudVScroll::kBarHidden);
}

// A row takes its scale times the pitch plus its own extra height, and that sum moves the rows
// after it. The second row is at 7 + 28 + 28 = 63 and the third at 63 + 22.4 + 4 = 89.4.
TEST_F(HudVScrollTest, TheCreditsRowsKeepTheirExtraHeights) {
    tHudVScroll* scroll = makeScroll("", 400.0f);
    scroll->clearRows();
    // As the credits builder fills them: a gap of 4 under each line, wider gaps after groups.
    scroll->addRow(std::make_unique<Row>(1.0f, 0.0f, 28.0f, "Cast"));
    scroll->addRow(std::make_unique<Row>(0.8f, 0.0f, 4.0f, "Hero"));
    scroll->addRow(std::make_unique<Row>(1.0f, 64.0f, 4.0f, "Alice"));
    scroll->updateA();
    EXPECT_FLOAT_EQ(row(*scroll, 1).mpTextWidget->mPos[1].mCurrent, kQ + kP + 28.0f);
    EXPECT_FLOAT_EQ(row(*scroll, 2).mpTextWidget->mPos[1].mCurrent, kQ + kP + 28.0f + 0.8f * kP + 4.0f);
    EXPECT_FLOAT_EQ(row(*scroll, 2).mpTextWidget->mPos[0].mCurrent, 64.0f);
    // The total counts the last row's extra height but not the margins: 56 + 26.4 + 32 = 114.4.
    EXPECT_FLOAT_EQ(scroll->getTotalHeight(kP), 28.0f + 28.0f + 0.8f * kP + 4.0f + 28.0f + 4.0f);
}

// Writes two scrollers as layout text and loads them into another group. The first text holds
// quotes, an empty line and a trailing feed, so both the escaping and the row count, five, must
// survive the trip.
TEST_F(HudVScrollTest, LayoutKeysReadBackTheRowsAndSettings) {
    tHudVScroll* scroll = makeScroll("one\n\"two\"\n\nfour\n");
    scroll->mHash = 0x90;
    scroll->mFlags = tHudVScroll::FLAG_INPUT_ENABLE | tHudVScroll::FLAG_RUBY_CR_DISABLE;
    scroll->mScrollSpeed = 2.5f;
    scroll->mScrollBarName = "Bar";
    tHudVScroll* plain = makeScroll("");
    plain->mHash = 0x91;
    // Removes the single row that an empty text makes. A scroller without rows must read back
    // without rows, not with one empty row.
    plain->clearRows();
    const std::string text = mHud->findGroup(0)->buildLayoutText();
    EXPECT_NE(text.find("\"VScrollFlag\"\t: \"InputEnable,RubyCrDisable,\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"VScrollFlag\"\t: \"\""), std::string::npos) << "always written";

    Vx::cHudGroup* again = mHud->createGroup(1).get();
    const Vx::cResourceJson json(nullptr, text.data(), text.size());
    ASSERT_TRUE(again->loadJsonRoot(json.getRoot(), "Param/Hud/Scroll.json")) << text;
    ASSERT_EQ(again->getWidgetCount(), 2u);
    auto* back = dynamic_cast<tHudVScroll*>(again->getHud(0));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(texts(*back), (std::vector<std::string>{"one", "\"two\"", "", "four", ""}));
    EXPECT_EQ(back->mFlags, scroll->mFlags);
    EXPECT_EQ(back->mScrollSpeed, 2.5f);
    EXPECT_EQ(back->mScrollBarName, "Bar");
    auto* empty = dynamic_cast<tHudVScroll*>(again->getHud(1));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->getRows().empty());
    // The speed was not changed on this widget, so it reads back as the default of 3.
    EXPECT_EQ(empty->mScrollSpeed, 3.0f);
}

// A scroller with a CSV path and code takes its text from the table column of the current
// language, and takes it again when the language changes.
TEST_F(HudVScrollTest, CsvRowsFollowTheLanguage) {
    // The callback has to be in place before the file is read, since it is what turns the raw
    // bytes into a table.
    mFile->addReadCallback(new TextTableCb);
    writeData("Text/Help.txtcsv",
              "Code,Japanese,English,ChineseT,ChineseS,Korean,Spanish\r"
              "Help,JpHelp,EnHelp,CtHelp,CsHelp,KrHelp,SpHelp");
    mFile->read("Text/Help.txtcsv");
    // The layout below looks the table up while loading, so the read must have finished by then.
    mFile->waitIdle();

    // The "Text" member competes with the CSV code on purpose: the code wins and the text is not
    // used.
    const std::string layout =
        "{\"Huds\":[{\"Class\":\"VScroll\",\"mCsvPath\":\"Text/Help.txtcsv\",\"mCsvCode\":\"Help\","
        "\"Text\":\"ignored\",\"VScrollFlag\":\"ScrollOut,\"}],\"_e\":0}";
    Vx::cHudGroup* group = mHud->createGroup(1).get();
    const Vx::cResourceJson json(nullptr, layout.data(), layout.size());
    ASSERT_TRUE(group->loadJsonRoot(json.getRoot(), "Param/Hud/Help.json"));
    auto* scroll = dynamic_cast<tHudVScroll*>(group->getHud(0));
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(texts(*scroll), std::vector<std::string>{"EnHelp"});
    EXPECT_EQ(scroll->mFlags, tHudVScroll::FLAG_SCROLL_OUT);

    scroll->mScrollOffset = -40.0f;
    // Language 4 selects the Korean column. Code 0 of the refresh stands for a language change,
    // which rebuilds the rows and scrolls back to the top.
    mConfig->mLanguage = 4;
    mHud->refreshAll(0);
    EXPECT_EQ(texts(*scroll), std::vector<std::string>{"KrHelp"});
    EXPECT_EQ(scroll->mScrollOffset, 0.0f);
    scroll->mScrollOffset = -40.0f;
    mHud->refreshAll(1);
    EXPECT_EQ(scroll->mScrollOffset, -40.0f) << "only a language change rebuilds";

    const std::string written = group->buildLayoutText();
    EXPECT_NE(written.find("\"mCsvCode\"\t: \"Help\""), std::string::npos) << written;
    // The rows come from the table, so the layout must store only the code. Writing the text as
    // well would put one language's words into the layout.
    EXPECT_EQ(written.find("\"Text\""), std::string::npos) << written;
}

}  // namespace
