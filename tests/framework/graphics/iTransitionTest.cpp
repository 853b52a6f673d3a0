/*
 * Checks how the renderer lists, draws and destroys transitions, and how its two fades turn their
 * alpha into visible and covered. Each test builds its own renderer, which comes with a colour
 * fade and a capture fade already listed, and some add logging transitions to follow draw order or
 * destruction. Fades move on only when they are drawn, through render() or a direct draw(), by one
 * frame each time unless a timer sets another delta. A log has to be declared before the renderer,
 * because listed transitions still write to it while the renderer destroys them.
 */
#include "graphics/iTransition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/cCaptureFade.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace {

// A transition of the base kind that notes its draws and its destruction.
class TestTransition : public Vx::iTransition {
public:
    TestTransition(uint8_t layer, std::string name, std::vector<std::string>* log)
        : iTransition(layer), mName(std::move(name)), mpLog(log) {}
    // The prefix tells a destruction from a draw, since both go into the same log. A null log
    // turns the noting off.
    ~TestTransition() override {
        if (mpLog) mpLog->push_back("~" + mName);
    }
    const char* getName() const override { return mName.c_str(); }
    void draw() override {
        if (mpLog) mpLog->push_back(mName);
    }

private:
    std::string mName;
    std::vector<std::string>* mpLog;
};

// Keeps the list's own order instead of sorting, so one comparison checks both which transitions
// are listed and where.
std::vector<int32_t> ids(const Vx::sRenderer& renderer) {
    std::vector<int32_t> out;
    for (const Vx::iTransition* t : renderer.getTransitions()) out.push_back(t->getId());
    return out;
}

TEST(iTransition, RendererMakesTheColourFadeThenTheCaptureFadeWithIdsFromOne) {
    Vx::sRenderer renderer;
    const auto list = renderer.getTransitions();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], renderer.getColorFade());
    EXPECT_STREQ(list[0]->getName(), "ColorFade");
    EXPECT_EQ(list[0]->getId(), 1);
    EXPECT_EQ(list[0]->getLayer(), 6);
    EXPECT_EQ(list[1], renderer.getCaptureFade());
    EXPECT_STREQ(list[1]->getName(), "CaptureFade");
    EXPECT_EQ(list[1]->getId(), 2);
    EXPECT_EQ(list[1]->getLayer(), 5);
    // Both start active and show nothing.
    for (const Vx::iTransition* t : list) {
        EXPECT_TRUE(t->mbActive);
        EXPECT_FALSE(t->isVisible());
        EXPECT_FALSE(t->isCovered());
    }
    EXPECT_EQ(renderer.getColorFade()->mFade.mCurrent, Vx::Color(0x00FFFFFFu));
    EXPECT_FALSE(renderer.getColorFade()->mFade.isActive());

    auto* third = new TestTransition(5, "third", nullptr);
    // The id is already set by construction, before the transition is added.
    EXPECT_EQ(third->getId(), 3);
    // Hands over ownership: the renderer deletes whatever is still listed when it goes.
    renderer.addTransition(third);
    EXPECT_EQ(ids(renderer), (std::vector<int32_t>{1, 2, 3}));
}

TEST(iTransition, LeavingTheListKeepsTheOthersInOrder) {
    std::vector<std::string> log;  // outlives the renderer, which deletes the transitions
    Vx::sRenderer renderer;
    auto* a = new TestTransition(5, "a", &log);
    auto* b = new TestTransition(6, "b", &log);
    renderer.addTransition(a);
    renderer.addTransition(b);
    ASSERT_EQ(ids(renderer), (std::vector<int32_t>{1, 2, 3, 4}));

    // The middle entry.
    delete renderer.getCaptureFade();
    // Deleting a listed transition takes it off the list, and the ones left keep their ids instead
    // of closing the gap.
    EXPECT_EQ(ids(renderer), (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(renderer.getCaptureFade(), nullptr);

    // An id that is not listed changes nothing, and neither does a transition that already left.
    renderer.removeTransition(99);
    renderer.removeTransition(2);
    EXPECT_EQ(ids(renderer), (std::vector<int32_t>{1, 3, 4}));
    // Removing only takes the entry off the list. The object lives on and belongs to the test
    // again, which is why it is deleted by hand below.
    renderer.removeTransition(a->getId());
    EXPECT_EQ(ids(renderer), (std::vector<int32_t>{1, 4}));
    delete a;
    EXPECT_EQ(ids(renderer), (std::vector<int32_t>{1, 4}));

    // With an empty list too.
    delete renderer.getColorFade();
    delete b;
    EXPECT_TRUE(renderer.getTransitions().empty());
    renderer.removeTransition(1);
    EXPECT_TRUE(renderer.getTransitions().empty());
    EXPECT_EQ(log, (std::vector<std::string>{"~a", "~b"}));
}

TEST(iTransition, BaseKindAnswersItsActiveFlag) {
    Vx::sRenderer renderer;
    TestTransition t(5, "t", nullptr);
    // The base kind has no alpha to look at, so one flag decides both answers; the fades also need
    // their value.
    for (bool active : {true, false}) {
        t.mbActive = active;
        EXPECT_EQ(t.isVisible(), active);
        EXPECT_EQ(t.isCovered(), active);
    }
}

TEST(iTransition, FadesAnswerFromTheirValues) {
    Vx::sRenderer renderer;
    Vx::cColorFade& color = *renderer.getColorFade();
    struct ColorCase {
        uint32_t color;
        bool active;
        bool visible;
        bool covered;
    };
    // Alpha sits in the top byte: 0x01 is enough to be visible, 0xFE still does not cover, and
    // only 0xFF does. With the flag off both answers are false whatever the alpha.
    const ColorCase colorCases[] = {
        {0x00000000u, true, false, false},  {0x00FFFFFFu, true, false, false},
        {0x01000000u, true, true, false},   {0x80000000u, true, true, false},
        {0xFE102030u, true, true, false},   {0xFF000000u, true, true, true},
        {0xFFFFFFFFu, true, true, true},    {0xFF000000u, false, false, false},
        {0x80000000u, false, false, false},
    };
    for (const ColorCase& c : colorCases) {
        SCOPED_TRACE(c.color);
        color.mbActive = c.active;
        color.mFade.setValue(Vx::Color(c.color));
        EXPECT_EQ(color.isVisible(), c.visible);
        EXPECT_EQ(color.isCovered(), c.covered);
    }

    Vx::cCaptureFade& capture = *renderer.getCaptureFade();
    struct CaptureCase {
        float alpha;
        bool active;
        bool visible;
        bool covered;
    };
    // The alpha is compared as a float, without rounding to a byte first: 0.99999 * 255 would
    // round to 255, yet it does not cover. The tiny 1e-6 is already visible, and a negative value
    // is not.
    const CaptureCase captureCases[] = {
        {0.0f, true, false, false},  {-0.5f, true, false, false},   {1e-6f, true, true, false},
        {0.5f, true, true, false},   {0.99999f, true, true, false}, {1.0f, true, true, true},
        {1.0f, false, false, false}, {0.5f, false, false, false},
    };
    for (const CaptureCase& c : captureCases) {
        SCOPED_TRACE(c.alpha);
        capture.mbActive = c.active;
        capture.mAlpha.setValue(c.alpha);
        EXPECT_EQ(capture.isVisible(), c.visible);
        EXPECT_EQ(capture.isCovered(), c.covered);
    }
}

TEST(iTransition, RenderDrawsLayerFiveThenLayerSixInListOrder) {
    std::vector<std::string> log;  // outlives the renderer, which deletes the transitions
    Vx::sRenderer renderer;
    // The layers are added mixed so that the log shows two rules: layer 5 goes before layer 6, and
    // within a layer the order of adding holds. The layer 4 entry is not drawn by render().
    renderer.addTransition(new TestTransition(6, "six-a", &log));
    renderer.addTransition(new TestTransition(5, "five-a", &log));
    renderer.addTransition(new TestTransition(6, "six-b", &log));
    renderer.addTransition(new TestTransition(5, "five-b", &log));
    renderer.addTransition(new TestTransition(4, "four", &log));

    // The fades advance by one frame per draw (no timer: a delta of 1).
    Vx::cColorFade& color = *renderer.getColorFade();
    // From opaque black to alpha 0 over two frames. The first draw still shows the start value, so
    // the end is reached on the third: 255, 127, 0.
    color.mFade.play(Vx::iEasing::Normal, 2.0f, Vx::iEasing::Linear, 0.0f, Vx::Color(0xFF000000u),
                     Vx::Color(0x00000000u), false);
    Vx::cCaptureFade& capture = *renderer.getCaptureFade();
    capture.mAlpha.play(Vx::iEasing::Normal, 2.0f, Vx::iEasing::Linear, 0.0f, 1.0f, 0.0f, false);

    renderer.render();
    EXPECT_EQ(log, (std::vector<std::string>{"five-a", "five-b", "six-a", "six-b"}));
    EXPECT_TRUE(color.isCovered());
    EXPECT_TRUE(capture.isCovered());
    EXPECT_TRUE(capture.wasVisible());
    renderer.render();
    EXPECT_EQ(color.mFade.mCurrent.a(), 0x7F);
    EXPECT_FLOAT_EQ(capture.mAlpha.mCurrent, 0.5f);
    renderer.render();
    EXPECT_FALSE(color.isVisible());
    EXPECT_FALSE(color.mFade.isActive());
    EXPECT_FALSE(capture.isVisible());
    EXPECT_FALSE(capture.wasVisible());
}

TEST(iTransition, RendererDeletesEveryTransitionBeforeItGoes) {
    std::vector<std::string> log;
    auto* renderer = new Vx::sRenderer();
    renderer->addTransition(new TestTransition(5, "a", &log));
    renderer->addTransition(new TestTransition(6, "b", &log));
    delete renderer;
    EXPECT_EQ(log, (std::vector<std::string>{"~a", "~b"}));
    // The destructor also clears the global instance, so get() does not return a dangling pointer.
    EXPECT_EQ(Vx::sRenderer::get(), nullptr);
}

}  // namespace

namespace {

uint8_t alphaOf(const Vx::cColorFade& fade) {
    return fade.mFade.mCurrent.a();
}

TEST(cColorFade, StartersSetOrRunTheAlphaAndSkipARepeatedCover) {
    Vx::sRenderer renderer;
    Vx::cColorFade& fade = *renderer.getColorFade();

    // Zero frames sets the end value at once and runs nothing: alpha 255 for a cover here, alpha 0
    // for the uncover by start() below.
    fade.startToColor(0, 10, 20, 30);
    EXPECT_EQ(fade.mFade.mCurrent, Vx::Color(10, 20, 30, 255));
    EXPECT_TRUE(fade.isCovered());
    EXPECT_FALSE(fade.mFade.isActive());
    fade.start(0, 1, 2, 3);
    EXPECT_EQ(fade.mFade.mCurrent, Vx::Color(1, 2, 3, 0));
    EXPECT_FALSE(fade.isVisible());
    EXPECT_FALSE(fade.mFade.isActive());

    // Already fully shown: a cover in the same colour leaves it as it is.
    fade.startToColor(0, 0, 0, 0);
    // Without the skip this 20-frame cover would begin again at alpha 0 and show the scene for a
    // moment.
    fade.startToColor(20, 0, 0, 0);
    EXPECT_FALSE(fade.mFade.isActive());
    EXPECT_EQ(alphaOf(fade), 255);
    // A different colour does start.
    fade.startToColor(20, 255, 0, 0);
    EXPECT_TRUE(fade.mFade.isActive());
    EXPECT_EQ(fade.mFade.mCurrent, Vx::Color(255, 0, 0, 0));

    // A running cover restarts from alpha 0.
    for (int i = 0; i < 10; ++i) fade.draw();
    EXPECT_GT(alphaOf(fade), 0);
    fade.startToColor(20, 255, 0, 0);
    EXPECT_EQ(alphaOf(fade), 0);
    EXPECT_EQ(fade.mFade.mEnd, Vx::Color(255, 0, 0, 255));
}

TEST(cColorFade, AThirtyFrameUncoverIsHalfWayAtItsMiddleFrame) {
    Vx::sRenderer renderer;  // no timer: a frame advances by 1
    Vx::cColorFade& fade = *renderer.getColorFade();
    fade.start(30, 0, 0, 0);
    EXPECT_EQ(alphaOf(fade), 255);
    EXPECT_TRUE(fade.isCovered());
    std::vector<int> alphas;
    // One draw more than the 30 frames, because the first still shows the start value.
    for (int i = 0; i < 31; ++i) {
        fade.draw();
        alphas.push_back(alphaOf(fade));
    }
    for (size_t i = 1; i < alphas.size(); ++i) EXPECT_LE(alphas[i], alphas[i - 1]) << i;
    // Index 15 is the sixteenth draw, 15 frames in: 255 * 15 / 30 = 127.5.
    EXPECT_NEAR(alphas[15], 128, 5);
    EXPECT_EQ(alphas.back(), 0);
    EXPECT_FALSE(fade.isVisible());
}

TEST(cColorFade, AdvancesByTheFrameClockWhateverTheTasksTimeScale) {
    // Tasks run at a tenth of the time; the fade keeps the clock's whole frames.
    Vx::sTask tasks(1);
    // If the fade followed this scale, 16 draws would move it only about 1.5 frames and leave the
    // alpha near 255.
    tasks.setTimeScale(0.1f);
    Vx::sTimer timer(Vx::sTimer::stoppedClock());
    timer.mFixedDelta = 1.0f;
    timer.mFrameWorkTime = 1.0 / 60.0;
    Vx::sRenderer renderer;
    Vx::cColorFade& fade = *renderer.getColorFade();
    fade.start(30, 0, 0, 0);
    for (int i = 0; i < 16; ++i) fade.draw();
    EXPECT_NEAR(alphaOf(fade), 128, 5);
    for (int i = 0; i < 15; ++i) fade.draw();
    EXPECT_EQ(alphaOf(fade), 0);
    // A half-frame clock takes twice the frames.
    timer.mFixedDelta = 0.5f;
    fade.start(30, 0, 0, 0);
    // The first draw does not advance, so 31 draws make 30 steps of 0.5, which is frame 15 of 30.
    for (int i = 0; i < 31; ++i) fade.draw();
    EXPECT_NEAR(alphaOf(fade), 128, 5);
}

}  // namespace
