/*
 * Tests how sPause turns one frame of input into flags and hook calls, and what pausing does to
 * audio channels. The PauseInput fixture writes key, pad, window and debug menu state straight
 * into the managers, and update() then works out the new flags from it. The PauseSound fixture
 * skips input, calls pause() and resume() directly, and inspects channels it built by hand. Since
 * update() takes no arguments, the managers it consults have to be alive as fixture members while
 * it runs.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/sAudio.h"
#include "debug/sDebugMenu.h"
#include "input/sKeyboard.h"
#include "input/sPad.h"
#include "system/APP_SETUP_T.h"
#include "system/sMain.h"
#include "system/sPause.h"
#include "system/sProcess.h"
#include "system/sTask.h"

namespace {

using P = Vx::sPause;

// Stands in for the application so that a test can set the window's active state through a plain
// field.
class TestMain : public Vx::sMain {
public:
    void run() override {}
    bool isActive() override { return mbActive; }
    bool mbActive = true;
};

// A pad with no device behind it, whose button fields the fixture fills in directly.
class TestPad : public Vx::iPadObject {
public:
    uint8_t getType() override { return 2; }
};

// The input managers and the window, set by hand for one frame.
class PauseInput : public ::testing::Test {
protected:
    // Separate bits, so a case can combine inputs of one frame, as in PAUSE_KEY | SHIFT.
    enum Input : uint32_t {
        PAUSE_KEY = 1,   // pressed this frame
        SYSTEM_KEY = 2,  // the pad's system key pressed this frame
        SHIFT = 4,       // held
        START = 8,       // held on the pad
        SPACE_REPEAT = 16,
        RSTICK_REPEAT = 32,
    };

    // Leaves exactly one pad, at index 0, and makes it the active one. setInput writes to that
    // index without checking, so the list must not be emptied afterwards.
    PauseInput() {
        mPad.getPads().clear();  // the enumerated keyboard pad
        mPad.getPads().push_back(std::make_unique<TestPad>());
        mPad.setActiveIndex(0);
    }

    // Describes a whole frame and keeps nothing from the previous one: the keyboard is replaced,
    // and the pad fields are overwritten even when their bit is absent. Calling it with 0
    // therefore releases everything.
    void setInput(uint32_t input) {
        mKeyboard = std::make_unique<Vx::sKeyboard>();
        // Every key named here is down. The two switches add a fresh press and a repeat, so
        // passing false for both means a key that is merely held.
        auto key = [&](int32_t code, bool pressed, bool repeat) {
            Vx::cKey& k = mKeyboard->getOrCreateKey(code);
            k.mDown = 1;
            k.mTrigger = pressed ? 1 : 0;
            k.mRepeat = repeat ? 1 : 0;
        };
        if (input & PAUSE_KEY) key(Vx::sKeyboard::KEY_PAUSE, true, true);
        if (input & SHIFT) key(Vx::sKeyboard::KEY_SHIFT, false, false);
        // Space repeats without being newly pressed, so the step cases do not depend on a trigger.
        if (input & SPACE_REPEAT) key(Vx::sKeyboard::KEY_SPACE, false, true);
        Vx::cPadButton& buttons = mPad.getPads()[0]->mButtons;
        buttons.mData = (input & START) ? Vx::sPad::kStart : 0;
        buttons.mRepeat = (input & RSTICK_REPEAT) ? Vx::sPad::kRightStick : 0;
        // The system key goes into the merged pad state, while START and the right stick above go
        // into the single pad's own buttons.
        mPad.getMerged().mTrigger = (input & SYSTEM_KEY) ? Vx::cPadButton::kPause : 0;
    }

    TestMain mMain;
    // Starts with an empty keyboard, so tests that never call setInput still run with one present.
    std::unique_ptr<Vx::sKeyboard> mKeyboard = std::make_unique<Vx::sKeyboard>();
    Vx::sPad mPad;
    Vx::sDebugMenu mDebugMenu;
    Vx::cDebugMenuRoot mTree;
};

TEST_F(PauseInput, UpdateRules) {
    // A menu takes part only when a tree is set. The last value sets a tree but gives up its
    // focus, which separates an open menu from one that receives input.
    enum Menu { NO_MENU, MENU_HAS_INPUT, MENU_FOCUS_RELEASED };
    // Flags and input before a single update, then the exact flags and the number of hook calls
    // expected after it.
    struct Case {
        const char* mName;
        uint32_t mFlags;
        uint32_t mInput;
        bool mbActive;
        Menu mMenu;
        uint32_t mExpectedFlags;
        int mPauses;
        int mResumes;
    };
    const uint32_t K = P::FLAG_KEY, D = P::FLAG_PAD, S = P::FLAG_PAUSED, PR = P::FLAG_PAUSE_REQUEST,
                   RR = P::FLAG_RESUME_REQUEST, ST = P::FLAG_STEP, BK = P::FLAG_BY_KEY;
    // Flag combinations tell the routes apart. A pause made by the key also sets BK, and the key
    // ends only such a pause: K | S | BK goes back to K, but K | S stays as it is. With K | D and
    // Shift held, the key route is blocked and the pad route pauses instead, so the result is K |
    // D | S without BK. When both requests are set, each hook runs once and the game ends up
    // running.
    const Case cases[] = {
        {"pause key pauses", K, PAUSE_KEY, true, NO_MENU, K | S | BK, 1, 0},
        {"pause key resumes a key pause", K | S | BK, PAUSE_KEY, true, NO_MENU, K, 0, 1},
        {"pause key leaves a game pause alone", K | S, PAUSE_KEY, true, NO_MENU, K | S, 0, 0},
        {"Shift blocks the pause key", K, PAUSE_KEY | SHIFT, true, NO_MENU, K, 0, 0},
        {"START blocks the pause key", K, PAUSE_KEY | START, true, NO_MENU, K, 0, 0},
        {"system key acts as the pause key", K, SYSTEM_KEY, true, NO_MENU, K | S | BK, 1, 0},
        {"inactive window ignores the pause key", K, PAUSE_KEY, false, NO_MENU, K, 0, 0},
        {"debug menu with input ignores the pause key", K, PAUSE_KEY, true, MENU_HAS_INPUT, K, 0, 0},
        {"debug menu without focus lets it through", K, PAUSE_KEY, true, MENU_FOCUS_RELEASED, K | S | BK, 1,
         0},
        {"pause key needs key handling", 0, PAUSE_KEY, true, NO_MENU, 0, 0, 0},
        {"Space repeat steps one frame", K | S, SPACE_REPEAT, true, NO_MENU, K | S | ST, 0, 0},
        {"right stick repeat steps one frame", K | S, RSTICK_REPEAT, true, NO_MENU, K | S | ST, 0, 0},
        {"no step in an inactive window", K | S, SPACE_REPEAT, false, NO_MENU, K | S, 0, 0},
        {"no step while running", K, SPACE_REPEAT, true, NO_MENU, K, 0, 0},
        {"step lasts one frame", K | S | ST, 0, true, NO_MENU, K | S, 0, 0},
        {"pad pause: system key pauses", D, SYSTEM_KEY, true, NO_MENU, D | S, 1, 0},
        {"pad pause with key handling: the key path takes the bare system key", K | D, SYSTEM_KEY, true,
         NO_MENU, K | D | S | BK, 1, 0},
        {"pad pause with key handling: Shift and system key pause the game", K | D, SYSTEM_KEY | SHIFT, true,
         NO_MENU, K | D | S, 1, 0},
        {"pad pause with key handling: START and system key pause the game", K | D, SYSTEM_KEY | START, true,
         NO_MENU, K | D | S, 1, 0},
        {"pad pause: debug menu with input ignores the system key", D, SYSTEM_KEY, true, MENU_HAS_INPUT, D, 0,
         0},
        {"pause request honoured with pad pause", D | PR, 0, true, NO_MENU, D | S, 1, 0},
        {"pause request ignored without pad pause", PR, 0, true, NO_MENU, 0, 0, 0},
        {"both requests: pause then resume", D | PR | RR, 0, true, NO_MENU, D, 1, 1},
        {"resume request needs no other bit", S | RR, 0, true, NO_MENU, 0, 0, 1},
        {"resume request on a running game does nothing", RR, 0, true, NO_MENU, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        P pause;
        int pauses = 0, resumes = 0;
        // The hooks take the place of the sound handling, so these rows can count pauses and
        // resumes without an audio engine.
        pause.setPauseHook([&] { ++pauses; });
        pause.setResumeHook([&] { ++resumes; });
        pause.setFlags(c.mFlags);
        setInput(c.mInput);
        mMain.mbActive = c.mbActive;
        // Set for every row, because the menu belongs to the fixture and would otherwise keep the
        // state of the row before.
        mDebugMenu.setCurrentTree(c.mMenu == NO_MENU ? nullptr : &mTree);
        mDebugMenu.setFocusReleased(c.mMenu == MENU_FOCUS_RELEASED);
        pause.update();
        // The whole flag word is compared, so a request or step bit that was left behind fails the
        // row as well.
        EXPECT_EQ(pause.getFlags(), c.mExpectedFlags);
        EXPECT_EQ(pauses, c.mPauses);
        EXPECT_EQ(resumes, c.mResumes);
    }
}

// The flag is global, so it is saved first and put back at the end. The checks are EXPECTs, which
// do not return early, so a failed one still reaches the restoring line.
TEST_F(PauseInput, ConstructionFollowsTheDevelopmentFlag) {
    const bool develop = Vx::gAppSetup.mbDevelop;
    Vx::gAppSetup.mbDevelop = false;
    EXPECT_EQ(P().getFlags(), 0u);
    Vx::gAppSetup.mbDevelop = true;
    P dev;
    EXPECT_EQ(dev.getFlags(), uint32_t{P::FLAG_KEY});
    EXPECT_EQ(dev.getPauseKey(), 269);
    Vx::gAppSetup.mbDevelop = develop;
}

// The counter goes 0 while running, 2 after two halted frames, 0 again on a stepped frame, and 1
// on the next halted one. It measures the current stretch of halted frames, not the total.
TEST_F(PauseInput, PausedFrameCounterCountsHaltedFramesOnly) {
    P pause;
    pause.setFlags(P::FLAG_KEY);
    pause.update();
    EXPECT_EQ(pause.getPausedFrames(), 0u);
    pause.setFlag(P::FLAG_PAUSED);
    pause.update();
    pause.update();
    EXPECT_EQ(pause.getPausedFrames(), 2u);
    setInput(SPACE_REPEAT);
    pause.update();
    EXPECT_EQ(pause.getPausedFrames(), 0u);
    // Drops the Space repeat, without which the next update would step again instead of halting.
    setInput(0);
    pause.update();
    EXPECT_EQ(pause.getPausedFrames(), 1u);
}

TEST_F(PauseInput, FrameHookRunsEveryUpdate) {
    P pause;
    int calls = 0;
    pause.setFrameHook([&] { ++calls; });
    pause.update();
    pause.update();
    EXPECT_EQ(calls, 2);
}

// While paused by the key, only a frame stepped with Space lets tasks and processes run.
TEST_F(PauseInput, EachSpaceRepeatRunsExactlyOneFrame) {
    class Counting : public Vx::Task {
    public:
        void updateA() override { ++mUpdates; }
        int mUpdates = 0;
    };
    // Counts normal and paused updates apart, so that a frame counted on the wrong side shows up.
    class Proc : public Vx::iProcess {
    public:
        Proc() : iProcess("Proc") {}
        void create() override {}
        void update() override { ++mUpdates; }
        void updatePaused() override { ++mPaused; }
        int mUpdates = 0;
        int mPaused = 0;
    };
    P pause;
    pause.setFlags(P::FLAG_KEY);
    Vx::sTask tasks(1);
    Vx::sProcess processes;
    auto* task = new Counting;
    tasks.add(task, 0);
    auto* proc = new Proc;
    processes.push(proc);

    // The order matters: input has to be in place before the pause manager decides, and the tasks
    // must be told this frame's result before they run. The process manager is handed nothing and
    // takes the pause state into account by itself.
    auto frame = [&](uint32_t input) {
        setInput(input);
        pause.update();
        tasks.setPause(pause.isHalted());
        processes.update();
        tasks.updateFrame();
    };
    // A plain frame comes first so that the process has begun and is running before the pause.
    frame(0);
    frame(PAUSE_KEY);
    ASSERT_TRUE(pause.isPaused());
    // Baselines taken once the game is paused, so the checks below do not depend on what the first
    // two frames added.
    const int updates = task->mUpdates, procUpdates = proc->mUpdates, procPaused = proc->mPaused;
    // Seven frames with three steps. The two neighbouring repeats must give one step each, and the
    // idle frames must add nothing.
    const uint32_t inputs[] = {0, SPACE_REPEAT, 0, 0, SPACE_REPEAT, SPACE_REPEAT, 0};
    int steps = 0;
    for (uint32_t input : inputs) {
        frame(input);
        steps += input ? 1 : 0;
        EXPECT_EQ(task->mUpdates, updates + steps);
        EXPECT_EQ(proc->mUpdates, procUpdates + steps);
    }
    // Seven frames less the three stepped ones leave four in which the process got its paused
    // update instead.
    EXPECT_EQ(proc->mPaused, procPaused + 4);
}

// Channels are made by hand and listed with the audio engine, so the effect of a pause can be read
// from their fields without playing anything.
class PauseSound : public ::testing::Test {
protected:
    using C = Vx::cAudioChannel;

    // Ownership stays with mChannels, and the engine's list gets only the raw pointer. The
    // returned pointer stays valid as more channels are added, since a growing vector moves the
    // owners and not the channels.
    C* channel(uint8_t category, uint8_t state) {
        auto owned = std::make_unique<C>();
        owned->mCategory = category;
        owned->mChannelState = state;
        mAudio.getChannels().push_back(owned.get());
        mChannels.push_back(std::move(owned));
        return mChannels.back().get();
    }

    // The engine kills its listed channels when it goes, so they outlive it.
    std::vector<std::unique_ptr<C>> mChannels;
    // Members are destroyed in reverse order of declaration, so this has to stay below mChannels
    // for the channels to outlive it.
    Vx::sAudio mAudio;
    P mPause;
};

TEST_F(PauseSound, PauseHalvesBgmAndFadesOutTheOtherLiveChannels) {
    C* bgm = channel(C::CATEGORY_BGM, C::CH_PLAYING);
    C* se = channel(C::CATEGORY_SE, C::CH_PLAYING);
    C* voice = channel(C::CATEGORY_VOICE, C::CH_STARTING);
    C* env = channel(C::CATEGORY_ENV, C::CH_PLAYING);
    C* ended = channel(C::CATEGORY_SE, C::CH_ENDED);
    C* endedBgm = channel(C::CATEGORY_BGM, C::CH_ENDED);

    mPause.pause();
    EXPECT_TRUE(mPause.isPaused());
    // BGM goes on playing at half volume: its ramp runs from 1.0 to 0.5 over a duration of 15 and
    // no pause mark is set.
    EXPECT_FLOAT_EQ(bgm->mVolume.mStart, 1.0f);
    EXPECT_FLOAT_EQ(bgm->mVolume.mEnd, 0.5f);
    EXPECT_TRUE(bgm->mVolume.isActive());
    EXPECT_FLOAT_EQ(bgm->mVolume.mDuration, 15.0f);
    EXPECT_EQ(bgm->mFlags, 0);
    // The other live channels, including the one still starting, are marked and lose 1/15 per
    // unit, which takes a gain of 1 to 0 over the same length of 15.
    for (C* c : {se, voice, env}) {
        EXPECT_EQ(c->mFlags & C::FLAG_PAUSE_FADE, C::FLAG_PAUSE_FADE);
        EXPECT_FLOAT_EQ(c->mPauseRate, -1.0f / 15.0f);
    }
    EXPECT_EQ(ended->mFlags, 0);
    EXPECT_FLOAT_EQ(ended->mPauseRate, 0.0f);
    EXPECT_FLOAT_EQ(endedBgm->mVolume.mEnd, 1.0f);

    // A second pause changes nothing: the fade is not started again.
    bgm->mVolume.mCurrent = 0.7f;
    // Altered by hand, as is the BGM volume above, so that a restarted fade would show: the rate
    // would be back at -1/15 and the ramp would begin at 0.7.
    se->mPauseRate = -0.5f;
    mPause.pause();
    EXPECT_FLOAT_EQ(bgm->mVolume.mStart, 1.0f);
    EXPECT_FLOAT_EQ(se->mPauseRate, -0.5f);
}

TEST_F(PauseSound, ResumeRestoresBgmAndFadesPausedChannelsIn) {
    C* bgm = channel(C::CATEGORY_BGM, C::CH_PLAYING);
    C* se = channel(C::CATEGORY_SE, C::CH_PLAYING);
    C* voice = channel(C::CATEGORY_VOICE, C::CH_PLAYING);
    C* later = channel(C::CATEGORY_SE, C::CH_PLAYING);

    // Resuming a running game does nothing.
    mPause.resume();
    EXPECT_FALSE(bgm->mVolume.isActive());

    // Set by hand because pause() is called directly here, so that resume() can be seen to clear
    // this bit along with the paused one.
    mPause.setFlag(P::FLAG_BY_KEY);
    mPause.pause();
    // The fade has ended for the voice: it is paused now. A channel started after the
    // pause was never marked.
    voice->mChannelState = C::CH_PAUSED;
    voice->mPauseGain = 0.0f;
    voice->mPauseRate = 0.0f;
    // Wipes the mark that the pause has just set, which leaves the channel looking as if it had
    // started later.
    later->mFlags = 0;
    later->mPauseRate = 0.0f;
    bgm->mVolume.mCurrent = 0.5f;

    mPause.resume();
    EXPECT_FALSE(mPause.isPaused());
    EXPECT_EQ(mPause.getFlags() & (P::FLAG_PAUSED | P::FLAG_BY_KEY), 0u);
    // The ramp back to full volume starts from the current 0.5, so there is no jump.
    EXPECT_FLOAT_EQ(bgm->mVolume.mStart, 0.5f);
    EXPECT_FLOAT_EQ(bgm->mVolume.mEnd, 1.0f);
    EXPECT_TRUE(bgm->mVolume.isActive());
    EXPECT_FLOAT_EQ(bgm->mVolume.mDuration, 15.0f);
    // This channel was still fading out. It loses its mark and its rate turns from -1/15 to 1/15,
    // with no paused state in between.
    EXPECT_EQ(se->mFlags, 0);
    EXPECT_FLOAT_EQ(se->mPauseRate, 1.0f / 15.0f);
    EXPECT_EQ(voice->mChannelState, C::CH_PLAYING);
    // A fully paused channel plays again from a tiny gain, not from zero, and rises at the same
    // 1/15.
    EXPECT_FLOAT_EQ(voice->mPauseGain, 0.00002f);
    EXPECT_FLOAT_EQ(voice->mPauseRate, 1.0f / 15.0f);
    EXPECT_FLOAT_EQ(later->mPauseRate, 0.0f);
}

TEST_F(PauseSound, HooksReplaceTheSoundHandling) {
    C* se = channel(C::CATEGORY_SE, C::CH_PLAYING);
    int pauses = 0, resumes = 0;
    mPause.setPauseHook([&] { ++pauses; });
    mPause.setResumeHook([&] { ++resumes; });
    mPause.pause();
    EXPECT_TRUE(mPause.isPaused());
    // No pause mark on a playing channel shows that the built-in fade did not run beside the hook,
    // while the paused flag is still kept by the manager.
    EXPECT_EQ(se->mFlags, 0);
    mPause.resume();
    EXPECT_FALSE(mPause.isPaused());
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(resumes, 1);
}

TEST(AudioResumeAll, ExclusionMaskSparesCategoriesButNeverEnv) {
    using C = Vx::cAudioChannel;
    C channels[4];  // outlive the engine, which kills its listed channels
    Vx::sAudio audio;
    // The index serves as the category, so each of the four categories has one paused channel.
    for (uint8_t i = 0; i < 4; ++i) {
        channels[i].mCategory = i;
        channels[i].mChannelState = C::CH_PAUSED;
        channels[i].mFlags = C::FLAG_PAUSE_FADE;
        audio.getChannels().push_back(&channels[i]);
    }
    // Each mask bit stands for the category of that number: 0x7 has bits 0 to 2 set, so channels 0
    // to 2 stay paused, and bit 3 is clear, so channel 3 plays again.
    audio.resumeAll(0, 0x7);  // BGM, SE and VOICE excluded
    for (int i = 0; i < 3; ++i) EXPECT_EQ(channels[i].mChannelState, C::CH_PAUSED);
    EXPECT_EQ(channels[3].mChannelState, C::CH_PLAYING);
    EXPECT_FLOAT_EQ(channels[3].mPauseGain, 1.0f);  // no fade: full at once
}

}  // namespace
