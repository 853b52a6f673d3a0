#include <gtest/gtest.h>

#include "AppFixture.h"
#include "graphics/cCaptureFade.h"
#include "graphics/cColorFade.h"
#include "graphics/iTransition.h"
#include "graphics/sRenderer.h"

namespace {

using TransitionsGpu = yoha::test::AppFixture;

// Appended after the renderer's own fades, so it is the last one its destructor deletes.
class LastTransition : public Vx::iTransition {
public:
    explicit LastTransition(bool* deleted) : iTransition(6), mpDeleted(deleted) {}
    ~LastTransition() override {
        *mpDeleted = true;
        mListSizeAtDelete = Vx::sRenderer::get() ? Vx::sRenderer::get()->getTransitions().size() : 99;
    }
    const char* getName() const override { return "Last"; }
    void draw() override { ++mDraws; }

    bool* mpDeleted;
    int mDraws = 0;
    static inline size_t mListSizeAtDelete = 99;
};

TEST_F(TransitionsGpu, StartUpMakesTheFadesAndShutdownLeavesNoTransition) {
    ASSERT_TRUE(start());
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    ASSERT_NE(renderer, nullptr);
    const auto list = renderer->getTransitions();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], renderer->getColorFade());
    EXPECT_EQ(list[1], renderer->getCaptureFade());
    EXPECT_FALSE(renderer->getColorFade()->isVisible());

    bool deleted = false;
    auto* last = new LastTransition(&deleted);
    EXPECT_EQ(last->getId(), 3);
    renderer->addTransition(last);
    for (int i = 0; i < 3; ++i) mApp->frame();
    EXPECT_EQ(last->mDraws, 3);

    mApp.reset();
    EXPECT_TRUE(deleted);
    // The fades went first; the renderer still existed, with only this one listed, when it went.
    EXPECT_EQ(LastTransition::mListSizeAtDelete, 1u);
    EXPECT_EQ(Vx::sRenderer::get(), nullptr);
}

}  // namespace
