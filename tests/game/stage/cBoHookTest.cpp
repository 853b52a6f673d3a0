// Stage hooks and their holds: the block, copies, the effect and sound of a hold, and what
// the two hold kinds do while the heroine holds on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/cAudioChannel.h"
#include "audio/cAudioXA2.h"
#include "audio/sAudio.h"
#include "character/cChrAbility.h"
#include "character/iChrLife.h"
#include "character/tCharacter.h"
#include "effect/sEffect.h"
#include "framework/audio/AudioTestSupport.h"
#include "framework/effect/EffectTestSupport.h"
#include "framework/file/FileTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/cBgObjectBox.h"
#include "stage/cBoHook.h"
#include "stage/iBgComponent.h"
#include "stage/tBg.h"
#include "system/JsonGetters.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

// A parse error or a value that is not an object gives an empty object, so the caller carries on
// after the failed expectation instead of throwing.
picojson::object parseHookObject(const std::string& text) {
    picojson::value value;
    std::string error;
    Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
    EXPECT_TRUE(error.empty()) << error << "\n" << text;
    return value.is<picojson::object>() ? value.get<picojson::object>() : picojson::object{};
}

// The hook of a box read with its "Hook" element.
std::unique_ptr<cBgObjectBox> hooked(tBg* stage, const std::string& hook) {
    // The given text becomes the members of the single element in the "Hook" array, so an empty
    // string still makes a hook, one with default settings. The stage is set before reading and
    // may be null for tests that only look at the block.
    auto box = std::make_unique<cBgObjectBox>();
    box->mpStage = stage;
    box->readJson(parseHookObject("{\"mPos\":\"10,20,30\",\"Hook\":[{" + hook + "}]}"), {}, "test");
    return box;
}

std::string hookBlock(const cBoHook& hook) {
    std::string out;
    hook.writeJson(out, 3);
    return out;
}

// Each row is read, written, read back and cloned, so a setting lost on any of these ways shows
// up.
TEST(BoHookBlockTest, ActionsTurnPositionAndHoldsComeBack) {
    struct CASE_T {
        const char* mHook;
        uint8_t mAction;
        uint8_t mHoldKind;
    };
    // Action names are case-sensitive: "lerp" falls back to ACTION_OTHER while "Lerp" is known. An
    // unknown hold type such as "Lamp" keeps the Hold action but makes no hold.
    const CASE_T cases[] = {
        {"", cBoHook::ACTION_OTHER, iBoHookHold::KIND_NONE},
        {"\"Action\":\"lerp\"", cBoHook::ACTION_OTHER, iBoHookHold::KIND_NONE},
        {"\"Action\":\"Lerp\"", cBoHook::ACTION_LERP, iBoHookHold::KIND_NONE},
        {"\"Action\":\"Swing\",\"mTurnPosition\":\"1,2,3\"", cBoHook::ACTION_SWING, iBoHookHold::KIND_NONE},
        {"\"Action\":\"Hold\",\"Hold\":[{\"mLevel\":\"2\",\"mbHungry\":\"1\",\"Type\":\"Recover\"}]",
         cBoHook::ACTION_HOLD, iBoHookHold::KIND_RECOVER},
        {"\"Action\":\"Hold\",\"Hold\":[{\"mLife\":\"300\",\"mChargeTime\":\"0\",\"Type\":\"DayIlluminate\"}"
         "]",
         cBoHook::ACTION_HOLD, iBoHookHold::KIND_DAY_ILLUMINATE},
        {"\"Action\":\"Hold\",\"Hold\":[{\"Type\":\"Lamp\"}]", cBoHook::ACTION_HOLD, iBoHookHold::KIND_NONE},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mHook);
        auto box = hooked(nullptr, c.mHook);
        ASSERT_NE(box->mpHook, nullptr);
        const cBoHook& hook = *box->mpHook;
        EXPECT_EQ(hook.mpOwner, box.get());
        EXPECT_EQ(hook.mAction, c.mAction);
        EXPECT_EQ(hook.mpHold ? hook.mpHold->getKind() : uint8_t{iBoHookHold::KIND_NONE}, c.mHoldKind);

        const std::string text = hookBlock(hook);
        // "Action" is always the block's last line; a hook of no action writes it empty.
        EXPECT_NE(text.find(c.mAction == cBoHook::ACTION_OTHER ? "\"Action\"\t: \"\"\n" : "\"Action\""),
                  std::string::npos)
            << text;
        // Cuts out what stands between the first "[{" and the last "}]", the form that hooked()
        // takes. The search for the end runs backwards because a nested "Hold" array closes with
        // its own "}]" earlier in the text.
        auto back = hooked(nullptr, text.substr(text.find("[{") + 2, text.rfind("}]") - text.find("[{") - 2));
        EXPECT_EQ(back->mpHook->mAction, c.mAction);
        EXPECT_EQ(back->mpHook->hasTurnPosition(), hook.hasTurnPosition());
        if (hook.hasTurnPosition()) {
            EXPECT_EQ(back->mpHook->mTurnPosition.z, 3.0f);
        }
        ASSERT_EQ(back->mpHook->mpHold != nullptr, hook.mpHold != nullptr);
        // The cast gives null for the other hold kind, so each block of checks runs only for the
        // row that set those values.
        if (auto* recover = dynamic_cast<cBoHookHoldRecover*>(back->mpHook->mpHold.get())) {
            EXPECT_EQ(recover->mLevel, 2);
            EXPECT_TRUE(recover->mbHungry);
        }
        if (auto* day = dynamic_cast<cBoHookHoldDayIlluminate*>(back->mpHook->mpHold.get())) {
            EXPECT_EQ(day->mLife, 300);
            EXPECT_EQ(day->mChargeTime, 0);
        }

        // A copied object's hook has a hold of its own with the same settings.
        auto copy = box->clone();
        ASSERT_NE(copy->mpHook, nullptr);
        EXPECT_EQ(copy->mpHook->mpOwner, copy.get());
        if (hook.mpHold) {
            ASSERT_NE(copy->mpHook->mpHold, nullptr);
            EXPECT_NE(copy->mpHook->mpHold.get(), hook.mpHold.get());
            // The copied hold must point back to the copied hook; a pointer to the original would
            // dangle once the first box is gone.
            EXPECT_EQ(copy->mpHook->mpHold->mpHook, copy->mpHook.get());
            EXPECT_EQ(hookBlock(*copy->mpHook), text);
        }
    }
}

// The rate is life / (frames per second * seconds for the level). With 600 life at 60 frames,
// level 0 gives 600 / 480 = 1.25 per frame, level 1 gives 2 and level 2 gives 5. Higher levels, up
// to the largest uint8_t, use the 2 seconds of level 2.
TEST(BoHookBlockTest, RecoverRatesByLevelWithHighLevelsBounded) {
    struct CASE_T {
        uint8_t mLevel;
        float mSeconds;
    };
    const CASE_T cases[] = {{0, 8.0f}, {1, 5.0f}, {2, 2.0f}, {3, 2.0f}, {255, 2.0f}};
    for (const CASE_T& c : cases)
        EXPECT_FLOAT_EQ(cBoHookHoldRecover::recoverPerFrame(c.mLevel, 600.0f, 60.0f),
                        600.0f / (60.0f * c.mSeconds))
            << int(c.mLevel);
}

TEST(BoHookBlockTest, DayIlluminateChargesToFullInChargeTimeFrames) {
    // The default hold has a life of 600 and charges in 120 frames, which makes 5 per frame.
    cBoHookHoldDayIlluminate hold;
    float life = 0.0f;
    life = hold.charge(life, 1.0f);
    EXPECT_FLOAT_EQ(life, 5.0f);
    // 118 more frames after the first, so 119 * 5 = 595, one frame short of full.
    for (int frame = 1; frame < 119; ++frame) life = hold.charge(life, 1.0f);
    EXPECT_NEAR(life, 595.0f, 1e-2f);
    // A frame delta of 2 would add 10 and reach 605, so the result shows the limit at 600.
    life = hold.charge(life, 2.0f);
    EXPECT_EQ(life, 600.0f) << "never past the life";
    // Zero cannot serve as a divisor for the rate, so it is a case of its own that fills the life
    // in one call.
    hold.mChargeTime = 0;
    EXPECT_EQ(hold.charge(0.0f, 1.0f), 600.0f) << "charge time 0: full at once";
}

// A stage with a lamp, a timer, game pool 0 holding the hold's sound and the hold's effect.
class BoHookHoldTest : public FileFixture {
protected:
    BoHookHoldTest() : FileFixture(1) {}
    // The managers come first, then the stage, then the heroine; TearDown() releases them in the
    // reverse order.
    void SetUp() override {
        FileFixture::SetUp();
        mTimer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        mTasks = std::make_unique<Vx::sTask>(1);
        mEffects = std::make_unique<Vx::sEffect>();
        mEffects->setSettings(1035, 0x10400000);
        mGameEffect = std::make_unique<::sEffect>();
        // The effect is registered under the hash of the hold's own path, so start() can find it
        // without a file.
        mGameEffect->addResource(Vx::hashString(iBoHookHold::kEffectPath),
                                 makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}}));
        // The engine plays into a null output, so the tests get real channels without needing an
        // audio device.
        mEngine = std::make_unique<Vx::sAudio>(
            Vx::nAudio::SETTING_T{100, 1, 0, 8},
            std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        mFront = std::make_unique<::sAudio>();
        Vx::cAudioPool& pool = mFront->getPool(0);
        // The hold plays its sound by number, so the pool is filled with placeholder entries until
        // that number exists. Each gets a different name hash that is not zero, and only the
        // wanted entry gets a decoder.
        while (pool.getEntryCount() <= iBoHookHold::kSoundNumber) {
            auto entry = std::make_unique<Vx::cAudioDatabase>();
            entry->mNameHash = static_cast<uint32_t>(pool.getEntryCount()) + 1;
            const uint16_t id = pool.addEntry(std::move(entry));
            if (id == iBoHookHold::kSoundNumber) pool.setDecoder(id, std::make_unique<PcmDecoder>(1, 48000));
        }
        mDatabase = makeStageDatabase("Field");
        mStage = std::make_unique<tBg>(*mDatabase);
        auto lamp = std::make_unique<cBgComDayIlluminate>(mStage.get());
        // The raw pointer is taken before the move, as the stage owns the lamp from then on; it is
        // valid until the stage is reset.
        mLamp = lamp.get();
        mStage->addComponent(std::move(lamp));
        mHeroinePtr = std::make_unique<tCharacter>();
    }
    void TearDown() override {
        // The boxes hold a plain pointer to the stage, so they go before it.
        mObjects.clear();
        mHeroinePtr.reset();
        mStage.reset();
        mDatabase.reset();
        mFront.reset();
        mEngine.reset();
        mGameEffect.reset();
        mEffects.reset();
        mTasks.reset();
        mTimer.reset();
        FileFixture::TearDown();
    }
    // The box is kept in mObjects, so the returned reference stays valid until TearDown(). The
    // keys must name a known hold type, as an unknown one leaves no hold to dereference.
    iBoHookHold& hold(const std::string& holdKeys) {
        mObjects.push_back(hooked(mStage.get(), "\"Action\":\"Hold\",\"Hold\":[{" + holdKeys + "}]"));
        return *mObjects.back()->mpHook->mpHold;
    }
    // Finds the channel by its sound number and not by the hold's key, so a test can check the key
    // against it. Gives null when no channel plays that sound.
    Vx::cAudioChannel* holdSound() const {
        for (Vx::cAudioChannel* channel : mEngine->getChannels()) {
            if (channel->getSoundId() == iBoHookHold::kSoundNumber) return channel;
        }
        return nullptr;
    }

    tCharacter& heroine() { return *mHeroinePtr; }

    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<::sEffect> mGameEffect;
    std::unique_ptr<Vx::sAudio> mEngine;
    std::unique_ptr<::sAudio> mFront;
    std::unique_ptr<cBgDatabase> mDatabase;
    std::unique_ptr<tBg> mStage;
    cBgComDayIlluminate* mLamp = nullptr;
    std::vector<std::unique_ptr<cBgObjectBox>> mObjects;
    std::unique_ptr<tCharacter> mHeroinePtr;
};

TEST_F(BoHookHoldTest, BeginAndStopRunTheEffectAndTheSound) {
    iBoHookHold& h = hold("\"Type\":\"Recover\"");
    h.start(heroine());
    ASSERT_NE(h.mEffectId, 0u);
    ASSERT_NE(h.mSoundKey, 0);
    Vx::cEftGroup* group = mEffects->findGroup(h.mEffectId);
    ASSERT_NE(group, nullptr);
    Vx::cAudioChannel* channel = holdSound();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->getSerial(), h.mSoundKey);
    // Release clears both ids at once, but the channel itself lives on while it fades out, so the
    // pointer taken above can still be checked.
    h.release(heroine());
    EXPECT_EQ(h.mEffectId, 0u);
    EXPECT_EQ(h.mSoundKey, 0);
    EXPECT_TRUE(channel->isFadingOut());
    // A second stop finds nothing to stop.
    h.stop();
}

TEST_F(BoHookHoldTest, RecoverFeedsTheHeroinesHoldRecoverBuff) {
    iBoHookHold& h = hold("\"mLevel\":\"1\",\"Type\":\"Recover\"");
    h.step(heroine());
    cChrAbilityContents* contents = heroine().mAbility->getContentsByName(cBoHookHoldRecover::kAbilityName);
    ASSERT_NE(contents, nullptr);
    EXPECT_EQ(contents->mRemaining, 2.0f);
    // Level 1 fills the life in 5 seconds, which is 300 frames at 60 per second, so the buff
    // carries 1/300 of the heroine's maximum life.
    const float maxLife = static_cast<float>(heroine().getMainLife()->getHpMax());
    EXPECT_FLOAT_EQ(contents->getBuff(0)->getFloat(), maxLife / 300.0f);
}

TEST_F(BoHookHoldTest, DayIlluminateChargesTheStagesLamp) {
    iBoHookHold& h = hold("\"Type\":\"DayIlluminate\"");
    // The lamp is emptied first, so all the life found later comes from the hold. Starting the
    // hold also sets the lamp's maximum to the hold's life of 600.
    mLamp->mLife = 0.0f;
    h.start(heroine());
    EXPECT_EQ(mLamp->mLifeMax, 600.0f);
    // The step takes its time from the heroine's frame delta; at 1.0 it adds 600 / 120 = 5.
    heroine().setFrameDelta(1.0f);
    h.step(heroine());
    EXPECT_FLOAT_EQ(mLamp->mLife, 5.0f);
    // 201 steps would add 1005, so the lamp has to stop at its maximum of 600.
    for (int frame = 0; frame < 200; ++frame) h.step(heroine());
    EXPECT_EQ(mLamp->mLife, 600.0f);
    h.release(heroine());
}

}  // namespace
}  // namespace yoha::test
