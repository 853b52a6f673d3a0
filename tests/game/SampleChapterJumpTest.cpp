// A chapter jump in the sample world, in the running program on a fresh sample data folder:
// with the debug marker beside the program, holding the two request buttons on the title opens
// its debug page, "Chapter Select" opens the event-flag page at the chosen chapter, and decide
// there starts play on that chapter's stage with the story flags of the chapter set.
#include <gtest/gtest.h>

#include <string>

#include "SampleWorldFixture.h"
#include "debug/cDebugMenuRoot.h"
#include "flow/sRootProcess.h"
#include "flow/sTitle.h"
#include "input/cPadButton.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "sConfig.h"
#include "state/cEventFlagDm.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "YohaTestPaths.h"

#if defined(YOHA_DATA_PATH) && defined(YOHA_SAMPLE_DATA)

namespace {

class SampleChapterJumpGpu : public yoha::test::SampleWorldFixture {
protected:
    void TearDown() override {
        if (Vx::sPad* pads = Vx::sPad::get()) pads->setKeyboardHook(nullptr);
        SampleWorldFixture::TearDown();
    }
    // The pad words of the test reach the game as the keyboard pad's.
    void holdPadWords() {
        Vx::sPad::get()->setKeyboardHook([this](Vx::iPadObject& pad) {
            pad.mButtons.mData |= mHeld;
            return true;
        });
    }
    // One frame with the words held, then one without.
    void tapPad(uint32_t words) {
        mHeld = words;
        frame();
        mHeld = 0;
        frame();
    }
    static bool onStage(const char* name) {
        const sBg* stages = sBg::get();
        const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
        return sAction::getAction() && stage && stage->getName() == name;
    }

    uint32_t mHeld = 0;
};

TEST_F(SampleChapterJumpGpu, ChapterSelectOnTheTitleStartsPlayAtTheChosenChapter) {
    mDir.write(sRootProcess::getDebugMarkerName(), "");
    ASSERT_TRUE(start());
    holdPadWords();
    ::sConfig::get()->mEventValue = 200;
    Vx::cDebugMenuRoot* tree = nullptr;
    ASSERT_TRUE(runUntil([&] { return sTitle::get() && (tree = sTitle::getDebugMenu()) != nullptr; }, 3000))
        << "the marker file offers the title's debug tree";
    ASSERT_EQ(sSpec::get()->getEvent()->mChapters.size(), 2u) << "the sample's chapter table was read";

    mHeld = Vx::cPadButton::kPrev | Vx::cPadButton::kNext;
    ASSERT_TRUE(runUntil([&] { return tree->hasPage(); }, 300)) << "holding both request buttons opens the page";
    mHeld = 0;
    frame();
    tapPad(Vx::cPadButton::kOk);  // "Chapter Select"
    auto* chapter = static_cast<cEventFlagDm*>(tree->findPage(cEventFlagDm::kTypeId));
    ASSERT_NE(chapter, nullptr);
    EXPECT_EQ(chapter->mScenario, 200);
    frame();
    tapPad(Vx::cPadButton::kOk);

    ASSERT_TRUE(runUntil([] { return onStage("SampleField"); }, 3000)) << "play starts on the chapter's stage";
    EXPECT_EQ(sTitle::get(), nullptr);
    const cSpecEvent& event = *sSpec::get()->getEvent();
    EXPECT_EQ(event.mLastScenario, 200);
    EXPECT_TRUE(event.getFlagByName("100_Start"));
    EXPECT_TRUE(event.getFlagByName("200_Field")) << "the chapter row's flag";
    EXPECT_FALSE(event.getFlagByName("300_Harvest"));
}

}  // namespace

#endif
