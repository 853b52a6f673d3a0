/*
 * Checks how the game clock turns hit stops, time stops, focus modes and an eased speed into the
 * scale that game time runs at. GameClock reaches the clock inside a CharacterWorld and sets the
 * timer's frame count by hand, because a hit stop request is stamped with that number. The tests
 * then step the clock with update and read its fields. Tables of cases share one clock, so what a
 * case leaves behind carries into the next unless reset clears it.
 */
#include "flow/cGameTime.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/character/CharacterWorld.h"

namespace {

using yoha::test::CharacterWorld;

class GameClock : public CharacterWorld {
protected:
    cGameTime& clock() { return mGame->mTime; }
    void atFrame(uint64_t frame) { mTimer->mFrameCount = frame; }
};

// A request of n frames sets the counter to n + 1, and the first step after it still runs at 1.0.
// For 3 frames at 0 the counter starts at 4 and the steps give 1, 0, 0, 1: n - 1 slowed steps, the
// last one already back at full speed.
TEST_F(GameClock, HitStopTakesEffectTheFrameAfterItsRequestAndEndsInFull) {
    struct Case {
        const char* name;
        int32_t frames;
        float scale;
        uint64_t frame;
        // mHitStopScale after each clock step from the request on.
        std::vector<float> scales;
    };
    const Case cases[] = {
        {"three at 0", 3, 0.0f, 7, {1.0f, 0.0f, 0.0f, 1.0f}},
        {"five at a half", 5, 0.5f, 40, {1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f}},
        // Its single frame is over by the step that would apply it.
        {"one at 0", 1, 0.0f, 3, {1.0f, 1.0f}},
    };
    int data = 0;
    int object = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock().reset();
        atFrame(c.frame);
        EXPECT_EQ(clock().requestHitStop(c.frames, c.scale, &data, &object), static_cast<uint32_t>(c.frame));
        EXPECT_FLOAT_EQ(clock().mHitStopFrames, static_cast<float>(c.frames + 1));
        ASSERT_EQ(clock().mHitStopObjects.size(), 1u);
        EXPECT_EQ(clock().mHitStopObjects[0].mpData, &data);
        EXPECT_EQ(clock().mHitStopObjects[0].mpObject, &object);
        std::vector<float> seen;
        for (size_t i = 0; i < c.scales.size(); ++i) {
            clock().update(1.0f);
            seen.push_back(clock().mHitStopScale);
        }
        EXPECT_EQ(seen, c.scales);
        EXPECT_EQ(clock().mbHitStopRequested, 0);
        EXPECT_EQ(clock().mHitStopFrames, 0.0f);
        EXPECT_EQ(clock().mHitStopRequestScale, 1.0f);
        EXPECT_EQ(clock().mHitStopFrameNo, 0u);
        EXPECT_TRUE(clock().mHitStopObjects.empty());
    }
}

// Requests under one frame number add to one participant list, while length and scale come as a
// pair from the longest. Here 3, 5 and 2 frames leave 5 + 1 = 6 and the 0.2 of the second request.
TEST_F(GameClock, RequestsOfOneFrameShareTheListAndTheLongerWins) {
    int a = 0;
    int b = 0;
    atFrame(10);
    clock().requestHitStop(3, 0.5f, &a, nullptr);
    clock().requestHitStop(5, 0.2f, &b, nullptr);
    // A shorter request only adds its participant.
    clock().requestHitStop(2, 0.9f, nullptr, &a);
    EXPECT_FLOAT_EQ(clock().mHitStopFrames, 6.0f);
    EXPECT_FLOAT_EQ(clock().mHitStopRequestScale, 0.2f);
    EXPECT_EQ(clock().mHitStopObjects.size(), 3u);

    clock().update(1.0f);
    atFrame(11);
    // The new frame number alone starts the list afresh: this request is shorter than what is left
    // of the first stop, yet the three older participants are gone.
    clock().requestHitStop(1, 0.0f, &b, nullptr);
    ASSERT_EQ(clock().mHitStopObjects.size(), 1u);
    EXPECT_EQ(clock().mHitStopObjects[0].mpData, &b);
    EXPECT_EQ(clock().mHitStopFrameNo, 11u);
}

TEST_F(GameClock, TimeStopRunsThirtyStillFramesThenSlowUntilItEnds) {
    // A stop time of -1 means no stop. From 0 to below 30 the factor is 0 and the view is hidden;
    // from 30 on it is 0.1. A step adds 1 and ends the stop once the sum passes 120: 119 becomes
    // 120 and stays, 119.5 would be 120.5 and turns into -1.
    const struct {
        float stopTime;
        float factor;
        float afterStep;
    } cases[] = {{-1.0f, 1.0f, -1.0f},   {0.0f, 0.0f, 1.0f},    {29.0f, 0.0f, 30.0f},  {30.0f, 0.1f, 31.0f},
                 {119.0f, 0.1f, 120.0f}, {119.5f, 0.1f, -1.0f}, {120.0f, 0.1f, -1.0f}, {121.0f, 0.1f, -1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopTime);
        clock().reset();
        clock().mStopTime = c.stopTime;
        EXPECT_FLOAT_EQ(clock().getStopFactor(), c.factor);
        EXPECT_EQ(clock().isViewHidden(), c.factor == 0.0f);
        clock().update(1.0f);
        EXPECT_FLOAT_EQ(clock().mStopTime, c.afterStep);
    }
}

TEST_F(GameClock, FocusModesRunOnlyTheFocusedCharacter) {
    tCharacter* focused = player("Yorune");
    tCharacter* other = enemy("Boar");
    ASSERT_TRUE(focused && other);
    struct Case {
        uint8_t mode;
        bool focusGone;
        const void* object;
        float scale;
    };
    // Mode 0 runs everything, modes 1 and 2 only the focused character, mode 3 neither the focused
    // one nor null, and mode 4 lets the other character and null run. The focusGone row passes the
    // same pointer and still gets 0, because the focus is held as an id.
    const Case cases[] = {
        {0, false, focused, 1.0f}, {0, false, other, 1.0f},   {0, false, nullptr, 1.0f},
        {1, false, focused, 1.0f}, {1, false, other, 0.0f},   {1, false, nullptr, 0.0f},
        {2, false, focused, 1.0f}, {2, false, other, 0.0f},   {1, true, focused, 0.0f},
        {3, false, focused, 0.0f}, {3, false, nullptr, 0.0f}, {4, false, other, 1.0f},
        {4, false, nullptr, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " gone " << c.focusGone << " object "
                                        << (c.object == focused ? "focused"
                                            : c.object          ? "other"
                                                                : "null"));
        clock().mFocusMode = c.mode;
        // An id no character has stands for a focused character that is gone.
        clock().mFocusId = static_cast<int32_t>(c.focusGone ? 0x7FFFFFF : focused->getId());
        EXPECT_EQ(clock().getTimeScale(c.object), c.scale);
    }
}

TEST_F(GameClock, GameTimeCountsScaledFramesAndSpeedEases) {
    clock().update(2.0f);
    // Scaled frames, not the frame delta.
    EXPECT_FLOAT_EQ(clock().mGameTime, 1.0f);
    EXPECT_FLOAT_EQ(hitStop_getTimeScale(clock()), 1.0f);

    clock().mSpeed.play(Vx::iEasing::Normal, 4.0f, Vx::iEasing::Linear, 2.0f, 1.0f, 0.5f, false);
    for (int i = 0; i < 6; ++i) clock().update(1.0f);
    EXPECT_FLOAT_EQ(clock().mSpeed.mCurrent, 0.5f);
    EXPECT_FALSE(clock().mSpeed.isActive());
    // Measured after the easing has finished, so one step adds exactly the steady speed of 0.5.
    const float before = clock().mGameTime;
    clock().update(1.0f);
    EXPECT_FLOAT_EQ(clock().mGameTime - before, 0.5f);
    EXPECT_FLOAT_EQ(hitStop_getTimeScale(clock()), 0.5f);

    clock().mHitStopScale = 0.0f;
    EXPECT_TRUE(clock().isViewHidden());
    clock().update(1.0f);
    EXPECT_FLOAT_EQ(clock().mGameTime - before, 0.5f);

    // These fields are moved off their defaults, and mSpeed is still at 0.5 from above, so the
    // checks show that reset restores them.
    clock().mStopTime = 5.0f;
    clock().mFocusMode = 3;
    clock().mFocusId = 9;
    clock().reset();
    EXPECT_EQ(clock().mGameTime, 0.0f);
    EXPECT_EQ(clock().mHitStopScale, 1.0f);
    EXPECT_EQ(clock().mStopTime, -1.0f);
    EXPECT_EQ(clock().mFocusMode, 0);
    EXPECT_EQ(clock().mFocusId, 0);
    EXPECT_EQ(clock().mSpeed.mCurrent, 1.0f);
    EXPECT_FALSE(clock().isViewHidden());
}

}  // namespace
